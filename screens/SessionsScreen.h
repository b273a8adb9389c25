#pragma once
// The sessions screen ("sessions"): the play history of the played mix as sessions, newest first,
// each with its date and time range, the idle time before it and the EXP lost to decay meanwhile,
// its results and the EXP they gained, and the EXP after it. Above the rows a chart draws EXP over
// time (a point after each session, the decay between sessions as the line); a tap on a point
// scrolls the list to that session. A tap on a row lists the charts its results were played on.
//
// Every figure comes from the sessions view of the selection layer; this screen only shows them.

#include <string>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/Event.h"
#include "screens/PanelComponent.h"
#include "selection/Session.h"
#include "selection/Sessions.h"

namespace steplog {

class ChartsList;
class ExpChart;
class ItemsList;
class ScrollView;
class Text;
class UIObject;

class SessionInfo : public Component {
    STEPLOG_COMPONENT(SessionInfo)
public:
    static constexpr float kRowHeight = 64;
    static constexpr float kChartsListMaxRows = 6;  // taller sessions scroll inside the row

    Ref<Text> playDate = nullptr;
    Ref<Text> playTimeRange = nullptr;
    Ref<Text> playDuration = nullptr;  // optional
    Ref<Text> idleDaysCount = nullptr;
    Ref<Text> idleDaysScore = nullptr;
    Ref<Text> resultsCount = nullptr;
    Ref<Text> resultsScore = nullptr;
    Ref<Text> currentScore = nullptr;
    Ref<ChartsList> chartsList = nullptr;  // optional, hidden at first
    Session session;

    void Setup(const Session& shown);
    // A tap on the row: shows or hides the charts of the session's results.
    void switchChartsShow();

    // --- The texts of a row (now = the clock's present)
    // "12 Mar" in the current year, else "12 Mar `25".
    static std::string PlayDateText(const DateTime& from, const DateTime& now);
    // "18:05 - now" when the session ended less than half an hour ago, else "18:05 - 19:40".
    static std::string PlayTimeRangeText(const DateTime& from, const DateTime& to, const DateTime& now);
    static std::string PlayDurationText(const DateTime& from, const DateTime& to);  // "95 min"
    // "after 5 hours", "next day", "after 2 days", "after 21 day", "after 11 days" by the whole
    // hours between the previous session's end and this one's start.
    static std::string IdleDaysText(int64_t hours);
    static std::string ResultsCountText(int count);  // "+ 1 result", "+ 3 results"
    // Whole number with thousands separators ("12,345").
    static std::string GroupedNumber(int64_t value);
};

class SessionsScreen : public PanelComponent {
    STEPLOG_COMPONENT(SessionsScreen)
public:
    static constexpr float kChartHeight = 160;

    Ref<ItemsList> sessionsList = nullptr;
    Ref<ScrollView> sessionsScroll = nullptr;
    Ref<Text> headerText = nullptr;
    Ref<Text> headerStatus = nullptr;
    Ref<ExpChart> expChart = nullptr;
    Ref<Text> expChartTop = nullptr;     // the EXP at the chart's top edge
    Ref<Text> expChartBottom = nullptr;  // and at its bottom edge
    Ref<UIObject> expChartBlock = nullptr;

    // The sessions shown by the last Setup (newest first) and the view they came from.
    const Sessions::View& view() const { return view_; }

    // The screen as the last child of `root` (below the top bar), hidden.
    static SessionsScreen& Build(UIObject& root);

    void Setup();
    void OnOpened();
    // Scrolls the list so that the row of the session at `index` (0 = newest) is at the top.
    void ScrollToSession(int index);

    void Awake() override;
    void OnDestroy() override;

private:
    void FillChart(int mixT);

    Sessions::View view_;
    std::vector<SessionInfo*> rows_;
    Subscriptions subscriptions_;
};

}  // namespace steplog
