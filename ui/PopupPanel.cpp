/*
 * Ties a popup's opening, closing and destruction to the shared panel stack. Every use of the
 * stack instance is null-checked, so without one a panel still opens and closes, but IsOpen gives
 * false.
 */
#include "ui/PopupPanel.h"

#include "platform/engine/UIObject.h"
#include "ui/PopupPanelStack.h"

namespace steplog {

// onComplete is not copied: a callback waiting on the original stays with it.
PopupPanel::PopupPanel(const PopupPanel& other)
    : Component(other),
      panelTag(other.panelTag),
      panelGroupTag(other.panelGroupTag),
      closeClickObject(other.closeClickObject),
      mayBeClosed(other.mayBeClosed),
      disableOnClose(other.disableOnClose) {}

void PopupPanel::Awake() {
    PopupPanelStack::RegisterPanel(*this);
}

void PopupPanel::OnDestroy() {
    if (auto* stack = PopupPanelStack::Instance()) stack->PopPanel(*this);
    PopupPanelStack::ForgetPanel(*this);
}

// The callback replaces any earlier one and runs at the next Close; it may be empty.
void PopupPanel::Open(std::function<void()> complete) {
    if (auto* stack = PopupPanelStack::Instance()) stack->PushPanel(*this);
    Object().SetActive(true);
    onOpened.Invoke();
    onComplete = std::move(complete);
}

void PopupPanel::Close() {
    PopupPanelStack* stack = PopupPanelStack::Instance();
    if (stack) stack->PopPanel(*this);
    if (disableOnClose) Object().SetActive(false);
    onClosed.Invoke();
    if (onComplete) {
        // Taken out and cleared before the call, so a callback that reopens this panel can set a
        // new onComplete without losing it.
        auto complete = std::move(onComplete);
        onComplete = nullptr;
        complete();
    }
    if (stack)
        if (PopupPanel* top = stack->topPanel()) top->onRestored.Invoke();
}

void PopupPanel::OnTryClose() {
    if (mayBeClosed) Close();
}

void PopupPanel::OpenPanel(const std::string& tag) {
    if (auto* stack = PopupPanelStack::Instance()) stack->OpenPanel(tag);
}

bool PopupPanel::IsOpen() const {
    auto* stack = PopupPanelStack::Instance();
    if (!stack) return false;
    for (PopupPanel* p : stack->Panels())
        if (p == this) return true;
    return false;
}

void PopupPanel::OnPointerClick(PointerEvent& e) {
    // front() and back() below need a non-empty list.
    if (e.hovered.empty()) return;
    UIObject* target = closeClickObject ? closeClickObject.get() : &Object();
    if ((e.hovered.front() == target || e.hovered.back() == target) && mayBeClosed) Close();
}

}  // namespace steplog
