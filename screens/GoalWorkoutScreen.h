#pragma once
// The goal workout ("goal"): for a level, mode and duration, the charts not yet cleared for the
// chosen goal (a grade, a limit of misses plus bads, practice by priority, the IPF-2019 charts),
// and the goal with its progress ("7 / 20 done, 13 left"). Under the top bar: the duration and mode
// switch bar, the level selector and the goal button (the goal and its progress; a tap opens the
// goal list); the charts list fills the rest.

#include <string>

#include "platform/base/Event.h"
#include "screens/ChartsListScreen.h"

namespace steplog {

class ToggleSwitcherGroup;
class SimpleLevelSelector;
class GoalFilter;
class Text;

class GoalWorkoutScreen : public ChartsListScreen {
    STEPLOG_COMPONENT(GoalWorkoutScreen)
public:
    Ref<ToggleSwitcherGroup> durationSwitcherGroup = nullptr;
    Ref<ToggleSwitcherGroup> modeSwitcherGroup = nullptr;
    Ref<SimpleLevelSelector> levelSelector = nullptr;
    Ref<Text> goalDescription = nullptr;

    // The screen as the last child of `root` (below the top bar), hidden.
    static GoalWorkoutScreen& Build(UIObject& root);

    // The progress text of the filter's last pass (goal, then its counts in small print).
    static std::string GoalDescriptionText(const GoalFilter& filter);

    void UpdateProfile();
    void UpdateCharts(bool resetPosition);
    void ChangeLevelTo(int from, int to);
    void SetTrackDuration(const std::string& value);
    void SetChartMode(const std::string& value);
    void ShowGoalsPopup();

    void Awake() override;
    void OnDestroy() override;

private:
    GoalFilter* filter_ = nullptr;
    bool IsShown() const;

    Subscriptions subscriptions_;
};

}  // namespace steplog
