/*
 * Runs the workout and attitude filters over the test tracklist and checks which charts come back
 * and in what order. A search combines the filter's own settings, such as levels, mode and tags,
 * with the mix filter and tag switch held by the profile, so a test may change either side and
 * search again. A search also writes into the filter: it leaves hints about the nearest levels
 * outside the range, which must be read before the next search replaces them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "selection/AttitudeFilter.h"
#include "selection/MixFilter.h"
#include "selection/WorkoutFilter.h"
#include "tests/selection/SelectionFixture.h"

namespace steplog::testing {
namespace {

class FilterConditions : public SelectionTest {
protected:
    // The filter is taken by non-const reference because the search updates its level hints. Names
    // are built as track ID, colon and chart text, in the order in which the search returns the
    // charts.
    std::vector<std::string> Found(ChartFilter& filter) {
        std::vector<std::string> names;
        for (const Chart* chart : tracklist->FindCharts(filter))
            names.push_back(chart->track()->ID + ":" + chart->text);
        return names;
    }
    static bool Has(const std::vector<std::string>& names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

// No level range is set here, and that alone keeps the lists empty: the searches below start to
// find charts once levels is assigned.
TEST_F(FilterConditions, FreshChartFiltersAcceptNoChart) {
    EXPECT_TRUE(Found(profile->workoutFilter).empty());
    EXPECT_TRUE(Found(profile->attitudeFilter).empty());
}

// Both ends of the range are inclusive, so {18, 18} selects exactly level 18. Within a track the
// charts keep their own order and are not grouped by mode: D-18 comes before S-18 for A but after
// it for F.
TEST_F(FilterConditions, WorkoutListsTheLevelRangeInTrackOrder) {
    WorkoutFilter& f = profile->workoutFilter;
    f.levels = {18, 18};
    // D is regional, so never listed; A's S-25 is above the range.
    EXPECT_EQ(Found(f), (std::vector<std::string>{"A:D-18", "A:S-18", "B:S-18", "C:S-18", "E:S-18", "F:S-18",
                                                  "F:D-18"}));
    f.modeT = 1;
    f.durationT = 0;
    EXPECT_EQ(Found(f), (std::vector<std::string>{"A:D-18", "F:D-18"}));
}

TEST_F(FilterConditions, WorkoutRecordsTheNearestLevelsOutsideTheRange) {
    WorkoutFilter& f = profile->workoutFilter;
    f.levels = {13, 17};
    EXPECT_TRUE(Found(f).empty());
    EXPECT_EQ(f.closestLower, 12);
    EXPECT_EQ(f.closestHigher, 18);
    f.levels = {30, 31};
    // The list is not needed, only the hints the pass leaves behind. Nothing lies above 31, so a
    // hint of 18 kept from the first pass would show up here.
    Found(f);
    EXPECT_EQ(f.closestLower, 25);
    EXPECT_EQ(f.closestHigher, INT_MAX);  // reset by the pass
}

// The estimate stands in for the printed level: a chart marked S-12 falls into the range 18 to 18.
// The switch sits in the mix filter, so turning it off changes the result without touching the
// workout filter.
TEST_F(FilterConditions, EstimatedLevelsCountWhenEnabled) {
    Record(C("B", "S-12")).estimatedLevel = 18;
    WorkoutFilter& f = profile->workoutFilter;
    f.levels = {18, 18};
    EXPECT_TRUE(Has(Found(f), "B:S-12"));
    profile->mixFilter.useChartLevelEstimations = false;
    EXPECT_FALSE(Has(Found(f), "B:S-12"));
}

TEST_F(FilterConditions, ExcludingAMixHidesChartsThatAlsoExistedThere) {
    WorkoutFilter& f = profile->workoutFilter;
    // The range covers the levels of all the charts checked here, so their absence comes from the
    // mix exclusion and not from the level.
    f.levels = {1, 30};
    profile->mixFilter.ExcludeMix("Prime");
    auto found = Found(f);
    EXPECT_FALSE(Has(found, "A:S-10"));
    EXPECT_FALSE(Has(found, "A:D-18"));
    EXPECT_TRUE(Has(found, "A:S-18"));  // never listed by Prime
    EXPECT_TRUE(Has(found, "B:S-12"));
}

TEST_F(FilterConditions, VersionAndOfflineHideCharts) {
    WorkoutFilter& f = profile->workoutFilter;
    f.levels = {1, 30};
    profile->mixFilter.mixVersionIndex = 1;
    EXPECT_FALSE(Has(Found(f), "A:S-18"));  // from version 2.00 on
    profile->mixFilter.mixVersionIndex = 2;
    EXPECT_TRUE(Has(Found(f), "A:S-18"));
    profile->mixFilter.isOffline = true;
    auto found = Found(f);
    EXPECT_FALSE(Has(found, "A:S-25"));
    EXPECT_FALSE(Has(found, "F:D-24"));
    EXPECT_TRUE(Has(found, "A:S-10"));
}

TEST_F(FilterConditions, ExcludedMixesTextListIsNewestFirst) {
    MixFilter& mix = profile->mixFilter;
    mix.ExcludeMix("NX");
    mix.ExcludeMix("Prime");
    // NX was excluded first but is printed second, so the text does not follow the order of the
    // calls.
    EXPECT_EQ(mix.ExcludedMixesTextList(), "Prime, NX");
    mix.IncludeMix("Prime");
    EXPECT_EQ(mix.ExcludedMixesTextList(), "NX");
}

TEST_F(FilterConditions, RequiredTagsApplyOnlyWithTagsAllowed) {
    Tag& tag = profile->FindOrCreateTag(100, "stamina", "stamina");
    Record(C("B", "S-18")).userTags.push_back(&tag);
    WorkoutFilter& f = profile->workoutFilter;
    f.levels = {18, 18};
    f.RequireTag("stamina", true);
    f.RequireTag("stamina", true);  // no duplicate
    ASSERT_EQ(f.requiredTags().size(), 1u);

    // Seven is the full level 18 list from the track order test, so the required tag has had no
    // effect yet.
    EXPECT_EQ(Found(f).size(), 7u);  // allowTags off: ignored
    profile->allowTags = true;
    EXPECT_EQ(Found(f), (std::vector<std::string>{"B:S-18"}));
    // The requirement was added by name and is removed through the tag object; both overloads act
    // on the same entry.
    f.RequireTag(tag, false);
    EXPECT_FALSE(f.TagIsRequired(tag));
}

TEST_F(FilterConditions, AttitudeFilterSortsIntoAttitudes) {
    AttitudeFilter& f = profile->attitudeFilter;
    f.levels = {18, 18};
    Record(C("B", "S-18")).SetAttitude(Attitude::L3);
    Record(C("A", "S-10")).SetAttitude(Attitude::L3);
    auto open = Found(f);
    EXPECT_FALSE(Has(open, "B:S-18"));  // already sorted
    EXPECT_TRUE(Has(open, "C:S-18"));
    // With no attitude set, the filter offers unsorted charts within the level range. Once one is
    // set, it lists the charts that carry it, and the range no longer applies: S-10 appears
    // although levels is still {18, 18}.
    f.attitude = Attitude::L3;
    EXPECT_EQ(Found(f), (std::vector<std::string>{"A:S-10", "B:S-18"}));  // at any level
}

TEST_F(FilterConditions, AttitudeBriefDescription) {
    AttitudeFilter& f = profile->attitudeFilter;
    EXPECT_EQ(f.BriefDescription(), "Any mode, Any duration");
    f.SetModeID("Single");
    f.SetDurationID("Standard");
    f.attitude = Attitude::L3;
    EXPECT_EQ(f.BriefDescription(), "Single, Standard, attitude L3");
}

TEST_F(FilterConditions, ListedChartsFollowTheSelectedMix) {
    profile->mixFilter.SetMixID("Prime");
    WorkoutFilter& f = profile->workoutFilter;
    f.levels = {1, 30};
    // These are the same two charts that disappear when Prime is excluded instead of selected.
    EXPECT_EQ(Found(f), (std::vector<std::string>{"A:S-10", "A:D-18"}));
}

}  // namespace
}  // namespace steplog::testing
