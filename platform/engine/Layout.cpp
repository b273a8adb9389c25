/*
 * Sizes and places UI objects in a single walk of the tree per phase: size hints are computed from
 * the leaves up, then controllers write rect transforms from the root down, first for the
 * horizontal axis and then for the vertical. A layout group measures its children through
 * LayoutUtility, stores the totals per axis and spends them when it places those children, so
 * measuring must come before placing. Fitters work in the placing phase and resize their own
 * object. Setters and the enable and disable hooks do no layout themselves; they mark it dirty for
 * a later pass.
 */
#include <algorithm>

#include "platform/engine/AspectRatioFitter.h"
#include "platform/engine/ContentSizeFitter.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/LayoutElement.h"
#include "platform/engine/LayoutGroup.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/UIObject.h"

namespace steplog {

void SetLayoutRunning(bool running);  // UIObject.cpp

// The casts run once, on the first call, and the answers are kept because the layout pass asks for
// them repeatedly. The first call must come after construction, since dynamic_cast inside a base
// constructor does not see the derived type. The pointers refer to this very object, so they hold
// for no copy of it.
const Component::Roles& Component::GetRoles() const {
    if (!roles_.known) {
        Component* self = const_cast<Component*>(this);
        roles_.graphic = dynamic_cast<Graphic*>(self);
        roles_.source = dynamic_cast<LayoutSource*>(self);
        roles_.controller = dynamic_cast<LayoutController*>(self);
        roles_.element = dynamic_cast<LayoutElement*>(self);
        roles_.group = dynamic_cast<LayoutGroup*>(self) != nullptr;
        roles_.mask = dynamic_cast<RectMask*>(self) != nullptr;
        roles_.known = true;
    }
    return roles_;
}

// --- LayoutElement

void LayoutElement::SetIgnoreLayout(bool ignore) {
    ignoreLayout_ = ignore;
    UIObject::MarkLayoutDirty();
}
void LayoutElement::SetMinWidth(float v) {
    minWidth_ = v;
    UIObject::MarkLayoutDirty();
}
void LayoutElement::SetMinHeight(float v) {
    minHeight_ = v;
    UIObject::MarkLayoutDirty();
}
void LayoutElement::SetPreferredWidth(float v) {
    preferredWidth_ = v;
    UIObject::MarkLayoutDirty();
}
void LayoutElement::SetPreferredHeight(float v) {
    preferredHeight_ = v;
    UIObject::MarkLayoutDirty();
}
void LayoutElement::SetFlexibleWidth(float v) {
    flexibleWidth_ = v;
    UIObject::MarkLayoutDirty();
}
void LayoutElement::SetFlexibleHeight(float v) {
    flexibleHeight_ = v;
    UIObject::MarkLayoutDirty();
}
// A higher priority replaces values rather than competing with them: a priority below 0 lets a
// group on the same object decide every value that group sets.
void LayoutElement::SetLayoutPriority(int p) {
    priority_ = p;
    UIObject::MarkLayoutDirty();
}
// Disabled components are skipped when hints are read, so switching one on or off can change sizes
// just as a setter can.
void LayoutElement::OnEnable() {
    UIObject::MarkLayoutDirty();
}
void LayoutElement::OnDisable() {
    UIObject::MarkLayoutDirty();
}

// --- LayoutUtility

namespace LayoutUtility {

namespace {
// One scan finds the result without sorting. With 50 at priority 0 and 30 and 40 at priority 1 it
// returns 40; if both priority 1 sources return -1, it returns 50.
template <class Getter>
float Property(const UIObject& object, Getter get, float fallback) {
    float value = fallback;
    int maxPriority = std::numeric_limits<int>::min();
    for (auto& c : object.Components()) {
        auto* source = c->GetRoles().source;
        if (!source || !c->Enabled()) continue;
        int priority = source->LayoutPriority();
        if (priority < maxPriority) continue;
        float v = get(*source);
        // This test must come before maxPriority is raised, or a source that leaves the value
        // unset would hide a lower-priority source that sets it.
        if (v < 0) continue;
        if (priority > maxPriority) {
            value = v;
            maxPriority = priority;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}
}  // namespace

float GetMinSize(const UIObject& object, Axis axis) {
    return axis == Axis::Horizontal ? Property(
                                          object, [](const LayoutSource& s) { return s.MinWidth(); }, 0)
                                    : Property(
                                          object, [](const LayoutSource& s) { return s.MinHeight(); }, 0);
}

// Min and preferred may come from different components and so disagree: a min of 80 with a
// preferred size of 50 gives 80.
float GetPreferredSize(const UIObject& object, Axis axis) {
    float pref = axis == Axis::Horizontal
                     ? Property(
                           object, [](const LayoutSource& s) { return s.PreferredWidth(); }, 0)
                     : Property(
                           object, [](const LayoutSource& s) { return s.PreferredHeight(); }, 0);
    return std::max(GetMinSize(object, axis), pref);
}

float GetFlexibleSize(const UIObject& object, Axis axis) {
    return axis == Axis::Horizontal
               ? Property(
                     object, [](const LayoutSource& s) { return s.FlexibleWidth(); }, 0)
               : Property(
                     object, [](const LayoutSource& s) { return s.FlexibleHeight(); }, 0);
}

// Priority plays no part here: one enabled LayoutElement with the flag takes the object out of its
// group, whatever the others say.
bool IgnoresLayout(const UIObject& object) {
    for (auto& c : object.Components()) {
        LayoutElement* e = c->GetRoles().element;
        if (e && e->Enabled() && e->IgnoreLayout()) return true;
    }
    return false;
}

}  // namespace LayoutUtility

// --- The pass

namespace {

// Children go first because a group's totals are built from the totals its child groups have just
// stored. An inactive child is skipped with its whole subtree, which matches LayoutChildren
// leaving it out.
void CalcInputs(UIObject& o, int axis) {
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        UIObject& child = *o.Child(i);
        if (child.ActiveSelf()) CalcInputs(child, axis);
    }
    for (auto& c : o.Components()) {
        if (!c->Enabled()) continue;
        if (auto* s = c->GetRoles().source) {
            if (axis == 0)
                s->CalculateLayoutInputHorizontal();
            else
                s->CalculateLayoutInputVertical();
        }
    }
}

// An object is handled before its children because their rectangles depend on its own. A fitter on
// a child therefore runs after the parent's group and can override the size that group gave it.
void Control(UIObject& o, int axis) {
    // Controllers that size their own object first, then the groups that place the children.
    bool any = false;
    // Spares objects without a controller both rounds; the descent into the children still
    // happens.
    for (auto& c : o.Components()) any = any || c->GetRoles().controller;
    for (int round = 0; any && round < 2; ++round) {
        for (auto& c : o.Components()) {
            if (!c->Enabled()) continue;
            const Component::Roles& roles = c->GetRoles();
            auto* ctl = roles.controller;
            if (!ctl) continue;
            // Round 0 lets only non-groups through and round 1 only groups. A group reads its own
            // rectangle to share out space, so a fitter on the same object must have resized it by
            // then.
            if (roles.group != (round == 1)) continue;
            if (axis == 0)
                ctl->SetLayoutHorizontal();
            else
                ctl->SetLayoutVertical();
        }
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        UIObject& child = *o.Child(i);
        if (child.ActiveSelf()) Control(child, axis);
    }
}

}  // namespace

// The horizontal axis is finished before the vertical is measured, so height hints can depend on
// final widths. Swapping the two middle calls would place children using totals from an earlier
// pass.
void RunLayout(UIObject& root) {
    // Returns before the running flag is raised, so the flag is not left set for an inactive root.
    if (!root.ActiveSelf()) return;
    SetLayoutRunning(true);
    CalcInputs(root, 0);
    Control(root, 0);
    CalcInputs(root, 1);
    Control(root, 1);
    SetLayoutRunning(false);
}

// --- LayoutGroup

void LayoutGroup::SetPadding(Padding padding) {
    padding_ = padding;
    UIObject::MarkLayoutDirty();
}
void LayoutGroup::SetSpacing(float spacing) {
    spacing_ = spacing;
    UIObject::MarkLayoutDirty();
}
void LayoutGroup::SetChildAlignment(TextAnchor alignment) {
    childAlignment_ = alignment;
    UIObject::MarkLayoutDirty();
}
// In the two-element arrays index 0 is horizontal and 1 vertical, the same numbers the axis
// parameters carry.
void LayoutGroup::SetChildControlWidth(bool on) {
    childControl_[0] = on;
    UIObject::MarkLayoutDirty();
}
void LayoutGroup::SetChildControlHeight(bool on) {
    childControl_[1] = on;
    UIObject::MarkLayoutDirty();
}
void LayoutGroup::SetChildForceExpandWidth(bool on) {
    childForceExpand_[0] = on;
    UIObject::MarkLayoutDirty();
}
void LayoutGroup::SetChildForceExpandHeight(bool on) {
    childForceExpand_[1] = on;
    UIObject::MarkLayoutDirty();
}
void LayoutGroup::SetReverseArrangement(bool on) {
    reverse_ = on;
    UIObject::MarkLayoutDirty();
}
void LayoutGroup::OnEnable() {
    UIObject::MarkLayoutDirty();
}
void LayoutGroup::OnDisable() {
    UIObject::MarkLayoutDirty();
}

// Measuring and placing each build this list anew, so they agree only while active states, ignore
// flags and child order stay the same between the two.
std::vector<UIObject*> LayoutGroup::LayoutChildren() const {
    std::vector<UIObject*> out;
    UIObject& o = Object();
    out.reserve(o.ChildCount());
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        UIObject* c = o.Child(i);
        if (c->ActiveSelf() && !LayoutUtility::IgnoresLayout(*c)) out.push_back(c);
    }
    if (reverse_) std::reverse(out.begin(), out.end());
    return out;
}

namespace {

// Sizes the slot a child takes in the group, which can be larger than the child. An uncontrolled
// child 40 wide with forced expansion yields min 40, preferred 40 and flexible 1: its slot may
// grow while the child stays 40.
void ChildSizes(const UIObject& child, int axis, bool control, bool forceExpand, float& min, float& preferred,
                float& flexible) {
    if (!control) {
        // A size delta equals the real size only when both anchors coincide on this axis, the
        // state PlaceChild leaves behind.
        min = child.Transform().SizeDelta()[axis];
        preferred = min;
        flexible = 0;
    } else {
        Axis a = static_cast<Axis>(axis);
        min = LayoutUtility::GetMinSize(child, a);
        preferred = LayoutUtility::GetPreferredSize(child, a);
        flexible = LayoutUtility::GetFlexibleSize(child, a);
    }
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

// The min is tested first, so it wins when the bounds cross: value 50 with min 80 and max 60 gives
// 80. std::clamp is undefined for such bounds.
float ClampLikeUnity(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// Positions count from the left edge or downward from the top edge, although y points up. The call
// also pins both of the child's anchors on this axis to that edge.
void PlaceChild(UIObject& child, int axis, float pos, float size) {
    child.Transform().SetInsetAndSizeFromParentEdge(axis == 0 ? RectEdge::Left : RectEdge::Top, pos, size);
}

}  // namespace

// Stores what the group reports to its own parent and what SetChildrenAlongAxis later reads.
// Without children, min and preferred are the padding alone and flexible is 0.
void LayoutGroup::CalcAlongAxis(int axis) {
    float combinedPadding = axis == 0 ? padding_.left + padding_.right : padding_.top + padding_.bottom;
    // True on the cross axis: a vertical group asked about axis 0, or a horizontal one asked about
    // axis 1.
    bool alongOther = vertical_ ^ (axis == 1);
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    auto children = LayoutChildren();
    for (UIObject* child : children) {
        float mn, pref, flex;
        ChildSizes(*child, axis, childControl_[axis], childForceExpand_[axis], mn, pref, flex);
        if (alongOther) {
            totalMin = std::max(mn + combinedPadding, totalMin);
            totalPreferred = std::max(pref + combinedPadding, totalPreferred);
            totalFlexible = std::max(flex, totalFlexible);
        } else {
            totalMin += mn + spacing_;
            totalPreferred += pref + spacing_;
            totalFlexible += flex;
        }
    }
    // The loop adds spacing after each child, one more than there are gaps. Three children of 20
    // with spacing 5 and padding 10 sum to 85, and this brings the total to 80.
    if (!alongOther && !children.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    // Keeps preferred minus min from going negative, as it is the divisor when sizes are
    // interpolated during placement.
    totalPreferred = std::max(totalMin, totalPreferred);
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = totalPreferred;
    totalFlexible_[axis] = totalFlexible;
}

// Distance from the left or top edge at which content of the given size begins. With size 100,
// padding 10 on both sides, content 40 and alignment 0.5, the surplus is 40 and the result 30. A
// negative surplus shifts the start back by the same fraction, so overflow follows the alignment
// too.
float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float combinedPadding = axis == 0 ? padding_.left + padding_.right : padding_.top + padding_.bottom;
    float required = requiredSpaceWithoutPadding + combinedPadding;
    float available = Transform().LocalRect().Size()[axis];
    float surplus = available - required;
    float alignment = (axis == 0 ? AnchorColumn(childAlignment_) : AnchorRow(childAlignment_)) * 0.5f;
    return (axis == 0 ? padding_.left : padding_.top) + surplus * alignment;
}

// Relies on CalcAlongAxis having run for this axis, since the main-axis branch uses the stored
// totals and measures only the individual children again.
void LayoutGroup::SetChildrenAlongAxis(int axis) {
    float size = Transform().LocalRect().Size()[axis];
    bool control = childControl_[axis];
    float alignment = (axis == 0 ? AnchorColumn(childAlignment_) : AnchorRow(childAlignment_)) * 0.5f;
    bool alongOther = vertical_ ^ (axis == 1);
    float combinedPadding = axis == 0 ? padding_.left + padding_.right : padding_.top + padding_.bottom;
    float innerSize = size - combinedPadding;
    auto children = LayoutChildren();
    if (alongOther) {
        for (UIObject* child : children) {
            float mn, pref, flex;
            ChildSizes(*child, axis, control, childForceExpand_[axis], mn, pref, flex);
            // With an inner size of 80, a min of 20 and a preferred size of 50, a rigid child gets
            // 50 and a flexible one 80.
            float required = ClampLikeUnity(innerSize, mn, flex > 0 ? size : pref);
            float start = StartOffset(axis, required);
            if (control) {
                PlaceChild(*child, axis, start, required);
            } else {
                // The child keeps its size and is aligned within its slot: 40 in a slot of 80 at
                // alignment 0.5 starts 20 past the slot's start.
                float own = child->Transform().SizeDelta()[axis];
                PlaceChild(*child, axis, start + (required - own) * alignment, own);
            }
        }
        return;
    }
    float pos = axis == 0 ? padding_.left : padding_.top;
    float flexibleMultiplier = 0;
    float surplus = size - totalPreferred_[axis];
    if (surplus > 0) {
        // With nothing flexible, the row or column moves as a block. The padding is taken off
        // first because StartOffset adds it again.
        if (totalFlexible_[axis] == 0)
            pos = StartOffset(axis, totalPreferred_[axis] - combinedPadding);
        else if (totalFlexible_[axis] > 0)
            flexibleMultiplier = surplus / totalFlexible_[axis];
    }
    // Fraction of the way from min to preferred. Totals of 60 and 100 in a size of 80 give 0.5, so
    // a child with min 20 and preferred 40 gets 30. Below the total min it stays 0 and the
    // children overflow. Equal totals skip the division by zero.
    float minMaxLerp = 0;
    if (totalMin_[axis] != totalPreferred_[axis])
        minMaxLerp =
            std::clamp((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]), 0.0f, 1.0f);
    for (UIObject* child : children) {
        float mn, pref, flex;
        ChildSizes(*child, axis, control, childForceExpand_[axis], mn, pref, flex);
        // The flexible share comes on top of the preferred size: a surplus of 60 over a flexible
        // total of 3 gives a multiplier of 20, so a child with flexible 2 grows by 40.
        float childSize = mn + (pref - mn) * minMaxLerp + flex * flexibleMultiplier;
        if (control) {
            PlaceChild(*child, axis, pos, childSize);
        } else {
            float own = child->Transform().SizeDelta()[axis];
            PlaceChild(*child, axis, pos + (childSize - own) * alignment, own);
        }
        // Advances by the slot, not by the child's own size, so uncontrolled children stay in step
        // with the totals.
        pos += childSize + spacing_;
    }
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    CalcAlongAxis(0);
}
void LayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1);
}
void LayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0);
}
void LayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1);
}

// --- ContentSizeFitter

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
    fit_[0] = mode;
    UIObject::MarkLayoutDirty();
}
void ContentSizeFitter::SetVerticalFit(FitMode mode) {
    fit_[1] = mode;
    UIObject::MarkLayoutDirty();
}
void ContentSizeFitter::OnEnable() {
    UIObject::MarkLayoutDirty();
}
void ContentSizeFitter::OnDisable() {
    UIObject::MarkLayoutDirty();
}

// Reads the hints of its own object, such as the totals of a group beside it, which CalcInputs has
// already refreshed for this axis. The anchored position is kept, so the object grows or shrinks
// around its pivot.
void ContentSizeFitter::Fit(int axis) {
    Axis a = static_cast<Axis>(axis);
    switch (fit_[axis]) {
        case FitMode::Unconstrained:
            return;
        case FitMode::MinSize:
            Transform().SetSizeWithCurrentAnchors(a, LayoutUtility::GetMinSize(Object(), a));
            return;
        case FitMode::PreferredSize:
            Transform().SetSizeWithCurrentAnchors(a, LayoutUtility::GetPreferredSize(Object(), a));
            return;
    }
}

void ContentSizeFitter::SetLayoutHorizontal() {
    Fit(0);
}
void ContentSizeFitter::SetLayoutVertical() {
    Fit(1);
}

// --- AspectRatioFitter

void AspectRatioFitter::SetAspectMode(AspectMode mode) {
    mode_ = mode;
    UIObject::MarkLayoutDirty();
}
void AspectRatioFitter::SetAspectRatio(float ratio) {
    ratio_ = ratio;
    UIObject::MarkLayoutDirty();
}
void AspectRatioFitter::OnEnable() {
    UIObject::MarkLayoutDirty();
}
void AspectRatioFitter::OnDisable() {
    UIObject::MarkLayoutDirty();
}

// The ratio is width divided by height. Zero or a negative value turns the fitter off, which also
// keeps it out of the divisions below.
void AspectRatioFitter::Apply(int axis) {
    if (ratio_ <= 0) return;
    RectTransform& t = Transform();
    switch (mode_) {
        case AspectMode::None:
            return;
        case AspectMode::WidthControlsHeight:
            // Waits for the vertical axis because the width is settled by then: width 200 at ratio
            // 2 gives height 100.
            if (axis == 1) t.SetSizeWithCurrentAnchors(Axis::Vertical, t.LocalRect().width / ratio_);
            return;
        case AspectMode::HeightControlsWidth:
            // Acts during the horizontal axis, so it uses the height as it stands before this pass
            // places anything vertically.
            if (axis == 0) t.SetSizeWithCurrentAnchors(Axis::Horizontal, t.LocalRect().height * ratio_);
            return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            // Both axis calls do the full work; the second repeats it with the parent height that
            // the vertical placement has just set.
            Vec2 parent = t.ParentRect().Size();
            t.SetAnchorMin({0, 0});
            t.SetAnchorMax({1, 1});
            Vec2 sizeDelta{0, 0};
            // For a parent of 200 by 100 and ratio 1, fitting takes the else branch, x = -100,
            // giving 100 by 100. Enveloping takes the first, y = 100, giving 200 by 200.
            if ((parent.y * ratio_ < parent.x) ^ (mode_ == AspectMode::FitInParent))
                sizeDelta.y = parent.x / ratio_ - parent.y;
            else
                sizeDelta.x = parent.y * ratio_ - parent.x;
            // Centred: anchored position 0 with the pivot's share of the size change.
            Vec2 p = t.Pivot();
            // With the anchors stretched over the parent, the offsets must differ by sizeDelta: x
            // = -100 and pivot 0.5 give 50 and -50.
            t.SetOffsetMin({-sizeDelta.x * p.x, -sizeDelta.y * p.y});
            t.SetOffsetMax({sizeDelta.x * (1 - p.x), sizeDelta.y * (1 - p.y)});
            return;
        }
    }
}

void AspectRatioFitter::SetLayoutHorizontal() {
    Apply(0);
}
void AspectRatioFitter::SetLayoutVertical() {
    Apply(1);
}

}  // namespace steplog
