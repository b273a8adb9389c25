/*
 * Turns pointer events into changes of the target's position and scale. Pressed pointers are
 * remembered with their last positions; each drag event is compared with that memory, and the
 * number of pressed pointers decides between a plain move and a pinch. A pointer must therefore be
 * reported down before its drags count.
 */
#include "capture/panels/PhotoManipulator.h"

#include <algorithm>

#include "capture/CaptureGeometry.h"
#include "platform/engine/UIObject.h"

namespace steplog {

void PhotoManipulator::OnPointerDown(PointerEvent& e) {
    pointers_[e.pointerId] = e.position;
}

void PhotoManipulator::OnPointerUp(PointerEvent& e) {
    pointers_.erase(e.pointerId);
}

void PhotoManipulator::SetScale(float scale) {
    if (!target) return;
    scale = std::clamp(scale, kMinScale, kMaxScale);
    target->Transform().SetLocalScale({scale, scale, 1});
}

// A drag event carries one pointer, so a pinch is worked out in steps in which one finger moves
// and the other stands still.
void PhotoManipulator::Moved(PointerEvent& e) {
    if (!target) return;
    auto self = pointers_.find(e.pointerId);
    if (self == pointers_.end()) return;
    const Vec2 previous = self->second;
    const Vec2 delta = e.position - previous;
    // Stored before the branches so that the next event measures only its own movement, whichever
    // way this one ends.
    self->second = e.position;
    RectTransform& t = target->Transform();
    if (pointers_.size() == 1) {
        t.SetAnchoredPosition(t.AnchoredPosition() + delta);
        return;
    }
    // Two fingers: this one moved, the other stands where it was last seen.
    const Vec2 other = std::find_if(pointers_.begin(), pointers_.end(), [&](auto& p) {
                           return p.first != e.pointerId;
                       })->second;
    // Fingers in the same frame as the position: relative to the parent's centre.
    Vec2 centre{0, 0};
    if (UIObject* parent = target->Parent()) {
        const Rect r = parent->Transform().WorldRect();
        centre = {r.x + r.width / 2, r.y + r.height / 2};
    }
    const Vec2 pos = t.AnchoredPosition();
    const Vec2 p0 = previous - centre, p1 = other - centre;
    PinchStep step = ApplyPinch({pos.x, pos.y}, {p0.x, p0.y}, {p1.x, p1.y}, {delta.x, delta.y}, {0, 0});
    const float scale = std::clamp(t.LocalScale().x * step.factor, kMinScale, kMaxScale);
    // std::clamp returns a value inside the limits unchanged, so a difference means that a limit
    // was hit: 30 times 1.5 is 45 and becomes 40. Half the delta is used because the midpoint
    // moves half as far as the one moving finger.
    if (scale != t.LocalScale().x * step.factor) {
        // At a limit of the zoom only the move counts.
        t.SetAnchoredPosition(pos + delta * 0.5f);
        return;
    }
    t.SetLocalScale({scale, scale, 1});
    t.SetAnchoredPosition({step.position.x, step.position.y});
}

void PhotoManipulator::OnScroll(PointerEvent& e) {
    if (!target || e.scrollDelta.y == 0) return;
    // The steps multiply, so one notch up and one down end at 0.99 of the starting scale.
    SetScale(target->Transform().LocalScale().x * (e.scrollDelta.y > 0 ? 1.1f : 0.9f));
}

}  // namespace steplog
