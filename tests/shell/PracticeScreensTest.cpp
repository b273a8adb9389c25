/*
 * Checks the texts of session rows, the sessions screen with its EXP chart, and the choice of
 * played and excluded mixes. The plain tests call static formatters or a bare chart with fixed
 * values, while the fixture tests drive the whole app. Those create a profile first, put results
 * or exclusions straight into it, then show a screen or dialog and let frames run before reading
 * its labels and lists. The current profile is the state they share with the screens, and the
 * tests of kept settings read it again after a restart.
 */
#include <gtest/gtest.h>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "catalogue/Tracklist.h"
#include "platform/engine/Button.h"
#include "platform/engine/Text.h"
#include "platform/engine/Toggle.h"
#include "profile/ChartProfile.h"
#include "profile/Notifications.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "screens/ChartsList.h"
#include "screens/ExcludedMixesSelectionPanel.h"
#include "screens/ExpChart.h"
#include "screens/GoalWorkoutScreen.h"
#include "screens/MixSelectionPanel.h"
#include "screens/SessionsScreen.h"
#include "screens/TracklistScreen.h"
#include "shell/SideBar.h"
#include "tests/shell/AppFixture.h"
#include "ui/ItemsList.h"
#include "ui/ToggleSwitcher.h"

using namespace steplog;
using namespace steplog::testing;

namespace {

// Up to 18 hours the text counts hours. From 19 on, the expected values fit (hours + 6) / 24 in
// whole numbers: 41 gives 47 / 24 = 1, "next day", and 42 gives 48 / 24 = 2. In the same way 281
// stays at 11 days and 282 becomes 12. The noun is singular for 21 but plural for 11.
TEST(SessionTexts, IdleTimeByWholeHours) {
    const struct {
        int64_t hours;
        const char* text;
    } cases[] = {
        {0, "after 0 hours"},   {18, "after 18 hours"}, {19, "next day"},       {41, "next day"},
        {42, "after 2 days"},   {500, "after 21 day"},  {270, "after 11 days"}, {258, "after 11 days"},
        {281, "after 11 days"}, {282, "after 12 days"}, {234, "after 10 days"}, {30 * 24, "after 30 days"},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionInfo::IdleDaysText(c.hours), c.text) << c.hours;
}

TEST(SessionTexts, DatesRangesCountsAndGroupedNumbers) {
    DateTime now{2026, 3, 12, 18, 40, 0};
    EXPECT_EQ(SessionInfo::PlayDateText({2026, 3, 2, 17, 5, 0}, now), "02 Mar");
    // The year is added only when it differs from the year of now.
    EXPECT_EQ(SessionInfo::PlayDateText({2025, 12, 31, 23, 0, 0}, now), "31 Dec `25");
    // Ended 10 minutes ago: still going on; 30 minutes ago: over.
    EXPECT_EQ(SessionInfo::PlayTimeRangeText({2026, 3, 12, 17, 5, 0}, {2026, 3, 12, 18, 30, 0}, now),
              "17:05 - now");
    EXPECT_EQ(SessionInfo::PlayTimeRangeText({2026, 3, 12, 17, 5, 0}, {2026, 3, 12, 18, 10, 0}, now),
              "17:05 - 18:10");
    // The clock set back since: a session that ends later than now is not going on now.
    EXPECT_EQ(SessionInfo::PlayTimeRangeText({2026, 5, 1, 12, 0, 0}, {2026, 5, 1, 12, 20, 0}, now),
              "12:00 - 12:20");
    EXPECT_EQ(SessionInfo::PlayTimeRangeText({2026, 3, 12, 18, 30, 0}, {2026, 3, 12, 18, 45, 0}, now),
              "18:30 - 18:45");
    // The span is 59 minutes 59 seconds: seconds are cut off, not rounded up to the hour.
    EXPECT_EQ(SessionInfo::PlayDurationText({2026, 3, 12, 17, 5, 0}, {2026, 3, 12, 18, 4, 59}), "59 min");
    EXPECT_EQ(SessionInfo::ResultsCountText(1), "+ 1 result");
    EXPECT_EQ(SessionInfo::ResultsCountText(3), "+ 3 results");
    EXPECT_EQ(SessionInfo::GroupedNumber(0), "0");
    EXPECT_EQ(SessionInfo::GroupedNumber(999), "999");
    EXPECT_EQ(SessionInfo::GroupedNumber(1234567), "1,234,567");
    // The minus sign does not count as a digit when the groups of three are formed.
    EXPECT_EQ(SessionInfo::GroupedNumber(-12345), "-12,345");
}

class PracticeTest : public AppTest {
protected:
    // Adds a result on the chart at `index` of the tracklist.
    Result& AddResult(size_t index, DateTime date, ResultMark mark = ResultMark::Good) {
        Chart* chart = Tracklist()->chartsList->ChartAt(index);
        ChartProfile& cp = Profiles::Current()->GetOrCreateProfile(*chart);
        auto r = std::make_unique<Result>(cp);
        r->SetDate(date);
        r->SetMark(mark);
        return cp.AddResult(std::move(r));
    }
    // Both lookups go through root on each call, so they follow whatever screens root holds at
    // that moment.
    TracklistScreen* Tracklist() { return root->tracklistScreen->Object().GetComponent<TracklistScreen>(); }
    SessionsScreen& Sessions() { return *root->sessionsScreen->Object().GetComponent<SessionsScreen>(); }
};

TEST_F(PracticeTest, SessionsScreenShowsTheHistoryAndExpandsASession) {
    CreateFirstProfile("Player");
    root->SwitchToScreen("sessions");
    h().Frames(2);
    EXPECT_EQ(Sessions().headerText->GetText(), "XX tracklist knowledge");
    EXPECT_EQ(Sessions().headerStatus->GetText(), "No results, no EXP");
    EXPECT_FALSE(Sessions().expChartBlock->ActiveSelf()) << "no chart without a session";

    // The results are added while another screen is shown, so the history must be rebuilt when the
    // sessions screen comes back.
    root->SwitchToScreen("tracklist");
    h().Frames(1);
    AddResult(0, {2026, 3, 10, 18, 0, 0});
    AddResult(1, {2026, 3, 10, 18, 20, 0});
    AddResult(0, {2026, 3, 12, 18, 30, 0});  // ten minutes ago
    root->SwitchToScreen("sessions");
    h().Frames(2);
    SessionsScreen& screen = Sessions();
    // The two results of 10 March, twenty minutes apart, form one session and the one of 12 March
    // another. The header counts chart 0 once although it has two results, hence 2 charts and 3
    // results.
    ASSERT_EQ(screen.view().sessions.size(), 2u);
    // A match at position 0 makes this a prefix check; the rest of the header is left open.
    EXPECT_EQ(screen.headerStatus->GetText().rfind("2 charts,  3 results,  ", 0), 0u)
        << screen.headerStatus->GetText();
    // Children that are not session rows, or are inactive, are skipped, so the indices below match
    // what the player sees, newest first.
    std::vector<SessionInfo*> rows;
    for (size_t i = 0; i < screen.sessionsList->content->ChildCount(); ++i)
        if (auto* row = screen.sessionsList->content->Child(i)->GetComponent<SessionInfo>();
            row && row->Object().ActiveSelf())
            rows.push_back(row);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->playTimeRange->GetText(), "18:30 - now");
    EXPECT_EQ(rows[0]->resultsCount->GetText(), "+ 1 result");
    // The gap runs from the last result of the older session, 18:20 on the 10th, to 18:30 on the
    // 12th: 48 whole hours, or 2 days. The oldest row has no session before it and gets a fixed
    // text instead.
    EXPECT_EQ(rows[0]->idleDaysCount->GetText(), "after 2 days");
    EXPECT_EQ(rows[1]->idleDaysCount->GetText(), "Initial tracklist");
    EXPECT_EQ(rows[1]->resultsCount->GetText(), "+ 2 results");

    // A tap on the older session lists its two charts.
    EXPECT_FALSE(rows[1]->chartsList->Object().ActiveSelf());
    h().Tap(*rows[1]->playDate->Object().Parent());
    h().Frames(2);
    EXPECT_TRUE(rows[1]->chartsList->Object().ActiveSelf());
    EXPECT_EQ(rows[1]->chartsList->Count(), 2u);
    // The same switch, called directly this time, folds the list again.
    rows[1]->switchChartsShow();
    EXPECT_FALSE(rows[1]->chartsList->Object().ActiveSelf());

    // The chart: a point after each session, oldest first, each naming its row; the line passes
    // through the rows' own figures and ends at EXP now.
    const ExpChart::Series& series = screen.expChart->GetSeries();
    ASSERT_EQ(series.points.size(), 2u);
    // Points run oldest first and rows newest first, so point 0 belongs to row 1. The two lines
    // below cross the indices for the same reason.
    EXPECT_EQ(series.rows, (std::vector<int>{1, 0}));
    EXPECT_EQ(series.points[0].exp, screen.view().sessions[1].scoreTo);
    EXPECT_EQ(series.points[1].exp, screen.view().sessions[0].scoreTo);
    EXPECT_EQ(series.line.back().exp, screen.view().expNow);
    // Equal times are allowed, so the line may change its EXP within one second.
    for (size_t i = 1; i < series.line.size(); ++i)
        EXPECT_LE(series.line[i - 1].seconds, series.line[i].seconds);
    // Between the sessions EXP only decays.
    for (const ExpChart::Sample& s : series.line) {
        // The older session's own point and the last minute before the newer session begins are
        // left out. What remains is compared with the EXP at the older point, not with the
        // neighbouring sample.
        if (s.seconds > series.points[0].seconds &&
            s.seconds < screen.view().sessions[0].from.TotalSeconds() - 60) {
            EXPECT_LE(s.exp, series.points[0].exp);
        }
    }
}

TEST_F(PracticeTest, ATapOnAChartPointNamesItsSession) {
    CreateFirstProfile("Player");
    // One result a day makes nine separate sessions; day % 3 spreads them over the first three
    // charts.
    for (int day = 1; day <= 9; ++day) AddResult(static_cast<size_t>(day % 3), {2026, 3, day, 18, 0, 0});
    root->SwitchToScreen("sessions");
    h().Frames(3);
    SessionsScreen& screen = Sessions();
    ASSERT_EQ(screen.view().sessions.size(), 9u);
    ExpChart& chart = *screen.expChart;
    // Starts at -1, which is no row, so a tap that misses the point cannot pass for a hit.
    int tapped = -1;
    chart.onPointTapped = [&tapped](int row) { tapped = row; };
    const ExpChart::Series& series = chart.GetSeries();
    // Place gives a position local to the chart, which is first taken to world space. The tap
    // counts y from the opposite edge, so y is flipped by the root's height: 200 in a root 1000
    // high becomes 800.
    Vec2 oldest = chart.Transform().LocalToWorld().Apply(chart.Place(series.points.front()));
    h().Tap(Vec2{oldest.x, h().Root().Transform().Size().y - oldest.y});
    h().Frames(1);
    EXPECT_EQ(tapped, 8) << "the oldest session is the last row";
    // Far from every point the answer is -1, not the nearest point.
    EXPECT_EQ(chart.PointNear({-1000, -1000}), -1);
}

// Long after the last session EXP has decayed: the line ends at the header's figure, inside the
// chart's range, not held at the bottom edge of the sessions' own range.
TEST(ExpChartRange, TakesTheDecayToNow) {
    ExpChart::Series series;
    // The sessions' points span only 6972 to 7765, while the line falls to 0 at its end. A range
    // taken from the points alone would leave that end outside.
    series.line = {{100, 6972}, {200, 7765}, {600, 3000}, {1000, 0}};
    series.points = {{100, 6972}, {200, 7765}};
    series.rows = {1, 0};
    ExpChart chart;
    chart.SetSeries(series);
    EXPECT_LE(chart.BottomExp(), 0);
    EXPECT_GE(chart.TopExp(), 7765);
}

TEST_F(PracticeTest, SwitchingTheMixIncludesItAgainSavesAndRefreshesEveryScreen) {
    CreateFirstProfile("Player");
    Profile& profile = *Profiles::Current();
    // Excluded while another mix is played, so that the switch below has an exclusion to lift.
    profile.mixFilter.ExcludeMix("Prime2");
    root->SwitchToScreen("sessions");
    h().Frames(1);
    int refreshed = 0;
    // The handler writes to a local variable, so it is removed by its id before the test ends.
    auto id = Notifications::onMixFilterChanged.Add([&refreshed] { ++refreshed; });
    root->OpenMixSelectionPanel();
    h().Frames(2);
    auto& mixes = *root->mixSelectionPanel->Object().GetComponent<MixSelectionPanel>();
    EXPECT_EQ(MixSelectionPanel::SelectableMixes(),
              (std::vector<std::string>{"Fiesta", "FiestaEX", "Fiesta2", "Prime", "Prime2", "XX"}));
    mixes.SwitchMix("Prime2");
    h().Frames(2);
    EXPECT_EQ(profile.mixFilter.mixID(), "Prime2");
    EXPECT_TRUE(profile.mixFilter.MixIsIncluded("Prime2")) << "a played mix never hides its own charts";
    EXPECT_FALSE(root->mixSelectionPanel->IsOpen());
    // The switch changes both the played mix and its exclusion, yet it must notify once.
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(Sessions().headerText->GetText(), "Prime2 tracklist knowledge");
    Notifications::onMixFilterChanged.Remove(id);

    // The choice is kept for the next start; the offline switch is not.
    mixes.SetOfflineMode(true);
    EXPECT_TRUE(profile.mixFilter.isOffline);
    Restart();
    // Read through the current profile again, since the values must come from the new start and
    // not from the reference held before it.
    EXPECT_EQ(Profiles::Current()->mixFilter.mixID(), "Prime2");
    EXPECT_FALSE(Profiles::Current()->mixFilter.isOffline);
}

TEST_F(PracticeTest, EveryScreenFollowsAMixSwitch) {
    CreateFirstProfile("Player");
    // Each screen once shown, so that each has been built and filled for "XX".
    for (const char* name : {"goal", "attitude", "searchInNotes", "searchByName", "sessions", "tracklist"}) {
        root->SwitchToScreen(name);
        h().Frames(2);
    }
    h().Key(Key::Escape);  // the side bar: its mix line must follow too
    h().Frames(20);
    root->mixSelectionPanel->Object().GetComponent<MixSelectionPanel>()->SwitchMix("Prime");
    h().Frames(2);
    auto* bar = root->sideBar->Object().GetComponent<SideBar>();
    EXPECT_EQ(bar->mixLabel->GetText(), "Playing <color=white>Prime</color>");
    TracklistScreen& tracklist = *Tracklist();
    // Without this check an empty list would pass the loop below unnoticed.
    ASSERT_GT(tracklist.chartsList->Count(), 0u);
    for (size_t i = 0; i < tracklist.chartsList->Count(); ++i)
        EXPECT_EQ(tracklist.chartsList->ChartAt(i)->mixID(), "Prime");
    // Screens not shown refresh when they are shown again.
    root->SwitchToScreen("goal");
    h().Frames(2);
    auto& goal = *root->goalWorkoutScreen->Object().GetComponent<GoalWorkoutScreen>();
    // The goal list may be empty here; the loop only demands that no chart of another mix is left
    // in it.
    for (size_t i = 0; i < goal.chartsList->Count(); ++i)
        EXPECT_EQ(goal.chartsList->ChartAt(i)->mixID(), "Prime");
    root->SwitchToScreen("sessions");
    h().Frames(2);
    EXPECT_EQ(Sessions().headerText->GetText(), "Prime tracklist knowledge");
}

TEST_F(PracticeTest, ExcludedMixesNeverOfferThePlayedMix) {
    CreateFirstProfile("Player");
    Profile& profile = *Profiles::Current();
    // Set before the dialog opens, so that its toggle has an exclusion to show.
    profile.mixFilter.ExcludeMix("NX2");
    root->OpenExcludedMixesSelectionPanel();
    h().Frames(2);
    auto& panel = *root->excludedMixSelectionPanel->Object().GetComponent<ExcludedMixesSelectionPanel>();
    UIObject* played = nullptr;
    UIObject* nx2 = nullptr;
    // The items sit two levels deep, in lines of several items each, and are recognised by the mix
    // in their tag.
    for (size_t l = 0; l < panel.itemsParentTransform->ChildCount(); ++l) {
        UIObject* line = panel.itemsParentTransform->Child(l);
        for (size_t i = 0; i < line->ChildCount(); ++i) {
            UIObject* item = line->Child(i);
            if (auto* s = item->GetComponent<ToggleSwitcher>()) {
                if (s->tagValue == "XX") played = item;
                if (s->tagValue == "NX2") nx2 = item;
            }
        }
    }
    ASSERT_NE(played, nullptr);
    ASSERT_NE(nx2, nullptr);
    // The played mix still has an item in the dialog, but it is hidden.
    EXPECT_FALSE(played->ActiveSelf());
    // A toggle that is on means the mix is excluded, so the tap below turns it off and includes
    // the mix at once.
    EXPECT_TRUE(nx2->GetComponent<Toggle>()->IsOn());
    h().Tap(*nx2);
    h().Frames(2);
    EXPECT_TRUE(profile.mixFilter.MixIsIncluded("NX2"));
    // Closing the dialog is the step that saves, so it must come before the restart.
    h().Key(Key::Escape);
    h().Frames(2);
    Restart();
    EXPECT_TRUE(Profiles::Current()->mixFilter.MixIsIncluded("NX2")) << "saved when the dialog closed";
}

}  // namespace
