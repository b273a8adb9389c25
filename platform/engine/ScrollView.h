#pragma once
// A scroll view: the content object moves inside the viewport (clipped by a RectMask on it).
// Dragging moves the content and keeps momentum after release (inertia, decelerationRate is the
// share of velocity kept per second); pulled past an edge it springs back (elastic, the time in
// elasticity seconds). The wheel scrolls scrollSensitivity units per notch.
// Normalized positions: vertical 1 = top (content's upper edge at the viewport's), 0 = bottom;
// horizontal 0 = left. Drags that start on buttons inside the content scroll the view and cancel
// the tap.

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/PointerEvent.h"
#include "platform/engine/UIEvent.h"

namespace steplog {

class UIObject;

class ScrollView : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
    STEPLOG_COMPONENT(ScrollView)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    UIEvent<Vec2> onValueChanged;  // normalized position after any movement

    UIObject* Content() const { return content_; }
    void SetContent(UIObject* content);
    // The clipping viewport; none = the scroll view's own object.
    UIObject* Viewport() const { return viewport_; }
    void SetViewport(UIObject* viewport);
    bool Horizontal() const { return horizontal_; }
    bool Vertical() const { return vertical_; }
    void SetHorizontal(bool on) { horizontal_ = on; }
    void SetVertical(bool on) { vertical_ = on; }
    MovementType GetMovementType() const { return movementType_; }
    void SetMovementType(MovementType type) { movementType_ = type; }
    float Elasticity() const { return elasticity_; }
    void SetElasticity(float seconds) { elasticity_ = seconds; }
    bool Inertia() const { return inertia_; }
    void SetInertia(bool on) { inertia_ = on; }
    float DecelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float rate) { decelerationRate_ = rate; }
    float ScrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float units) { scrollSensitivity_ = units; }

    // 1 = top, 0 = bottom; when the content is not taller than the viewport it reads 1.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    Vec2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }

    // Whether any part of the object's rectangle lies inside this view's viewport (and on screen).
    bool IsVisibleInViewport(const UIObject& object) const;

    void OnInitializePotentialDrag(PointerEvent& e) override;
    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    void OnScroll(PointerEvent& e) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    Rect ViewRect() const;       // viewport in content-parent space
    Rect ContentBounds() const;  // content rect in the same space
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentAnchoredPosition(Vec2 position);
    static float RubberDelta(float overStretching, float viewSize);

    Ref<UIObject> content_ = nullptr;
    Ref<UIObject> viewport_ = nullptr;
    bool horizontal_ = false;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 40;
    bool dragging_ = false;
    Vec2 pointerStartLocal_;
    Vec2 contentStartPosition_;
    Vec2 prevPosition_;
    Vec2 velocity_;
    bool hasPrevPosition_ = false;
};

// The visible-on-screen test of list items: at least one corner of the object's world rectangle
// lies inside the screen rectangle, or, when it lies in a scroll view, any part of it overlaps
// the view's viewport.
bool IsVisibleOnScreen(const UIObject& object);

}  // namespace steplog
