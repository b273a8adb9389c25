/*
 * Checks how Sessions groups a profile's results into play sessions and how it scores charts whose
 * worth wears off with time. Each test puts results into the fixture's new profile, builds the
 * view for one mix at a given moment, and compares it with dates and sums worked out by hand.
 * Sessions come newest first, so the back of the list is the oldest one shown. Near the end, the
 * session scores are also held against TracklistMasteringScore, which works out the same figure
 * for a single moment.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "selection/Sessions.h"
#include "tests/selection/SelectionFixture.h"

namespace steplog::testing {
namespace {

// The number of the XX mix, as BuildSessionsView and ChartsInMix take it; the fixture's C() looks
// charts up by the text ID "XX" instead.
constexpr int kXX = 25;

class SessionsTest : public SelectionTest {
protected:
    // The moment is passed in, so the decay figures depend on the dates in the test and not on the
    // system clock.
    Sessions::View View(const DateTime& now) { return Sessions::BuildSessionsView(*profile, kXX, now); }
};

TEST_F(SessionsTest, NoResultsGiveNoSessionAndNoExp) {
    auto view = View(At("01.01.21 00:00"));
    EXPECT_TRUE(view.sessions.empty());
    EXPECT_TRUE(view.charts.empty());
    EXPECT_EQ(view.expNow, 0);
}

// A gap is measured from the previous result, not from the start of the session: 10:00 to 17:00 is
// seven hours, yet one session, because no single step exceeds four. The step from 17:00 to 21:01
// is one minute too long.
TEST_F(SessionsTest, GapsOfMoreThanFourHoursSplitSessions) {
    Chart& chart = C("B", "S-12");
    AddResult(chart, At("01.03.21 10:00"));
    AddResult(chart, At("01.03.21 13:00"));
    AddResult(chart, At("01.03.21 17:00"));  // exactly 4 hours later: same session
    AddResult(chart, At("01.03.21 21:01"));
    auto view = View(At("02.03.21 00:00"));
    ASSERT_EQ(view.sessions.size(), 2u);
    EXPECT_EQ(view.sessions[0].from, At("01.03.21 21:01"));  // newest first
    EXPECT_EQ(view.sessions[0].resultsCount(), 1);
    EXPECT_EQ(view.sessions[1].from, At("01.03.21 10:00"));
    EXPECT_EQ(view.sessions[1].to, At("01.03.21 17:00"));
    EXPECT_EQ(view.sessions[1].resultsCount(), 3);
    EXPECT_EQ(view.sessions[1].prevTo, DateTime::MinValue());
    EXPECT_EQ(view.sessions[0].prevTo, At("01.03.21 17:00"));
}

// A result whose date could not be read holds the minimum date: it joins the next session of real
// dates instead of standing alone at "01.01.01 00:00".
TEST_F(SessionsTest, ResultsWithUnreadableDatesJoinTheFirstRealSession) {
    Chart& chart = C("B", "S-12");
    AddResult(chart, DateTime::MinValue());
    AddResult(chart, DateTime::MinValue());
    AddResult(chart, At("01.03.21 10:00"));
    AddResult(chart, At("01.03.21 11:00"));
    AddResult(chart, At("02.03.21 10:00"));
    auto view = View(At("03.03.21 00:00"));
    ASSERT_EQ(view.sessions.size(), 2u);
    const Session& first = view.sessions[1];
    EXPECT_EQ(first.from, At("01.03.21 10:00"));
    EXPECT_EQ(first.to, At("01.03.21 11:00"));
    // The two undated results are counted with those of 10:00 and 11:00, but they do not pull the
    // start of the session back to the minimum date.
    EXPECT_EQ(first.resultsCount(), 4);
    EXPECT_EQ(first.prevTo, DateTime::MinValue());
    EXPECT_EQ(view.sessions[0].prevTo, At("01.03.21 11:00"));
    EXPECT_EQ(view.sessions[0].resultsCount(), 1);
}

// With no real date to join, undated results form no session, though the view still lists both.
// They add nothing to expNow, as a play is worth nothing after 365 days.
TEST_F(SessionsTest, OnlyUnreadableDatesGiveNoSession) {
    Chart& chart = C("B", "S-12");
    AddResult(chart, DateTime::MinValue());
    AddResult(chart, DateTime::MinValue());
    auto view = View(At("03.03.21 00:00"));
    EXPECT_TRUE(view.sessions.empty());
    EXPECT_EQ(view.results.size(), 2u);
    EXPECT_EQ(view.expNow, 0);
    // The splitter is also called directly. Its input needs no sorting here because both results
    // hold the same date.
    std::vector<const Result*> sorted(view.results.begin(), view.results.end());
    EXPECT_TRUE(Sessions::SplitResultsBySessions(sorted).empty());
}

// The expected scores follow level * (level - 1) / 2 + 1: level 20 gives 20 * 19 / 2 + 1 = 191,
// and -3 gives (-3 * -4) / 2 + 1 = 7. Levels 0 and 1 both come to 1, so a level 0 chart still has
// some worth.
TEST_F(SessionsTest, LevelScoreTable) {
    const struct {
        int level;
        double score;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {20, 191}, {28, 379}, {-3, 7}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Sessions::levelScore(c.level), c.score) << c.level;
}

TEST_F(SessionsTest, ChartWorthDecaysOverAYear) {
    Chart& chart = C("B", "S-12");  // level 12: levelScore 67
    const DateTime played = At("01.01.20 12:00");
    AddResult(chart, played);
    SharedChartProfile& record = Record(chart);
    // The worth at the instant of play, about 8.12 here. It falls in a straight line, by 67 / 3010
    // a day, and reaches zero after 365 days.
    const double full = 365.0 * 67 / 3010;
    // One second costs about 2.6e-7, far more than the tolerance of 1e-9, so a decay counted in
    // whole minutes or days would fail here.
    EXPECT_NEAR(Sessions::ChartMasteringScore(record, 12, played.AddSeconds(1)), full - 67.0 / 3010 / 86400,
                1e-9);
    // 182 days and 43200 seconds are 182.5 days, exactly half of the 365.
    EXPECT_DOUBLE_EQ(Sessions::ChartMasteringScore(record, 12, played.AddSeconds(182 * 86400 + 43200)),
                     full / 2);
    // The worth stops at zero: without that floor, 35 days past the end would give about -0.78.
    EXPECT_DOUBLE_EQ(Sessions::ChartMasteringScore(record, 12, played.AddDays(400)), 0.0);
    // A result at the moment itself does not count yet.
    EXPECT_DOUBLE_EQ(Sessions::ChartMasteringScore(record, 12, played), 0.0);
}

TEST_F(SessionsTest, LevelOneAndZeroChartsJustPlayed) {
    EXPECT_DOUBLE_EQ(365.0 * Sessions::levelScore(1) / 3010, 365.0 / 3010);
    Chart& coop = C("E", "CoOp x2");  // level 0
    AddResult(coop, At("01.01.20 12:00"));
    // The second that has passed costs about 4e-9, which the tolerance swallows, so the full worth
    // of 365 / 3010 is expected.
    EXPECT_NEAR(Sessions::ChartMasteringScore(Record(coop), 0, At("01.01.20 12:00").AddSeconds(1)),
                365.0 / 3010, 1e-6);
}

TEST_F(SessionsTest, ScoresAroundSessionsAndIdleLoss) {
    Chart& a = C("A", "D-18");  // levelScore 154
    Chart& b = C("B", "S-18");
    AddResult(a, At("01.03.21 10:00"));
    // Playing the same chart again does not add a second worth; it restarts the decay, which is
    // why the sums below count from 11:00.
    AddResult(a, At("01.03.21 11:00"));
    AddResult(b, At("11.03.21 10:00"));
    auto view = View(At("11.03.21 12:00"));
    ASSERT_EQ(view.sessions.size(), 2u);
    const Session& first = view.sessions[1];
    const Session& second = view.sessions[0];
    // A session's scoreFrom is taken one minute before its first result, here 09:59, when nothing
    // had been played yet.
    EXPECT_EQ(first.scoreFrom, 0);
    // One minute after 11:00: a's worth is 365 - 1/1440 days.
    EXPECT_EQ(first.scoreTo, static_cast<int64_t>((365.0 - 1.0 / 1440) * 154 / 3010));
    EXPECT_EQ(second.prevScoreTo, first.scoreTo);
    // Ten days (less a minute) of decay before the second session.
    EXPECT_EQ(second.scoreFrom, static_cast<int64_t>((365.0 - (10.0 - 1.0 / 24 - 1.0 / 1440)) * 154 / 3010));
    // Both scores are cut to whole numbers before the subtraction: 18.67 and 18.16 both become 18,
    // so the loss is 0 here.
    EXPECT_EQ(second.idleLoss(), second.prevScoreTo - second.scoreFrom);
    EXPECT_EQ(view.expNow, Sessions::TracklistMasteringScore(view.charts, At("11.03.21 12:00")));
    EXPECT_EQ(view.expNow, 36);  // 18.16 + 18.67
}

TEST_F(SessionsTest, BannedAndOtherMixChartsTakeNoPart) {
    AddResult(C("A", "S-10"), At("01.03.21 10:00"));
    AddResult(C("B", "S-12", "NX"), At("01.03.21 10:00"));  // B's shared chart is also listed by XX
    Chart& banned = C("C", "S-18");
    AddResult(banned, At("01.03.21 10:00"));
    Record(banned).SetPriority(ChartPriority::Ban);
    AddResult(C("A", "S-10", "Prime"), At("02.03.21 10:00"));  // same shared chart as XX S-10

    auto view = View(At("03.03.21 10:00"));
    EXPECT_EQ(view.charts.size(), 2u);   // A S-10 and B S-12, not the banned one
    EXPECT_EQ(view.results.size(), 3u);  // results of every mix of those charts
    // The two plays of 1 March that count fall into one session, and the Prime play a day later
    // opens the second.
    EXPECT_EQ(view.sessions.size(), 2u);

    profile->mixFilter.SetMixID("Prime");
    auto prime = Sessions::BuildSessionsView(*profile, 23, At("03.03.21 10:00"));
    EXPECT_EQ(prime.charts.size(), 1u);  // B has no chart in Prime
}

TEST_F(SessionsTest, OnlyTheNewestFiftyAreShownWithTheirRealPredecessors) {
    Chart& chart = C("A", "S-10");
    DateTime t = At("01.01.20 10:00");
    // One play a day, each more than four hours from the last, makes 60 sessions. The 50 shown
    // cover days 10 to 59, and the oldest of them still takes its predecessor's figures from day
    // 9, which is not shown.
    for (int i = 0; i < 60; ++i) AddResult(chart, t.AddDays(i));
    auto view = View(t.AddDays(61));
    ASSERT_EQ(view.sessions.size(), 50u);
    const Session& oldestShown = view.sessions.back();
    EXPECT_EQ(oldestShown.from, t.AddDays(10));
    EXPECT_EQ(oldestShown.prevTo, t.AddDays(9));
    EXPECT_GT(oldestShown.prevScoreTo, 0);
}

TEST_F(SessionsTest, SweptScoresEqualThePlainSums) {
    // Many charts and sessions over two years: every session figure equals the plain scan's.
    std::vector<Chart*> charts;
    for (const char* id : {"A", "B", "C", "E", "F"})
        for (Chart& chart : *T(id).ChartsInMix(kXX)) charts.push_back(&chart);
    // Gives one chart an estimated level, so that the comparison also covers a record that holds
    // one.
    Record(*charts[3]).estimatedLevel = 21;
    DateTime t = At("01.01.19 09:00");
    for (int i = 0; i < 300; ++i) {
        Chart& chart = *charts[static_cast<size_t>(i * 7) % charts.size()];
        // Neighbouring results lie at least 3001 - 400 = 2601 minutes apart, even where i % 5
        // drops from 4 to 0, so each of the 300 is a session of its own.
        AddResult(chart, t.AddMinutes(static_cast<int64_t>(i) * 3001 + (i % 5) * 100));
    }
    auto view = View(t.AddDays(800));
    ASSERT_EQ(view.sessions.size(), 50u);
    for (const Session& s : view.sessions) {
        EXPECT_EQ(s.scoreFrom, Sessions::TracklistMasteringScore(view.charts, s.from.AddMinutes(-1)));
        EXPECT_EQ(s.scoreTo, Sessions::TracklistMasteringScore(view.charts, s.to.AddMinutes(1)));
    }
}

TEST_F(SessionsTest, LogsEachStep) {
    AddResult(C("A", "S-10"), At("01.03.21 10:00"));
    // The capture has to exist before View() runs, since the lines are logged while the view is
    // built.
    LogCapture log;
    View(At("03.03.21 10:00"));
    // The expected texts stop at "in " because the time taken, which follows, differs from run to
    // run.
    for (const char* line : {"Grabbed 1 charts with results in ", "Extracted 1 results from 1 charts in ",
                             "Sorted 1 results in ", "Splitted 1 results in 1 sessions in ",
                             "Calculated mastering score for 1 sessions in ", "Reverted 1 sessions in ",
                             "Recognized 1 sessions from 1 results in "})
        EXPECT_TRUE(log.Contains(LogLevel::Info, line)) << line;
}

}  // namespace
}  // namespace steplog::testing
