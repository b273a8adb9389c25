/*
 * Keeps the single registered navigation and brings a panel to the front before opening it.
 */
#include "screens/AppNavigation.h"

#include "platform/engine/UIObject.h"
#include "ui/PopupPanel.h"

namespace steplog {

bool AppNavigation::Register(AppNavigation& navigation) {
    // Registering the same object again succeeds; a second object is refused and changes nothing.
    if (current_ && current_ != &navigation) return false;
    current_ = &navigation;
    return true;
}

void AppNavigation::Unregister(AppNavigation& navigation) {
    if (current_ == &navigation) current_ = nullptr;
}

void AppNavigation::OpenInFront(PopupPanel* panel, std::function<void()> onComplete) {
    if (!panel) return;
    panel->Object().SetAsLastSibling();
    panel->Open(std::move(onComplete));
}

}  // namespace steplog
