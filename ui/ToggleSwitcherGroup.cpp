#include "ui/ToggleSwitcherGroup.h"

#include <algorithm>

#include "platform/engine/Toggle.h"
#include "platform/engine/ToggleGroup.h"
#include "ui/ToggleSwitcher.h"

namespace steplog {

ToggleSwitcherGroup::ToggleSwitcherGroup(const ToggleSwitcherGroup& other)
    : Component(other), noSelectionTagValue(other.noSelectionTagValue), value_(other.value_) {}

void ToggleSwitcherGroup::SetInteractable(bool on) {
    for (ToggleSwitcher* s : switchers_)
        if (Toggle* t = s->toggle()) t->SetInteractable(on);
}

void ToggleSwitcherGroup::SwitchTo(const std::string& newValue) {
    // The value is stored even if no tag matches it; every switcher is then told to go off.
    value_ = newValue;
    // Turn the matching toggle on last, so an exclusive group never sees it turned off again.
    for (ToggleSwitcher* s : switchers_)
        if (s->tagValue != newValue) s->Switch(false);
    for (ToggleSwitcher* s : switchers_)
        if (s->tagValue == newValue) s->Switch(true);
}

void ToggleSwitcherGroup::OnToggle(ToggleSwitcher& switcher, bool on) {
    Toggle* t = switcher.toggle();
    // A toggle without a group counts as independent, so value_ stays as it was.
    ToggleGroup* exclusive = t ? t->Group() : nullptr;
    if (!exclusive) {
        if (on)
            onToggleOn.Invoke(switcher.tagValue);
        else
            onToggleOff.Invoke(switcher.tagValue);
        return;
    }
    if (on) {
        value_ = switcher.tagValue;
        onToggleOn.Invoke(value_);
        return;
    }
    // The toggle that came on (if any) reports itself.
    if (exclusive->AnyTogglesOn()) return;
    // value_ is updated before the event, so a listener that reads value() sees the new state.
    value_ = noSelectionTagValue;
    onToggleOn.Invoke(value_);
}

void ToggleSwitcherGroup::RegisterSwitcher(ToggleSwitcher& switcher) {
    if (std::find(switchers_.begin(), switchers_.end(), &switcher) == switchers_.end())
        switchers_.push_back(&switcher);
}

bool ToggleSwitcherGroup::UnregisterSwitcher(ToggleSwitcher& switcher) {
    auto it = std::find(switchers_.begin(), switchers_.end(), &switcher);
    if (it == switchers_.end()) return false;
    switchers_.erase(it);
    return true;
}

void ToggleSwitcherGroup::OnDestroy() {
    // Switchers that outlive the group must not call or unregister from it later.
    for (ToggleSwitcher* s : switchers_) s->group = nullptr;
    switchers_.clear();
}

}  // namespace steplog
