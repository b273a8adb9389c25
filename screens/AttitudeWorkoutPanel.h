#pragma once
// The attitude workout ("attitude"): sorting charts by how they feel (L0 to L5). In unsorted mode
// it lists the charts of one level that have no attitude yet and the set button gives them all the
// chosen attitude at once (saved at once); in sorted mode it lists every chart already given the
// chosen attitude, at any level. Under the top bar: the duration and mode switch bar, the row that
// picks the mode (Unsorted, L0 ... L5), the level stepper of unsorted mode, the attitude to set
// with the set button, and a status line; the charts list fills the rest. The first opening with a
// new profile starts at level 15 and shows the help page on attitudes.

#include <string>

#include "platform/base/Event.h"
#include "profile/Enums.h"
#include "screens/ChartsListScreen.h"

namespace steplog {

class AttitudeFilter;
class Button;
class InputField;
class Text;
class ToggleSwitcherGroup;
class UIObject;

class AttitudeWorkoutPanel : public ChartsListScreen {
    STEPLOG_COMPONENT(AttitudeWorkoutPanel)
public:
    Ref<ToggleSwitcherGroup> durationSwitcherGroup = nullptr;
    Ref<ToggleSwitcherGroup> modeSwitcherGroup = nullptr;
    Ref<ToggleSwitcherGroup> attitudeSwitcherGroup = nullptr;       // "Undefined" = unsorted mode
    Ref<ToggleSwitcherGroup> attitudeToSetSwitcherGroup = nullptr;  // the chooser of the attitude to set
    Ref<UIObject> unsortedChartsLevelBar = nullptr;
    Ref<InputField> unsortedChartsLevelInputField = nullptr;
    Ref<Button> attitudeSetButton = nullptr;
    Ref<Text> attitudeSetLabel = nullptr;  // "Set all", or "Set L2" once an attitude is chosen
    Ref<Text> chartsLevelStatusText = nullptr;

    // The panel as the last child of `root` (below the top bar), hidden.
    static AttitudeWorkoutPanel& Build(UIObject& root);

    void OnOpened();
    void UpdateProfile();
    void UpdateCharts(bool resetPosition);
    void OnSortingAttitudeChanged(Attitude value);
    void SetAttitudeType(const std::string& value);
    void SetTrackDuration(const std::string& value);
    void SetChartMode(const std::string& value);
    void ChangeUnsortedLevel(int delta);
    void ChangeLevelTo(int value);
    void OnSetAttitudeClicked();

    void Awake() override;
    void OnDestroy() override;

private:
    AttitudeFilter* filter_ = nullptr;
    Attitude attitudeToSet_ = Attitude::Undefined;
    bool IsShown() const;

    Subscriptions subscriptions_;
};

}  // namespace steplog
