#pragma once
// The profile selection dialog: one slot per profile, the most recently saved first, each a button
// that makes its profile current (the current one's is disabled), and a button that opens the new
// profile name dialog while there are free slots, then "Export profile" and "Import profile". The number of
// slots is also the largest number of profiles a player can create here. The dialog is a registered screen
// ("profileSelection") as well, so the side bar can show it as the current screen.

#include <vector>

#include "platform/base/Event.h"
#include "screens/PanelComponent.h"

namespace steplog {

class Button;
class Text;
class UIObject;
class Profile;

class ProfileSelectionPanel : public PanelComponent {
    STEPLOG_COMPONENT(ProfileSelectionPanel)
public:
    static constexpr int kSlots = 8;

    std::vector<Ref<UIObject>> profileSlots;
    Ref<UIObject> newProfile_Button = nullptr;
    Ref<UIObject> profileFile_Row = nullptr;  // "Export profile" and "Import profile"

    static ProfileSelectionPanel& Build(UIObject& root);

    void OnOpened();
    void SwitchToProfile(Profile& profile);
    void ShowNewProfileDialog();

    void Awake() override;
    void OnDestroy() override;

private:
    Subscriptions subscriptions_;
};

}  // namespace steplog
