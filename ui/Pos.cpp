/*
 * Turns a Pos into anchors and offsets and derives neighbouring places from it. ResolvePos warns
 * about over-determined axes, resolves each axis on its own and merges both results into one
 * Placement. The vertical axis has its own resolver because top insets count downward while y
 * grows upward. The At methods store a gap method's distance in a fresh Pos, so the other axis is
 * left unset.
 */
#include "ui/Pos.h"

#include "platform/base/Log.h"

namespace steplog {
namespace {

// The unset marker is itself a finite number, so adding to it would give a huge negative value
// that counts as set. Both operands are therefore tested first.
double SumOrUnset(double a, double b, double gap) {
    if (!Pos::IsSet(a) || !Pos::IsSet(b)) return Pos::kUnset;
    return a + b + gap;
}

// Anchors and offsets of one axis (x grows to the right, y grows upward).
struct Axis {
    float anchorMin;
    float anchorMax;
    float offsetMin;
    float offsetMax;
};

Axis ResolveHorizontal(double left, double width, double right) {
    // Each offset is relative to its own anchor, hence the negated right inset: left 10 and right
    // 20 give offsets 10 and -20, which in a parent 100 wide spans 10 to 80.
    if (!Pos::IsSet(width)) {
        return {0, 1, Pos::IsSet(left) ? static_cast<float>(left) : 0.0f,
                Pos::IsSet(right) ? static_cast<float>(-right) : 0.0f};
    }
    if (Pos::IsSet(left)) return {0, 0, static_cast<float>(left), static_cast<float>(left + width)};
    // Right 3 with width 62 gives offsets -65 and -3 from the parent's right edge.
    if (Pos::IsSet(right)) return {1, 1, static_cast<float>(-right - width), static_cast<float>(-right)};
    return {0.5f, 0.5f, static_cast<float>(-width / 2), static_cast<float>(width / 2)};
}

Axis ResolveVertical(double top, double height, double bottom) {
    // Bottom feeds the minimum and top the maximum, the reverse of the parameter order.
    if (!Pos::IsSet(height)) {
        return {0, 1, Pos::IsSet(bottom) ? static_cast<float>(bottom) : 0.0f,
                Pos::IsSet(top) ? static_cast<float>(-top) : 0.0f};
    }
    if (Pos::IsSet(top)) return {1, 1, static_cast<float>(-top - height), static_cast<float>(-top)};
    if (Pos::IsSet(bottom)) return {0, 0, static_cast<float>(bottom), static_cast<float>(bottom + height)};
    return {0.5f, 0.5f, static_cast<float>(-height / 2), static_cast<float>(height / 2)};
}

}  // namespace

Pos Pos::LWR(double l, double w, double r) const {
    Pos p = *this;
    p.left = l;
    p.width = w;
    p.right = r;
    return p;
}

Pos Pos::THB(double t, double h, double b) const {
    Pos p = *this;
    p.top = t;
    p.height = h;
    p.bottom = b;
    return p;
}

double Pos::LeftGap(double gap) const {
    return HasLeft() ? left + gap : SumOrUnset(width, right, gap);
}
double Pos::RightGap(double gap) const {
    return HasRight() ? right + gap : SumOrUnset(left, width, gap);
}
double Pos::TopGap(double gap) const {
    return HasTop() ? top + gap : SumOrUnset(height, bottom, gap);
}
double Pos::BottomGap(double gap) const {
    // For a top-anchored place the sum runs down from the parent's top: top 10, height 20 and gap
    // 4 give 34, which AtBottom uses as the new top.
    return HasBottom() ? bottom + gap : SumOrUnset(top, height, gap);
}

Pos Pos::AtLeft(double gap) const {
    return Pos(kUnset, LeftGap(gap));
}
Pos Pos::AtRight(double gap) const {
    return Pos(RightGap(gap));
}
// As AtLeft and AtRight do, the new place is anchored at the side facing this one: above a
// bottom-anchored place (bottom = its TopGap), below a top-anchored one (top = its BottomGap).
Pos Pos::AtTop(double gap) const {
    return Pos(kUnset, kUnset, kUnset, kUnset, TopGap(gap));
}
Pos Pos::AtBottom(double gap) const {
    return Pos(kUnset, kUnset, kUnset, BottomGap(gap));
}

Placement ResolvePos(const Pos& pos, std::string_view objectName) {
    // The conflict is only reported; resolution goes on, and the left inset and width win over the
    // right inset.
    if (pos.HasLeft() && pos.HasWidth() && pos.HasRight()) {
        LogWarning("Conflicting '{0}' pos constraints: L = {1}, w = {2}, R = {3}", objectName, pos.left,
                   pos.width, pos.right);
    }
    Axis h = ResolveHorizontal(pos.left, pos.width, pos.right);
    if (pos.HasTop() && pos.HasHeight() && pos.HasBottom()) {
        LogWarning("Conflicting '{0}' pos constraints: T = {1}, h = {2}, B = {3}", objectName, pos.top,
                   pos.height, pos.bottom);
    }
    Axis v = ResolveVertical(pos.top, pos.height, pos.bottom);
    Placement p;
    p.anchorMin = {h.anchorMin, v.anchorMin};
    p.anchorMax = {h.anchorMax, v.anchorMax};
    // The midpoint of the anchors gives 0 or 1 for a place fixed to a side and 0.5 for a stretched
    // or centred one.
    p.pivot = {(h.anchorMin + h.anchorMax) / 2, (v.anchorMin + v.anchorMax) / 2};
    p.offsetMin = {h.offsetMin, v.offsetMin};
    p.offsetMax = {h.offsetMax, v.offsetMax};
    return p;
}

}  // namespace steplog
