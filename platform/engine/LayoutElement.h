#pragma once
// Layout hints. Every component that implements LayoutSource tells its parent's layout group
// its min, preferred and flexible size; a value below 0 means "not set". The effective value of
// an object takes, among its sources with the highest priority that set the value, the largest
// (so several LayoutElement components combine: the largest value set wins). Text, Image and the
// layout groups are sources of priority 0; LayoutElement has priority 1.

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"

namespace steplog {

class UIObject;

struct LayoutSource {
    virtual ~LayoutSource() = default;
    // Called bottom-up before the values of that axis are read.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return -1; }
    virtual float PreferredWidth() const { return -1; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return -1; }
    virtual float PreferredHeight() const { return -1; }
    virtual float FlexibleHeight() const { return -1; }
    virtual int LayoutPriority() const { return 0; }
};

// Components that place things during the layout pass (groups, fitters); called top-down.
struct LayoutController {
    virtual ~LayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// The hints component: min, preferred and flexible width and height, and the ignore flag.
class LayoutElement : public Component, public LayoutSource {
    STEPLOG_COMPONENT(LayoutElement)
public:
    bool IgnoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool ignore);
    float MinWidth() const override { return minWidth_; }
    float MinHeight() const override { return minHeight_; }
    float PreferredWidth() const override { return preferredWidth_; }
    float PreferredHeight() const override { return preferredHeight_; }
    float FlexibleWidth() const override { return flexibleWidth_; }
    float FlexibleHeight() const override { return flexibleHeight_; }
    int LayoutPriority() const override { return priority_; }
    void SetMinWidth(float v);
    void SetMinHeight(float v);
    void SetPreferredWidth(float v);
    void SetPreferredHeight(float v);
    void SetFlexibleWidth(float v);
    void SetFlexibleHeight(float v);
    void SetLayoutPriority(int p);

    void OnEnable() override;
    void OnDisable() override;

private:
    bool ignoreLayout_ = false;
    float minWidth_ = -1, minHeight_ = -1;
    float preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    int priority_ = 1;
};

// Reading the effective hints of an object (what a layout group sees).
namespace LayoutUtility {
float GetMinSize(const UIObject& object, Axis axis);
float GetPreferredSize(const UIObject& object, Axis axis);  // at least the min size
float GetFlexibleSize(const UIObject& object, Axis axis);   // 0 when unset
bool IgnoresLayout(const UIObject& object);
}  // namespace LayoutUtility

// Runs the layout pass over a tree: horizontal inputs bottom-up, horizontal placement
// top-down, then the same vertically (so texts know their width before their height is asked).
// The app runs it once per frame when something changed; tests may call it directly.
void RunLayout(UIObject& root);

}  // namespace steplog
