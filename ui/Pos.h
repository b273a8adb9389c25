#pragma once
// Pos: the per-axis placement record of the object builder, and the rules by which it becomes
// anchors and offsets of a rectangle placement.
//
// Six optional doubles describe where an object sits inside its parent: on the horizontal axis
// `left`, `width`, `right`; on the vertical axis `top`, `height`, `bottom`. A field is unset when it
// holds `Pos::kUnset` (the most negative finite double); any other value, 0 and negatives included,
// is set. Positive insets move an edge inward, negative ones outward.
//
// Resolution per axis (ResolvePos): no size stretches between the two insets; a size with a left
// (top) inset anchors at that side and ignores the opposite inset; a size with only the right
// (bottom) inset anchors there; a size alone is centred. All three set logs a conflict warning.
// The pivot follows the anchored side, or the centre for stretched and centred placements.

#include <limits>
#include <string_view>

namespace steplog {

class Pos {
public:
    static constexpr double kUnset = std::numeric_limits<double>::lowest();
    static constexpr bool IsSet(double value) { return value != kUnset; }

    double left = kUnset;
    double width = kUnset;
    double right = kUnset;
    double top = kUnset;
    double height = kUnset;
    double bottom = kUnset;

    // Parameter order: left, right, width, top, bottom, height.
    constexpr Pos(double l = kUnset, double r = kUnset, double w = kUnset, double t = kUnset,
                  double b = kUnset, double h = kUnset)
        : left(l), width(w), right(r), top(t), height(h), bottom(b) {}

    // A new Pos from the arguments only, in the order left, width, right, top, height, bottom.
    constexpr Pos operator()(double l = kUnset, double w = kUnset, double r = kUnset, double t = kUnset,
                             double h = kUnset, double b = kUnset) const {
        return Pos(l, r, w, t, b, h);
    }

    Pos Clone() const { return *this; }
    // A clone with the three horizontal (vertical) fields replaced.
    Pos LWR(double l, double w, double r) const;
    Pos THB(double t, double h, double b) const;
    // left = right = top = bottom = 0: fills the parent.
    static constexpr Pos Full() { return Pos(0, 0, kUnset, 0, 0, kUnset); }

    bool HasLeft() const { return IsSet(left); }
    bool HasWidth() const { return IsSet(width); }
    bool HasRight() const { return IsSet(right); }
    bool HasTop() const { return IsSet(top); }
    bool HasHeight() const { return IsSet(height); }
    bool HasBottom() const { return IsSet(bottom); }

    // Distance from the parent's edge to the far side of this placement plus `gap`, computed from
    // the fields that are set; unset when they do not determine it.
    double LeftGap(double gap = 0) const;
    double RightGap(double gap = 0) const;
    double TopGap(double gap = 0) const;
    double BottomGap(double gap = 0) const;
    // A Pos with one field set: the place just beside this one, anchored at the facing side:
    // AtRight: left = RightGap(gap) (right of a left-anchored place); AtLeft: right = LeftGap(gap);
    // AtBottom: top = BottomGap(gap) (below a top-anchored place); AtTop: bottom = TopGap(gap).
    Pos AtLeft(double gap = 0) const;
    Pos AtRight(double gap = 0) const;
    Pos AtTop(double gap = 0) const;
    Pos AtBottom(double gap = 0) const;

    bool operator==(const Pos& other) const = default;
};

// Anchors and offsets in the toolkit's convention: x from the parent's left, y from its bottom.
struct Placement {
    struct V2 {
        float x = 0;
        float y = 0;
        bool operator==(const V2& other) const = default;
    };
    V2 pivot;
    V2 anchorMin;
    V2 anchorMax;
    V2 offsetMin;
    V2 offsetMax;
    bool operator==(const Placement& other) const = default;
};

// Resolves `pos` by the rules above; `objectName` names the object in the conflict warnings.
Placement ResolvePos(const Pos& pos, std::string_view objectName);

}  // namespace steplog
