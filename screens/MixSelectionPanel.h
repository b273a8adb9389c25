#pragma once
// The mix selection dialog: one button per mix a player may choose (the mixes with arcade folders,
// "Fiesta" to "XX") and the offline switch. Choosing a mix makes it the current profile's played
// mix (its latest version), includes it again when it was excluded, saves the change and tells
// every screen; the offline switch hides every chart with an unlock condition while it is on and
// is not stored with the profile.

#include <string>
#include <vector>

#include "screens/PanelComponent.h"

namespace steplog {

class Text;
class Toggle;
class UIObject;

class MixSelectionPanel : public PanelComponent {
    STEPLOG_COMPONENT(MixSelectionPanel)
public:
    std::vector<Ref<UIObject>> mixButtons;  // one per selectable mix, in mix order
    Ref<Toggle> offlineToggle = nullptr;

    // The dialog as the last child of `root`, hidden.
    static MixSelectionPanel& Build(UIObject& root);
    // The mixes the dialog offers, oldest first.
    static std::vector<std::string> SelectableMixes();

    void SwitchMix(const std::string& id);
    void SetOfflineMode(bool offline);
    // Marks the played mix's button and sets the switch from the current profile.
    void OnOpened();
};

}  // namespace steplog
