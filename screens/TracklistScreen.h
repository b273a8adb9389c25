#pragma once
// The tracklist screen, the app's main screen ("tracklist", also the default): the charts of the
// played mix that match the profile's workout filter. Under the top bar a filter block of one row
// per control: the duration and mode switch bar, the level range selector and, while tags are on,
// the tag choice; the charts list fills the rest and scrolls, the block stays.

#include "platform/base/Event.h"
#include "screens/ChartsListScreen.h"

namespace steplog {

class ToggleSwitcherGroup;
class LevelRangeSelector;
class WorkoutFilter;
class Text;
class UIObject;
class PopupPanel;

class TracklistScreen : public ChartsListScreen {
    STEPLOG_COMPONENT(TracklistScreen)
public:
    Ref<ToggleSwitcherGroup> durationSwitcherGroup = nullptr;
    Ref<ToggleSwitcherGroup> modeSwitcherGroup = nullptr;
    Ref<LevelRangeSelector> levelSelector = nullptr;
    Ref<UIObject> tagSelection_Block = nullptr;
    Ref<Text> tagSelectionLabel = nullptr;

    // The screen as the last child of `root` (below the top bar), hidden.
    static TracklistScreen& Build(UIObject& root);

    void UpdateProfile();
    void OnMixFilterChanged();
    void UpdateCharts(bool resetPosition);
    void ChangeLevelTo(int from, int to);
    void SetTrackDuration(const std::string& value);
    void SetChartMode(const std::string& value);
    void ShowTagsPopup();
    // The empty state's way out: the range grows to the nearest levels that have charts.
    void WidenLevelRange();

    void Awake() override;
    void OnDestroy() override;

private:
    WorkoutFilter* filter_ = nullptr;
    bool IsShown() const;
    void UpdateTagLabel();

    Subscriptions subscriptions_;
};

}  // namespace steplog
