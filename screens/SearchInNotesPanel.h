#pragma once
// The search in notes ("searchInNotes"): the charts of the played mix whose notes contain what is
// typed (exactly, case and all), as a charts list. Its duration and mode are the tracklist's own
// (the profile's workout filter), so changing them here changes them there too. Under the top bar
// the duration and mode switch bar and the search field; the charts list fills the rest.

#include <string>

#include "platform/base/Event.h"
#include "screens/ChartsListScreen.h"

namespace steplog {

class Chart;
class InputField;
class Track;
class ToggleSwitcherGroup;
class UIObject;

class SearchInNotesPanel : public ChartsListScreen {
    STEPLOG_COMPONENT(SearchInNotesPanel)
public:
    Ref<ToggleSwitcherGroup> durationSwitcherGroup = nullptr;
    Ref<ToggleSwitcherGroup> modeSwitcherGroup = nullptr;
    Ref<InputField> searchField = nullptr;

    // The panel as the last child of `root` (below the top bar), hidden.
    static SearchInNotesPanel& Build(UIObject& root);

    void OnOpened();
    void UpdateCharts(bool resetPosition);
    static bool TrackCondition(const Track& track);
    static bool ChartCondition(const Chart& chart, const std::string& searchText);
    void SetTrackDuration(const std::string& value);
    void SetChartMode(const std::string& value);
    void UpdateSearch(const std::string& value);

    void Awake() override;
    void OnDestroy() override;

private:
    Subscriptions subscriptions_;
};

}  // namespace steplog
