// Profile files on disk: names, generations, patches, rotation and damaged files.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/base/Log.h"
#include "profile/GZip.h"
#include "profile/Profiles.h"
#include "tests/profile/ProfileTestData.h"

using namespace steplog;
using namespace steplog::testing;
namespace fs = std::filesystem;

namespace {

// Runs each test on a temporary folder with the clock stopped, so the files a test leaves can be
// compared by exact name. A test puts files in place, lets Scan list them, has SwitchTo load one
// profile's contents, and then changes and saves it. What Files returns afterwards shows which
// generations were written, kept or removed.
class StorageTest : public ::testing::Test {
protected:
    Tracklist& tracklist = InstallCatalogue();
    TempDir dir;
    // File stamps are the date and time as yyMMdd-HHmmss, so a full file written at this moment
    // carries 190305-140723. Tests that need another time move the clock themselves.
    FixedNow clock{DateTime{2019, 3, 5, 14, 7, 23}};
    // Must stay below dir, because members are initialised in declaration order and this one uses
    // dir.path().
    fs::path storage = dir.path() / "Profiles";

    // The set is sorted, so comparisons do not depend on the order in which the folder is read.
    // Lock files are left out, a missing folder gives an empty set, and subfolders are counted
    // like files.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        if (fs::exists(storage))
            for (auto& e : fs::directory_iterator(storage))
                if (e.path().extension() != ".lock") names.insert(e.path().filename().string());
        return names;
    }
    // Builds a new Profiles on the same folder, so a second call in a test knows only what reached
    // the disk, as after a restart.
    std::unique_ptr<Profiles> Scan() { return std::make_unique<Profiles>(tracklist, storage); }
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    void Write(const std::string& name, std::string_view document) {
        ASSERT_TRUE(GZip::Compress(storage / name, document));
    }
    // The record is created on first use and takes ownership of the result. The changed flag is
    // set by hand afterwards, to mark the record as having something to save.
    static void AddResult(Profile& profile, Chart& chart, const char* date) {
        ChartProfile& record = profile.GetOrCreateProfile(chart);
        auto result = std::make_unique<Result>(record);
        result->SetDate(At(date));
        result->SetMark(ResultMark::Good);
        record.AddResult(std::move(result));
        record.SetChangedResults(true);
    }
    Chart& Prime18() { return ChartOf(tracklist, "T1", "Prime", "S-18"); }
    static size_t Results(Profile& p) { return p.ResultCount(); }
};

// The same result, dated 01.03.19 10:00, also stands in kTwoResults. Merging the two documents
// therefore gives 2 results and not 3, which shows that a result present in both files is counted
// once.
constexpr std::string_view kOneResult =
    R"({"version": 2, "results": {"T1": {"Prime:S-18": {"01.03.19 10:00": {"mark": "Good"}}}}})";
constexpr std::string_view kTwoResults = R"({"version": 2, "results": {"T1": {"Prime:S-18": {
    "01.03.19 10:00": {"mark": "Good"}, "02.03.19 10:00": {"mark": "Bad"}}}}})";

}  // namespace

TEST_F(StorageTest, NewProfileThenFirstChangeWritesThePatchBesideIt) {
    auto profiles = Scan();
    Profile* profile = profiles->CreateNewProfile("Player1");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(Files(), (std::set<std::string>{"Player1.190305-140723.json.zip"}));
    profiles->SwitchTo(*profile);
    // The save happens at 14:09:00, yet the patch is named after its full file, 140723. Only
    // lastSaveStamp takes the time of the save.
    clock.Set(DateTime{2019, 3, 5, 14, 9, 0});
    AddResult(*profile, Prime18(), "05.03.19 14:09");
    ASSERT_TRUE(profile->SaveChanges());
    EXPECT_EQ(Files(), (std::set<std::string>{"Player1.190305-140723.json.zip",
                                              "Player1.190305-140723.patch.json.zip"}));
    EXPECT_FALSE(profile->shouldSave());
    EXPECT_EQ(profile->lastSaveStamp, "190305-140900");

    // Later patches of the run rewrite the same patch file with every change since loading.
    AddResult(*profile, ChartOf(tracklist, "T2", "Prime", "S-10"), "05.03.19 14:12");
    ASSERT_TRUE(profile->SaveChanges());
    EXPECT_EQ(Files().size(), 2u);
    auto again = Scan();
    Profile* reread = again->Find("Player1");
    again->SwitchTo(*reread);
    EXPECT_EQ(Results(*reread), 2u);
}

TEST_F(StorageTest, FullAndPatchAreMergedIntoANewGeneration) {
    Write("Player1.190301-100000.json.zip", kOneResult);
    Write("Player1.190301-100000.patch.json.zip", kTwoResults);
    auto profiles = Scan();
    Profile* profile = profiles->Find("Player1");
    ASSERT_NE(profile, nullptr);
    // Scanning only lists the profile; its contents are read by SwitchTo.
    EXPECT_FALSE(profile->isLoaded());
    profiles->SwitchTo(*profile);
    ASSERT_TRUE(profile->isLoaded());
    EXPECT_EQ(Results(*profile), 2u);
    // The merged file is stamped with the time of loading, and the two files it was made from stay
    // on disk.
    EXPECT_EQ(Files(),
              (std::set<std::string>{"Player1.190301-100000.json.zip", "Player1.190301-100000.patch.json.zip",
                                     "Player1.190305-140723.json.zip"}));
    // The next patch belongs to the new full file.
    AddResult(*profile, Prime18(), "05.03.19 14:08");
    ASSERT_TRUE(profile->SaveChanges());
    EXPECT_TRUE(Files().count("Player1.190305-140723.patch.json.zip"));
}

TEST_F(StorageTest, OnlyAFullFileGetsItsPatchWithoutANewFullFile) {
    Write("Player1.190301-100000.json.zip", kOneResult);
    auto profiles = Scan();
    Profile* profile = profiles->Find("Player1");
    profiles->SwitchTo(*profile);
    // With no patch to merge, loading writes nothing. The loaded file remains the current
    // generation, so the patch saved below takes its stamp, 190301-100000, rather than the
    // clock's.
    EXPECT_EQ(Files().size(), 1u);
    AddResult(*profile, Prime18(), "05.03.19 14:08");
    ASSERT_TRUE(profile->SaveChanges());
    EXPECT_EQ(Files(), (std::set<std::string>{"Player1.190301-100000.json.zip",
                                              "Player1.190301-100000.patch.json.zip"}));
}

TEST_F(StorageTest, RotationKeepsNineEarlierGenerations) {
    for (int day = 1; day <= 12; ++day) {
        std::string stamp = fmt::format("1902{0:02}-100000", day);
        Write("Player1." + stamp + ".json.zip", kOneResult);
        // Even days get a patch as well, which makes 18 files but only 12 generations. Day 12 has
        // both parts, so loading it triggers a merge.
        if (day % 2 == 0) Write("Player1." + stamp + ".patch.json.zip", kTwoResults);
    }
    Write("Other.190201-100000.json.zip", kOneResult);
    auto profiles = Scan();
    Profile* profile = profiles->Find("Player1");
    EXPECT_EQ(profile->previousSaveFiles.size(), 12u);
    profiles->SwitchTo(*profile);
    // Loading merges day 12 into 190305-140723 and then keeps nine of the generations before it:
    // days 4 to 12 stay, days 1 to 3 go.
    EXPECT_EQ(profile->previousSaveFiles.size(), 9u);
    auto files = Files();
    // Day 2 loses its patch together with its full file, so rotation leaves no patch behind on its
    // own.
    for (const char* gone : {"Player1.190201-100000.json.zip", "Player1.190202-100000.json.zip",
                             "Player1.190202-100000.patch.json.zip", "Player1.190203-100000.json.zip"})
        EXPECT_FALSE(files.count(gone)) << gone;
    EXPECT_TRUE(files.count("Player1.190204-100000.json.zip"));
    EXPECT_TRUE(files.count("Player1.190305-140723.json.zip"));  // the merged newest generation
    // Rotation works per profile: this file is as old as the oldest one removed, but belongs to
    // another name.
    EXPECT_TRUE(files.count("Other.190201-100000.json.zip"));
    EXPECT_EQ(Results(*profile), 2u);
}

TEST_F(StorageTest, OlderUnstampedFileIsListedByItsWriteTime) {
    Write("Player1.json.zip", kOneResult);
    DateTime written{2018, 7, 1, 9, 30, 15};
    // The file time is set through the local clock's view of that moment.
    auto seconds = written.TotalSeconds() - DateTime{1970, 1, 1, 0, 0, 0}.TotalSeconds();
    auto local = DateTime::FromUnixLocal(seconds);
    // Cancels the zone offset. At UTC+2, for example, 09:30:15 taken as UTC reads 11:30:15
    // locally, so the shift is -7200 seconds; the file is then set to 07:30:15 UTC, which reads
    // 09:30:15 locally and gives the stamp expected below in any zone.
    auto shift = seconds - (local.TotalSeconds() - DateTime{1970, 1, 1, 0, 0, 0}.TotalSeconds());
    fs::last_write_time(
        storage / "Player1.json.zip",
        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds + shift))));
    // Files whose names do not match are ignored.
    Write("Player1.notes.txt.zip", "x");
    Write("noise.zip", "x");
    // The stamp is well formed, but the .zip ending is missing, so this must not become a second
    // generation of Player1.
    std::ofstream(storage / "Player1.190101-000000.json") << "{}";
    auto profiles = Scan();
    Profile* profile = profiles->Find("Player1");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profiles->GetSortedList().size(), 1u);
    ASSERT_EQ(profile->previousSaveFiles.size(), 1u);
    EXPECT_EQ(profile->previousSaveFiles.begin()->first, "180701-093015");
    profiles->SwitchTo(*profile);
    EXPECT_TRUE(profile->isLoaded());
    EXPECT_EQ(Results(*profile), 1u);
}

TEST_F(StorageTest, UnreadableFilesLeaveTheProfileNotLoadedAndUntouched) {
    const struct {
        const char* why;
        std::string main;
        // Without a value, no patch file is written for the case.
        std::optional<std::string> patch;
    } cases[] = {
        {"full file is not gzip", "{\"version\": 2}", std::nullopt},
        {"full file is truncated gzip", GZip::CompressToBytes(std::string(kOneResult)).substr(0, 20),
         std::nullopt},
        {"full file is not JSON", GZip::CompressToBytes("version: 2"), std::nullopt},
        {"full file is a JSON array", GZip::CompressToBytes("[1, 2]"), std::nullopt},
        {"full file nests too deep",
         GZip::CompressToBytes("{\"x\": " + std::string(100, '[') + std::string(100, ']') + "}"),
         std::nullopt},
        {"patch is not gzip", GZip::CompressToBytes(std::string(kOneResult)), std::string("garbage")},
        {"patch is cut short", GZip::CompressToBytes(std::string(kOneResult)),
         GZip::CompressToBytes(std::string(kTwoResults)).substr(0, 30)},
    };
    for (const auto& c : cases) {
        // The cases share one folder, so each starts by emptying it; otherwise a patch from an
        // earlier case would join the next full file.
        fs::remove_all(storage);
        fs::create_directories(storage);
        // The bytes are written as they are, because Write would compress them and turn the
        // damaged content into a valid gzip file.
        ASSERT_TRUE(WriteFileAtomic(storage / "Player1.190301-100000.json.zip", c.main));
        if (c.patch) {
            ASSERT_TRUE(WriteFileAtomic(storage / "Player1.190301-100000.patch.json.zip", *c.patch));
        }
        auto before = Files();
        LogCapture log;
        auto profiles = Scan();
        Profile* profile = profiles->Find("Player1");
        profiles->SwitchTo(*profile);
        // This holds for the patch cases too, although their full file is intact: loading it alone
        // would silently drop the results that only the patch has.
        EXPECT_FALSE(profile->isLoaded()) << c.why;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Profile Player1 not loaded")) << c.why;
        // Gives the profile something to save, so the refusals below come from its not being
        // loaded. Saving here would put a nearly empty profile in place of files that may still be
        // recoverable.
        AddResult(*profile, Prime18(), "05.03.19 14:08");
        EXPECT_FALSE(profile->SaveChanges()) << c.why;
        EXPECT_FALSE(profile->SaveFull()) << c.why;
        EXPECT_EQ(Files(), before) << c.why;
        EXPECT_EQ(profiles->current(), profile) << c.why;  // the switch completes
    }
}

TEST_F(StorageTest, AFailedWriteKeepsTheChangesPending) {
    auto profiles = Scan();
    Profile* profile = profiles->CreateNewProfile("Player1");
    profiles->SwitchTo(*profile);
    // A folder where the patch file should go makes the write fail.
    fs::create_directories(storage / "Player1.190305-140723.patch.json.zip");
    AddResult(*profile, Prime18(), "05.03.19 14:08");
    LogCapture log;
    EXPECT_FALSE(profile->SaveChanges());
    // The pending state is cleared only by a successful write. That lets the second SaveChanges
    // succeed without any new change.
    EXPECT_TRUE(profile->shouldSave());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not saved"));
    fs::remove(storage / "Player1.190305-140723.patch.json.zip");
    EXPECT_TRUE(profile->SaveChanges());
    EXPECT_FALSE(profile->shouldSave());
}

TEST_F(StorageTest, APatchIsNeverWrittenWithoutItsFullFile) {
    Write("Player1.190301-100000.json.zip", kOneResult);
    Write("Player1.190301-100000.patch.json.zip", kTwoResults);
    // The merged full file of this load cannot be written.
    fs::create_directories(storage / "Player1.190305-140723.json.zip");
    auto profiles = Scan();
    Profile* profile = profiles->Find("Player1");
    profiles->SwitchTo(*profile);
    // Both source files were readable, so the profile counts as loaded even though its merged file
    // could not be written.
    ASSERT_TRUE(profile->isLoaded());
    AddResult(*profile, Prime18(), "05.03.19 14:08");
    EXPECT_FALSE(profile->SaveChanges());
    // The blocking folder is itself among these names, but it lacks the ".patch" part and so does
    // not match.
    for (const auto& name : Files()) EXPECT_EQ(name.find("190305-140723.patch"), std::string::npos) << name;
    fs::remove(storage / "Player1.190305-140723.json.zip");
    ASSERT_TRUE(profile->SaveChanges());  // the whole profile, since there is no full file to join
    auto again = Scan();
    again->SwitchTo(*again->Find("Player1"));
    // Two results come from the merged files and the third is the one added on 05.03.19.
    EXPECT_EQ(Results(*again->Find("Player1")), 3u);
}

TEST_F(StorageTest, AnOrphanPatchIsSkippedOnLoading) {
    Write("Player1.190301-100000.json.zip", kOneResult);
    // The patch is newer than the full file but has a different stamp, so it belongs to another
    // generation. Loading falls back to 190301-100000, which holds one result.
    Write("Player1.190302-100000.patch.json.zip", kTwoResults);
    auto profiles = Scan();
    Profile* profile = profiles->Find("Player1");
    // Capturing starts after the scan, so the expected warning has to come from loading.
    LogCapture log;
    profiles->SwitchTo(*profile);
    EXPECT_TRUE(profile->isLoaded());
    EXPECT_EQ(Results(*profile), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "generation 190302-100000 has no full file"));
}

TEST_F(StorageTest, BackupsLoadAndSaveAsANewFullFile) {
    auto profiles = Scan();
    Profile* restored =
        profiles->SwitchToProfileFromBackup("Player1", GZip::CompressToBytes(std::string(kTwoResults)));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->isLoaded());
    EXPECT_EQ(Results(*restored), 2u);
    EXPECT_EQ(restored->lastBackupDate, (DateTime{2019, 3, 5, 14, 7, 23}));
    // Loading a backup writes it to disk as a full file at once, without waiting for a change.
    EXPECT_EQ(Files(), (std::set<std::string>{"Player1.190305-140723.json.zip"}));
    // Besides returning the compressed bytes, this call writes another full file.
    auto bytes = restored->GenerateFullSaveBytes();
    ASSERT_TRUE(bytes);
    EXPECT_NE(GZip::DecompressFromBytes(*bytes).text->find("02.03.19 10:00"), std::string::npos);
    // A second full file within the same second is stamped a second later, never over the first.
    EXPECT_EQ(Files(),
              (std::set<std::string>{"Player1.190305-140723.json.zip", "Player1.190305-140724.json.zip"}));

    // A damaged backup is refused and changes nothing: the loaded profile stays listed and current.
    clock.Set(DateTime{2019, 3, 6, 8, 0, 0});
    // One input fails at decompression, the other only when its JSON is parsed. Both must be found
    // out before the current profile is replaced, hence the check that the very same object is
    // still there.
    for (std::string damaged : {std::string("not gzip"), GZip::CompressToBytes("{\"version\": 2, ")}) {
        EXPECT_EQ(profiles->SwitchToProfileFromBackup("Player1", damaged), nullptr);
        EXPECT_EQ(profiles->current(), restored);
        EXPECT_EQ(profiles->Find("Player1"), restored);
        EXPECT_TRUE(restored->isLoaded());
        EXPECT_EQ(Files().size(), 2u);
    }
    EXPECT_EQ(profiles->CreateProfileFromBackup("Player2", "not gzip"), nullptr);
    EXPECT_EQ(profiles->Find("Player2"), nullptr);
    // The content is valid gzip and JSON, so the refusal is due to the name. Joined to the storage
    // path it would lead one folder up, which is where the next line looks, with the stamp of the
    // clock set above.
    EXPECT_EQ(profiles->SwitchToProfileFromBackup("../evil", GZip::CompressToBytes("{}")), nullptr);
    EXPECT_FALSE(fs::exists(dir.path() / "evil.190306-080000.json.zip"));
}
