/*
 * Creates UI objects and changes them through small builder values that hold plain pointers to the
 * object, its transform and its latest layout hints. Child calls run through AddObj and then
 * Place, which records the Pos and writes the resolved rectangle to the transform. Copies of a
 * builder act on the same object, but each keeps its own pos and le. Apart from being assigned to,
 * a default-constructed builder can't be used with these methods, since they dereference its null
 * pointers.
 */
#include "ui/ObjGen.h"

#include "platform/base/Log.h"
#include "ui/Colors.h"

namespace steplog {
namespace {

Vec2 ToVec2(Placement::V2 v) {
    return {v.x, v.y};
}

}  // namespace

ObjGen::ObjGen(std::string name) : ObjGen(UIObject::Create(std::move(name))) {}

// Picks up hints already on the object, so le is null if there are none. pos stays unset even if
// another builder placed the object, so gap queries here start from an empty Pos.
ObjGen::ObjGen(UIObject& object)
    : obj(&object), tf(&object.Transform()), le(object.GetComponent<LayoutElement>()) {}

ObjGen ObjGen::AddObj(std::string name) const {
    return ObjGen(obj->AddChild(std::move(name)));
}

ObjGen ObjGen::operator()(std::string name, const Pos& p) const {
    ObjGen child = AddObj(std::move(name));
    child.Place(p);
    return child;
}

ObjGen ObjGen::operator()(std::string name, double l, double r, double w, double t, double b,
                          double h) const {
    return (*this)(std::move(name), Pos(l, r, w, t, b, h));
}

// Keeps the unresolved Pos, which L, R, AtLeft and the like calculate from. The offsets are
// written last, once pivot and anchors have their final values.
ObjGen& ObjGen::Place(const Pos& p) {
    pos = p;
    Placement placement = ResolvePos(p, obj->Name());
    tf->SetPivot(ToVec2(placement.pivot));
    tf->SetAnchorMin(ToVec2(placement.anchorMin));
    tf->SetAnchorMax(ToVec2(placement.anchorMax));
    tf->SetOffsetMin(ToVec2(placement.offsetMin));
    tf->SetOffsetMax(ToVec2(placement.offsetMax));
    return *this;
}

ObjGen& ObjGen::Place(double l, double r, double w, double t, double b, double h) {
    return Place(Pos(l, r, w, t, b, h));
}

// The transform counts y from the bottom, so top and bottom fractions are flipped: t = 0.1 and b =
// 0.4 give max.y = 0.9 and min.y = 0.6. pos is not updated, so gap queries still answer for the
// last Place.
ObjGen& ObjGen::Anchor(double l, double r, double t, double b) {
    Vec2 min = tf->AnchorMin();
    Vec2 max = tf->AnchorMax();
    if (!std::isnan(l)) min.x = static_cast<float>(l);
    if (!std::isnan(r)) max.x = static_cast<float>(r);
    if (!std::isnan(b)) min.y = static_cast<float>(1 - b);
    if (!std::isnan(t)) max.y = static_cast<float>(1 - t);
    tf->SetAnchorMin(min);
    tf->SetAnchorMax(max);
    return *this;
}

ObjGen& ObjGen::Pivot(float x, float y) {
    tf->SetPivot({x, y});
    return *this;
}

// Sets the angle rather than adding to it: calling Rotate(30) twice leaves 30 degrees. The x and y
// angles are kept.
ObjGen& ObjGen::Rotate(float degrees) {
    Vec3 angles = tf->LocalEulerAngles();
    angles.z = degrees;
    tf->SetLocalEulerAngles(angles);
    return *this;
}

ObjGen& ObjGen::Scale(float x, float y, float z) {
    tf->SetLocalScale({x, y, z});
    return *this;
}

// Relative, so repeated calls add up: Adjust(0, 5) twice lowers the object by 10 world units.
ObjGen& ObjGen::Adjust(float x, float y, float z) {
    tf->SetWorldPosition(tf->WorldPosition() + Vec3(x, -y, z));
    return *this;
}

ObjGen& ObjGen::Active(bool active) {
    obj->SetActive(active);
    return *this;
}

ObjGen& ObjGen::SetDefaultName(std::string name) {
    if (obj->Name().empty()) obj->SetName(std::move(name));
    return *this;
}

// On a root object this logs and returns a builder for the same object, so a chained call never
// meets a null one. The result is a fresh builder without a recorded pos.
ObjGen ObjGen::parent() const {
    if (UIObject* up = obj->Parent()) return ObjGen(*up);
    LogError("'{0}' has no parent; the chain goes on with the object itself", obj->Name());
    return ObjGen(*obj);
}

// Attaches a new component even when le is already set. As the largest value wins, ItemHeight(20)
// after ItemHeight(40) does not shrink the item.
LayoutElement& ObjGen::NewHints() {
    le = &obj->AddComponent<LayoutElement>();
    return *le;
}

ObjGen& ObjGen::LayoutItem() {
    NewHints();
    return *this;
}

// Preferred and minimum height get the same value, so layout has no smaller minimum to shrink to;
// a flexibleHeight of 0 or less leaves that hint untouched.
ObjGen& ObjGen::ItemHeight(float height, float flexibleHeight) {
    LayoutElement& hints = NewHints();
    hints.SetPreferredHeight(height);
    hints.SetMinHeight(height);
    if (flexibleHeight > 0) hints.SetFlexibleHeight(flexibleHeight);
    return *this;
}

ObjGen& ObjGen::ItemWidth(float width, float flexibleWidth) {
    LayoutElement& hints = NewHints();
    hints.SetPreferredWidth(width);
    hints.SetMinWidth(width);
    if (flexibleWidth > 0) hints.SetFlexibleWidth(flexibleWidth);
    return *this;
}

ObjGen& ObjGen::ItemPreferredHeight(float height) {
    NewHints().SetPreferredHeight(height);
    return *this;
}

ObjGen& ObjGen::ItemPreferredWidth(float width) {
    NewHints().SetPreferredWidth(width);
    return *this;
}

ObjGen& ObjGen::ItemFlexHeight(float height) {
    NewHints().SetFlexibleHeight(height);
    return *this;
}

ObjGen& ObjGen::ItemFlexWidth(float width) {
    NewHints().SetFlexibleWidth(width);
    return *this;
}

ObjGen& ObjGen::ItemIgnoreLayout() {
    NewHints().SetIgnoreLayout(true);
    return *this;
}

// Returns the component instead of the builder, so the caller can set further hints on it without
// attaching another.
LayoutElement& ObjGen::SetItemFlexWidth(float width) {
    LayoutElement& hints = NewHints();
    hints.SetFlexibleWidth(width);
    return hints;
}

// Corners come first and need both anchors on the same point. Then an axis pinned to one edge
// decides, x before y: anchors (0, 1) to (1, 1), stretched along the top, give UpperCenter, while
// a full stretch from (0, 0) to (1, 1) falls through to MiddleCenter.
TextAnchor ObjGen::SupposedAnchor() const {
    Vec2 min = tf->AnchorMin();
    Vec2 max = tf->AnchorMax();
    auto both = [&](float x, float y) { return min == Vec2(x, y) && max == Vec2(x, y); };
    if (both(0, 0)) return TextAnchor::LowerLeft;
    if (both(1, 0)) return TextAnchor::LowerRight;
    if (both(1, 1)) return TextAnchor::UpperRight;
    if (both(0, 1)) return TextAnchor::UpperLeft;
    if (min.x == 0 && max.x == 0) return TextAnchor::MiddleLeft;
    if (min.x == 1 && max.x == 1) return TextAnchor::MiddleRight;
    if (min.y == 1 && max.y == 1) return TextAnchor::UpperCenter;
    if (min.y == 0 && max.y == 0) return TextAnchor::LowerCenter;
    return TextAnchor::MiddleCenter;
}

steplog::Color ObjGen::ParseColor(std::string_view hex) {
    return ParseColorLogged(hex);
}

}  // namespace steplog
