#pragma once
// An on/off toggle: a face (the target graphic) and a checked mark (graphic) shown only while on.
// A tap flips it and raises onValueChanged with the new state. In an exclusive ToggleGroup,
// turning one on turns the others off, and a tap on the one that is on does nothing unless the
// group allows switching off.
// A toggle takes keyboard focus (a press or EventSystem::SetSelected); while focused, Enter or
// Space flips it as a tap does.

#include "platform/engine/Selectable.h"
#include "platform/engine/UIEvent.h"

namespace steplog {

class ToggleGroup;
class Graphic;

class Toggle : public Selectable, public PointerClickHandler, public SelectHandler, public DeselectHandler {
    STEPLOG_COMPONENT(Toggle)
public:
    UIEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    // Sets the state; with Notify::Yes raises onValueChanged when it changed (as a tap does).
    // Code that sets the state passes Notify::No so that no user event is raised.
    void SetIsOn(bool on, Notify notify = Notify::No);
    ToggleGroup* Group() const { return group_; }
    // Joins (or leaves with none) an exclusive group.
    void SetGroup(ToggleGroup* group);
    // The checked mark, shown while on.
    Graphic* CheckMark() const { return graphic_; }
    void SetCheckMark(Graphic* graphic);

    void OnPointerClick(PointerEvent& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void Update() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Set(bool on, bool notify);
    void UpdateMark();

    bool isOn_ = false;
    Ref<ToggleGroup> group_ = nullptr;
    Ref<Graphic> graphic_ = nullptr;
};

}  // namespace steplog
