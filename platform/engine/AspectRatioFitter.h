#pragma once
// Keeps its own object at an aspect ratio during the layout pass.

#include "platform/engine/Component.h"
#include "platform/engine/LayoutElement.h"

namespace steplog {

// Keeps width / height = aspectRatio.
//   WidthControlsHeight: height follows the width; HeightControlsWidth: the other way;
//   FitInParent: as large as fits inside the parent, centred; EnvelopeParent: as small as covers it.
class AspectRatioFitter : public Component, public LayoutController {
    STEPLOG_COMPONENT(AspectRatioFitter)
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
    AspectMode Mode() const { return mode_; }
    void SetAspectMode(AspectMode mode);
    float AspectRatio() const { return ratio_; }
    void SetAspectRatio(float ratio);

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply(int axis);
    AspectMode mode_ = AspectMode::None;
    float ratio_ = 1;
};

}  // namespace steplog
