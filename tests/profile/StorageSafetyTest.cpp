// Storage that never loses a saved result: two writers of one profile, the clock set back, stray
// files, hostile texts, records the catalogue does not know, newer and unreadable files, damaged
// generations and durability leftovers.

#include <gtest/gtest.h>

#include <set>

#include "platform/base/Log.h"
#include "profile/GZip.h"
#include "profile/Profiles.h"
#include "tests/profile/ProfileTestData.h"

using namespace steplog;
using namespace steplog::testing;
namespace fs = std::filesystem;

namespace {

class StorageSafetyTest : public ::testing::Test {
protected:
    Tracklist& tracklist = InstallCatalogue();
    TempDir dir;
    FixedNow clock{DateTime{2026, 3, 5, 14, 7, 23}};
    fs::path storage = dir.path() / "Profiles";

    std::set<std::string> Files() const {
        std::set<std::string> names;
        if (fs::exists(storage))
            for (auto& e : fs::directory_iterator(storage))
                if (e.path().extension() != ".lock") names.insert(e.path().filename().string());
        return names;
    }
    void Write(const std::string& name, std::string_view document) {
        ASSERT_TRUE(GZip::Compress(storage / name, document));
    }
    // A profile object as another program would have it: scanned and loaded on its own.
    std::unique_ptr<Profiles> Program() {
        auto profiles = std::make_unique<Profiles>(tracklist, storage);
        return profiles;
    }
    static Profile& Load(Profiles& profiles, const char* name = "P") {
        Profile* profile = profiles.Find(name);
        EXPECT_NE(profile, nullptr);
        profiles.SwitchTo(*profile);
        return *profile;
    }
    static void AddResult(Profile& profile, Chart& chart, const char* date, const char* notes = "") {
        ChartProfile& record = profile.GetOrCreateProfile(chart);
        auto result = std::make_unique<Result>(record);
        result->SetDate(At(date));
        result->SetMark(ResultMark::Good);
        result->SetNotes(notes);
        record.AddResult(std::move(result));
        record.SetChangedResults(true);
    }
    Chart& Prime18() { return ChartOf(tracklist, "T1", "Prime", "S-18"); }
    Chart& Beta10() { return ChartOf(tracklist, "T2", "Prime", "S-10"); }
    size_t ResultsOnDisk(const char* name = "P") {
        auto profiles = Program();
        Profile* profile = profiles->Find(name);
        if (!profile || !profile->LoadFromFiles(Profile::LoadMode::ReadOnly)) return 0;
        return profile->ResultCount();
    }
};

// The documents of the files on disk, decompressed, by file name.
std::map<std::string, std::string> Documents(const fs::path& storage) {
    std::map<std::string, std::string> texts;
    for (auto& e : fs::directory_iterator(storage))
        if (e.path().extension() == ".zip")
            texts[e.path().filename().string()] = GZip::Decompress(e.path()).text.value_or("");
    return texts;
}

constexpr std::string_view kOneResult =
    R"({"version": 2, "results": {"T1": {"Prime:S-18": {"01.03.26 10:00": {"mark": "Good"}}}}})";

}  // namespace

TEST_F(StorageSafetyTest, TwoWritersOfOneProfileKeepEachOthersResults) {
    Write("P.260301-100000.json.zip", kOneResult);
    auto first = Program();
    auto second = Program();
    Profile& a = Load(*first);
    Profile& b = Load(*second);
    // Both add to the same chart and to another one, in turns, each unaware of the other.
    AddResult(a, Prime18(), "05.03.26 14:00", "a1");
    ASSERT_TRUE(a.SaveChanges());
    AddResult(b, Prime18(), "05.03.26 14:01", "b1");
    ASSERT_TRUE(b.SaveChanges());
    AddResult(a, Beta10(), "05.03.26 14:02", "a2");
    ASSERT_TRUE(a.SaveChanges());
    // b deletes the result both had read; a keeps it untouched.
    ChartProfile& bRecord = b.GetOrCreateProfile(Prime18());
    bRecord.RemoveResult(*bRecord.mixResults().front());
    bRecord.SetChangedResults(true);
    ASSERT_TRUE(b.SaveChanges());
    EXPECT_EQ(ResultsOnDisk(), 3u);  // a1, b1, a2; the deleted one stays deleted
    EXPECT_EQ(b.ResultCount(), 3u);  // the merging writer has the merged state in memory
    auto reread = Program();
    Profile& merged = Load(*reread);
    std::multiset<std::string> notes;
    for (const auto& track : merged.tracks())
        for (const auto& [id, shared] : track->sharedCharts)
            for (const Result* r : shared->allResults()) notes.insert(r->notes());
    EXPECT_EQ(notes, (std::multiset<std::string>{"a1", "a2", "b1"}));
}

TEST_F(StorageSafetyTest, TheClockSetBackNeverMakesANewGenerationLookOlder) {
    Write("P.260305-140000.json.zip", kOneResult);
    int adds = 0;
    // Each run loads, adds a result and saves, the clock going back an hour between some runs.
    for (DateTime now : {DateTime{2026, 3, 5, 14, 30, 0}, DateTime{2026, 3, 5, 13, 35, 0},
                         DateTime{2026, 3, 5, 13, 40, 0}, DateTime{2026, 3, 5, 12, 0, 0}}) {
        clock.Set(now);
        auto program = Program();
        Profile& profile = Load(*program);
        // The growing offset gives each result a date of its own: 14:31, 13:37, 13:43 and 12:04.
        AddResult(profile, Prime18(), FormatDateMinutes(now.AddMinutes(++adds)).c_str());
        ASSERT_TRUE(profile.SaveChanges());
        ASSERT_TRUE(profile.SaveFull());
    }
    // One stored result and four added make 5. The sum is short if any run started from a
    // generation that lacked an earlier run's result.
    EXPECT_EQ(ResultsOnDisk(), 1u + adds);
    // Generations are ordered by the time their stamps name, not as texts.
    Profile::StampOrder before;
    // Compared as text, "99" would come after "00"; read as years, 1999 comes first. A text that
    // is no stamp sorts before a real one.
    EXPECT_TRUE(before("991231-235959", "000101-000000"));  // 1999 before 2000
    EXPECT_TRUE(before("not-a-stamp", "000101-000000"));
}

// A dead clock battery: runs at 1970 add results, then the clock is right again and many more
// runs save (each load merges its patch into a new full file and rotates old generations away).
TEST_F(StorageSafetyTest, RunsWithTheClockAt1970KeepEveryResultOnceTheClockIsRight) {
    Write("P.260301-100000.json.zip", kOneResult);
    int adds = 0;
    auto run = [&](DateTime now) {
        clock.Set(now);
        auto program = Program();
        Profile& profile = Load(*program);
        ASSERT_TRUE(profile.isLoaded());
        AddResult(profile, Beta10(),
                  FormatDateMinutes(DateTime{2026, 4, 1, 10, 0, 0}.AddMinutes(++adds)).c_str());
        ASSERT_TRUE(profile.SaveChanges());
    };
    for (int i = 0; i < 5; ++i) run(DateTime{1970, 1, 1, 0, 10 + i, 0});
    EXPECT_EQ(ResultsOnDisk(), 6u);
    for (int i = 0; i < 14; ++i) run(DateTime{2026, 5, 1, 10, i, 0});
    EXPECT_EQ(ResultsOnDisk(), 20u);
    for (const std::string& name : Files()) EXPECT_EQ(name.rfind("P.70", 0), std::string::npos) << name;
}

// Generations a rotation must not remove: the newest lacks results they hold. Each run loads,
// adds a result and saves a patch; the next run's load makes it a new full file and rotates.
class RotationTest : public StorageSafetyTest {
protected:
    int adds = 0;
    void Run(DateTime now, bool deleteFirst = false) {
        clock.Set(now);
        auto program = Program();
        Profile& profile = Load(*program);
        ASSERT_TRUE(profile.isLoaded());
        if (deleteFirst) {
            ChartProfile& record = profile.GetOrCreateProfile(Prime18());
            ASSERT_FALSE(record.mixResults().empty());
            record.RemoveResult(*record.mixResults().front());
            record.SetChangedResults(true);
        }
        AddResult(profile, Beta10(),
                  FormatDateMinutes(DateTime{2026, 6, 1, 10, 0, 0}.AddMinutes(++adds)).c_str());
        ASSERT_TRUE(profile.SaveChanges());
    }
    void Runs(int count, bool deleteFirst = false) {
        for (int i = 0; i < count; ++i)
            Run(DateTime{2026, 5, 1, 10, 0, 0}.AddMinutes(adds + 1), deleteFirst && i == 0);
    }
    // A profile this version creates, with the result of kOneResult.
    void Create() {
        auto program = Program();
        Profile* profile = program->CreateNewProfile("P");
        ASSERT_NE(profile, nullptr);
        program->SwitchTo(*profile);
        AddResult(*profile, Prime18(), "01.03.26 10:00");
        ASSERT_TRUE(profile->SaveChanges());
    }
    // Whether some file on disk holds a result under that key.
    bool AnyFileHolds(std::string_view resultKey) const {
        for (const auto& [name, text] : Documents(storage))
            if (text.find(resultKey) != std::string::npos) return true;
        return false;
    }
    size_t Generations() const {
        std::set<std::string> stamps;
        for (const std::string& name : Files())
            if (name.rfind("P.", 0) == 0) stamps.insert(name.substr(2, 13));
        return stamps.size();
    }
};

// An older version whose clock stood at 1970 wrote a generation from the newest one plus two
// results; its stamp sorts before every other, so it is the first a rotation would remove.
TEST_F(RotationTest, AGenerationWrittenWithTheClockAt1970IsKeptWhileTheNewestLacksItsResults) {
    Write("P.260301-100000.json.zip", kOneResult);
    Write("P.700101-001000.json.zip", R"({"version": 2, "results": {
      "T1": {"Prime:S-18": {"01.03.26 10:00": {"mark": "Good"}}},
      "T2": {"Prime:S-10": {"01.04.26 10:01": {"mark": "Good"}, "01.04.26 10:02": {"mark": "Good"}}}}})");
    LogCapture log;
    Runs(14);
    EXPECT_TRUE(Files().count("P.700101-001000.json.zip"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "generation 700101-001000 holds 2 results the newest lacks"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "restore-generation \"P\" 700101-001000"));
    EXPECT_EQ(ResultsOnDisk(), 15u);
    EXPECT_EQ(Generations(), 11u);  // nine earlier ones and the newest, and the one kept apart
    // Later rotations know it is kept and do not read it again.
    LogCapture later;
    Runs(2);
    EXPECT_FALSE(later.Contains(LogLevel::Info, "700101-001000.json.zip"));
    EXPECT_TRUE(Program()->Find("P")->RestoreGeneration("700101-001000"));
    EXPECT_EQ(ResultsOnDisk(), 3u);
}

// A generation that the newest was not derived from (copied in from another device, with an older
// stamp) and that holds a result the newest lacks.
TEST_F(RotationTest, AGenerationTheNewestWasNotDerivedFromIsKeptWhenItHoldsOtherResults) {
    Create();
    Runs(3);
    Write("P.260201-100000.json.zip", R"({"version": 2, "results": {
      "T1": {"Prime:S-18": {"01.03.26 10:00": {"mark": "Good"}, "01.02.26 09:00": {"notes": "elsewhere"}}}}})");
    Write("P.260202-100000.json.zip", kOneResult);  // holds nothing the newest lacks
    Runs(12);
    EXPECT_TRUE(Files().count("P.260201-100000.json.zip"));
    EXPECT_FALSE(Files().count("P.260202-100000.json.zip"));
    EXPECT_EQ(Generations(), 11u);
}

// Results the player deleted keep no generation: the ones before the delete rotate away, both in
// history this version recorded and in files of older versions (results entered before their
// generation was written).
TEST_F(RotationTest, ADeletedResultKeepsNoGeneration) {
    for (bool olderVersion : {false, true}) {
        SCOPED_TRACE(olderVersion ? "files of an older version" : "recorded lineage");
        fs::remove_all(storage);
        adds = 0;
        if (olderVersion) {
            for (int day = 2; day <= 9; ++day)
                Write(fmt::format("P.2603{0:02}-100000.json.zip", day), kOneResult);
            Write("P.260310-100000.json.zip", R"({"version": 2})");  // the delete
        } else {
            Create();
            Runs(8);
            Runs(1, true);
        }
        Runs(12);
        EXPECT_FALSE(AnyFileHolds("01.03.26 10:00"));
        EXPECT_EQ(Generations(), 10u);
    }
}

TEST_F(StorageSafetyTest, AStrayCopyIsNoGeneration) {
    Write("P.260301-100000.json.zip", kOneResult);
    // The word "copy" stands where the stamp belongs, and the next name has a further ending after
    // .zip. Neither may count as a generation, or this almost empty document could be loaded in
    // place of the real one.
    Write("P.copy.json.zip", R"({"version": 2})");
    Write("P.260302-100000.patch.json.zip.bak", R"({"version": 2})");
    // The capture has to exist before the scan, because the warning is logged while the folder is
    // listed and not while the profile loads.
    LogCapture log;
    auto program = Program();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Ignoring P.copy.json.zip"));
    Profile& profile = Load(*program);
    EXPECT_EQ(profile.previousSaveFiles.size(), 1u);
    EXPECT_EQ(profile.ResultCount(), 1u);
    EXPECT_TRUE(Files().count("P.copy.json.zip"));  // left alone
}

TEST_F(StorageSafetyTest, HostileTextsRoundTripThroughEveryTextField) {
    const std::string hostile[] = {"\"",
                                   "\\",
                                   "a\\",
                                   "\\\"",
                                   "say \"hi\"\\",
                                   std::string("nul\0in", 6),
                                   "line\nbreak\ttab\r",
                                   "\x01\x1f",
                                   "bad \xff\xfe utf8 \xc3",
                                   "\\\\\"\"\\"};
    auto program = Program();
    Profile* profile = program->CreateNewProfile("P");
    ASSERT_NE(profile, nullptr);
    program->SwitchTo(*profile);
    for (size_t i = 0; i < std::size(hostile); ++i) {
        const std::string& text = hostile[i];
        SharedChartProfile& shared = profile->GetOrCreateSharedProfile(Prime18());
        shared.notes = text + " #" + text;
        shared.SetChangedDetails(true);
        ChartProfile& record = profile->GetOrCreateProfile(Prime18());
        auto result = std::make_unique<Result>(record);
        result->SetDate(DateTime{2026, 3, 5, 10, static_cast<int>(i), 0});
        result->SetMark(ResultMark::Good);
        result->SetConditions(text);
        result->SetNotes(text);
        record.AddResult(std::move(result));
        record.SetChangedResults(true);
        profile->searchByNameFilter.SetText(text);
        profile->allowTags = true;
        shared.ParseNotesTags();
        if (Tag* tag = profile->FindTag(text)) profile->workoutFilter.RequireTag(*tag, true);
        ASSERT_TRUE(profile->SaveChanges()) << i;
        ASSERT_TRUE(profile->SaveFull()) << i;

        auto again = Program();
        Profile& reread = Load(*again);
        ASSERT_TRUE(reread.isLoaded()) << i;
        const SharedChartProfile& back = *reread.FindTrackProfile("T1")->sharedCharts.begin()->second;
        EXPECT_EQ(back.notes, text + " #" + text) << i;
        const Result& last = *back.allResults().back();
        EXPECT_EQ(last.conditions(), text) << i;
        EXPECT_EQ(last.notes(), text) << i;
        EXPECT_EQ(reread.searchByNameFilter.text(), text) << i;
        EXPECT_EQ(reread.JSaved(true)["preferences"]["workout"],
                  profile->JSaved(true)["preferences"]["workout"])
            << i;
    }
    // A text the document cannot hold is refused by the writer, and nothing is written.
    profile->currentScreenName = "ends in a backslash\\";
    profile->SetShouldSave(true);
    auto before = Files();
    LogCapture log;
    EXPECT_FALSE(profile->SaveFull());
    EXPECT_FALSE(profile->SaveChanges());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be written"));
    EXPECT_EQ(Files(), before);
}

TEST_F(StorageSafetyTest, RecordsTheCatalogueDoesNotKnowAreKeptAndComeBack) {
    constexpr std::string_view document = R"({"version": 2,
      "sharedCharts": {"T1": {"Prime:S-99": {"priority": "P2"}}, "GONE": {"Prime:S-1": {"notes": "kept"}}},
      "charts": {"GONE": {"Prime:S-1": {"unlocked": true}}},
      "results": {"T1": {"Prime:S-18": {"01.03.26 10:00": {"mark": "Good"}},
                         "Prime:S-99": {"02.03.26 10:00": {"mark": "Bad", "values": "1 2 3 4 5 6 7 A"}}},
                  "GONE": {"Prime:S-1": {"03.03.26 10:00": {}}, "Prime:S-2": {"04.03.26 10:00": {}}}}})";
    Write("P.260301-100000.json.zip", document);
    fs::path saved;
    {
        auto program = Program();
        Profile& profile = Load(*program);
        EXPECT_EQ(profile.ResultCount(), 1u);
        AddResult(profile, Prime18(), "05.03.26 10:00");
        ASSERT_TRUE(profile.SaveChanges());
        ASSERT_TRUE(profile.SaveFull());
        saved = *profile.currentSave->mainFile;
    }
    // A catalogue that has them again reads them as records.
    auto text = GZip::Decompress(saved);
    ASSERT_TRUE(text);
    Tracklist& fuller = Tracklist::ReplaceInstance(Tracklist::LoadText(R"({
      "mixes": {"Prime": {"versions": ["1.00"]}},
      "tracklist": {"T1": {"title": "Alpha", "Prime": {"1": "S-18", "9": "S-99"}},
                    "GONE": {"title": "Back", "Prime": {"1": "S-1", "2": "S-2"}}}})"));
    Profile back(fuller, "P", storage);
    ASSERT_TRUE(back.LoadFromRawText(*text.text, std::nullopt));
    EXPECT_EQ(back.ResultCount(), 5u);
    EXPECT_TRUE(back.unknownRecords().empty());
    const SharedChartProfile& gone = *back.FindTrackProfile("GONE")->sharedCharts.begin()->second;
    EXPECT_EQ(gone.notes, "kept");
    EXPECT_TRUE(gone.charts.begin()->second->unlocked());
    EXPECT_EQ(back.FindTrackProfile("T1")->sharedCharts.size(), 2u);
    InstallCatalogue();
}

TEST_F(StorageSafetyTest, AProfileOfANewerVersionIsReadOnly) {
    Write("P.260301-100000.json.zip", R"({"version": 3, "future": {"x": 1},
      "results": {"T1": {"Prime:S-18": {"01.03.26 10:00": {"mark": "Good"}}}}})");
    // The result is still read from the newer document, while both kinds of save are refused.
    // Comparing the file names then shows that no generation or patch was added.
    auto before = Files();
    auto program = Program();
    LogCapture log;
    Profile& profile = Load(*program);
    EXPECT_TRUE(profile.isLoaded());
    EXPECT_TRUE(profile.isReadOnly());
    EXPECT_EQ(profile.ResultCount(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "newer version"));
    // Leaves a real change pending, so the refusals below concern saves that have something to
    // write.
    AddResult(profile, Prime18(), "05.03.26 10:00");
    EXPECT_FALSE(profile.SaveChanges());
    EXPECT_FALSE(profile.SaveFull());
    EXPECT_EQ(Files(), before);
}

TEST_F(StorageSafetyTest, UnreadableFieldsAreWrittenBackAsTheyWere) {
    Write("P.260301-100000.json.zip", R"({"version": 2, "lastBackupDate": "99.99.99 99:99",
      "sharedCharts": {"T1": {"Prime:S-18": {"rolled": "31.02.26 10:00"}}},
      "results": {"T1": {"Prime:S-18": {
        "31.02.26 10:00": {"mark": "Good", "values": "1e999 5 0 0 0 0 0 A"},
        "01.03.26 10:00": {"values": "100 -5 0 0 0 0 0 B"},
        "02.03.26 10:00": {"values": "100 5 0 0 0 0 0 C"}}}}})");
    auto program = Program();
    Profile& profile = Load(*program);
    ASSERT_TRUE(profile.SaveFull());
    std::string text = profile.SavedText(true);
    for (const char* kept : {"\"lastBackupDate\": \"99.99.99 99:99\"", "\"rolled\": \"31.02.26 10:00\"",
                             "\"31.02.26 10:00\": {", "\"values\": \"1e999 5 0 0 0 0 0 A\"",
                             "\"values\": \"100 -5 0 0 0 0 0 B\"", "\"values\": \"100 5 0 0 0 0 0 C\""})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    // A value the player sets anew is written as it now is.
    ChartProfile& record = profile.GetOrCreateProfile(Prime18());
    Result& edited = *record.mixResults().front();
    ResultValues values = edited.values();
    values.array[ResultValues::SCORE] = 7;
    edited.SetValues(values);
    edited.SetDate(DateTime{2026, 2, 28, 10, 0, 0});
    text = profile.SavedText(true);
    EXPECT_NE(text.find("\"28.02.26 10:00\""), std::string::npos);
    EXPECT_NE(text.find("\"values\": \"7 5 0 0 0 0 0 A\""), std::string::npos);
}

TEST_F(StorageSafetyTest, ADamagedNewestGenerationNamesTheOneToRestore) {
    Write("P.260301-100000.json.zip", kOneResult);
    Write("P.260302-100000.json.zip", kOneResult);
    // Only the patch of the newest generation is damaged; its full file is good. The load must
    // still fail and not quietly use the full file alone, since that would drop whatever the patch
    // held.
    ASSERT_TRUE(WriteFileAtomic(storage / "P.260302-100000.patch.json.zip", "damaged"));
    auto before = Files();
    auto program = Program();
    LogCapture log;
    Profile& profile = Load(*program);
    EXPECT_FALSE(profile.isLoaded());
    EXPECT_NE(profile.loadProblem().find("the older generation 260301-100000 is intact"), std::string::npos)
        << profile.loadProblem();
    EXPECT_NE(profile.loadProblem().find("steplog-cli profile restore-generation \"P\" 260301-100000"),
              std::string::npos);
    EXPECT_EQ(Files(), before);

    // Restoring copies it forward as the newest generation; the damaged files stay.
    auto restoring = Program();
    // Restoring works on a profile that was only scanned. The copy gets a new stamp later than the
    // damaged generation, so the file count grows by one and the next load picks the copy.
    ASSERT_TRUE(restoring->Find("P")->RestoreGeneration("260301-100000"));
    EXPECT_EQ(Files().size(), before.size() + 1);
    EXPECT_EQ(ResultsOnDisk(), 1u);
    // The damaged generation itself cannot be restored.
    EXPECT_FALSE(Program()->Find("P")->RestoreGeneration("260302-100000"));
}

// A crafted newest file that would read as an empty profile is refused like any damaged one:
// nothing is loaded, so no save or rotation can drop what the older generation holds.
TEST_F(StorageSafetyTest, ADocumentThatWouldReadAsEmptyIsRefusedAsDamaged) {
    const struct {
        const char* document;
        const char* reason;
    } cases[] = {
        {R"({"version": "2", "results": {"T1": {"Prime:S-18": {"02.03.26 10:00": {}}}}})", "\"version\""},
        {R"({"version": -2, "results": {"T1": {"Prime:S-18": {"02.03.26 10:00": {}}}}})", "\"version\""},
        {R"({"version": 1.5, "tracks": {}})", "\"version\""},
        {R"({"version": 2, "results": {}, "results": {"T1": {"Prime:S-18": {"02.03.26 10:00": {}}}}})",
         "\"results\" appears twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        fs::remove_all(storage);
        Write("P.260301-100000.json.zip", kOneResult);
        Write("P.260302-100000.json.zip", c.document);
        auto before = Files();
        auto program = Program();
        Profile& profile = Load(*program);
        EXPECT_FALSE(profile.isLoaded());
        EXPECT_NE(profile.loadProblem().find(c.reason), std::string::npos) << profile.loadProblem();
        EXPECT_NE(profile.loadProblem().find("restore-generation \"P\" 260301-100000"), std::string::npos)
            << profile.loadProblem();
        EXPECT_FALSE(profile.SaveChanges());
        EXPECT_EQ(Files(), before);
    }
}

TEST_F(StorageSafetyTest, AKilledSavesTemporaryFileIsRemovedAtTheNextLoad) {
    Write("P.260301-100000.json.zip", kOneResult);
    // The temporary name is the target name plus .tmp and 16 hexadecimal digits. Loading P clears
    // only P's leftover; the one of Other stays, as another program could be saving that profile
    // at the moment.
    ASSERT_TRUE(WriteFileAtomic(storage / "P.260301-100000.patch.json.zip.tmp0123456789abcdef", "partial"));
    ASSERT_TRUE(WriteFileAtomic(storage / "Other.260301-100000.json.zip.tmp0123456789abcdef", "other's"));
    auto program = Program();
    Profile& profile = Load(*program);
    EXPECT_TRUE(profile.isLoaded());
    EXPECT_EQ(Files(), (std::set<std::string>{"P.260301-100000.json.zip",
                                              "Other.260301-100000.json.zip.tmp0123456789abcdef"}));
}

TEST_F(StorageSafetyTest, AFailedSaveAfterADeferredMergeLeavesTheFilesAsTheyWere) {
    Write("P.260301-100000.json.zip", kOneResult);
    // A patch with a record of a track this catalogue lacks: only a full file keeps it.
    Write("P.260301-100000.patch.json.zip",
          R"({"version": 2, "results": {"Gone": {"Prime:S-18": {"01.03.26 10:00": {}}}}})");
    auto before = Files();
    auto program = Program();
    Profile& profile = *program->Find("P");
    ASSERT_TRUE(profile.LoadFromFiles(Profile::LoadMode::Deferred));
    EXPECT_EQ(Files(), before);
    fs::create_directories(storage / "P.260305-140723.json.zip");  // where the merged file would go
    AddResult(profile, Prime18(), "05.03.26 10:00");
    EXPECT_FALSE(profile.SaveChanges());
    fs::remove(storage / "P.260305-140723.json.zip");
    EXPECT_EQ(Files(), before);
    ASSERT_TRUE(profile.SaveChanges());  // the merged full file with the new result
    EXPECT_EQ(ResultsOnDisk(), 2u);
    EXPECT_NE(Documents(storage)["P.260305-140723.json.zip"].find("\"Gone\""), std::string::npos);
}

TEST_F(StorageSafetyTest, APatchSaveWithNothingToWriteStillStampsTheSave) {
    auto program = Program();
    Profile* profile = program->CreateNewProfile("P");
    program->SwitchTo(*profile);
    // The clock moves on so that the new stamp differs from that of the profile's creation. The
    // save then succeeds by recording its time alone, without an empty patch.
    clock.Set(DateTime{2026, 3, 6, 9, 0, 0});
    auto before = Files();
    EXPECT_TRUE(profile->SaveChanges());
    EXPECT_EQ(profile->lastSaveStamp, "260306-090000");
    EXPECT_EQ(Files(), before);
}

TEST_F(StorageSafetyTest, TheLoadedLengthIsCountedInCharacters) {
    Profile profile(tracklist, "P", storage);
    LogCapture log;
    std::string document = R"({"version": 2, "preferences": {"currentScreen": "Über 카페"}})";
    ASSERT_TRUE(profile.LoadFromRawText(document, std::nullopt));
    // The logged number is five less than size(): one for the second byte of Ü and two for each of
    // the two syllables. The log line says bytes all the same, and the test matches it as it is.
    size_t characters = document.size() - 1 - 2 * 2;  // Ü is two bytes, each Hangul syllable three
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Loaded " + std::to_string(characters) + " bytes"));
}

TEST_F(StorageSafetyTest, ADocumentOfTooManyValuesIsRefusedWithoutExhaustingMemory) {
    // 100 KB of gzip holding 100 MiB of "0,": refused as too large, not read into a tree.
    std::string text = "{\"version\": 2, \"x\": [";
    // The loop appends about 52 million pieces of two characters; reserving first avoids copying
    // the growing text again and again.
    text.reserve(100u << 20);
    while (text.size() < (100u << 20)) text += "0,";
    // The closing 0 keeps the document valid, since JSON allows no comma before a bracket. The
    // refusal can then come only from its size and not from its syntax.
    text += "0]}";
    Write("P.260301-100000.json.zip", text);
    auto program = Program();
    LogCapture log;
    Profile& profile = Load(*program);
    EXPECT_FALSE(profile.isLoaded());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "too large"));
}

// A writing command (a Deferred load of the one track it changes) rewrites the newest patch,
// carrying over what that patch held, instead of writing a new full file each run, also once ten
// generations are on disk.
TEST_F(StorageSafetyTest, WritingCommandsRewriteThePatchInsteadOfWritingFullFiles) {
    for (int day = 1; day <= 9; ++day)
        Write(fmt::format("P.2602{:02}-100000.json.zip", day), R"({"version": 2})");
    Write("P.260301-100000.json.zip", kOneResult);
    Write(
        "P.260301-100000.patch.json.zip",
        R"({"version": 2, "results": {"T2": {"Prime:S-10": {"02.03.26 10:00": {"notes": "from the patch"}}}}})");
    auto before = Files();
    for (int run = 0; run < 3; ++run) {
        auto program = Program();
        Profile* profile = program->Find("P");
        ASSERT_TRUE(profile->LoadFromFiles(Profile::LoadMode::Deferred, "T1"));
        EXPECT_FALSE(profile->hasAllRecords());
        program->SwitchTo(*profile);
        AddResult(*profile, Prime18(), fmt::format("05.03.26 14:0{}", run).c_str());
        ASSERT_TRUE(profile->SaveChanges());
    }
    EXPECT_EQ(Files(), before);  // no new full file, nothing rotated away
    std::string patch = Documents(storage)["P.260301-100000.patch.json.zip"];
    EXPECT_NE(patch.find("from the patch"), std::string::npos) << patch;
    EXPECT_NE(patch.find("05.03.26 14:02"), std::string::npos) << patch;
    EXPECT_EQ(ResultsOnDisk(), 1u + 1u + 3u);
}

// A save of a partly read profile that must write a full file (another program saved meanwhile)
// first reads the records it left out: the full file holds every record.
TEST_F(StorageSafetyTest, AFullFileFromAPartlyReadProfileHoldsEveryRecord) {
    Write(
        "P.260301-100000.json.zip",
        R"({"version": 2, "sharedCharts": {"T2": {"Prime:S-10": {"notes": "kept #tag"}}},)"
        R"( "results": {"T1": {"Prime:S-18": {"01.03.26 10:00": {}}}, "T2": {"Prime:S-10": {"01.03.26 11:00": {}}}}})");
    auto command = Program();
    Profile* partly = command->Find("P");
    ASSERT_TRUE(partly->LoadFromFiles(Profile::LoadMode::Deferred, "T1"));
    command->SwitchTo(*partly);
    {
        auto app = Program();
        Profile& other = Load(*app);
        AddResult(other, Beta10(), "05.03.26 13:00", "other program");
        ASSERT_TRUE(other.SaveChanges());
    }
    AddResult(*partly, Prime18(), "05.03.26 14:00", "command");
    ASSERT_TRUE(partly->SaveChanges());
    EXPECT_TRUE(partly->hasAllRecords());
    EXPECT_EQ(ResultsOnDisk(), 4u);
    auto reread = Program();
    Profile& profile = Load(*reread);
    EXPECT_EQ(profile.GetOrCreateSharedProfile(Beta10()).notes, "kept #tag");
}

// The workout filter requires two tags, one of them only in the notes of a track the command
// does not read: the command's patch keeps both requirements.
TEST_F(StorageSafetyTest, APartlyReadProfileKeepsTheTagsItsFilterRequires) {
    Write(
        "P.260301-100000.json.zip",
        R"({"version": 2, "preferences": {"allowTags": true, "workout": {"requiredTags": ["drill", "_L1"]}},)"
        R"( "sharedCharts": {"T2": {"Prime:S-10": {"notes": "#drill"}}}})");
    {
        auto command = Program();
        Profile* partly = command->Find("P");
        ASSERT_TRUE(partly->LoadFromFiles(Profile::LoadMode::Deferred, "T1"));
        ASSERT_FALSE(partly->hasAllRecords());
        command->SwitchTo(*partly);
        AddResult(*partly, Prime18(), "05.03.26 14:00");
        ASSERT_TRUE(partly->SaveChanges());
    }
    auto reread = Program();
    Profile& profile = Load(*reread);
    for (const char* name : {"drill", "_L1"}) {
        Tag* tag = profile.FindTag(name);
        ASSERT_NE(tag, nullptr) << name;
        EXPECT_TRUE(profile.workoutFilter.TagIsRequired(*tag)) << name;
    }
    EXPECT_EQ(ResultsOnDisk(), 1u);
}

// The app is open; another program changes a filter and the screen; the app then saves a result
// and its own preference change: each program's change survives, and where both changed one
// value, the later save's wins.
TEST_F(StorageSafetyTest, AMergeKeepsTheOtherProgramsFiltersAndPreferences) {
    Write("P.260301-100000.json.zip", kOneResult);
    auto app = Program();
    Profile& open = Load(*app);
    {
        auto cli = Program();
        Profile& other = Load(*cli);
        other.workoutFilter.levels = {10, 14};
        other.mixFilter.includedMixes[1] = false;
        other.currentScreenName = "sessions";
        other.allowTags = true;
        other.SetShouldSave(true);
        ASSERT_TRUE(other.SaveChanges());
    }
    open.allowTags = false;  // unchanged by the app: the other program's true wins
    open.recognizePerfects = true;
    open.currentScreenName = "goal";
    AddResult(open, Beta10(), "05.03.26 14:00");
    ASSERT_TRUE(open.SaveChanges());

    auto reread = Program();
    Profile& merged = Load(*reread);
    EXPECT_EQ(merged.workoutFilter.levels.from, 10);
    EXPECT_EQ(merged.workoutFilter.levels.to, 14);
    EXPECT_FALSE(merged.mixFilter.includedMixes[1]);
    EXPECT_TRUE(merged.allowTags);
    EXPECT_TRUE(merged.recognizePerfects);
    EXPECT_EQ(merged.currentScreenName, "goal");
    EXPECT_EQ(merged.ResultCount(), 2u);
}

// A newest file past the size bounds is named as too large, not as damaged.
TEST_F(StorageSafetyTest, AFileOverTheBoundIsTooLargeNotDamaged) {
    Write("P.260301-100000.json.zip", kOneResult);
    std::string many = R"({"version": 2, "x": [)";
    for (size_t i = 0; i < Profile::kMaxJsonValues; ++i) many += "0,";
    many += "0]}";
    Write("P.260302-100000.json.zip", many);
    auto program = Program();
    Profile& profile = Load(*program);
    EXPECT_FALSE(profile.isLoaded());
    EXPECT_NE(profile.loadProblem().find("too large"), std::string::npos) << profile.loadProblem();
    EXPECT_EQ(profile.loadProblem().find("damaged"), std::string::npos) << profile.loadProblem();
    EXPECT_NE(profile.loadProblem().find("restore-generation \"P\" 260301-100000"), std::string::npos);
}
