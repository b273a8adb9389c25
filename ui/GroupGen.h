/*
 * Gives builder chains typed steps for layout groups and for components that derive an object's
 * size. Each class is built from an existing ObjGen and exposes its component through the public
 * pointer c, so code can leave the chain and work on the component directly. The setters return
 * the same builder by reference. Named shortcuts reduce to one setter per class, Align for the
 * groups and Mode for the aspect ratio fitter.
 */
#pragma once
// Layout group and fitter builders. A group starts with the child alignment its object's anchors
// suggest (ObjGen::SupposedAnchor); Align and the shortcuts override it.

#include <climits>

#include "platform/engine/AspectRatioFitter.h"
#include "platform/engine/ContentSizeFitter.h"
#include "platform/engine/LayoutGroup.h"
#include "ui/ObjGen.h"

namespace steplog {

// The short shortcut names (UpL, MidC) differ from those of VerticalGroupGen (UpperLeft,
// MiddleCenter), so changing a chain from one group to the other means renaming these calls.
class HorizontalGroupGen : public ObjGen {
public:
    HorizontalGroupGen(const ObjGen& objGen, bool childControlW, bool childControlH, bool childForceExpandW,
                       bool childForceExpandH);

    // The class declares no destructor that frees this, and a copied builder points at the same
    // component.
    HorizontalLayoutGroup* c = nullptr;

    HorizontalGroupGen& Spacing(float spacing);
    // INT_MIN leaves that side's padding unchanged.
    HorizontalGroupGen& Padding(int l = INT_MIN, int r = INT_MIN, int t = INT_MIN, int b = INT_MIN);
    HorizontalGroupGen& Align(TextAnchor alignment);
    HorizontalGroupGen& UpL() { return Align(TextAnchor::UpperLeft); }
    HorizontalGroupGen& UpC() { return Align(TextAnchor::UpperCenter); }
    HorizontalGroupGen& UpR() { return Align(TextAnchor::UpperRight); }
    HorizontalGroupGen& MidL() { return Align(TextAnchor::MiddleLeft); }
    HorizontalGroupGen& MidC() { return Align(TextAnchor::MiddleCenter); }
    HorizontalGroupGen& MidR() { return Align(TextAnchor::MiddleRight); }
    HorizontalGroupGen& LowL() { return Align(TextAnchor::LowerLeft); }
    HorizontalGroupGen& LowC() { return Align(TextAnchor::LowerCenter); }
    HorizontalGroupGen& LowR() { return Align(TextAnchor::LowerRight); }
    // Sizes the object's width to the group's preferred width.
    HorizontalGroupGen& Fit();
};

class VerticalGroupGen : public ObjGen {
public:
    VerticalGroupGen(const ObjGen& objGen, bool childControlW, bool childControlH, bool childForceExpandW,
                     bool childForceExpandH);

    // ItemsList looks for this component on its content and reads spacing and padding when a
    // virtual fill begins; later changes reach its row placement only with the next fill.
    VerticalLayoutGroup* c = nullptr;

    VerticalGroupGen& Spacing(float spacing);
    // Padding(8, 8) passes INT_MIN for the last two arguments, which leaves 0 usable as a real
    // padding.
    VerticalGroupGen& Padding(int l = INT_MIN, int r = INT_MIN, int t = INT_MIN, int b = INT_MIN);
    VerticalGroupGen& Align(TextAnchor alignment);
    VerticalGroupGen& UpperLeft() { return Align(TextAnchor::UpperLeft); }
    VerticalGroupGen& UpperCenter() { return Align(TextAnchor::UpperCenter); }
    VerticalGroupGen& UpperRight() { return Align(TextAnchor::UpperRight); }
    VerticalGroupGen& MiddleLeft() { return Align(TextAnchor::MiddleLeft); }
    VerticalGroupGen& MiddleCenter() { return Align(TextAnchor::MiddleCenter); }
    VerticalGroupGen& MiddleRight() { return Align(TextAnchor::MiddleRight); }
    VerticalGroupGen& LowerLeft() { return Align(TextAnchor::LowerLeft); }
    VerticalGroupGen& LowerCenter() { return Align(TextAnchor::LowerCenter); }
    VerticalGroupGen& LowerRight() { return Align(TextAnchor::LowerRight); }
    // Sizes the object's height to the group's preferred height.
    VerticalGroupGen& Fit();
};

class AspectRatioFitterGen : public ObjGen {
public:
    explicit AspectRatioFitterGen(const ObjGen& objGen);

    AspectRatioFitter* c = nullptr;

    // Ref cannot bind to the raw pointer parameter, hence the local; Get(made) picks the overload
    // below and does not recurse.
    AspectRatioFitterGen& Get(Ref<AspectRatioFitter>& out) {
        AspectRatioFitter* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    AspectRatioFitterGen& Get(AspectRatioFitter*& out) {
        out = c;
        return *this;
    }
    AspectRatioFitterGen& WidthControlsHeight() {
        return Mode(AspectRatioFitter::AspectMode::WidthControlsHeight);
    }
    AspectRatioFitterGen& HeightControlsWidth() {
        return Mode(AspectRatioFitter::AspectMode::HeightControlsWidth);
    }
    AspectRatioFitterGen& FitInParent() { return Mode(AspectRatioFitter::AspectMode::FitInParent); }
    AspectRatioFitterGen& EnvelopeParent() { return Mode(AspectRatioFitter::AspectMode::EnvelopeParent); }
    AspectRatioFitterGen& Ratio(float ratio);

private:
    // Private, so a further mode needs its own public method here or has to be set on c.
    AspectRatioFitterGen& Mode(AspectRatioFitter::AspectMode mode);
};

class ContentSizeFitterGen : public ObjGen {
public:
    explicit ContentSizeFitterGen(const ObjGen& objGen);

    ContentSizeFitter* c = nullptr;

    // ItemsList recycles rows only when its content has a fitter whose vertical fit is
    // PreferredSize.
    ContentSizeFitterGen& VerticalPreferred();
    ContentSizeFitterGen& HorizontalPreferred();
};

}  // namespace steplog
