#pragma once
// The top bar: the menu button at the left, the current profile's name beside it (a tap opens the
// profile selection), the random pick button (a die) at the right. Under it, a one-line banner in
// the bad result colour shows an error the player must see (a profile that could not be read, a
// save that failed); it never blocks input and a tap hides it.

#include <string>

#include "platform/base/Event.h"
#include "platform/engine/Component.h"

namespace steplog {

class Text;
class Button;
class UIObject;

class TopBar : public Component {
    STEPLOG_COMPONENT(TopBar)
public:
    Ref<Text> profileNameLabel = nullptr;
    Ref<Button> pickRandomButton = nullptr;
    Ref<Button> menuButton = nullptr;
    Ref<UIObject> errorBanner = nullptr;
    Ref<Text> errorLabel = nullptr;

    // Builds the bar as the last child of `root`; the buttons are bound to the app root's actions.
    static TopBar& Build(UIObject& root);
    // The bar's look alone, with `profileName` and no actions: the start frame's top bar, drawn
    // before the app is built, in the very places of the real one.
    static void BuildLook(UIObject& root, const std::string& profileName);

    void OnProfileSwitch();
    // Shows `message` in the banner ("" hides it).
    void ShowError(const std::string& message);

    void Awake() override;
    void OnDestroy() override;

private:
    Subscriptions subscriptions_;
};

}  // namespace steplog
