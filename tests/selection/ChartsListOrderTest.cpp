/*
 * Checks how a chart list is presented: the text for the time since the last play, the row colour,
 * the sort orders and the pool for a random draw. The fixture tests take charts from the shared
 * test tracklist, change their records in the profile, and hand them to static functions, with a
 * fixed moment or the profile's mix filter where one is needed. Changes to the profile carry over
 * from one step of a test to the next, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "platform/base/Range.h"
#include "selection/ChartsListOrder.h"
#include "tests/selection/SelectionFixture.h"

namespace steplog::testing {
namespace {

using Order = ChartsListOrder;

// Counts are cut, not rounded: 3599 seconds give 59 minutes. One day and five hours stay in hours,
// because days start at two of them. Weeks run from 21 to 59 days, and 59 / 7 = 8.4 gives 8; from
// day 60 on months of 30 days fit, as 400 / 30 = 13.3 gives 13.
TEST(PlaySpanDescr, PicksTheLargestFittingUnit) {
    const struct {
        std::optional<int64_t> seconds;
        const char* text;
    } cases[] = {
        {std::nullopt, ""},           {90, "just now"},
        {120, "2 min ago"},           {3599, "59 min ago"},
        {7200, "2 hrs ago"},          {86400 + 5 * 3600, "29 hrs ago"},  // 1 day 5 hours
        {2 * 86400, "2 days ago"},    {20 * 86400, "20 days ago"},
        {21 * 86400, "3 weeks ago"},  {59 * 86400, "8 weeks ago"},
        {60 * 86400, "2 months ago"}, {400 * 86400, "13 months ago"},
    };
    for (const auto& c : cases) EXPECT_EQ(Order::PlaySpanDescr(c.seconds), c.text) << c.seconds.value_or(-1);
}

class ChartsListOrderTest : public SelectionTest {
protected:
    const DateTime now = At("10.06.21 12:00");
    const SpanColors colors{};
};

// The thresholds are in minutes: 20160 is 2 weeks, 100800 is 10 weeks and 241920 is 24 weeks.
// Three days lie below the first and give the plain short colour. Twenty weeks lie 100800 /
// 141120, about 0.71, of the way from medium to large, so the blend must differ from both ends.
TEST_F(ChartsListOrderTest, RowColoursFollowTheWeightedSpan) {
    Chart& chart = C("B", "S-12");
    EXPECT_EQ(Order::GetBackgroundColor(chart, now, colors), colors.largeSpan);  // never played
    Result& result = AddResult(chart, now.AddDays(-3));                          // 4320 minutes
    EXPECT_EQ(Order::GetBackgroundColor(chart, now, colors), colors.shortSpan);
    result.SetDate(now.AddDays(-7 * 20));  // 201600 minutes: between medium and large
    Color blended = Order::GetBackgroundColor(&result, true, now, colors);
    float ratio = static_cast<float>(201600 - 100800) / static_cast<float>(241920 - 100800);
    EXPECT_EQ(blended, RangeColor(colors.mediumSpan, colors.largeSpan).UnsafeHSVLerp(ratio));
    EXPECT_NE(blended, colors.mediumSpan);
    EXPECT_NE(blended, colors.largeSpan);
    result.SetDate(now.AddDays(-7 * 6));  // 60480: between short and medium
    // 40320 / 80640 is 0.5, so six weeks fall halfway between the short and medium colours.
    ratio = static_cast<float>(60480 - 20160) / static_cast<float>(100800 - 20160);
    EXPECT_EQ(Order::GetBackgroundColor(&result, true, now, colors),
              RangeColor(colors.shortSpan, colors.mediumSpan).UnsafeHSVLerp(ratio));
    // A P2 priority weighs the span twelvefold: 6 weeks count as 72.
    Record(chart).SetPriority(ChartPriority::P2);
    EXPECT_EQ(Order::GetBackgroundColor(&result, true, now, colors), colors.largeSpan);
    // The flag turns the priority weight on. Without it the same six weeks count once and no
    // longer reach the large threshold.
    EXPECT_NE(Order::GetBackgroundColor(&result, false, now, colors), colors.largeSpan);
    Record(chart).SetPriority(ChartPriority::Ban);
    // A ban replaces the span colour, though the result is still there and six weeks old.
    EXPECT_EQ(Order::GetBackgroundColor(chart, now, colors), colors.banned);
}

TEST_F(ChartsListOrderTest, SortsByRatingThenLockThenNewerCharts) {
    profile->mixFilter.mixVersionIndex = 0;  // F's D-24 and A's S-25 are locked
    Chart& played = C("B", "S-12");
    AddResult(played, now.AddDays(-1));
    std::vector<Chart*> charts{&played,         &C("F", "D-24"), &C("A", "S-25"),
                               &C("E", "S-18"), &C("C", "S-18"), &C("F", "S-18")};
    Order::SortCharts(charts, profile->mixFilter, now);
    // Never played first (equal ratings): unlocked before locked; then newer first mix (F: Fiesta2,
    // E: Fiesta ... C: XX newest); the played chart last.
    std::vector<std::string> names;
    // Track F occurs twice, so a name needs the chart text as well as the track ID.
    for (const Chart* c : charts) names.push_back(c->track()->ID + ":" + c->text);
    EXPECT_EQ(names, (std::vector<std::string>{"C:S-18", "F:S-18", "E:S-18", "A:S-25", "F:D-24", "B:S-12"}));
}

TEST_F(ChartsListOrderTest, BannedChartsGoByTitle) {
    std::vector<Chart*> found{&C("F", "S-18"), &C("B", "S-12"), &C("A", "S-10"), &C("E", "S-18")};
    Record(C("F", "S-18")).SetPriority(ChartPriority::Ban);
    Record(C("A", "S-10")).SetPriority(ChartPriority::Ban);
    std::vector<Chart*> charts, banned;
    // The split keeps the input order, which leaves B before E. The banned list comes out as
    // Foxtrot, Alpha Beat, and the sort below has to turn it round.
    Order::SplitBanned(found, charts, banned);
    Order::SortBannedCharts(banned);
    ASSERT_EQ(banned.size(), 2u);
    EXPECT_EQ(banned[0]->track()->title, "Alpha Beat");
    EXPECT_EQ(banned[1]->track()->title, "Foxtrot");
    EXPECT_EQ(charts, (std::vector<Chart*>{&C("B", "S-12"), &C("E", "S-18")}));
}

TEST_F(ChartsListOrderTest, RandomPoolDropsBannedAndLockedCharts) {
    profile->mixFilter.mixVersionIndex = 0;
    Record(C("B", "S-12")).SetPriority(ChartPriority::Ban);
    std::vector<Chart*> listed{&C("A", "S-25"), &C("B", "S-12"), &C("F", "D-24"), &C("E", "S-18")};
    EXPECT_EQ(Order::RandomPool(listed, profile->mixFilter), (std::vector<Chart*>{&C("E", "S-18")}));
    // The unlock belongs to one chart: A's S-25 is locked under the same version index and stays
    // out.
    profile->GetOrCreateProfile(C("F", "D-24")).SetUnlockedQuietly(true);  // the player unlocked it
    EXPECT_EQ(Order::RandomPool(listed, profile->mixFilter),
              (std::vector<Chart*>{&C("F", "D-24"), &C("E", "S-18")}));
    profile->mixFilter.isOffline = true;  // offline machines ignore the player's unlocks
    EXPECT_EQ(Order::RandomPool(listed, profile->mixFilter), (std::vector<Chart*>{&C("E", "S-18")}));
    Record(C("E", "S-18")).SetPriority(ChartPriority::Ban);  // only banned and locked charts: nothing to draw
    EXPECT_TRUE(Order::RandomPool(listed, profile->mixFilter).empty());
}

}  // namespace
}  // namespace steplog::testing
