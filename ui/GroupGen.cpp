/*
 * Implements the layout builders as thin handles: a constructor copies the object handle, adds its
 * component to that object and keeps a pointer in `c`, and the chained setters write straight to
 * that component and return the builder. The Make methods of ObjGen at the end are the usual way
 * in. Because constructing a builder adds a component, make one per object and keep it for later
 * changes.
 */
#include "ui/GroupGen.h"

namespace steplog {
namespace {

// Writes all five settings, so the result does not depend on the defaults of the component.
void SetupGroup(LayoutGroup& group, TextAnchor alignment, bool cw, bool ch, bool fw, bool fh) {
    group.SetChildControlWidth(cw);
    group.SetChildControlHeight(ch);
    group.SetChildForceExpandWidth(fw);
    group.SetChildForceExpandHeight(fh);
    group.SetChildAlignment(alignment);
}

// Starts from the current padding and replaces only the sides that are given: 8 on all sides
// followed by a top of 4 gives 8, 8, 4, 8 for left, right, top and bottom.
void SetPadding(LayoutGroup& group, int l, int r, int t, int b) {
    steplog::Padding p = group.GetPadding();
    if (l != INT_MIN) p.left = l;
    if (r != INT_MIN) p.right = r;
    if (t != INT_MIN) p.top = t;
    if (b != INT_MIN) p.bottom = b;
    group.SetPadding(p);
}

// Reuses a fitter already on the object, so Fit can be called again or after MakeContentSizeFitter
// without adding a second one.
ContentSizeFitter& FitterOf(UIObject& object) {
    if (auto* fitter = object.GetComponent<ContentSizeFitter>()) return *fitter;
    return object.AddComponent<ContentSizeFitter>();
}

}  // namespace

HorizontalGroupGen::HorizontalGroupGen(const ObjGen& objGen, bool cw, bool ch, bool fw, bool fh)
    : ObjGen(objGen) {
    c = &obj->AddComponent<HorizontalLayoutGroup>();
    SetupGroup(*c, SupposedAnchor(), cw, ch, fw, fh);
}

HorizontalGroupGen& HorizontalGroupGen::Spacing(float spacing) {
    c->SetSpacing(spacing);
    return *this;
}

HorizontalGroupGen& HorizontalGroupGen::Padding(int l, int r, int t, int b) {
    SetPadding(*c, l, r, t, b);
    return *this;
}

HorizontalGroupGen& HorizontalGroupGen::Align(TextAnchor alignment) {
    c->SetChildAlignment(alignment);
    return *this;
}

// Touches only the horizontal fit; the height stays under the control of whatever set it before.
HorizontalGroupGen& HorizontalGroupGen::Fit() {
    FitterOf(*obj).SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    return *this;
}

VerticalGroupGen::VerticalGroupGen(const ObjGen& objGen, bool cw, bool ch, bool fw, bool fh)
    : ObjGen(objGen) {
    c = &obj->AddComponent<VerticalLayoutGroup>();
    SetupGroup(*c, SupposedAnchor(), cw, ch, fw, fh);
}

VerticalGroupGen& VerticalGroupGen::Spacing(float spacing) {
    c->SetSpacing(spacing);
    return *this;
}

VerticalGroupGen& VerticalGroupGen::Padding(int l, int r, int t, int b) {
    SetPadding(*c, l, r, t, b);
    return *this;
}

VerticalGroupGen& VerticalGroupGen::Align(TextAnchor alignment) {
    c->SetChildAlignment(alignment);
    return *this;
}

VerticalGroupGen& VerticalGroupGen::Fit() {
    FitterOf(*obj).SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    return *this;
}

AspectRatioFitterGen::AspectRatioFitterGen(const ObjGen& objGen) : ObjGen(objGen) {
    c = &obj->AddComponent<AspectRatioFitter>();
}

AspectRatioFitterGen& AspectRatioFitterGen::Mode(AspectRatioFitter::AspectMode mode) {
    c->SetAspectMode(mode);
    return *this;
}

AspectRatioFitterGen& AspectRatioFitterGen::Ratio(float ratio) {
    c->SetAspectRatio(ratio);
    return *this;
}

// Adds a fitter without looking for an existing one, unlike FitterOf, so use it on an object that
// has none.
ContentSizeFitterGen::ContentSizeFitterGen(const ObjGen& objGen) : ObjGen(objGen) {
    c = &obj->AddComponent<ContentSizeFitter>();
}

ContentSizeFitterGen& ContentSizeFitterGen::VerticalPreferred() {
    c->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    return *this;
}

ContentSizeFitterGen& ContentSizeFitterGen::HorizontalPreferred() {
    c->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    return *this;
}

HorizontalGroupGen ObjGen::MakeHorizontalGroup(bool cw, bool ch, bool fw, bool fh) {
    return HorizontalGroupGen(*this, cw, ch, fw, fh);
}

VerticalGroupGen ObjGen::MakeVerticalGroup(bool cw, bool ch, bool fw, bool fh) {
    return VerticalGroupGen(*this, cw, ch, fw, fh);
}

AspectRatioFitterGen ObjGen::MakeAspectRatioFitter() {
    return AspectRatioFitterGen(*this);
}

ContentSizeFitterGen ObjGen::MakeContentSizeFitter() {
    return ContentSizeFitterGen(*this);
}

}  // namespace steplog
