/*
 * Holds a float value and mirrors it in the anchors of a fill and a handle object. Presses and
 * drags go through UpdateDrag, which maps the pointer's place on the track to a value. The value
 * setters end in the same Set, which clamps, stores, updates the visuals and raises onValueChanged
 * if asked to and the value differs.
 */
#include "platform/engine/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/UIObject.h"

namespace steplog {

float Slider::Clamp(float v) const {
    // The ends may come in either order, but std::clamp needs the lower bound first.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::SetValue(float value, Notify notify) {
    Set(value, notify == Notify::Yes);
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    if (v == value_) {
        // Needed even for an unchanged value: when the maximum goes from 10 to 20, a value of 5
        // moves from 0.5 to 0.25 of the track.
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, false);
}
void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, false);
}
void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Set(value_, false);
}
void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}
void Slider::SetFillRect(UIObject* fill) {
    fill_ = fill;
    UpdateVisuals();
}
void Slider::SetHandleRect(UIObject* handle) {
    handle_ = handle;
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // Equal ends would divide by zero.
    if (max_ == min_) return 0;
    return (value_ - min_) / (max_ - min_);
}

void Slider::SetNormalizedValue(float v, Notify notify) {
    SetValue(min_ + (max_ - min_) * v, notify);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    int axis = vertical ? 1 : 0;
    if (fill_) {
        RectTransform& t = fill_->Transform();
        Vec2 amin = t.AnchorMin(), amax = t.AnchorMax();
        // With n = 0.3 reversed, the fill covers 0.7 to 1 and the handle sits at 0.7.
        if (reverse) {
            amin[axis] = 1 - n;
            amax[axis] = 1;
        } else {
            amin[axis] = 0;
            amax[axis] = n;
        }
        t.SetAnchorMin(amin);
        t.SetAnchorMax(amax);
    }
    if (handle_) {
        RectTransform& t = handle_->Transform();
        Vec2 amin = t.AnchorMin(), amax = t.AnchorMax();
        float p = reverse ? 1 - n : n;
        amin[axis] = p;
        amax[axis] = p;
        t.SetAnchorMin(amin);
        t.SetAnchorMax(amax);
    }
}

void Slider::UpdateDrag(const PointerEvent& e) {
    // The track is the handle's parent (or the fill's, or the slider itself).
    UIObject* track = handle_ && handle_->Parent() ? handle_->Parent()
                      : fill_ && fill_->Parent()   ? fill_->Parent()
                                                   : &Object();
    const RectTransform& t = track->Transform();
    // The inverse transform measures the pointer along the track's own axes, whatever its
    // position, scale or rotation.
    Vec2 local = t.LocalToWorld().Inverse().Apply(e.position);
    Rect r = t.LocalRect();
    bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    float n = vertical ? (r.height > 0 ? (local.y - r.YMin()) / r.height : 0)
                       : (r.width > 0 ? (local.x - r.XMin()) / r.width : 0);
    n = std::clamp(n, 0.0f, 1.0f);
    // A pointer 25 units into a 100-unit track gives 0.25, or 0.75 reversed; over a range of 0 to
    // 10 that is 2.5 or 7.5.
    if (reverse) n = 1 - n;
    Set(min_ + (max_ - min_) * n, true);
}

void Slider::OnPointerDown(PointerEvent& e) {
    Selectable::OnPointerDown(e);
    // The base handler's check ends just that handler, so it is repeated before the value moves.
    if (!IsInteractable() || !IsActiveAndEnabled()) return;
    UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEvent&) {}

void Slider::OnDrag(PointerEvent& e) {
    if (!IsInteractable() || !IsActiveAndEnabled()) return;
    UpdateDrag(e);
}

}  // namespace steplog
