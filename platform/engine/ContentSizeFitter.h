#pragma once
// Sizes its own object to its content during the layout pass.

#include "platform/engine/Component.h"
#include "platform/engine/LayoutElement.h"

namespace steplog {

// Sets the object's size on each axis to its min or preferred size (as its layout sources,
// e.g. its own layout group or text, report it). Unconstrained leaves that axis alone.
class ContentSizeFitter : public Component, public LayoutController {
    STEPLOG_COMPONENT(ContentSizeFitter)
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode HorizontalFit() const { return fit_[0]; }
    FitMode VerticalFit() const { return fit_[1]; }
    void SetHorizontalFit(FitMode mode);
    void SetVerticalFit(FitMode mode);

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Fit(int axis);
    FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

}  // namespace steplog
