/*
 * Checks how catalogue entries become charts. Each test loads a small track text, then reads the
 * charts of a mix in listed order or the shared charts by chart number. A chart belongs to one mix
 * and holds its tag, level and versions. The shared chart joins the charts with the same number
 * across mixes and holds what they have in common, such as mode and player count.
 */
#include "catalogue/Chart.h"

#include <gtest/gtest.h>

#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "tests/catalogue/TracklistTestData.h"

namespace steplog {
namespace {

using testing::LoadTracks;

TEST(Chart, TextGivesTagLevelModeAndDefaults) {
    auto tl =
        LoadTracks(R"("T": {"channel": "Original", "bpm": "140", "title": "Song", "Prime": {"1": "S-18"}})");
    const Chart& c = tl->FindTrack("T")->ChartsInMix(23)->at(0);
    EXPECT_EQ(c.tag, "S");
    EXPECT_EQ(c.levelText, "18");
    EXPECT_EQ(c.indicatedLevel, 18);
    EXPECT_EQ(c.modeID(), "Single");
    // The chart names no bpm of its own, so it takes the track's.
    EXPECT_EQ(c.bpm, "140");
    EXPECT_EQ(c.mixID(), "Prime");
    // Without "fromVer" a chart counts as present from the mix's first version.
    EXPECT_EQ(c.fromVersionIndex, 0);
    EXPECT_FALSE(c.unlockCondition);
    EXPECT_EQ(c.unlockVersionIndex, Chart::NOT_UNLOCKED_VERSION);
    EXPECT_FALSE(c.IsLockedOnArcade({23, 0, false}));
    EXPECT_FALSE(c.isUCS);
    EXPECT_EQ(c.ToString(), "Song  S-18");
    // The key joins the track ID and the chart number.
    EXPECT_EQ(c.shared->GlobalKey(), "T:1");
}

TEST(Chart, ObjectMembers) {
    // The four charts are read below by position, so chart number "1" is charts[0].
    auto tl = LoadTracks(R"("T": {"channel": "Original", "bpm": "140",
        "Prime": {"1": {"text": "D-??", "levelNum": 20, "bpm": "70-210", "fromVer": "1.50", "isUCS": true},
                  "2": {"text": "S-17", "unlockDescr": "Clear 10 stages", "unlockVer": "2.00"},
                  "3": {"text": "Dp-22", "unlockDescr": "Reach level 30"},
                  "4": {"text": "S-9", "fromVer": "9.99", "unlockVer": "nope"}}})");
    const auto& charts = *tl->FindTrack("T")->ChartsInMix(23);
    EXPECT_EQ(charts[0].tag, "D");
    EXPECT_EQ(charts[0].levelText, "??");
    EXPECT_EQ(charts[0].indicatedLevel, 20);
    EXPECT_EQ(charts[0].modeID(), "Double");
    EXPECT_EQ(charts[0].bpm, "70-210");
    EXPECT_EQ(charts[0].fromVersionIndex, 1);
    EXPECT_TRUE(charts[0].isUCS);

    EXPECT_EQ(charts[1].unlockCondition, "Clear 10 stages");
    EXPECT_EQ(charts[1].unlockVersionIndex, 2);
    // The lock ends with the unlock version itself: 2.00 has index 2, so index 1 is locked and
    // index 2 is open.
    EXPECT_TRUE(charts[1].IsLockedOnArcade({23, 1, false}));
    EXPECT_FALSE(charts[1].IsLockedOnArcade({23, 2, false}));

    // An unlock condition without a version: locked in every version.
    EXPECT_TRUE(charts[2].IsLockedOnArcade({23, 2, false}));
    // An index far beyond the listed versions changes nothing, since there is no unlock version to
    // reach.
    EXPECT_TRUE(charts[2].IsLockedOnArcade({23, 1000, false}));
    EXPECT_EQ(charts[2].modeID(), "Double");

    // Version names the mix does not list read as -1.
    EXPECT_EQ(charts[3].fromVersionIndex, -1);
    EXPECT_EQ(charts[3].unlockVersionIndex, -1);
}

TEST(Chart, CoOpCharts) {
    auto tl = LoadTracks(R"("T": {"channel": "Original",
        "Prime": {"1": "CoOp x2", "2": {"text": "CoOp-3", "levelNum": 13}}, "charts": {"2": {"players": 3}}})");
    const auto& charts = *tl->FindTrack("T")->ChartsInMix(23);
    EXPECT_EQ(charts[0].modeID(), "Couple");
    EXPECT_EQ(charts[0].tag, "CoOp");
    EXPECT_FALSE(charts[0].levelText);
    // Without a level part or "levelNum" the level is 0. The "x2" in the text is not taken for a
    // level.
    EXPECT_EQ(charts[0].indicatedLevel, 0);
    EXPECT_EQ(charts[1].tag, "CoOp");
    EXPECT_FALSE(charts[1].levelText);  // a dash after "CoOp" is part of the label
    EXPECT_EQ(charts[1].indicatedLevel, 13);
    // The player count comes from the track's "charts" section, which is matched by chart number
    // and stored on the shared chart.
    EXPECT_EQ(charts[1].shared->players, 3);
}

TEST(Chart, OneSharedChartAcrossMixes) {
    auto tl = LoadTracks(R"("T": {"channel": "Original", "Prime": {"5": "S-17"}, "Exceed": {"5": "S-16"}})");
    Track& t = *tl->FindTrack("T");
    ASSERT_EQ(t.sharedCharts.size(), 1u);
    SharedChart& shared = t.sharedCharts.at(5);
    // Mix 14 is Exceed and 23 is Prime. The lower one is the origin although the text lists Prime
    // first.
    EXPECT_EQ(shared.fromMixT, 14);
    Chart* exceed = shared.FindChartInMix(14);
    Chart* prime = shared.FindChartInMix(23);
    ASSERT_TRUE(exceed && prime);
    EXPECT_NE(exceed, prime);
    EXPECT_EQ(exceed->shared, &shared);
    EXPECT_EQ(prime->shared, &shared);
    EXPECT_EQ(prime->indicatedLevel, 17);
    // A mix that does not list the chart yields null, so callers have to test the pointer.
    EXPECT_EQ(shared.FindChartInMix(22), nullptr);
}

TEST(Chart, TheFirstChartThatDecidesTheModeWins) {
    auto tl = LoadTracks(R"("T": {"channel": "Original",
        "Exceed": {"1": "HD-12", "2": "FS-15", "3": "X-4"}, "Prime": {"1": "D-12", "2": "S-15", "3": "S-4"}})");
    Track& t = *tl->FindTrack("T");
    // Exceed is considered before Prime: its HD tag settles on Single, and the D of Prime, which
    // alone would mean Double, comes too late. Chart 2 is the reverse case, with FS against S.
    EXPECT_EQ(t.sharedCharts.at(1).modeID(), "Single");
    EXPECT_EQ(t.sharedCharts.at(1).oldStyleTypeTag, "HD");
    EXPECT_EQ(t.sharedCharts.at(2).modeID(), "Double");
    EXPECT_EQ(t.sharedCharts.at(2).oldStyleTypeTag, "FS");
    // An unknown tag leaves the mode open for a later chart.
    EXPECT_EQ(t.sharedCharts.at(3).modeID(), "Single");
    EXPECT_FALSE(t.sharedCharts.at(3).oldStyleTypeTag);
}

TEST(Chart, LevelTextsThatAreNotNumbers) {
    // The text is split at its first dash and the rest must be a whole number. "S--2" leaves "-2"
    // and gives -2, while "S- 3" leaves a leading space and gives 0.
    const struct {
        const char* text;
        int level;
    } cases[] = {
        {"S-07", 7},    {"S-+5", 5}, {"S--2", -2},         {"S-", 0},
        {"S-1x", 0},    {"S- 3", 0}, {"S-99999999999", 0},  // beyond int
        {"S-12-13", 0},  // the level part is everything after the first dash
    };
    for (const auto& c : cases) {
        auto tl =
            LoadTracks(std::string(R"("T": {"channel": "Original", "Prime": {"1": ")") + c.text + "\"}}");
        EXPECT_EQ(tl->FindTrack("T")->ChartsInMix(23)->at(0).indicatedLevel, c.level) << c.text;
    }
}

TEST(SharedChart, ModeIDReadsAndWrites) {
    SharedChart s;
    EXPECT_EQ(s.modeID(), "");
    s.SetModeID("Double");
    EXPECT_EQ(s.modeT, Tracklist::DoubleT);
    // An unknown name clears the mode rather than keeping the Double set before.
    s.SetModeID("Triple");
    EXPECT_EQ(s.modeT, -1);
}

}  // namespace
}  // namespace steplog
