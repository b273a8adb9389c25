/*
 * Runs on/off switches and the groups that make them exclusive. Clicks, the Enter and Space keys
 * and SetIsOn all end in Set, which checks the group's rule, stores the state, has the group turn
 * the others off, updates the mark and raises the event last. A toggle holds its group and the
 * group lists its enabled toggles, so enabling, disabling, regrouping or destroying one side also
 * updates the other.
 */
#include "platform/engine/Toggle.h"

#include <algorithm>

#include "platform/engine/EventSystem.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Input.h"
#include "platform/engine/ToggleGroup.h"
#include "platform/engine/UIObject.h"

namespace steplog {

void Toggle::Awake() {
    UpdateMark();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (group_) group_->RegisterToggle(*this);
    UpdateMark();
}

// Keeps group_ so that OnEnable can register again; until then the group neither counts nor
// switches this toggle.
void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (group_) group_->UnregisterToggle(*this);
}

void Toggle::OnDestroy() {
    if (group_) group_->UnregisterToggle(*this);
    group_ = nullptr;
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_ == group) return;
    if (group_) group_->UnregisterToggle(*this);
    group_ = group;
    // A toggle that is not active yet gets on the list in OnEnable.
    if (group_ && IsActiveAndEnabled()) group_->RegisterToggle(*this);
    // Joining a group with a toggle on already: only one stays on.
    if (group_ && isOn_) group_->NotifyToggleOn(*this, false);
}

void Toggle::SetCheckMark(Graphic* graphic) {
    graphic_ = graphic;
    UpdateMark();
}

void Toggle::UpdateMark() {
    if (graphic_ && graphic_->Enabled() != isOn_) graphic_->SetEnabled(isOn_);
}

void Toggle::SetIsOn(bool on, Notify notify) {
    Set(on, notify == Notify::Yes);
}

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    // In a group that does not allow switching off, the toggle that is on stays on.
    if (!on && group_ && notify && !group_->AllowSwitchOff() && IsActiveAndEnabled()) {
        // Calls without notify skip this check, so code can leave the group with none on.
        bool othersOn = false;
        for (Toggle* t : group_->Toggles())
            if (t != this && t->IsOn()) othersOn = true;
        if (!othersOn) return;
    }
    // Stored before the group is told. With A on, a tap on B sets B, then A goes off and raises
    // false, and then B raises true.
    isOn_ = on;
    if (group_ && on) group_->NotifyToggleOn(*this, notify);
    UpdateMark();
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEvent& e) {
    if (e.button != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
    Set(!isOn_, true);
}

void Toggle::OnSelect() {
    SetShownSelected(true);
}

void Toggle::OnDeselect() {
    SetShownSelected(false);
}

void Toggle::Update() {
    Selectable::Update();
    if (EventSystem::Current().Selected() != &Object()) {
        SetShownSelected(false);
        return;
    }
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    // Repeats are skipped, so a held key flips the toggle once.
    for (const KeyEvent& key : Input::KeyEvents())
        if ((key.key == Key::Enter || key.key == Key::Space) && !key.repeat) Set(!isOn_, true);
}

// --- ToggleGroup

ToggleGroup::ToggleGroup(const ToggleGroup& other)
    : Component(other), allowSwitchOff_(other.allowSwitchOff_) {}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) toggles_.push_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    std::erase(toggles_, &toggle);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles_)
        if (t->IsOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    // Without this, Set would refuse to turn off the last toggle when notify is true.
    bool old = allowSwitchOff_;
    allowSwitchOff_ = true;
    auto copy = toggles_;
    for (Toggle* t : copy) t->SetIsOn(false, notify ? Notify::Yes : Notify::No);
    allowSwitchOff_ = old;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    // A copy, because handlers run by SetIsOn may change toggles_. Turning a toggle off never
    // calls back here, so this does not recurse.
    auto copy = toggles_;
    for (Toggle* t : copy)
        if (t != &toggle && t->IsOn()) {
            bool old = allowSwitchOff_;
            allowSwitchOff_ = true;
            t->SetIsOn(false, notify ? Notify::Yes : Notify::No);
            allowSwitchOff_ = old;
        }
}

void ToggleGroup::OnDestroy() {
    // SetGroup(nullptr) erases the toggle from toggles_, which would break a loop over the list
    // itself.
    auto copy = toggles_;
    for (Toggle* t : copy) t->SetGroup(nullptr);
    toggles_.clear();
}

}  // namespace steplog
