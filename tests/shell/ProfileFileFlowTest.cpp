// Export and import of a profile file through the profiles dialog on the desktop: the file lands in
// the documents folder and is never written over, an import adds the profile under a free name and
// makes it current, and files that are no profile change nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/engine/Button.h"
#include "platform/engine/Text.h"
#include "profile/ChartProfile.h"
#include "profile/Result.h"
#include "screens/ChartsList.h"
#include "screens/TracklistScreen.h"
#include "shell/ProfileFilePanel.h"
#include "tests/shell/AppFixture.h"

using namespace steplog;
using namespace steplog::testing;

namespace {

namespace fs = std::filesystem;

class ProfileFileFlowTest : public AppTest {
protected:
    fs::path home = dir.path() / "home";
    fs::path documents = home / "Documents";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    ProfileFileFlowTest() {
        fs::create_directories(documents);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        CreateFirstProfile("Player");
        for (size_t i = 0; i < 3; ++i) {
            Chart* chart =
                root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(i);
            ChartProfile& cp = Profiles::Current()->GetOrCreateProfile(*chart);
            auto r = std::make_unique<Result>(cp);
            r->SetDate(DateTime{2026, 3, 10, 18, static_cast<int>(i), 0});
            r->SetMark(ResultMark::Good);
            cp.AddResult(std::move(r));
            cp.SetChangedResults(true);
        }
        EXPECT_TRUE(Profiles::Current()->SaveChanges());
    }
    ~ProfileFileFlowTest() override {
        ::setenv("HOME", savedHome.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }

    ProfileFilePanel& Panel() { return *root->profileFilePanel; }
    void TapInProfiles(const std::string& what) {
        root->ShowProfileSelectionPanel();
        h().Frames(2);
        TapPath("Profile selection/frame/content/Profile file/" + what);
    }
    std::string Message() { return Panel().messageLabel->GetText(); }
    void ImportPath(const std::string& path) {
        Panel().pathField->SetText(path);
        h().Tap(Panel().importButton->Object());
        h().Frames(2);
    }
};

}  // namespace

TEST_F(ProfileFileFlowTest, ExportThenImportThroughTheProfilesDialog) {
    TapInProfiles("Export");
    fs::path file = documents / "Player.steplog.json";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(Message().find(file.string()), std::string::npos) << Message();
    EXPECT_EQ(Top(), Panel().panel());
    // A second export keeps the first file.
    TapPath("Profile file dialog/frame/content/actions/close");
    TapInProfiles("Export");
    EXPECT_TRUE(fs::exists(documents / "Player (2).steplog.json")) << Message();
    EXPECT_EQ(ReadFile(file), ReadFile(documents / "Player (2).steplog.json"));

    // Import: the dialog starts in the documents folder and lists the files found there.
    TapPath("Profile file dialog/frame/content/actions/close");
    TapInProfiles("Import");
    EXPECT_TRUE(Panel().entry->ActiveInHierarchy());
    EXPECT_EQ(Panel().pathField->GetText(), (documents / "").string());
    UIObject* found = Panel().foundSlots[0];
    ASSERT_TRUE(found->ActiveInHierarchy());
    EXPECT_TRUE(Panel().foundSlots[1]->ActiveInHierarchy());
    h().Tap(*found);
    h().Frames(2);
    // Added beside the original, under a free variant of its name, and made current.
    Profile* imported = Profiles::Instance().Find("Player 2");
    ASSERT_NE(imported, nullptr) << Message();
    EXPECT_EQ(Profiles::Current(), imported);
    EXPECT_EQ(imported->ResultCount(), 3u);
    EXPECT_EQ(Profiles::Instance().Find("Player")->ResultCount(), 3u);
    EXPECT_NE(Message().find("as profile \"Player 2\""), std::string::npos) << Message();

    // A new run finds both.
    Restart();
    EXPECT_EQ(Profiles::Instance().GetSortedList().size(), 2u);
}

TEST_F(ProfileFileFlowTest, HostileOrBadFilesChangeNothingAndSayWhy) {
    std::ofstream(documents / "notes.json") << "{\"mixes\": []}";
    std::ofstream(documents / "newer.json") << "{\"version\": 99}";
    fs::create_directories(documents / "folder.json");
    fs::create_symlink("/dev/zero", documents / "zero.json");
    TapInProfiles("Import");
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {
        {"", "Type the path"},
        {(documents / "missing.json").string(), "there is no such file"},
        {"notes.json", "does not hold a profile document"},  // relative to the documents folder
        {"~/Documents/newer.json", "newer version"},
        {(documents / "folder.json").string(), "is a folder"},
        {(documents / "zero.json").string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
    };
    for (const auto& c : cases) {
        ImportPath(c.path);
        EXPECT_NE(Message().find(c.problem), std::string::npos) << c.path << ": " << Message();
        // The entry stays for another try.
        EXPECT_TRUE(Panel().entry->ActiveInHierarchy()) << c.path;
    }
    EXPECT_EQ(Profiles::Instance().GetSortedList().size(), 1u);
    EXPECT_EQ(Profiles::Current()->name(), "Player");
}
