#pragma once
// The tag of one toggle in a ToggleSwitcherGroup row: forwards the toggle's user changes to the
// group, and lets the group switch the toggle quietly. It hooks itself to the toggle and the group
// as soon as it is attached (and again on a clone), so a row works before it was ever shown.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Toggle.h"

namespace steplog {

class ToggleSwitcherGroup;

class ToggleSwitcher : public Component {
    STEPLOG_COMPONENT(ToggleSwitcher)
public:
    ToggleSwitcher() = default;
    ToggleSwitcher(const ToggleSwitcher& other);

    Ref<ToggleSwitcherGroup> group = nullptr;
    std::string tagValue;

    // The toggle on the same object (looked up on first use).
    Toggle* toggle();
    // Sets group and tag and registers with the group.
    void Setup(ToggleSwitcherGroup* newGroup, std::string tag);
    // Sets the toggle's state without forwarding it to the group.
    void Switch(bool on);
    void OnToggleValueChanged(bool on);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Hook();

    Ref<Toggle> toggle_ = nullptr;
    bool invoke_ = true;
    bool hooked_ = false;
};

}  // namespace steplog
