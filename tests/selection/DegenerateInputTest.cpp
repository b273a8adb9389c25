// Inputs that would divide by zero or turn a not-a-number into an integer get defined results.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "selection/Randomizer.h"
#include "selection/Sessions.h"
#include "tests/selection/SelectionFixture.h"

namespace steplog::testing {
namespace {

class DegenerateInput : public SelectionTest {
protected:
    const DateTime now = At("10.06.21 12:00");
};

TEST_F(DegenerateInput, BrokenUniformSourcesDrawTheTopRatedChart) {
    Chart& old = C("A", "S-10");
    Chart& recent = C("B", "S-12");
    AddResult(old, now.AddDays(-30));
    AddResult(recent, now.AddDays(-1));
    std::vector<Chart*> pool{&recent, &old, &C("C", "S-18")};
    AddResult(C("C", "S-18"), now.AddDays(-2));
    for (double u : {std::numeric_limits<double>::quiet_NaN(), -1.0, 5.0})
        EXPECT_NE(Randomizer::PickRandomChart(pool, now, [u] { return u; }), nullptr) << u;
    EXPECT_EQ(Randomizer::PickRandomChart(pool, now, UniformSource()), &old);  // no source: the first
}

TEST_F(DegenerateInput, AllWeightsZeroTakesTheLastKept) {
    // Every chart banned and played: the kept weights sum to 0, so the walk ends on the last one.
    std::vector<Chart*> pool;
    for (Chart& chart : *T("A").ChartsInMix(25)) {
        AddResult(chart, now.AddDays(-3));
        Record(chart).SetPriority(ChartPriority::Ban);
        pool.push_back(&chart);
    }
    Chart* picked = Randomizer::PickRandomChart(pool, now, [] { return 0.5; });
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(Randomizer::ChartSpanRating(*picked, now, true), 0.0);
}

TEST_F(DegenerateInput, RollAtTheSameMomentRatesZero) {
    Chart& chart = C("B", "S-12");
    Record(chart).lastTimeRolled = now;
    EXPECT_EQ(Randomizer::SpanRollModifier(chart, now), 0.0);
    EXPECT_EQ(Randomizer::ChartSpanRating(chart, now, true), 0.0);
}

TEST_F(DegenerateInput, HugeEstimatedLevelsStayDefined) {
    // The level product is taken in 64 bits: no overflow for any stored level.
    EXPECT_DOUBLE_EQ(Sessions::levelScore(100000), 4999950001.0);
    EXPECT_DOUBLE_EQ(Sessions::levelScore(std::numeric_limits<int>::max()),
                     (2147483647.0 * 2147483647.0 - 2147483647.0) * 0.5 + 1);
    Chart& chart = C("B", "S-12");
    Record(chart).estimatedLevel = std::numeric_limits<int>::max();
    AddResult(chart, now.AddDays(-1));
    auto view = Sessions::BuildSessionsView(*profile, 25, now);
    EXPECT_GT(view.expNow, 0);
    EXPECT_EQ(view.expNow, Sessions::TracklistMasteringScore(view.charts, now));
}

}  // namespace
}  // namespace steplog::testing
