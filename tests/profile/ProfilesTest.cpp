/*
 * Tests the manager of profiles: which names it accepts, what creating one writes, how the list is
 * ordered and what switching changes. Each test builds managers over a storage folder inside a
 * temporary directory and checks what they return, and in part what lies on disk. A fixed clock
 * makes the stamps in file names predictable: its starting time reads 190305-140723 there.
 * Switching works through shared state, the links in the catalogue's charts and the current mix
 * selection, which show whose profile is in force.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "catalogue/MixSelection.h"
#include "platform/base/Log.h"
#include "profile/GZip.h"
#include "profile/Notifications.h"
#include "profile/Profiles.h"
#include "tests/profile/ProfileTestData.h"

using namespace steplog;
using namespace steplog::testing;
namespace fs = std::filesystem;

namespace {

class ProfilesTest : public ::testing::Test {
protected:
    Tracklist& tracklist = InstallCatalogue();
    TempDir dir;
    FixedNow clock{DateTime{2019, 3, 5, 14, 7, 23}};
    // Built from dir, so dir has to stay declared above it: members are initialised in order of
    // declaration. Only the path is made here, not the folder.
    fs::path storage = dir.path() / "Profiles";
};

}  // namespace

TEST_F(ProfilesTest, NameRule) {
    Profiles profiles(tracklist, storage);
    ASSERT_NE(profiles.CreateNewProfile("Player"), nullptr);
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Player 2", true},     {"player_2", true},   {"x", true},     {"", false},  // empty
        {"PLAYER", false},       // taken in another letter case
        {"Pl.ayer", false},      // a point would end the name in the file name
        {"Pl-ayer", false},      // hyphen
        {"Jos\xc3\xa9", false},  // non-ASCII letter
        {"../up", false},        // a path
        {"a/b", false},         {"tab\there", false}, {" Bob", false},  // blank at the start
        {"Bob ", false},                                                // blank at the end
        {"A B", true},
    };
    for (const auto& c : cases) EXPECT_EQ(profiles.IsNewProfileNameValid(c.name), c.valid) << c.name;
    // PLAYER passes here and fails in the table above because a static check knows no list of
    // profiles; the manager's own check also compares with the names already taken.
    EXPECT_TRUE(Profiles::IsValidProfileName("PLAYER"));  // the character rule alone
    EXPECT_NE(profiles.NewProfileNameProblem("PLAYER").find("already exists"), std::string::npos);
}

TEST_F(ProfilesTest, TheLongestNameThatCanBeCreatedCanBeSaved) {
    Profiles profiles(tracklist, storage);
    std::string longest(Profiles::kMaxNameLength, 'n');
    EXPECT_FALSE(profiles.IsNewProfileNameValid(longest + "n"));
    Profile* profile = profiles.CreateNewProfile(longest);
    ASSERT_NE(profile, nullptr);
    profiles.SwitchTo(*profile);
    Chart& chart = ChartOf(tracklist, "T1", "Prime", "S-18");
    ChartProfile& record = profile->GetOrCreateProfile(chart);
    // A save with no change also returns true but writes no file, so the record needs a change for
    // the patch checked below to exist.
    record.SetUnlocked(true);
    EXPECT_TRUE(profile->SaveChanges());  // the patch file, the longest name written
    EXPECT_TRUE(fs::exists(storage / (longest + ".190305-140723.patch.json.zip")));
}

TEST_F(ProfilesTest, NamesDifferingOnlyInLetterCaseAreOneProfile) {
    Profiles profiles(tracklist, storage);
    ASSERT_NE(profiles.CreateNewProfile("Bob"), nullptr);
    EXPECT_EQ(profiles.CreateNewProfile("bob"), nullptr);
    EXPECT_EQ(profiles.GetOrCreateProfile("BOB"), nullptr);
    EXPECT_EQ(profiles.CreateProfileFromBackup("bob", GZip::CompressToBytes("{}")), nullptr);
    EXPECT_EQ(profiles.GetSortedList().size(), 1u);
}

TEST_F(ProfilesTest, CreatingRefusesBadNamesAndWritesNothing) {
    Profiles profiles(tracklist, storage);
    int updates = 0;
    auto id = Notifications::onProfileListUpdated.Add([&] { ++updates; });
    EXPECT_NE(profiles.CreateNewProfile("Player1"), nullptr);
    EXPECT_EQ(updates, 1);
    for (const char* bad : {"../../escape", "player1", "", "a.b"})
        EXPECT_EQ(profiles.CreateNewProfile(bad), nullptr) << bad;
    EXPECT_EQ(profiles.GetOrCreateProfile("../x"), nullptr);
    EXPECT_EQ(updates, 1);
    size_t files = 0;
    // The walk starts at the temporary directory, one level above the storage folder, because a
    // file made for "../x" would land there. Lock files are left out, so the one file expected is
    // Player1's.
    for (auto& e : fs::recursive_directory_iterator(dir.path()))
        files += e.is_regular_file() && e.path().extension() != ".lock";
    EXPECT_EQ(files, 1u);
    // The handler holds a reference to the local counter, so it must be gone before the test
    // returns, or a later notification would write to a dead variable.
    Notifications::onProfileListUpdated.Remove(id);
}

TEST_F(ProfilesTest, AStorageFolderThatIsALinkOrAFileIsNeitherReadNorWritten) {
    // A real profile kept elsewhere, reachable only through the link.
    const fs::path elsewhere = dir.path() / "elsewhere";
    ASSERT_NE(Profiles(tracklist, elsewhere).CreateNewProfile("Player"), nullptr);
    const size_t filesElsewhere = std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator());
    const struct {
        const char* what;
        void (*make)(const fs::path& storage, const fs::path& elsewhere);
        const char* reason;
    } cases[] = {
        {"link", [](const fs::path& s, const fs::path& e) { fs::create_directory_symlink(e, s); },
         "is a symbolic link"},
        {"file", [](const fs::path& s, const fs::path&) { std::ofstream(s) << "x"; }, "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // For a symbolic link remove_all deletes the link and not what it points to, so the second
        // case starts without the link and the profile elsewhere survives.
        fs::remove_all(storage);
        c.make(storage, elsewhere);
        // With and without the separator the manager's own folder path ends in.
        for (const fs::path& given : {storage, storage / ""}) {
            // On POSIX a path with a trailing separator is resolved through the link even by a
            // call that otherwise does not follow links, so the link must be recognised in both
            // spellings.
            Profiles profiles(tracklist, given);
            EXPECT_NE(profiles.storageProblem().find(c.reason), std::string::npos)
                << profiles.storageProblem();
            EXPECT_TRUE(profiles.GetSortedList().empty());
            EXPECT_EQ(profiles.CreateNewProfile("Other"), nullptr);
            EXPECT_EQ(profiles.GetOrCreateProfile("Other"), nullptr);
            EXPECT_EQ(profiles.CreateProfileFromBackup("Other", GZip::CompressToBytes("{}")), nullptr);
        }
        EXPECT_EQ(
            static_cast<size_t>(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator())),
            filesElsewhere);
    }
}

TEST_F(ProfilesTest, ListedMostRecentlySavedFirst) {
    {
        Profiles profiles(tracklist, storage);
        profiles.CreateNewProfile("Old");
        clock.Set(DateTime{2019, 3, 7, 9, 0, 0});
        profiles.CreateNewProfile("New");
        // The clock goes back a day, so the order of creation (Old, New, Middle) differs from the
        // order by time, and merely reversing the former would not pass.
        clock.Set(DateTime{2019, 3, 6, 9, 0, 0});
        profiles.CreateNewProfile("Middle");
        std::vector<std::string> names;
        for (Profile* p : profiles.GetSortedList()) names.push_back(p->name());
        EXPECT_EQ(names, (std::vector<std::string>{"New", "Middle", "Old"}));
    }
    // After a restart the order follows the files' last-write times.
    auto setTime = [&](const char* file, int minutesAgo) {
        fs::last_write_time(storage / file,
                            fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
    };
    // Write times now contradict the stamps in the names: Old has the earliest stamp but was
    // written 1 minute ago, Middle 20 and New 30, which gives Old, Middle, New.
    setTime("Old.190305-140723.json.zip", 1);
    setTime("New.190307-090000.json.zip", 30);
    setTime("Middle.190306-090000.json.zip", 20);
    Profiles again(tracklist, storage);
    std::vector<std::string> names;
    for (Profile* p : again.GetSortedList()) names.push_back(p->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Old", "Middle", "New"}));
}

TEST_F(ProfilesTest, SwitchingLinksOnlyTheCurrentProfile) {
    Profiles profiles(tracklist, storage);
    Profile& a = *profiles.CreateNewProfile("A");
    Profile& b = *profiles.CreateNewProfile("B");
    Chart& chart = ChartOf(tracklist, "T1", "Prime", "S-18");
    int switches = 0;
    auto id = Notifications::onProfileSwitch.Add([&] { ++switches; });
    profiles.SwitchTo(a);
    ChartProfile& recordA = a.GetOrCreateProfile(chart);
    EXPECT_EQ(chart.mixProfile, &recordA);
    a.mixFilter.SetMixID("Prime");
    EXPECT_EQ(CurrentMixSelection().mixT, Tracklist::MixByID("Prime"));

    profiles.SwitchTo(b);
    EXPECT_EQ(profiles.current(), &b);
    // B has no record for this chart, so the link has to become null; leaving it would show A's
    // record under B.
    EXPECT_EQ(chart.mixProfile, nullptr);
    EXPECT_EQ(CurrentMixSelection().mixT, Tracklist::MixByID("XX"));
    profiles.SwitchTo(b);  // switching to the current one relinks and raises again
    profiles.SwitchTo(a);
    EXPECT_EQ(chart.mixProfile, &recordA);
    EXPECT_EQ(switches, 4);
    Notifications::onProfileSwitch.Remove(id);
}
