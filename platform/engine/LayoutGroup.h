#pragma once
// Horizontal and vertical layout groups: place the active children that do not ignore layout in
// a row or column, inside the padding, with spacing between them.
//   childControlWidth/Height: the group sets the children's size on that axis from their hints;
//                             when off, a child keeps its size and only gets placed.
//   childForceExpandWidth/Height: every child counts as flexible (at least 1) on that axis.
// Along the main axis sizes go from min toward preferred as room allows, then the surplus is
// shared by flexible size; on the cross axis a controlled child gets the inner size clamped to
// its min (and to its preferred when not flexible). childAlignment places what is left over.
// The group is a layout source itself: its sizes are its children's plus padding and spacing.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/LayoutElement.h"

namespace steplog {

struct Padding {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const Padding&) const = default;
};

class LayoutGroup : public Component, public LayoutSource, public LayoutController {
public:
    Padding GetPadding() const { return padding_; }
    void SetPadding(Padding padding);
    float Spacing() const { return spacing_; }
    void SetSpacing(float spacing);
    TextAnchor ChildAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor alignment);
    bool ChildControlWidth() const { return childControl_[0]; }
    bool ChildControlHeight() const { return childControl_[1]; }
    bool ChildForceExpandWidth() const { return childForceExpand_[0]; }
    bool ChildForceExpandHeight() const { return childForceExpand_[1]; }
    void SetChildControlWidth(bool on);
    void SetChildControlHeight(bool on);
    void SetChildForceExpandWidth(bool on);
    void SetChildForceExpandHeight(bool on);
    // Reverses the order in which children are placed.
    bool ReverseArrangement() const { return reverse_; }
    void SetReverseArrangement(bool on);

    // LayoutSource
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    float MinWidth() const override { return totalMin_[0]; }
    float PreferredWidth() const override { return totalPreferred_[0]; }
    float FlexibleWidth() const override { return totalFlexible_[0]; }
    float MinHeight() const override { return totalMin_[1]; }
    float PreferredHeight() const override { return totalPreferred_[1]; }
    float FlexibleHeight() const override { return totalFlexible_[1]; }
    // LayoutController
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}
    LayoutGroup(const LayoutGroup&) = default;

private:
    void CalcAlongAxis(int axis);
    void SetChildrenAlongAxis(int axis);
    std::vector<UIObject*> LayoutChildren() const;
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;

    bool vertical_;
    Padding padding_;
    float spacing_ = 0;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    bool childControl_[2] = {true, true};
    bool childForceExpand_[2] = {true, true};
    bool reverse_ = false;
    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

class HorizontalLayoutGroup : public LayoutGroup {
    STEPLOG_COMPONENT(HorizontalLayoutGroup)
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

class VerticalLayoutGroup : public LayoutGroup {
    STEPLOG_COMPONENT(VerticalLayoutGroup)
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

}  // namespace steplog
