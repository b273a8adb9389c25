#pragma once
// A row of toggles that stand for text values. The row has one current value and reports changes
// by tag; each toggle carries a ToggleSwitcher naming its tag.
//  - In a row whose toggles share an exclusive ToggleGroup, onToggleOn always carries the new
//    value (a tag, or noSelectionTagValue when the last checked toggle went off); onToggleOff is
//    never raised.
//  - In a row of independent toggles, onToggleOn / onToggleOff carry the tag that changed and the
//    current value does not change.
// SwitchTo sets the value from code and switches the toggles quietly (no events).

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/UIEvent.h"

namespace steplog {

class ToggleSwitcher;

class ToggleSwitcherGroup : public Component {
    STEPLOG_COMPONENT(ToggleSwitcherGroup)
public:
    ToggleSwitcherGroup() = default;
    // A copy starts without switchers: the cloned switchers register themselves.
    ToggleSwitcherGroup(const ToggleSwitcherGroup& other);

    std::string noSelectionTagValue;
    UIEvent<const std::string&> onToggleOn;
    UIEvent<const std::string&> onToggleOff;

    // The current value; empty until set by SwitchTo or a toggle.
    const std::string& value() const { return value_; }
    // Sets the interactable flag of every registered switcher's toggle.
    void SetInteractable(bool on);
    void SwitchTo(const std::string& newValue);
    void SwitchOn(const std::string& tag) { onToggleOn.Invoke(tag); }
    void SwitchOff(const std::string& tag) { onToggleOff.Invoke(tag); }
    // Called by a switcher when its toggle changed by a user action.
    void OnToggle(ToggleSwitcher& switcher, bool on);
    void RegisterSwitcher(ToggleSwitcher& switcher);
    bool UnregisterSwitcher(ToggleSwitcher& switcher);
    const std::vector<ToggleSwitcher*>& Switchers() const { return switchers_; }

    void OnDestroy() override;

private:
    std::string value_;
    std::vector<ToggleSwitcher*> switchers_;
};

}  // namespace steplog
