#pragma once
// The rectangle placement every UI object has. All values in UI units, y measured upward.
//   anchorMin / anchorMax: points in fractions of the parent's size (0,0 = parent's lower-left,
//                          1,1 = its upper-right);
//   offsetMin:  the object's lower-left corner relative to the anchorMin point;
//   offsetMax:  the object's upper-right corner relative to the anchorMax point;
//   pivot:      a point in fractions of the object's own size; rotation and scale are about it
//               and "position" means the pivot's position.
// The object's rectangle is fully defined by anchors and offsets:
//   min = parentMin + parentSize * anchorMin + offsetMin, max = parentMin + parentSize * anchorMax +
//   offsetMax.
// Local rotation (degrees, only z is drawn) and local scale apply about the pivot and carry to
// the subtree.

#include <array>

#include "platform/engine/Geometry.h"

namespace steplog {

class UIObject;

enum class RectEdge { Left, Right, Top, Bottom };

class RectTransform {
public:
    explicit RectTransform(UIObject& owner) : owner_(&owner) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;

    UIObject& Object() const { return *owner_; }

    // --- Placement values (setters mark the layout dirty when the size can change)
    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 OffsetMin() const { return offsetMin_; }
    Vec2 OffsetMax() const { return offsetMax_; }
    Vec2 Pivot() const { return pivot_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Changes the pivot without moving the rectangle (offsets are not touched).
    void SetPivot(Vec2 v);
    // Copies anchors, offsets, pivot, rotation and scale from another transform.
    void CopyPlacement(const RectTransform& other);

    // --- Derived forms (Unity-style)
    // offsetMax - offsetMin: the size minus the anchors' spread.
    Vec2 SizeDelta() const { return offsetMax_ - offsetMin_; }
    void SetSizeDelta(Vec2 size);  // keeps the pivot's place
    // The pivot's position relative to the anchors' reference point (anchors lerped by pivot).
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);  // moves the rectangle, size unchanged
    // The object's rectangle in its own space, whose origin is the pivot.
    Rect LocalRect() const;
    Vec2 Size() const { return LocalRect().Size(); }
    // Sets the size along one axis, keeping the current anchors and the pivot's place.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the object at one parent edge (both anchors 0 or 1 on that axis) with its edge
    // `inset` units in from the parent's edge, and `size` units long.
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

    // --- Rotation and scale
    Vec3 LocalEulerAngles() const { return eulerAngles_; }
    void SetLocalEulerAngles(Vec3 degrees);
    Vec3 LocalScale() const { return scale_; }
    void SetLocalScale(Vec3 scale);

    // --- World space (UI units of the UI root, origin at the screen's lower-left corner)
    // Maps this object's own space (origin at the pivot) to world space.
    Affine2D LocalToWorld() const;
    // The pivot's world position (z is kept but not used).
    Vec3 WorldPosition() const;
    // Moves the rectangle so that its pivot lands on the given world point.
    void SetWorldPosition(Vec3 position);
    // Corners in world space: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> WorldCorners() const;
    // Axis-aligned bounds of the world corners.
    Rect WorldRect() const;
    // Whether a world point lies inside the (possibly rotated) rectangle.
    bool ContainsWorldPoint(Vec2 world) const;

    // --- Used by the tree and the renderer
    // Rectangle of the parent in the parent's own space (the UI root's full screen when the
    // object is a root).
    Rect ParentRect() const;
    // Local-to-parent map given the parent's own rectangle.
    Affine2D LocalToParent(const Rect& parentRect) const;
    Rect LocalRectIn(const Rect& parentRect) const;

private:
    void Changed(bool sizeMayChange);

    UIObject* owner_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 offsetMin_{-50, -50};
    Vec2 offsetMax_{50, 50};
    Vec2 pivot_{0.5f, 0.5f};
    Vec3 eulerAngles_{};
    Vec3 scale_{1, 1, 1};
};

}  // namespace steplog
