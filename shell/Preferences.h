#pragma once
// The preferences dialog: five switches of the current profile. Each change takes effect at once;
// closing the dialog saves the profile's changes as a patch (nothing is written when nothing
// changed). The estimation, priority and tag switches also tell the screens to refilter.

#include "screens/PanelComponent.h"

namespace steplog {

class Toggle;
class UIObject;

class Preferences : public PanelComponent {
    STEPLOG_COMPONENT(Preferences)
public:
    Ref<Toggle> useEstimations_Toggle = nullptr;
    Ref<Toggle> usePriorities_Toggle = nullptr;
    Ref<Toggle> copyConditionsToNewResult_Toggle = nullptr;
    Ref<Toggle> allowTags_Toggle = nullptr;
    Ref<Toggle> recognizePerfects_Toggle = nullptr;

    static Preferences& Build(UIObject& root);

    void OnOpened();
    void OnClosed();
    void ToggleUseEstimations(bool value);
    void ToggleUsePriorities(bool value);
    void ToggleCopyConditionsToNewResult(bool value);
    void ToggleAllowTags(bool value);
    void ToggleRecognizePerfects(bool value);
};

}  // namespace steplog
