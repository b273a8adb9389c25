/*
 * Shows the profile's play history in the selected mix as expandable rows below an EXP chart.
 * Setup builds one sessions view and fills the header, the rows and the chart from it, so they
 * agree with each other; it runs on opening, on a profile switch and on a mix filter change, and
 * does nothing while the screen is hidden. The rows are kept in the view's order, which lets a
 * tapped chart point find its row by index. Expanding a row changes the height in its
 * LayoutElement, and scrolling to a session adds up those same heights.
 */
#include "screens/SessionsScreen.h"

#include <algorithm>
#include <array>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "catalogue/Tracklist.h"
#include "platform/engine/Button.h"
#include "platform/engine/LayoutElement.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Text.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "screens/ChartsList.h"
#include "screens/ExpChart.h"
#include "screens/ScreenLayout.h"
#include "ui/Builders.h"

namespace steplog {

namespace {

// Indexed from 0, while DateTime months count from 1.
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string TwoDigits(int value) {
    return AppText("{0:02}", value);
}

std::string ClockText(const DateTime& t) {
    return TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

// Integer division drops the part hour: a gap of 1 hour 59 minutes counts as 1.
int64_t WholeHoursBetween(const DateTime& from, const DateTime& to) {
    return (to.TotalSeconds() - from.TotalSeconds()) / 3600;
}

}  // namespace

// --- SessionInfo texts

std::string SessionInfo::GroupedNumber(int64_t value) {
    bool negative = value < 0;
    // The magnitude is taken in unsigned arithmetic because the lowest int64_t has no positive
    // counterpart, so negating it directly would overflow.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three, except at the
        // front. For 12345 that is at i = 2 with three digits left, giving 12,345; for 123 it is
        // only at i = 0, so no comma is added.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return negative ? "-" + grouped : grouped;
}

std::string SessionInfo::PlayDateText(const DateTime& from, const DateTime& now) {
    // The clamp keeps the index inside the table even for a month outside 1 to 12: 0 gives Jan and
    // 13 gives Dec.
    std::string text =
        TwoDigits(from.day) + " " + kMonths[static_cast<size_t>(std::clamp(from.month, 1, 12) - 1)];
    // Two digits are kept for the year, zero included, so 2007 is shown as `07.
    if (from.year != now.year) text += " `" + TwoDigits(from.year % 100);
    return text;
}

std::string SessionInfo::PlayTimeRangeText(const DateTime& from, const DateTime& to, const DateTime& now) {
    // A session that ends after now (the clock was set back since) is not going on now.
    int64_t sinceEnd = now.TotalSeconds() - to.TotalSeconds();
    // Counts as still going on from 0 to 1799 seconds after the end; at exactly 30 minutes the end
    // time is shown instead.
    if (sinceEnd >= 0 && sinceEnd < 30 * 60) return ClockText(from) + " - now";
    return ClockText(from) + " - " + ClockText(to);
}

std::string SessionInfo::PlayDurationText(const DateTime& from, const DateTime& to) {
    // Whole minutes, rounded down: 95 minutes 59 seconds gives "95 min".
    return AppText("{0} min", (to.TotalSeconds() - from.TotalSeconds()) / 60);
}

std::string SessionInfo::IdleDaysText(int64_t hours) {
    // Up to 18 hours are told in hours, and 19 to 41 are the next day, so the count of days below
    // starts at 2: 42 hours give (42 + 6) / 24 = 2.
    if (hours <= 18) return AppText("after {0} hours", hours);
    if (hours <= 41) return "next day";
    // Adding 6 makes the count step up 6 hours before a full day is complete: 65 hours are still 2
    // days, 66 are 3.
    int64_t days = (hours + 6) / 24;
    // The hours from 258 to 281 are exactly those that give 11 days, which takes the plural
    // although it ends in 1.
    bool singular = days % 10 == 1 && !(hours >= 258 && hours <= 281);
    return AppText("after {0} {1}", days, singular ? "day" : "days");
}

std::string SessionInfo::ResultsCountText(int count) {
    return AppText("+ {0} {1}", count, count == 1 ? "result" : "results");
}

// --- SessionInfo

void SessionInfo::Setup(const Session& shown) {
    // The row keeps its own copy because a later tap reads the results from it, long after this
    // call.
    session = shown;
    // Read once, so that the date and the time range are judged against the same moment.
    DateTime now = DateTime::Now();
    if (playDate) playDate->SetText(PlayDateText(session.from, now));
    if (playTimeRange) playTimeRange->SetText(PlayTimeRangeText(session.from, session.to, now));
    if (playDuration) playDuration->SetText(PlayDurationText(session.from, session.to));
    // A previous end of MinValue marks a session with none before it. There is no idle time to
    // tell then, so the row shows the starting score in place of a loss.
    bool initial = session.prevTo == DateTime::MinValue();
    if (idleDaysCount)
        idleDaysCount->SetText(initial ? std::string("Initial tracklist")
                                       : IdleDaysText(WholeHoursBetween(session.prevTo, session.from)));
    // The loss is the score after the previous session less the score at this one's start: from
    // 1200 down to 1150 is shown as "- 50".
    if (idleDaysScore)
        idleDaysScore->SetText(initial ? GroupedNumber(session.prevScoreTo)
                                       : AppText("- {0}", session.prevScoreTo - session.scoreFrom));
    if (resultsCount) resultsCount->SetText(ResultsCountText(session.resultsCount()));
    if (resultsScore) resultsScore->SetText(AppText("+{0}", session.scoreTo - session.scoreFrom));
    if (currentScore) currentScore->SetText("\xE2\x87\x92  " + GroupedNumber(session.scoreTo));
    if (chartsList) {
        // Setup can run again on a row that was left expanded, so the list is hidden and the
        // height put back together; otherwise the new session would start with an empty gap below
        // it.
        chartsList->Object().SetActive(false);
        if (auto* e = Object().GetComponent<LayoutElement>()) {
            e->SetMinHeight(kRowHeight);
            e->SetPreferredHeight(kRowHeight);
        }
    }
}

void SessionInfo::switchChartsShow() {
    if (!chartsList) return;
    // The list's own active flag is the only record of whether the row is expanded.
    bool show = !chartsList->Object().ActiveSelf();
    chartsList->Object().SetActive(show);
    float height = kRowHeight;
    if (show) {
        Profile* profile = Profiles::Current();
        int mixT = profile ? profile->SelectedMixT() : -1;
        // Charts are looked up only when the row opens, in the mix selected at that moment. A
        // result whose shared chart is missing, or has no chart in that mix, is left out.
        std::vector<Chart*> charts;
        for (const Result* r : session.results) {
            const SharedChartProfile* shared = r->sharedChartProfile();
            Chart* chart =
                shared && shared->sharedChart() ? shared->sharedChart()->FindChartInMix(mixT) : nullptr;
            if (chart) charts.push_back(chart);
        }
        chartsList->Setup(std::move(charts), {}, true);
        // Count is read after Setup, so it describes the new list. The height covers at least one
        // row, even when no chart was found, and at most six: 3 charts take 3 rows, 9 take 6 and
        // scroll.
        float rows = std::min(static_cast<float>(chartsList->Count()), kChartsListMaxRows);
        height += std::max(rows, 1.0f) * (AppStyle::kChartRowHeight + 4) + 12;
    }
    if (auto* e = Object().GetComponent<LayoutElement>()) {
        // Minimum and preferred height are kept equal so that the layout does not squeeze an
        // expanded row. ScrollToSession reads the preferred one.
        e->SetMinHeight(height);
        e->SetPreferredHeight(height);
    }
}

// --- SessionsScreen

SessionsScreen& SessionsScreen::Build(UIObject& root) {
    using namespace AppStyle;
    PopupPanelGen panel = ScreenLayout::MainScreen(root, "Sessions screen");
    SessionsScreen& screen = panel.AddComponent<SessionsScreen>();
    ObjGen columnNode = ScreenLayout::MainColumn(panel);
    VerticalGroupGen column = columnNode.MakeVerticalGroup(true, true, true, false);
    column.Spacing(kGap).UpperLeft();

    ObjGen header = ScreenLayout::Row(column, "Header", 52);
    header("title", 0, 0, Unset, 0, Unset, 30)
        .MakeLabel("bold.22")
        .MiddleLeft()
        .Color(kTextOnDark)
        .Get(screen.headerText);
    header("status", 0, 0, Unset, 30, Unset, 22)
        .MakeLabel("normal.16")
        .MiddleLeft()
        .Color(kSecondaryOnDark)
        .Get(screen.headerStatus);

    ObjGen chartNode = ScreenLayout::Row(column, "EXP chart", kChartHeight);
    chartNode.MakeRoundedRectR(8).Color("#1F2329");
    ObjGen plot = chartNode("plot", 8, 8, Unset, 8, 8);
    screen.expChart = &plot.AddComponent<ExpChart>();
    screen.expChartBlock = chartNode.obj;
    chartNode("top", 12, Unset, 120, 4, Unset, 16)
        .MakeLabel("normal.12")
        .UpperLeft()
        .Color(kSecondaryOnDark)
        .Get(screen.expChartTop);
    chartNode("bottom", 12, Unset, 120, Unset, 4, 16)
        .MakeLabel("normal.12")
        .LowerLeft()
        .Color(kSecondaryOnDark)
        .Get(screen.expChartBottom);

    ObjGen listNode = column("Sessions list").ItemHeight(100, 1);
    listNode.AddComp<RectMask>();
    listNode.MakeImage().A(0);
    ScrollView* scroll = &listNode.AddComponent<ScrollView>();
    ObjGen content = listNode("content", 0, 0, Unset, 0, Unset, 0);
    // The spacing of 6 is counted again in ScrollToSession, so the two must change together.
    content.MakeVerticalGroup(true, true, true, false).Spacing(6).Padding(0, 0, 0, 8).Fit();
    scroll->SetContent(content.obj);
    scroll->SetViewport(listNode.obj);
    screen.sessionsScroll = scroll;

    // This row is the sample for the list below. It stays inactive itself, and
    // SessionsScreen::Setup attaches the tap handlers to the rows made for the sessions.
    ObjGen row = content("session").ItemHeight(SessionInfo::kRowHeight);
    row.MakeInvisibleButton();
    SessionInfo& info = row.AddComponent<SessionInfo>();
    row("background", Pos::Full()).MakeRoundedRectR(6).Color(kSheet);
    // Left: when.
    row("date", 10, Unset, 110, 6, Unset, 24).MakeLabel("bold.18").MiddleLeft().Get(info.playDate);
    row("time", 10, Unset, 110, 32, Unset, 18)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(kSecondaryOnLight)
        .Get(info.playTimeRange);
    // Middle: the idle time before and what it cost.
    row("idle", 124, Unset, 120, 6, Unset, 24)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(kSecondaryOnLight)
        .Get(info.idleDaysCount);
    row("idle score", 124, Unset, 120, 32, Unset, 18)
        .MakeLabel("bold.14")
        .MiddleLeft()
        .Color("#B23C22")
        .Get(info.idleDaysScore);
    // Right: what the session brought and where EXP stands after it.
    row("results", Unset, 10, 130, 6, Unset, 18)
        .MakeLabel("normal.14")
        .MiddleRight()
        .Color(kSecondaryOnLight)
        .Get(info.resultsCount);
    row("results score", Unset, 86, 60, 26, Unset, 16)
        .MakeLabel("bold.14")
        .MiddleRight()
        .Color("#23803A")
        .Get(info.resultsScore);
    row("score", Unset, 10, 120, 40, Unset, 20).MakeLabel("bold.16").MiddleRight().Get(info.currentScore);
    // Starts where the collapsed row ends and stretches with the row, so raising the row's height
    // is enough to make room for the charts.
    ObjGen charts = row("charts", 4, 4, Unset, SessionInfo::kRowHeight, 4);
    info.chartsList = &ChartsList::Build(charts);
    // Hidden from the start, because switchChartsShow flips this flag and the first tap has to
    // open the list.
    charts.Active(false);
    row.Active(false);

    ItemsList* items = &listNode.AddComponent<ItemsList>();
    items->content = content.obj;
    items->contentScrollRect = scroll;
    items->sampleItem = row.obj;
    screen.sessionsList = items;

    SessionsScreen* self = &screen;
    // The tapped point's index is used directly as a row index.
    screen.expChart->onPointTapped = [self](int index) { self->ScrollToSession(index); };
    panel.c->onOpened.AddListener([self] { self->OnOpened(); });
    return screen;
}

void SessionsScreen::Awake() {
    subscriptions_.Add(Notifications::onProfileSwitch, [this] { Setup(); });
    subscriptions_.Add(Notifications::onMixFilterChanged, [this] { Setup(); });
}

void SessionsScreen::OnDestroy() {
    subscriptions_.Clear();
}

void SessionsScreen::OnOpened() {
    if (Profiles::Current()) Setup();
}

void SessionsScreen::Setup() {
    // Updates that arrive while the screen is hidden are skipped; opening it runs Setup again.
    if (!Object().ActiveInHierarchy()) return;
    Profile* profile = Profiles::Current();
    if (!profile) return;
    int mixT = profile->SelectedMixT();
    if (headerText) headerText->SetText(AppText("{0} tracklist knowledge", profile->mixFilter.mixID()));
    // Stored before the rows and the chart are filled, since FillChart reads this member.
    view_ = Sessions::BuildSessionsView(*profile, mixT, DateTime::Now());
    if (headerStatus) {
        if (view_.sessions.empty())
            headerStatus->SetText("No results, no EXP");
        else
            headerStatus->SetText(AppText("{0} charts,  {1} results,  {2} EXP", view_.charts.size(),
                                          view_.results.size(), SessionInfo::GroupedNumber(view_.expNow)));
    }
    if (sessionsList) {
        rows_ = sessionsList->SetupItems<SessionInfo, Session>(
            view_.sessions, true, [](SessionInfo& row, const Session& s) { row.Setup(s); });
        for (SessionInfo* row : rows_) {
            SessionInfo* r = row;
            if (auto* button = row->Object().GetComponent<Button>()) {
                // Setup may meet a row that already has a handler. With two of them, one tap would
                // open the charts and close them again.
                button->onClick.RemoveAllListeners();
                button->onClick.AddListener([r] { r->switchChartsShow(); });
            }
        }
    }
    FillChart(mixT);
}

void SessionsScreen::FillChart(int mixT) {
    if (!expChart) return;
    expChart->lineColor = ExpChart::MixColor(mixT);
    // Without sessions the whole chart block is hidden, its edge labels included.
    if (expChartBlock) expChartBlock->SetActive(!view_.sessions.empty());
    expChart->SetSeries(ExpChart::FromView(view_, DateTime::Now()));
    // The edge values are asked for after SetSeries, so that they belong to the new series.
    if (expChartTop) expChartTop->SetText(SessionInfo::GroupedNumber(expChart->TopExp()));
    if (expChartBottom) expChartBottom->SetText(SessionInfo::GroupedNumber(expChart->BottomExp()));
}

void SessionsScreen::ScrollToSession(int index) {
    if (!sessionsScroll || index < 0 || static_cast<size_t>(index) >= rows_.size()) return;
    // Rows above it, each with its own height (an expanded row is taller), and the list's spacing.
    float offset = 0;
    // With two collapsed rows above, the offset is 2 * (64 + 6) = 140.
    for (int i = 0; i < index; ++i) {
        const auto* e = rows_[static_cast<size_t>(i)]->Object().GetComponent<LayoutElement>();
        offset += (e ? e->PreferredHeight() : SessionInfo::kRowHeight) + 6;
    }
    if (!sessionsList || !sessionsList->content) return;
    float contentHeight = sessionsList->content->Transform().Size().y;
    float viewHeight = sessionsScroll->Object().Transform().Size().y;
    // Everything fits, so there is nothing to scroll; this also keeps the divisor below above
    // zero.
    if (contentHeight <= viewHeight) return;
    // Ends a movement still under way, which could carry the list past the chosen row.
    sessionsScroll->StopMovement();
    // The position runs from 1 at the top to 0 at the bottom. An offset of 140 with content 1000
    // and view 400 high gives 1 - 140 / 600, about 0.77. The clamp stops at the bottom for the
    // last sessions, which cannot reach the top edge.
    sessionsScroll->SetVerticalNormalizedPosition(
        1 - std::clamp(offset / (contentHeight - viewHeight), 0.0f, 1.0f));
}

}  // namespace steplog
