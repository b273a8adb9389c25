#pragma once
// The excluded mixes dialog: one toggle per mix whose charts a player may hide (every mix with
// charts but the one played); a toggle that is on means the mix is excluded. Each change tells
// every screen at once and is saved when the dialog closes.

#include <string>

#include "screens/PanelComponent.h"

namespace steplog {

class UIObject;

class ExcludedMixesSelectionPanel : public PanelComponent {
    STEPLOG_COMPONENT(ExcludedMixesSelectionPanel)
public:
    Ref<UIObject> itemsParentTransform = nullptr;  // lines of two toggles, one per mix, valued by the mix ID

    // The dialog as the last child of `root`, hidden.
    static ExcludedMixesSelectionPanel& Build(UIObject& root);

    // Hides the played mix's toggle, shows the others, each on when its mix is excluded.
    void OnOpened();
    void OnClosed();
    void SetMixExcluded(const std::string& id);
    void SetMixIncluded(const std::string& id);

private:
    bool changed_ = false;
};

}  // namespace steplog
