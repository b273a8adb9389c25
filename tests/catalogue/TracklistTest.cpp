/*
 * Checks the catalogue as a whole: reading mixes and tracks from text or file, finding tracks and
 * charts, and choosing between the user's own file and the packaged one. Tests without files go
 * through LoadTracks(); those with files use a fixture that points the process-wide data and
 * resources directories at a temporary folder and resets them afterwards. Load problems show up in
 * the report and in the log, while the caller still gets a catalogue. Chart searches also depend
 * on the selected mix, which is shared state too.
 */
#include "catalogue/Tracklist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "tests/catalogue/TracklistTestData.h"

namespace steplog {
namespace {

using testing::LoadTracks;

// The mix names are built in, so no catalogue has to be loaded. Letter case counts: "XX" is 25 but
// "xx" is unknown and gives -1, as does an empty name.
TEST(Tracklist, MixByIDKnowsEveryMixAndNothingElse) {
    EXPECT_EQ(Tracklist::MixByID("1st"), 0);
    EXPECT_EQ(Tracklist::MixByID("Exceed"), Tracklist::FirstChartsMixT);
    EXPECT_EQ(Tracklist::MixByID("Fiesta"), Tracklist::FirstSelectableMixT);
    EXPECT_EQ(Tracklist::MixByID("XX"), 25);
    EXPECT_EQ(Tracklist::MixByID("xx"), -1);
    EXPECT_EQ(Tracklist::MixByID(""), -1);
}

TEST(Tracklist, ReadsMixesAndTracksInFileOrder) {
    TracklistLoadReport report;
    LogCapture log;
    auto tl = LoadTracks(R"(
        "B2": {"title": "Second", "channel": "World", "Prime": {"1": "S-5"}},
        "A1": {"title": "First", "channel": "K-Pop", "Exceed": {"1": "S-3", "2": "D-9"}})",
                         &report);
    EXPECT_TRUE(report.readOk);
    EXPECT_TRUE(report.problems.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Loaded 2 tracks in "));
    ASSERT_EQ(tl->tracks().size(), 2u);
    // B2 comes first because it stands first in the file; nothing sorts the tracks by ID or title.
    EXPECT_EQ(tl->tracks()[0]->ID, "B2");
    EXPECT_EQ(tl->tracks()[1]->ID, "A1");
    EXPECT_EQ(tl->FindTrack("A1"), tl->tracks()[1]);
    EXPECT_EQ(tl->FindTrack("C3"), nullptr);
    ASSERT_NE(tl->FindMix(22), nullptr);
    EXPECT_EQ(tl->FindMix(22)->id(), "Fiesta2");
    // A version is found by its position within its own mix: "1.10" is the second of Fiesta2, and
    // "2.00" belongs to Prime, so Fiesta2 answers -1.
    EXPECT_EQ(tl->FindMix(22)->VersionByID("1.10"), 1);
    EXPECT_EQ(tl->FindMix(22)->VersionByID("2.00"), -1);
    // XX is a known mix name, but this catalogue does not list it, so there is no mix object.
    EXPECT_EQ(tl->FindMix(25), nullptr);
    // Chart IDs belong to their track: both tracks have a chart 1, and these count as two. With
    // each chart in only one mix, both counts are 1 + 2 = 3.
    EXPECT_EQ(tl->SharedChartCount(), 3u);
    EXPECT_EQ(tl->ChartCount(), 3u);
}

TEST(Tracklist, AlternativeIDsFindTracksAndTheLaterTrackWins) {
    auto tl = LoadTracks(R"(
        "T1": {"channel": "Original", "arcadeID": "15A1", "altID": ["old1", "shared"]},
        "T2": {"channel": "Original", "altID": ["shared"]})");
    // The arcade ID works as an alternative ID although it is not listed in "altID"; altIDs itself
    // holds only the listed ones.
    EXPECT_EQ(tl->FindTrackByAltID("15A1"), tl->FindTrack("T1"));
    EXPECT_EQ(tl->FindTrackByAltID("old1"), tl->FindTrack("T1"));
    EXPECT_EQ(tl->FindTrackByAltID("shared"), tl->FindTrack("T2"));
    EXPECT_EQ(tl->FindTrackByAltID("T1"), nullptr);  // the track ID itself is not an alternative
    EXPECT_EQ(tl->FindTrack("T1")->altIDs, (std::vector<std::string>{"old1", "shared"}));
}

TEST(Tracklist, SharedChartDetailsAndTags) {
    auto tl = LoadTracks(R"(
        "T1": {"channel": "Original",
               "Exceed": {"1": "S-18", "2": "CoOp x3"},
               "charts": {
                 "1": {"suggestedLevelNum": 18.5, "tags": "IPF-2019.male IPF-2019.female",
                       "notes": [{"crit": "breaks the combo"}, {"warn": "fast"}, {"other": "x"}]},
                 "2": {"players": 3}}},
        "T2": {"channel": "Original", "Prime": {"4": "D-20"}, "charts": {"4": {"tags": "drill IPF-2019.male"}}})");
    // Chart 1 has no "players" entry and gets 1. The tags text is split at spaces and keeps its
    // order.
    const SharedChart& s1 = tl->FindTrack("T1")->sharedCharts.at(1);
    EXPECT_FLOAT_EQ(s1.suggestedLevel, 18.5f);
    EXPECT_EQ(s1.players, 1);
    EXPECT_EQ(s1.tags, (std::vector<std::string>{"IPF-2019.male", "IPF-2019.female"}));
    ASSERT_EQ(s1.notes.size(), 2u);  // the entry with neither "crit" nor "warn" is skipped
    EXPECT_EQ(s1.notes[0], (SharedChart::Note{SharedChart::Note::Kind::Critical, "breaks the combo"}));
    EXPECT_EQ(s1.notes[1].kind, SharedChart::Note::Kind::Warning);
    EXPECT_EQ(tl->FindTrack("T1")->sharedCharts.at(2).players, 3);
    // Tags of all tracks are merged without duplicates: IPF-2019.male is used by both tracks and
    // appears once. The set's byte order puts capitals before "drill".
    EXPECT_EQ(tl->tags(), (std::set<std::string, std::less<>>{"IPF-2019.female", "IPF-2019.male", "drill"}));
}

TEST(Tracklist, FindChartsListsTheSelectedMixInCatalogueOrder) {
    auto tl = LoadTracks(R"(
        "T1": {"channel": "Original", "Prime": {"1": "S-5", "2": "D-7"}},
        "T2": {"channel": "World", "Exceed": {"1": "S-3"}},
        "T3": {"channel": "World", "Prime": {"1": "S-9"}})");
    // Mix 23 is Prime. T2 has charts only in Exceed, so it adds nothing to either search.
    auto previous = SetMixSelectionSource([] { return MixSelection{23, 0, false}; });
    auto all = tl->FindCharts([](const Track&) { return true; }, [](const Chart&) { return true; });
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->text, "S-5");
    EXPECT_EQ(all[2]->track()->ID, "T3");
    // Both conditions must hold: T3 fails the first, and D-7 of T1 fails the second, which leaves
    // S-5.
    auto singles = tl->FindCharts([](const Track& t) { return t.ID != "T3"; },
                                  [](const Chart& c) { return c.modeT() == Tracklist::SingleT; });
    ASSERT_EQ(singles.size(), 1u);
    EXPECT_EQ(singles[0]->track()->ID, "T1");
    // Put back before the last check, which relies on the earlier source having no mix selected.
    SetMixSelectionSource(previous);
    // Without a selected mix nothing is listed.
    EXPECT_TRUE(tl->FindCharts([](const Track&) { return true; }, [](const Chart&) { return true; }).empty());
}

TEST(Tracklist, FindTracksKeepsPassingTracksThenSortsThem) {
    auto tl =
        LoadTracks(R"("a": {"channel": "Original"}, "b": {"channel": "World"}, "c": {"channel": "World"})");
    // FindTracks() needs only these two members, not a common base class. The tracks b and c pass
    // in file order and Sort() then reverses them, so getting c first shows that sorting comes
    // after the choice.
    struct WorldFirstReversed {
        bool TrackCondition(const Track& t) const { return t.channelT() == Tracklist::worldT; }
        void Sort(std::vector<Track*>& tracks) const { std::reverse(tracks.begin(), tracks.end()); }
    } filter;
    auto found = tl->FindTracks(filter);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->ID, "c");
    EXPECT_EQ(found[1]->ID, "b");
}

// Gives each test its own data and resources folders on disk. Both directory settings are
// process-wide, so tests that use this fixture must not run at the same time within one process.
class TracklistFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, which keeps the tests of this fixture apart.
        root_ = std::filesystem::temp_directory_path() /
                ("steplog-catalogue-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left; an old Tracklist.json would change
        // which file is chosen.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "data");
        std::filesystem::create_directories(root_ / "resources");
        SetDataDirectory(root_ / "data");
        SetResourcesDirectory(root_ / "resources");
    }
    void TearDown() override {
        // Reset before the folder is deleted, so that no later test in the process reads from a
        // folder that is gone.
        SetDataDirectory(std::nullopt);
        SetResourcesDirectory(std::nullopt);
        std::filesystem::remove_all(root_);
    }
    // The stream is a temporary, so the file is closed when the statement ends and the next load
    // sees the whole text.
    void Write(const std::filesystem::path& path, std::string_view text) { std::ofstream(path) << text; }
    std::filesystem::path root_;
};

TEST_F(TracklistFiles, TheDataDirectoryCatalogueReplacesThePackagedOne) {
    // With no file in the data folder the packaged path is returned, even though no file exists
    // there yet either.
    EXPECT_EQ(Tracklist::DefaultFilePath(), root_ / "resources" / "Tracklist.json");
    Write(root_ / "data" / "Tracklist.json", testing::CatalogueText(R"("own": {"channel": "Xross"})"));
    EXPECT_EQ(Tracklist::DefaultFilePath(), root_ / "data" / "Tracklist.json");
    TracklistLoadReport report;
    auto tl = Tracklist::LoadFile(Tracklist::DefaultFilePath(), &report);
    EXPECT_TRUE(report.readOk);
    ASSERT_EQ(tl->tracks().size(), 1u);
    EXPECT_EQ(tl->tracks()[0]->channel(), "Xross");
}

TEST_F(TracklistFiles, ABrokenOwnCatalogueFallsBackToThePackagedOne) {
    Write(root_ / "resources" / "Tracklist.json",
          testing::CatalogueText(R"("packaged": {"channel": "World"})"));
    // The text breaks off inside the track list, so it cannot be read as JSON and the fallback has
    // to start.
    Write(root_ / "data" / "Tracklist.json", R"({"mixes": {}, "tracklist": {"own": )");
    LogCapture log;
    TracklistLoadReport report;
    auto tl = Tracklist::LoadDefault(&report);
    // The report describes the catalogue that was finally loaded, so it is good even though the
    // first file failed. The failure itself is left in the log.
    EXPECT_TRUE(report.readOk);
    EXPECT_NE(tl->FindTrack("packaged"), nullptr);
    EXPECT_EQ(tl->tracks().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "loading the packaged one"));

    // A good own catalogue is used as it is.
    Write(root_ / "data" / "Tracklist.json", testing::CatalogueText(R"("own": {"channel": "Xross"})"));
    EXPECT_NE(Tracklist::LoadDefault()->FindTrack("own"), nullptr);
}

TEST_F(TracklistFiles, AMissingFileGivesAnEmptyCatalogueAndAnError) {
    LogCapture log;
    TracklistLoadReport report;
    // A failed load still returns an object, not null, so callers must look at readOk to tell it
    // from a file without tracks.
    auto tl = Tracklist::LoadFile(root_ / "nothing.json", &report);
    EXPECT_FALSE(report.readOk);
    EXPECT_NE(report.error.find("cannot read"), std::string::npos);
    EXPECT_TRUE(tl->tracks().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot read the catalogue"));
}

TEST(TracklistInstance, ReplacedInstanceIsTheProcessCatalogue) {
    auto tl = LoadTracks(R"("only": {"channel": "Original"})");
    // Kept because tl is null after the move. ReplaceInstance() takes over the ownership, and
    // Instance() then returns this same object.
    Tracklist* raw = tl.get();
    EXPECT_EQ(&Tracklist::ReplaceInstance(std::move(tl)), raw);
    EXPECT_EQ(&Tracklist::Instance(), raw);
    EXPECT_NE(Tracklist::Instance().FindTrack("only"), nullptr);
}

}  // namespace
}  // namespace steplog
