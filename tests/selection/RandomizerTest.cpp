/*
 * Checks how a random chart is drawn, from the weight of one chart up to the spread of many draws.
 * A chart's rating is the minutes since its last play, multiplied by rates for its priority and
 * its latest marks, reduced after a recent roll and capped. The draw prefers unplayed charts,
 * keeps the top third by rating, at most six, and picks one of these in proportion to its rating.
 * Random numbers come from a source passed in by the caller, so tests can fix the number, seed it
 * or count the calls.
 */
#include <gtest/gtest.h>

#include <map>

#include "selection/Randomizer.h"
#include "tests/selection/SelectionFixture.h"

namespace steplog::testing {
namespace {

class RandomizerTest : public SelectionTest {
protected:
    // A fixed moment makes the ages of results and rolls exact, so ratings can be compared with
    // computed numbers.
    const DateTime now = At("10.06.21 12:00");
};

TEST_F(RandomizerTest, PriorityAndBadMarksMultiplyTheSpan) {
    Chart& chart = C("B", "S-12");
    Record(chart).SetPriority(ChartPriority::P4);
    for (int i = 0; i < 3; ++i) AddResult(chart, now.AddMinutes(-12 + i), ResultMark::Bad);
    // The latest result is 10 minutes old: 10 x 1.2 x 1.1 x 1.05 x 360.
    EXPECT_NEAR(Randomizer::ChartSpanRating(chart, now, true), 4989.6, 1e-9);
}

TEST_F(RandomizerTest, SpanRateTable) {
    Chart& chart = C("B", "S-12");
    SharedChartProfile& record = Record(chart);
    const struct {
        ChartPriority priority;
        bool priorities;
        double rate;
    } cases[] = {
        {ChartPriority::Default, true, 1}, {ChartPriority::P1, true, 3},   {ChartPriority::P2, true, 12},
        {ChartPriority::P3, true, 60},     {ChartPriority::P4, true, 360}, {ChartPriority::P4, false, 1},
        {ChartPriority::Ban, true, 0},     {ChartPriority::Ban, false, 0},  // a ban always weighs 0
    };
    for (const auto& c : cases) {
        record.SetPriority(c.priority);
        // The switch lives in the profile's mix filter, not in the record, so it is set again for
        // each row. Turned off, it reduces P4 to 1 but leaves a ban at 0.
        profile->mixFilter.useChartPriorities = c.priorities;
        EXPECT_DOUBLE_EQ(Randomizer::SpanRate(&record), c.rate) << static_cast<int>(c.priority);
    }
}

TEST_F(RandomizerTest, GoodMarksDampenAndOnlyTheLastThreeCount) {
    Chart& chart = C("B", "S-12");
    AddResult(chart, now.AddDays(-4), ResultMark::Bad);   // fourth from the end: ignored
    AddResult(chart, now.AddDays(-3), ResultMark::Good);  // 1 / 1.05
    AddResult(chart, now.AddDays(-2), ResultMark::Avg);   // 1
    AddResult(chart, now.AddDays(-1), ResultMark::Good);  // 1 / 1.2
    EXPECT_NEAR(Randomizer::ResultsSpanRate(&Record(chart)), 1.0 / 1.2 / 1.05, 1e-12);
    // The same switch that disables priorities also disables the effect of the marks.
    profile->mixFilter.useChartPriorities = false;
    EXPECT_DOUBLE_EQ(Randomizer::ResultsSpanRate(&Record(chart)), 1.0);
}

// The last argument decides whether rolls count; false gives the undamped rating to compare with.
// The reduction lasts a week: a roll 3.5 days ago gives 3.5 / 7 = 0.5, and one 8 days ago has no
// effect.
TEST_F(RandomizerTest, RecentRollsDampenTheRating) {
    Chart& chart = C("B", "S-12");
    AddResult(chart, now.AddDays(-400));
    double full = Randomizer::ChartSpanRating(chart, now, false);
    Record(chart).lastTimeRolled = now.AddSeconds(-3 * 86400 - 43200);  // 3.5 days
    EXPECT_DOUBLE_EQ(Randomizer::ChartSpanRating(chart, now, true), full / 2);
    Record(chart).lastTimeRolled = now.AddDays(-8);
    EXPECT_DOUBLE_EQ(Randomizer::ChartSpanRating(chart, now, true), full);
}

TEST_F(RandomizerTest, RatingIsCappedAtAHundredYears) {
    Chart& chart = C("B", "S-12");
    EXPECT_EQ(Randomizer::ChartSpanRating(chart, now, true), Randomizer::maxPlaySpanRating);  // never played
    Record(chart).SetPriority(ChartPriority::P4);
    AddResult(chart, now.AddDays(-365 * 2));
    // Two years times the P4 rate of 360 would be 720 years, so the cap applies and the chart
    // rates the same as one never played.
    EXPECT_EQ(Randomizer::ChartSpanRating(chart, now, true), Randomizer::maxPlaySpanRating);
}

// A roll takes the unplayed status away for less than seven days; at exactly seven it is back. A
// result ends it for good, here even one 100 days old.
TEST_F(RandomizerTest, UnplayedMeansNeverPlayedAndNotRolledThisWeek) {
    Chart& chart = C("B", "S-12");
    EXPECT_TRUE(Randomizer::ChartIsUnplayed(chart, now));
    Record(chart).lastTimeRolled = now.AddDays(-2);
    EXPECT_FALSE(Randomizer::ChartIsUnplayed(chart, now));
    Record(chart).lastTimeRolled = now.AddDays(-7);
    EXPECT_TRUE(Randomizer::ChartIsUnplayed(chart, now));
    AddResult(chart, now.AddDays(-100));
    EXPECT_FALSE(Randomizer::ChartIsUnplayed(chart, now));
}

// The count is 0.33 times the pool size, rounded up and held between 1 and 6: 4 gives 1.32 and so
// 2, 18 gives 5.94 and so 6, and 100 would give 33 but stays at 6.
TEST_F(RandomizerTest, KeepsAThirdOfThePoolFromOneToSix) {
    const struct {
        size_t count;
        int kept;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {10, 4}, {18, 6}, {100, 6}};
    for (const auto& c : cases) EXPECT_EQ(Randomizer::KeptCount(c.count), c.kept) << c.count;
}

TEST_F(RandomizerTest, SmallPoolsAlwaysGiveTheTopRatedChart) {
    Chart& older = C("A", "S-10");
    Chart& newer = C("B", "S-12");
    Chart& newest = C("C", "S-18");
    AddResult(older, now.AddDays(-30));
    AddResult(newer, now.AddDays(-3));
    AddResult(newest, now.AddDays(-1));
    // Three charts keep only one, so the number drawn cannot change the outcome. The oldest stands
    // in the middle to show that the position in the pool does not matter.
    std::vector<Chart*> pool{&newest, &older, &newer};
    for (double u : {0.0, 0.5, 0.999999})
        EXPECT_EQ(Randomizer::PickRandomChart(pool, now, [u] { return u; }), &older) << u;
    EXPECT_EQ(Randomizer::PickRandomChart({}, now, [] { return 0.5; }), nullptr);
}

TEST_F(RandomizerTest, DrawIsProportionalToRatingAmongTheKept) {
    // Ten played charts: the four longest unplayed are kept, weighted by their minutes.
    std::vector<Chart*> pool;
    for (const char* id : {"A", "B", "C", "E", "F"})
        for (Chart& chart : *T(id).ChartsInMix(25)) pool.push_back(&chart);
    // The five tracks give twelve charts; ten are wanted so that 3.3 rounds up to four kept.
    pool.resize(10);
    // The chart at index i was last played i + 1 days ago, so pool[9] is the oldest and comes
    // first in the walk.
    for (size_t i = 0; i < pool.size(); ++i) AddResult(*pool[i], now.AddDays(-static_cast<int64_t>(i + 1)));
    // Kept: days 10, 9, 8, 7 (sum 34 days); u picks by cumulative share.
    EXPECT_EQ(Randomizer::PickRandomChart(pool, now, [] { return 0.0; }), pool[9]);
    // The shares in days are 0 to 10 for pool[9], 10 to 19 for pool[8], 19 to 27 for pool[7] and
    // 27 to 34 for pool[6]. The numbers 9.5 and 10.5 fall on either side of the first border, and
    // 27.5 lies just inside the last share.
    EXPECT_EQ(Randomizer::PickRandomChart(pool, now, [] { return 9.5 / 34; }), pool[9]);
    EXPECT_EQ(Randomizer::PickRandomChart(pool, now, [] { return 10.5 / 34; }), pool[8]);
    EXPECT_EQ(Randomizer::PickRandomChart(pool, now, [] { return 27.5 / 34; }), pool[6]);
    EXPECT_EQ(Randomizer::PickRandomChart(pool, now, [] { return 0.999999; }), pool[6]);
}

TEST_F(RandomizerTest, UnplayedChartsArePreferredAndBansNeverDrawn) {
    Chart& played = C("A", "S-10");
    Chart& banned = C("B", "S-12");
    Chart& fresh = C("C", "S-18");
    AddResult(played, now.AddDays(-1000));
    AddResult(banned, now.AddDays(-1000));
    Record(banned).SetPriority(ChartPriority::Ban);
    std::vector<Chart*> pool{&played, &banned, &fresh};
    // Even a thousand days without play do not outweigh a chart that was never played.
    EXPECT_EQ(Randomizer::PickRandomChart(pool, now, [] { return 0.3; }), &fresh);
    // Without unplayed charts the banned one weighs 0 and loses to any positive weight.
    std::vector<Chart*> played2{&banned, &played};
    Random random(7);
    // Both charts have the same age and the banned one stands first, so only its weight of 0 can
    // keep it from being picked. Repeated draws show that this holds for different random numbers.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Randomizer::PickRandomChart(played2, now, random.Source()), &played);
}

TEST_F(RandomizerTest, SeededDrawsAreRepeatableAndSpreadOverTheKept) {
    std::vector<Chart*> pool;
    for (const char* id : {"A", "B", "C", "E", "F"})
        for (Chart& chart : *T(id).ChartsInMix(25)) pool.push_back(&chart);  // 12 charts, all unplayed
    std::map<Chart*, int> counts;
    Random first(42);
    Random second(42);
    // Each call may take several numbers from its source, so the two generators must make the same
    // calls in step to stay equal.
    for (int i = 0; i < 400; ++i) {
        Chart* a = Randomizer::PickRandomChart(pool, now, first.Source());
        EXPECT_EQ(a, Randomizer::PickRandomChart(pool, now, second.Source()));
        ++counts[a];
    }
    // Four are kept each time (k = ceiling(12 x 0.33)), but which four is drawn: equal weights
    // give every chart the same chance.
    EXPECT_EQ(counts.size(), pool.size());
    // With equal chances each chart would come up about 400 / 12 = 33 times, which leaves a wide
    // margin above 10.
    for (const auto& [chart, n] : counts) EXPECT_GT(n, 10);
}

TEST_F(RandomizerTest, EqualWeightsOfANewProfileAreEquallyLikely) {
    // Every chart of the mix unplayed: 200 seeds reach every one of them, not only the first few.
    std::vector<Chart*> pool;
    for (Track* track : tracklist->tracks())
        if (auto* charts = track->ChartsInMix(25))
            for (Chart& chart : *charts) pool.push_back(&chart);
    ASSERT_GE(pool.size(), 12u);
    std::map<Chart*, int> counts;
    for (uint64_t seed = 0; seed < 200; ++seed) {
        // A new generator for each seed means that just the first numbers after seeding decide.
        // With twelve equally likely charts, the chance that 200 draws miss a given one is (11 /
        // 12)^200, about 3 in 100 million.
        Random random(seed);
        ++counts[Randomizer::PickRandomChart(pool, now, random.Source())];
    }
    EXPECT_EQ(counts.size(), pool.size());
}

TEST_F(RandomizerTest, OnlyTheTieAtTheCutIsDrawnFrom) {
    // Ten played charts: one 400 days ago, eight 300 days ago, one yesterday. Four are kept: the
    // oldest always, three of the eight drawn, yesterday's never.
    std::vector<Chart*> pool;
    for (const char* id : {"A", "B", "C", "E", "F"})
        for (Chart& chart : *T(id).ChartsInMix(25)) pool.push_back(&chart);
    pool.resize(10);
    // The odd ones out sit at index 5 and 0, away from the order of their ages, so a draw that
    // went by position would fail the counts below.
    AddResult(*pool[5], now.AddDays(-400));
    AddResult(*pool[0], now.AddDays(-1));
    for (size_t i : {1, 2, 3, 4, 6, 7, 8, 9}) AddResult(*pool[i], now.AddDays(-300));
    std::map<Chart*, int> counts;
    Random random(3);
    for (int i = 0; i < 3000; ++i) ++counts[Randomizer::PickRandomChart(pool, now, random.Source())];
    EXPECT_EQ(counts.size(), 9u);
    // A lookup with count does not insert, whereas indexing the map would add an entry for the
    // chart.
    EXPECT_EQ(counts.count(pool[0]), 0u);
    // The oldest: 400 of 1300 days each time (about 920); each of the eight: kept 3 times in 8,
    // then 300 of 1300 (about 260).
    EXPECT_GT(counts[pool[5]], 800);
    // The limit is well below the expected 260 but above what a chart would get if the cut
    // favoured the others of the tie by position.
    for (size_t i : {1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_GT(counts[pool[i]], 180) << i;

    // The same pool with distinct weights: the first draw decides alone, as before.
    for (size_t i : {1, 2, 3, 4, 6, 7, 8, 9})
        AddResult(*pool[i], now.AddMinutes(-300 * 1440 + static_cast<int64_t>(i)));
    std::vector<double> draws;
    // The source records each call, so the length of draws tells how many random numbers one pick
    // used.
    auto source = [&draws] {
        draws.push_back(0.5);
        return 0.5;
    };
    Randomizer::PickRandomChart(pool, now, source);
    // The new results are 1 to 9 minutes later than the old ones and replace them as the latest,
    // so no two ratings are equal. With no tie at the cut, a single number is enough to choose
    // among the four kept.
    EXPECT_EQ(draws.size(), 1u);
}

}  // namespace
}  // namespace steplog::testing
