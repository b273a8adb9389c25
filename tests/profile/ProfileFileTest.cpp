// A profile as a file: the names an import takes, a round trip through the exported document, and
// files that must change nothing.

#include <gtest/gtest.h>

#include <set>

#include "profile/GZip.h"
#include "profile/ProfileFile.h"
#include "profile/Profiles.h"
#include "tests/profile/ProfileTestData.h"

using namespace steplog;
using namespace steplog::testing;
namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so every test gets a fresh catalogue, an empty
// folder and the same fixed time. The members are set up in the order they stand here: dir has to
// come before storage, whose initializer reads its path.
class ProfileFileTest : public ::testing::Test {
protected:
    Tracklist& tracklist = InstallCatalogue();
    TempDir dir;
    FixedNow clock{DateTime{2019, 3, 5, 14, 7, 23}};
    fs::path storage = dir.path() / "Profiles";

    // Names of the files in storage, without the .lock files. As a set, two snapshots compare
    // equal whatever order the directory is listed in. The folder must exist by then, since this
    // directory_iterator throws on a missing one.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (auto& e : fs::directory_iterator(storage))
            if (e.path().extension() != ".lock") names.insert(e.path().filename().string());
        return names;
    }
};

// Both results belong to one chart that the test catalogue knows, S-18 of track T1 in Prime. They
// differ in their date, so a profile loaded from this text counts 2 results.
constexpr std::string_view kTwoResults = R"({"version": 2, "results": {"T1": {"Prime:S-18": {
    "01.03.19 10:00": {"mark": "Good"}, "02.03.19 10:00": {"mark": "Bad"}}}}})";

}  // namespace

TEST(ProfileFileNames, SuggestedNameFromTheFileName) {
    const struct {
        const char* file;
        const char* name;
    } cases[] = {
        {"Player 1.steplog.json", "Player 1"},
        {"Player 1 (2).steplog.json", "Player 1"},  // a browser's second download
        {"Player 1.steplog (3).json", "Player 1"},
        {"/home/p/Downloads/Web_Player.json", "Web_Player"},
        {"C:\\Users\\p\\Me.json", "Me"},
        {"Player1.190305-140723.json.zip", "Player1"},  // a profile's own file from another device
        {"Player1.190305-140723.patch.json.zip", "Player1"},
        {"../../etc/passwd", "passwd"},
        {"Jos\xc3\xa9-M.json", "Jos M"},  // only what the name rule allows
        {"  .json", "Imported profile"},
        {"", "Imported profile"},
    };
    // Several rules can apply to one name. In the "Jos" case the two bytes of the accented letter
    // and the hyphen after it are all outside the name rule, and the three together become a
    // single space.
    for (const auto& c : cases) EXPECT_EQ(ProfileFile::SuggestedName(c.file), c.name) << c.file;
    std::string longName(400, 'a');
    // Expecting exactly the maximum length shows that a name that is too long is cut, not replaced
    // by the fallback "Imported profile".
    EXPECT_EQ(ProfileFile::SuggestedName(longName + ".json").size(), Profiles::kMaxNameLength);
    EXPECT_EQ(ProfileFile::FileName("Player 1"), "Player 1.steplog.json");
}

TEST_F(ProfileFileTest, ExportedDocumentImportsAsANewProfileUnderAFreeName) {
    Profiles profiles(tracklist, storage);
    Profile* player = profiles.CreateNewProfile("Player");
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->LoadFromRawText(kTwoResults, std::nullopt));
    profiles.SwitchTo(*player);
    ASSERT_EQ(player->ResultCount(), 2u);
    std::optional<std::string> document = ProfileFile::Document(*player);
    ASSERT_TRUE(document);
    ASSERT_NE(profiles.CreateNewProfile("PLAYER 2"), nullptr);  // the first variant, in another case

    // The file keeps the exported name: "Player" and "Player 2" are taken, so "Player 3".
    ProfileFile::ImportOutcome imported = ProfileFile::Import(profiles, "Player.steplog.json", *document);
    // An ASSERT leaves the test on failure, so the lines below can use the pointer without a null
    // check.
    ASSERT_NE(imported.profile, nullptr) << imported.problem;
    EXPECT_EQ(imported.name, "Player 3");
    EXPECT_EQ(imported.profile->ResultCount(), 2u);
    EXPECT_EQ(player->ResultCount(), 2u);   // the original untouched
    EXPECT_EQ(profiles.current(), player);  // importing does not switch

    // Saved: a new run finds it with its results. A gzip copy (a profile's own file) imports too.
    Profiles again(tracklist, storage);
    // This second Profiles object has only the storage folder and the catalogue in common with the
    // first, so the results it counts must have come from disk.
    Profile* reread = again.Find("Player 3");
    ASSERT_NE(reread, nullptr);
    again.SwitchTo(*reread);
    EXPECT_EQ(reread->ResultCount(), 2u);
    // The time stamp is dropped from the file name, which suggests "Player" again. By now
    // "Player", "PLAYER 2" and "Player 3" are in the folder, so the next free name is "Player 4".
    ProfileFile::ImportOutcome zipped =
        ProfileFile::Import(again, "Player.190305-140723.json.zip", GZip::CompressToBytes(*document));
    EXPECT_EQ(zipped.name, "Player 4") << zipped.problem;
}

TEST_F(ProfileFileTest, FilesThatAreNoUsableProfileChangeNothing) {
    Profiles profiles(tracklist, storage);
    ASSERT_NE(profiles.CreateNewProfile("Player"), nullptr);
    // Taken after "Player" was created, so the files of that profile belong to the expected state.
    std::set<std::string> before = Files();
    // The case below closes all 200 brackets again. The text is therefore well-formed JSON, and
    // its depth is the only reason to refuse it.
    std::string deep(200, '[');
    const struct {
        const char* what;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"empty", "", "empty"},
        {"not JSON", "hello, world", "does not hold a profile document"},
        {"JSON of something else", R"({"mixes": []})", "does not hold a profile document"},
        {"an array", "[1, 2]", "does not hold a profile document"},
        {"nested past the limit", R"({"version": 2, "x": )" + deep + std::string(200, ']') + "}",
         "does not hold a profile document"},
        {"newer version", R"({"version": 99, "results": {}})", "newer version"},
        {"layout member twice", R"({"version": 2, "results": {}, "results": {}})", "damaged"},
        {"gzip cut short", GZip::CompressToBytes(std::string(kTwoResults)).substr(0, 20), "cut short"},
        {"larger than a profile", std::string(ProfileFile::kMaxBytes + 1, ' '), "larger than 64 MiB"},
    };
    // All cases run against the same Profiles object, so one comparison after the loop covers them
    // together. Each problem is looked up as a part of the message, which leaves the rest of its
    // wording free.
    for (const auto& c : cases) {
        ProfileFile::ImportOutcome outcome = ProfileFile::Import(profiles, "Player.steplog.json", c.bytes);
        EXPECT_EQ(outcome.profile, nullptr) << c.what;
        EXPECT_NE(outcome.problem.find(c.problem), std::string::npos) << c.what << ": " << outcome.problem;
    }
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(profiles.GetSortedList().size(), 1u);
}
