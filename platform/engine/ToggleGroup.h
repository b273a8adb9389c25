#pragma once
// An exclusive group of toggles: at most one is on. With allowSwitchOff false, a tap on the
// toggle that is on leaves it on (one is always on once any was turned on).

#include <vector>

#include "platform/engine/Component.h"

namespace steplog {

class Toggle;

class ToggleGroup : public Component {
    STEPLOG_COMPONENT(ToggleGroup)
public:
    ToggleGroup() = default;
    ToggleGroup(const ToggleGroup& other);

    bool AllowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }
    bool AnyTogglesOn() const;
    // The toggles that are on (at most one after a user action).
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = false);
    const std::vector<Toggle*>& Toggles() const { return toggles_; }

    // Called by Toggle.
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    // Turns every other toggle off (no events unless notify).
    void NotifyToggleOn(Toggle& toggle, bool notify);
    void OnDestroy() override;

private:
    bool allowSwitchOff_ = false;
    std::vector<Toggle*> toggles_;
};

}  // namespace steplog
