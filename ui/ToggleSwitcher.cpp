#include "ui/ToggleSwitcher.h"

#include <algorithm>

#include "platform/engine/ToggleGroup.h"
#include "platform/engine/UIObject.h"
#include "ui/ToggleSwitcherGroup.h"

namespace steplog {

// hooked_ stays false in the copy, because the original's listener captures the original's this
// and the clone must add its own.
ToggleSwitcher::ToggleSwitcher(const ToggleSwitcher& other)
    : Component(other), group(other.group), tagValue(other.tagValue), toggle_(other.toggle_) {}

Toggle* ToggleSwitcher::toggle() {
    if (!toggle_) toggle_ = Object().GetComponent<Toggle>();
    return toggle_;
}

void ToggleSwitcher::Setup(ToggleSwitcherGroup* newGroup, std::string tag) {
    group = newGroup;
    tagValue = std::move(tag);
    Hook();
}

void ToggleSwitcher::Switch(bool on) {
    Toggle* t = toggle();
    if (!t) return;
    invoke_ = false;
    t->SetIsOn(on, Notify::No);
    invoke_ = true;
}

void ToggleSwitcher::OnToggleValueChanged(bool on) {
    if (invoke_ && group) group->OnToggle(*this, on);
}

void ToggleSwitcher::Awake() {
    Hook();
}

void ToggleSwitcher::Start() {
    Hook();
}

void ToggleSwitcher::Hook() {
    // Setup, Awake and Start all come here, so hooked_ prevents a second listener; if no toggle is
    // found, a later call tries again.
    if (!hooked_) {
        if (Toggle* t = toggle()) {
            t->onValueChanged.AddListener([this](bool on) { OnToggleValueChanged(on); });
            hooked_ = true;
        }
    }
    if (group) group->RegisterSwitcher(*this);
}

void ToggleSwitcher::OnDestroy() {
    // The group keeps raw pointers, so a destroyed switcher must leave its list.
    if (group) group->UnregisterSwitcher(*this);
    group = nullptr;
}

}  // namespace steplog
