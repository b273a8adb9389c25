/*
 * Checks the goal filter from two sides: the predicates that decide whether one result meets a
 * goal, and the search that lists the charts still open for it. Result goals go by the counts in a
 * chart's results, practice goals by its priority, and the IPF goals by tags in the catalogue.
 * Each search also leaves totals, an achieved count and level hints in the filter, so they are
 * read after the search they belong to and before the next one.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "selection/GoalFilter.h"
#include "tests/selection/SelectionFixture.h"

namespace steplog::testing {
namespace {

using Goal = GoalFilter::Goal;

class Goals : public SelectionTest {
protected:
    std::vector<std::string> Found() {
        std::vector<std::string> names;
        for (const Chart* chart : tracklist->FindCharts(profile->goalFilter))
            names.push_back(chart->track()->ID + ":" + chart->text);
        return names;
    }
    // Values text: score, max combo, misses, bads, goods, greats, perfects, grade.
    static std::string Values(int misses, int bads, int goods = 5, int greats = 5) {
        // Score, combo, perfects and grade are fixed because the goals used with this helper
        // depend on the other counts. Values(0, 3) gives "1000 50 0 3 5 5 40 A": no misses, three
        // bads.
        return "1000 50 " + std::to_string(misses) + " " + std::to_string(bads) + " " +
               std::to_string(goods) + " " + std::to_string(greats) + " 40 A";
    }
};

TEST_F(Goals, ResultPredicatesFollowTheCounts) {
    const struct {
        Goal goal;
        const char* values;
        bool achieved;
    } cases[] = {
        {Goal::GetS, "1 1 0 3 1 1 1 A", true},  // no misses, some bads
        {Goal::GetSp, "1 1 0 3 1 1 1 A", false},
        {Goal::GetSp, "1 1 0 0 1 1 1 A", true},
        {Goal::GetSS, "1 1 0 0 0 1 1 A", true},
        {Goal::GetSSS, "1 1 0 0 0 1 1 A", false},
        {Goal::GetSSS, "1 1 0 0 0 0 1 A", true},
        {Goal::Get05mpb, "1 1 2 3 1 1 1 A", true},   // 2 + 3 = 5
        {Goal::Get05mpb, "1 1 2 4 1 1 1 A", false},  // 2 + 4 = 6
        {Goal::Get75mpb, "1 1 40 35 1 1 1 A", true},
        {Goal::Get15mpb, "1 1   1 1 1 A", true},  // misses and bads not entered: -1 + -1
        {Goal::GetS, "1 1   1 1 1 A", false},     // -1 misses is not 0
    };
    // The values are split at every single space, so the three spaces in the last two rows enclose
    // two empty fields, read as -1. Their sum of -2 passes an upper limit such as 15, while a goal
    // that asks for exactly 0 misses fails.
    for (const auto& c : cases) {
        Result result(profile->GetOrCreateProfile(C("B", "S-12")));
        result.SetValues(ResultValues(c.values));
        const auto& predicate = GoalFilter::resultPredicate[static_cast<size_t>(c.goal)];
        // The table is indexed by the goal's number, and an empty entry must not be called, so the
        // test stops here if there is none.
        ASSERT_TRUE(predicate);
        EXPECT_EQ(predicate(result), c.achieved) << GoalFilter::GoalName(c.goal) << " " << c.values;
    }
}

TEST_F(Goals, DescriptionsAndAchievability) {
    GoalFilter& f = profile->goalFilter;
    f.goal = Goal::GetSp;
    EXPECT_EQ(f.goalDescription(), "get S+  (no misses/bads)");
    EXPECT_TRUE(f.goalIsAchievable());
    f.goal = Goal::Practice4S;
    EXPECT_EQ(f.goalDescription(), "frequent practice  (4+ stars priority)");
    // A practice goal has no result that completes it, unlike the S grades above.
    EXPECT_FALSE(f.goalIsAchievable());
    f.goal = Goal::IPF2019female;
    EXPECT_EQ(f.goalDescription(), "IPF-2019 (female)");
}

// Seven charts have level 18. The banned E leaves six in the range, and B's S-18 is achieved,
// which leaves the five listed. C stays open despite its result, because 4 misses do not meet the
// goal.
TEST_F(Goals, CountsOpenAndAchievedCharts) {
    GoalFilter& f = profile->goalFilter;
    f.levels = {18, 18};
    AddResult(C("B", "S-18"), At("01.02.20 10:00"), ResultMark::Good, Values(0, 3));  // achieved for GetS
    AddResult(C("B", "S-12"), At("01.02.20 10:05"), ResultMark::Good, Values(0, 0));  // achieved, below range
    AddResult(C("C", "S-18"), At("01.02.20 10:10"), ResultMark::Bad, Values(4, 3));   // not achieved
    AddResult(C("E", "S-18"), At("01.02.20 10:15"), ResultMark::Good, Values(0, 0));  // qualifies, but ...
    Record(C("E", "S-18")).SetPriority(ChartPriority::Ban);                           // never counted

    auto found = Found();
    EXPECT_EQ(found, (std::vector<std::string>{"A:D-18", "A:S-18", "C:S-18", "F:S-18", "F:D-18"}));
    // All charts of the mix but the banned one and the regional track's: A 4, B 2, C 1, E 1 (CoOp), F 3.
    EXPECT_EQ(f.totalCountInTracklist, 11);
    EXPECT_EQ(f.totalCountInLevelRange, 6);
    EXPECT_EQ(f.goalAchievedCount, 1);
    // B's S-12 is achieved and does not move the hint; the CoOp chart (level 0) does.
    EXPECT_EQ(f.closestLower, 10);
    // F's D-24 is the nearest chart above the range; A's S-25 is further away.
    EXPECT_EQ(f.closestHigher, 24);

    f.goal = Goal::GetSp;
    found = Found();
    EXPECT_NE(std::find(found.begin(), found.end(), "B:S-18"), found.end());  // 3 bads: still open
    // The count starts again with each search. The two results without misses or bads do not raise
    // it: B's S-12 is below the range and E is banned.
    EXPECT_EQ(f.goalAchievedCount, 0);
}

// The stronger goal takes P4 alone, the weaker one P3 and P4. A flawless result is added to show
// that playing does not remove a chart from a practice list.
TEST_F(Goals, PracticeGoalsSelectByPriority) {
    GoalFilter& f = profile->goalFilter;
    f.levels = {1, 30};
    f.goal = Goal::Practice5S;
    Record(C("A", "S-10")).SetPriority(ChartPriority::P4);
    Record(C("B", "S-12")).SetPriority(ChartPriority::P3);
    AddResult(C("A", "S-10"), At("01.02.20 10:00"), ResultMark::Good, Values(0, 0, 0, 0));
    EXPECT_EQ(Found(), (std::vector<std::string>{"A:S-10"}));  // never achieved
    // For this goal the total covers only charts with the wanted priority, not the whole mix.
    EXPECT_EQ(f.totalCountInTracklist, 1);
    f.goal = Goal::Practice4S;
    EXPECT_EQ(Found(), (std::vector<std::string>{"A:S-10", "B:S-12"}));
}

TEST_F(Goals, TaggedChartsComeFromTheCatalogue) {
    GoalFilter& f = profile->goalFilter;
    f.levels = {1, 30};
    f.goal = Goal::IPF2019male;
    EXPECT_EQ(Found(), (std::vector<std::string>{"E:S-18"}));
    f.goal = Goal::IPF2019female;
    EXPECT_TRUE(Found().empty());
    // With no chart tagged for the goal, the total is 0 as well, although the tracklist is full of
    // charts.
    EXPECT_EQ(f.totalCountInTracklist, 0);
}

}  // namespace
}  // namespace steplog::testing
