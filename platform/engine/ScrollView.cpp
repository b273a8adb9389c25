/*
 * Moves a content object under a viewport by drag, wheel, momentum or a direct normalized
 * position. Both rectangles are measured in the space of the content's parent, where
 * CalculateOffset finds the correction that brings the content back to its edges. The movements go
 * through SetContentAnchoredPosition, which holds locked axes still and reports changes. A drag
 * places the content straight from the pointer, while LateUpdate measures its speed in velocity_
 * and, once the drag has ended, uses that speed to glide or spring back.
 */
#include "platform/engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/UIObject.h"

namespace steplog {

void ScrollView::SetContent(UIObject* content) {
    content_ = content;
}
void ScrollView::SetViewport(UIObject* viewport) {
    viewport_ = viewport;
}

namespace {
// Rectangle of `o` in the space of `space` (axis-aligned bounds).
Rect RectIn(const UIObject& o, const UIObject& space) {
    Affine2D m = space.Transform().LocalToWorld().Inverse() * o.Transform().LocalToWorld();
    Rect r = o.Transform().LocalRect();
    // Maps two opposite corners; the min and max below put them in order again when a negative
    // scale swaps them.
    Vec2 a = m.Apply(r.Min()), b = m.Apply(r.Max());
    return Rect::FromMinMax({std::min(a.x, b.x), std::min(a.y, b.y)},
                            {std::max(a.x, b.x), std::max(a.y, b.y)});
}
}  // namespace

Rect ScrollView::ViewRect() const {
    const UIObject& view = viewport_ ? *viewport_ : Object();
    // Without a content parent there is no common space, so the view's own local rectangle is
    // used.
    if (!content_ || !content_->Parent()) return view.Transform().LocalRect();
    return RectIn(view, *content_->Parent());
}

Rect ScrollView::ContentBounds() const {
    if (!content_ || !content_->Parent()) return {};
    return RectIn(*content_, *content_->Parent());
}

// Returns what must be added to a move of `delta` to keep the content at its edges, or zero if it
// already fits. With a view from 0 to 100 and content 300 high whose top is at 100, a delta.y of
// -30 would put the top at 70, so the result is +30. Locked axes and unrestricted movement give 0.
Vec2 ScrollView::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType_ == MovementType::Unrestricted) return offset;
    Rect view = ViewRect();
    Rect b = ContentBounds();
    b.x += delta.x;
    b.y += delta.y;
    if (horizontal_) {
        if (b.width <= view.width) {
            // Content narrower than the view rests at the left.
            offset.x = view.XMin() - b.XMin();
        } else if (b.XMin() > view.XMin()) {
            offset.x = view.XMin() - b.XMin();
        } else if (b.XMax() < view.XMax()) {
            offset.x = view.XMax() - b.XMax();
        }
    }
    if (vertical_) {
        if (b.height <= view.height) {
            // Shorter content rests at the top.
            offset.y = view.YMax() - b.YMax();
        } else if (b.YMax() < view.YMax()) {
            offset.y = view.YMax() - b.YMax();
        } else if (b.YMin() > view.YMin()) {
            offset.y = view.YMin() - b.YMin();
        }
    }
    return offset;
}

// Turns the distance pulled past an edge into the smaller distance shown. It keeps the sign and
// stays below viewSize however far the pull goes. In a view of 100, a pull of 50 gives (1 - 1 /
// 1.275) * 100, about 21.6. A view without size gives 0, which avoids the division.
float ScrollView::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - (1 / ((std::abs(overStretching) * 0.55f / viewSize) + 1))) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

void ScrollView::SetContentAnchoredPosition(Vec2 position) {
    if (!content_) return;
    RectTransform& t = content_->Transform();
    Vec2 current = t.AnchoredPosition();
    if (!horizontal_) position.x = current.x;
    if (!vertical_) position.y = current.y;
    // No change means no event, so listeners are not called each frame for content resting in
    // place.
    if (position == current) return;
    t.SetAnchoredPosition(position);
    onValueChanged.Invoke({HorizontalNormalizedPosition(), VerticalNormalizedPosition()});
}

float ScrollView::VerticalNormalizedPosition() const {
    Rect view = ViewRect();
    Rect b = ContentBounds();
    if (b.height <= view.height) return 1;  // nothing to scroll: at the top
    // The share of the hidden height that lies below the view. With a view from 0 to 100 and
    // content 300 high whose bottom is at -150, this is 150 / 200 = 0.75. The return above also
    // keeps the divisor positive.
    return (view.YMin() - b.YMin()) / (b.height - view.height);
}

void ScrollView::SetVerticalNormalizedPosition(float value) {
    if (!content_) return;
    Rect view = ViewRect();
    Rect b = ContentBounds();
    float hidden = b.height - view.height;
    // value 1: content top at the view top; 0: content bottom at the view bottom.
    float desiredTop = view.YMax() + (1 - value) * std::max(0.0f, hidden);
    float delta = desiredTop - b.YMax();
    RectTransform& t = content_->Transform();
    Vec2 p = t.AnchoredPosition();
    // SetContentAnchoredPosition ignores a locked axis, so the flag is raised for this call to let
    // code position a view the user cannot scroll that way. It must be put back afterwards.
    bool v = vertical_;
    vertical_ = true;
    SetContentAnchoredPosition({p.x, p.y + delta});
    vertical_ = v;
    // Leftover momentum would carry the content away from the position just set.
    velocity_.y = 0;
}

float ScrollView::HorizontalNormalizedPosition() const {
    Rect view = ViewRect();
    Rect b = ContentBounds();
    if (b.width <= view.width) return 0;
    return (view.XMin() - b.XMin()) / (b.width - view.width);
}

void ScrollView::SetHorizontalNormalizedPosition(float value) {
    if (!content_) return;
    Rect view = ViewRect();
    Rect b = ContentBounds();
    float hidden = b.width - view.width;
    // Here 0 is the left edge, so the content moves left as the value grows: 0.25 with 200 units
    // hidden puts its left edge 50 to the left of the view's.
    float desiredLeft = view.XMin() - value * std::max(0.0f, hidden);
    float delta = desiredLeft - b.XMin();
    RectTransform& t = content_->Transform();
    Vec2 p = t.AnchoredPosition();
    bool h = horizontal_;
    horizontal_ = true;
    SetContentAnchoredPosition({p.x + delta, p.y});
    horizontal_ = h;
    velocity_.x = 0;
}

namespace {
// Pointer positions are compared in the parent's space because the content itself moves during the
// drag, and because anchored positions change in that space too.
Vec2 ToContentParent(const UIObject* content, Vec2 world) {
    if (!content || !content->Parent()) return world;
    return content->Parent()->Transform().LocalToWorld().Inverse().Apply(world);
}
}  // namespace

void ScrollView::OnInitializePotentialDrag(PointerEvent&) {
    // Momentum ends before the drag begins, so the content does not keep gliding under the
    // pointer.
    velocity_ = {};
}

void ScrollView::OnBeginDrag(PointerEvent& e) {
    if (!IsActiveAndEnabled() || !content_) return;
    dragging_ = true;
    pointerStartLocal_ = ToContentParent(content_, e.position);
    contentStartPosition_ = content_->Transform().AnchoredPosition();
    // Makes the first LateUpdate of the drag only record a position, so movement from before the
    // drag does not count towards its speed.
    hasPrevPosition_ = false;
}

void ScrollView::OnDrag(PointerEvent& e) {
    if (!dragging_ || !content_) return;
    Vec2 local = ToContentParent(content_, e.position);
    // Worked out from the start of the drag rather than added up per event. The damping below
    // therefore applies to the whole pull and does not build up from one event to the next.
    Vec2 position = contentStartPosition_ + (local - pointerStartLocal_);
    // Past an edge the content follows the finger less and less.
    Vec2 current = content_->Transform().AnchoredPosition();
    // CalculateOffset measures from where the content is now, so it gets the step from there, not
    // the full drag distance.
    Vec2 offset = CalculateOffset(position - current);
    position += offset;
    if (movementType_ == MovementType::Elastic) {
        Rect view = ViewRect();
        // Adding the offset has put the content exactly at the edge; this moves it past the edge
        // again by the damped distance. With other movement types it stays at the edge, or goes
        // free when unrestricted.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollView::OnEndDrag(PointerEvent&) {
    // velocity_ is kept on purpose: LateUpdate takes it up as the glide.
    dragging_ = false;
}

void ScrollView::OnScroll(PointerEvent& e) {
    if (!IsActiveAndEnabled() || !content_) return;
    Vec2 delta = e.scrollDelta;
    // Wheel up (positive) shows what is above: the content moves down.
    delta.y *= -1;
    // A view that scrolls one way takes the stronger of the two wheel directions, so a sideways
    // wheel also moves a vertical list. A delta of (3, 1) has become (3, -1) here and ends as (0,
    // 3).
    if (vertical_ && !horizontal_) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal_ && !vertical_) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = content_->Transform().AnchoredPosition() + delta * scrollSensitivity_;
    // Elastic views stop hard at the edge here too: the wheel does not pull past it, so there is
    // nothing to spring back.
    if (movementType_ == MovementType::Clamped || movementType_ == MovementType::Elastic)
        position += CalculateOffset(position - content_->Transform().AnchoredPosition());
    velocity_ = {};
    SetContentAnchoredPosition(position);
}

void ScrollView::LateUpdate() {
    if (!content_) return;
    float dt = Time::DeltaTime();
    // The drag speed below is divided by dt, so a frame in which no time passes is left out
    // entirely.
    if (dt <= 0) return;
    Vec2 offset = CalculateOffset({0, 0});
    Vec2 position = content_->Transform().AnchoredPosition();
    // A view at rest inside its edges asks for no further frame, which lets a still window stay
    // idle.
    if (!dragging_ && (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
        App::RequestFrame();  // gliding or springing back
        for (int axis = 0; axis < 2; ++axis) {
            bool enabled = axis == 0 ? horizontal_ : vertical_;
            if (!enabled) {
                velocity_[axis] = 0;
                continue;
            }
            if (movementType_ == MovementType::Elastic && offset[axis] != 0) {
                // Critically damped spring back to the edge, done in about `elasticity` seconds.
                float speed = velocity_[axis];
                float smoothTime = std::max(0.0001f, elasticity_);
                float omega = 2.0f / smoothTime;
                float x = omega * dt;
                // Approximates e^-x by a polynomial, so that a long frame cannot make the spring
                // overshoot wildly. With an elasticity of 0.1 and dt of 0.02, omega is 20, x is
                // 0.4 and the result is about 0.67. Content resting 10 past the edge then has
                // change 10 and temp 4, and ends the frame 14 * 0.67, about 9.4, past it.
                float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
                float change = -offset[axis];
                float temp = (speed + omega * change) * dt;
                speed = (speed - omega * temp) * exp;
                float target = position[axis] + offset[axis];
                float newPos = target + (change + temp) * exp;
                // The spring only creeps closer to its target, so the last hundredth is snapped.
                // Otherwise the offset would stay nonzero and frames would be requested for
                // longer.
                if (std::abs(newPos - target) < 0.01f) {
                    newPos = target;
                    speed = 0;
                }
                position[axis] = newPos;
                velocity_[axis] = speed;
            } else if (inertia_) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: at
                // 0.135, a speed of 1000 is 135 after one second, however many frames that took.
                // It never reaches zero this way, so speeds under 1 unit per second are cut off.
                velocity_[axis] *= std::pow(decelerationRate_, dt);
                if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        // The glide may have passed an edge in this step, so the new position is corrected before
        // it is applied.
        if (movementType_ == MovementType::Clamped)
            position += CalculateOffset(position - content_->Transform().AnchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia_) {
        Vec2 now = content_->Transform().AnchoredPosition();
        if (hasPrevPosition_) {
            Vec2 v = (now - prevPosition_) / dt;
            // Blends towards the latest speed instead of taking it over, so one uneven frame does
            // not decide the glide. At dt = 0.02 it goes 20% of the way; from 0.1 s upwards the
            // new speed is taken whole. Holding the pointer still lets the speed fade before
            // release.
            velocity_ = velocity_ + (v - velocity_) * std::min(1.0f, dt * 10);
        }
    }
    prevPosition_ = content_->Transform().AnchoredPosition();
    hasPrevPosition_ = true;
}

void ScrollView::OnDisable() {
    // Ends a drag cut off by disabling: later OnDrag calls do nothing until a new OnBeginDrag, and
    // no old momentum resumes when the view is enabled again.
    dragging_ = false;
    velocity_ = {};
}

bool ScrollView::IsVisibleInViewport(const UIObject& object) const {
    const UIObject& view = viewport_ ? *viewport_ : Object();
    return view.Transform().WorldRect().Overlaps(object.Transform().WorldRect());
}

bool IsVisibleOnScreen(const UIObject& object) {
    if (!object.ActiveInHierarchy()) return false;
    Rect world = object.Transform().WorldRect();
    // Used only when no app is running; otherwise the window's size replaces it.
    Rect screen = object.Transform().ParentRect();
    if (App* app = App::Current()) {
        Vec2 s = app->ScreenSizeUnits();
        screen = {0, 0, s.x, s.y};
    }
    // Inside a scroll view, the viewport is the visible area.
    for (const UIObject* p = object.Parent(); p; p = p->Parent()) {
        // The object must be the content or lie below it. Other children of a scroll view, outside
        // its content, are not judged by its viewport and the search goes on upwards.
        if (auto* sv = p->GetComponent<ScrollView>();
            sv && sv->Content() && (sv->Content() == &object || object.IsChildOf(*sv->Content()))) {
            const UIObject& view = sv->Viewport() ? *sv->Viewport() : *p;
            // Cut to the screen first, so a viewport that is itself off the screen shows nothing.
            // The nearest matching scroll view decides alone; views further out are not consulted.
            Rect vr = view.Transform().WorldRect().Intersect(screen);
            return vr.width > 0 && vr.height > 0 && vr.Overlaps(world);
        }
    }
    auto corners = object.Transform().WorldCorners();
    for (auto& c : corners)
        if (c.x >= screen.XMin() && c.x <= screen.XMax() && c.y >= screen.YMin() && c.y <= screen.YMax())
            return true;
    return false;
}

}  // namespace steplog
