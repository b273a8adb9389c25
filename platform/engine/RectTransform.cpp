/*
 * Turns anchors, offsets, pivot, rotation and scale into rectangles and matrices. Results are
 * computed on demand by walking up the parents, and nothing is cached, so a change to a parent
 * shows at once. Local coordinates have their origin at the pivot, and an object without a parent
 * sits in the screen rectangle. Size and position setters all end up writing the two corner
 * offsets.
 */
#include "platform/engine/RectTransform.h"

#include "platform/engine/CanvasScaler.h"
#include "platform/engine/UIObject.h"

namespace steplog {

namespace {
// A scale that is not yet positive counts as 1, avoiding a division by zero; 1080 pixels at scale
// 2 are 540 units.
Rect ScreenRectUnits() {
    const ScreenInfo& s = ScreenInfo::Current();
    float scale = s.unitScale > 0 ? s.unitScale : 1;
    return {0, 0, s.pixelWidth / scale, s.pixelHeight / scale};
}
}  // namespace

void RectTransform::Changed(bool sizeMayChange) {
    if (sizeMayChange) UIObject::MarkLayoutDirty();
}

// Returning early on an equal value keeps controllers that write the same result again from
// requesting another layout pass.
void RectTransform::SetAnchorMin(Vec2 v) {
    if (v == anchorMin_) return;
    anchorMin_ = v;
    Changed(true);
}
void RectTransform::SetAnchorMax(Vec2 v) {
    if (v == anchorMax_) return;
    anchorMax_ = v;
    Changed(true);
}
void RectTransform::SetOffsetMin(Vec2 v) {
    if (v == offsetMin_) return;
    offsetMin_ = v;
    Changed(true);
}
void RectTransform::SetOffsetMax(Vec2 v) {
    if (v == offsetMax_) return;
    offsetMax_ = v;
    Changed(true);
}
// The offsets stay, so the unrotated, unscaled rectangle does not move in the parent; the anchored
// position changes instead.
void RectTransform::SetPivot(Vec2 v) {
    pivot_ = v;
}

void RectTransform::CopyPlacement(const RectTransform& o) {
    anchorMin_ = o.anchorMin_;
    anchorMax_ = o.anchorMax_;
    offsetMin_ = o.offsetMin_;
    offsetMax_ = o.offsetMax_;
    pivot_ = o.pivot_;
    eulerAngles_ = o.eulerAngles_;
    scale_ = o.scale_;
    Changed(true);
}

// Where the pivot lies relative to the anchors: an offset of 10, size delta 100 and pivot 0.5 give
// 60.
Vec2 RectTransform::AnchoredPosition() const {
    return offsetMin_ + Vec2::Scale(SizeDelta(), pivot_);
}

// Shifting both offsets equally leaves the size alone, hence no layout request.
void RectTransform::SetAnchoredPosition(Vec2 position) {
    Vec2 delta = position - AnchoredPosition();
    if (delta.x == 0 && delta.y == 0) return;
    offsetMin_ += delta;
    offsetMax_ += delta;
}

// Holds the pivot in place: at position 0 with pivot 0.25, a size of 100 gives offsets -25 and 75.
void RectTransform::SetSizeDelta(Vec2 size) {
    Vec2 ap = AnchoredPosition();
    Vec2 newMin = ap - Vec2::Scale(size, pivot_);
    Vec2 newMax = ap + Vec2::Scale(size, Vec2{1, 1} - pivot_);
    if (newMin == offsetMin_ && newMax == offsetMax_) return;
    offsetMin_ = newMin;
    offsetMax_ = newMax;
    Changed(true);
}

Rect RectTransform::ParentRect() const {
    if (UIObject* p = owner_->Parent()) return p->Transform().LocalRect();
    return ScreenRectUnits();
}

// Only the size depends on the parent; the corner is minus the pivot's share of it, so size 100 at
// pivot 0.5 starts at -50.
Rect RectTransform::LocalRectIn(const Rect& parentRect) const {
    Vec2 psize = parentRect.Size();
    Vec2 min = parentRect.Min() + Vec2::Scale(psize, anchorMin_) + offsetMin_;
    Vec2 max = parentRect.Min() + Vec2::Scale(psize, anchorMax_) + offsetMax_;
    Vec2 size = max - min;
    return {-size.x * pivot_.x, -size.y * pivot_.y, size.x, size.y};
}

Rect RectTransform::LocalRect() const {
    return LocalRectIn(ParentRect());
}

// Rotation and scale come after the translation to the pivot, so they turn and stretch the object
// around it.
Affine2D RectTransform::LocalToParent(const Rect& parentRect) const {
    Vec2 psize = parentRect.Size();
    Vec2 min = parentRect.Min() + Vec2::Scale(psize, anchorMin_) + offsetMin_;
    Vec2 max = parentRect.Min() + Vec2::Scale(psize, anchorMax_) + offsetMax_;
    Vec2 pivotPos = min + Vec2::Scale(max - min, pivot_);
    Affine2D m = Affine2D::Translate(pivotPos);
    if (eulerAngles_.z != 0) m = m * Affine2D::Rotate(eulerAngles_.z);
    if (scale_.x != 1 || scale_.y != 1) m = m * Affine2D::ScaleBy(scale_.x, scale_.y);
    return m;
}

Affine2D RectTransform::LocalToWorld() const {
    if (UIObject* p = owner_->Parent()) {
        const RectTransform& pt = p->Transform();
        return pt.LocalToWorld() * LocalToParent(pt.LocalRect());
    }
    return LocalToParent(ScreenRectUnits());
}

// Stretched anchors already contribute part of the size: with parent 300, anchors 0 to 1 and a
// wanted size of 200, the size delta is -100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int a = static_cast<int>(axis);
    Vec2 psize = ParentRect().Size();
    Vec2 sd = SizeDelta();
    sd[a] = size - psize[a] * (anchorMax_[a] - anchorMin_[a]);
    SetSizeDelta(sd);
}

// As y points up, the top is the far end: inset 10 and size 40 from the top give offsets -50 and
// -10.
void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    int axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    bool end = edge == RectEdge::Top || edge == RectEdge::Right;
    float anchor = end ? 1.0f : 0.0f;
    Vec2 amin = anchorMin_, amax = anchorMax_, omin = offsetMin_, omax = offsetMax_;
    amin[axis] = anchor;
    amax[axis] = anchor;
    if (end) {
        omin[axis] = -inset - size;
        omax[axis] = -inset;
    } else {
        omin[axis] = inset;
        omax[axis] = inset + size;
    }
    // A pure move requests no layout, so groups that only shift their children do not trigger
    // another pass.
    bool sizeChanged = (omax[axis] - omin[axis]) != (offsetMax_[axis] - offsetMin_[axis]) ||
                       amin != anchorMin_ || amax != anchorMax_;
    anchorMin_ = amin;
    anchorMax_ = amax;
    offsetMin_ = omin;
    offsetMax_ = omax;
    Changed(sizeChanged);
}

void RectTransform::SetLocalEulerAngles(Vec3 degrees) {
    eulerAngles_ = degrees;
}

void RectTransform::SetLocalScale(Vec3 scale) {
    scale_ = scale;
}

Vec3 RectTransform::WorldPosition() const {
    Vec2 p = LocalToWorld().Apply({0, 0});
    return {p.x, p.y, 0};
}

// Offsets are measured in the parent's space, so the world movement is converted as a vector,
// without the translation.
void RectTransform::SetWorldPosition(Vec3 position) {
    Vec2 current = LocalToWorld().Apply({0, 0});
    Vec2 deltaWorld{position.x - current.x, position.y - current.y};
    Vec2 delta = deltaWorld;
    if (UIObject* p = owner_->Parent())
        delta = p->Transform().LocalToWorld().Inverse().ApplyVector(deltaWorld);
    offsetMin_ += delta;
    offsetMax_ += delta;
}

std::array<Vec2, 4> RectTransform::WorldCorners() const {
    Rect r = LocalRect();
    Affine2D m = LocalToWorld();
    return {m.Apply({r.XMin(), r.YMin()}), m.Apply({r.XMin(), r.YMax()}), m.Apply({r.XMax(), r.YMax()}),
            m.Apply({r.XMax(), r.YMin()})};
}

// Upright box around the corners, larger than the object when it is rotated.
Rect RectTransform::WorldRect() const {
    auto c = WorldCorners();
    Vec2 mn = c[0], mx = c[0];
    for (auto& p : c) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return Rect::FromMinMax(mn, mx);
}

// Testing in local space handles rotation and scale; points on the edges count as inside.
bool RectTransform::ContainsWorldPoint(Vec2 world) const {
    Vec2 local = LocalToWorld().Inverse().Apply(world);
    Rect r = LocalRect();
    return local.x >= r.XMin() && local.x <= r.XMax() && local.y >= r.YMin() && local.y <= r.YMax();
}

}  // namespace steplog
