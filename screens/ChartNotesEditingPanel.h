#pragma once
// The notes editing panel of a chart: the player's notes (with "#tags"), the attitude (how hard
// the chart feels, L0 to L5) and the estimated level, stepped with minus and plus. Attitude changes
// take effect at once; notes and the estimate are taken over when the panel closes, after which
// the chart details below re-read them and save.

#include <string>

#include "profile/Forward.h"
#include "screens/PanelComponent.h"

namespace steplog {

class BriefChartInfo;
class InputField;
class Text;
class ToggleSwitcherGroup;
class Chart;
class UIObject;

class ChartNotesEditingPanel : public PanelComponent {
    STEPLOG_COMPONENT(ChartNotesEditingPanel)
public:
    Ref<BriefChartInfo> briefInfo = nullptr;
    Ref<Text> estimationStatus = nullptr;
    Ref<InputField> notes = nullptr;
    Ref<ToggleSwitcherGroup> attitudeToggleGroup = nullptr;
    Chart* chart = nullptr;
    ChartProfile* chartProfile = nullptr;
    int estimatedLevel = 0;

    static ChartNotesEditingPanel& Build(UIObject& root);

    void Setup(Chart& chart, ChartProfile& chartProfile);
    void OnAttitudeChanged(const std::string& value);
    void OnEstimatedLevelChange(int delta);
    void UpdateEstimatedLevelText();
    void OnClosed();
    // The status text for an estimate of `estimate` on `chart`.
    static std::string EstimatedLevelText(const Chart& chart, int estimate);
};

}  // namespace steplog
