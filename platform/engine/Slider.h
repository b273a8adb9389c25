#pragma once
// A slider: a float value between min and max (optionally whole numbers), set by tapping or
// dragging along the track. The fill rectangle grows from the start to the handle; the handle
// rectangle sits at the value. onValueChanged is raised with the new value for user changes.

#include "platform/engine/PointerEvent.h"
#include "platform/engine/Selectable.h"
#include "platform/engine/UIEvent.h"

namespace steplog {

class UIObject;

class Slider : public Selectable, public InitializePotentialDragHandler, public DragHandler {
    STEPLOG_COMPONENT(Slider)
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    UIEvent<float> onValueChanged;

    float Value() const { return value_; }
    void SetValue(float value, Notify notify = Notify::No);
    float MinValue() const { return min_; }
    float MaxValue() const { return max_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool WholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);
    float NormalizedValue() const;
    void SetNormalizedValue(float v, Notify notify = Notify::No);
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction d);
    // The fill object (its anchors are set to cover start..value of its parent) and the handle
    // object (its anchors are set at the value of its parent).
    UIObject* FillRect() const { return fill_; }
    void SetFillRect(UIObject* fill);
    UIObject* HandleRect() const { return handle_; }
    void SetHandleRect(UIObject* handle);

    void OnPointerDown(PointerEvent& e) override;
    void OnInitializePotentialDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEnable() override;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEvent& e);

    float min_ = 0, max_ = 1, value_ = 0;
    bool wholeNumbers_ = false;
    Direction direction_ = Direction::LeftToRight;
    Ref<UIObject> fill_ = nullptr;
    Ref<UIObject> handle_ = nullptr;
};

}  // namespace steplog
