#pragma once
// Base of every component that draws: a colour (tint) and whether it catches pointer events
// (raycast target). The renderer calls Draw with the map from the object's own space (origin at
// its pivot, y up, UI units) to pixels; the object's rectangle is Transform().LocalRect().

#include "platform/base/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"

namespace steplog {

class RenderContext;

class Graphic : public Component {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    // Whether taps and drags land on this object (default true; even when fully transparent).
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    // Selectables tint their target graphic without touching its own colour.
    Color CrossFadeColor() const { return crossFade_; }
    void SetCrossFadeColor(Color tint) { crossFade_ = tint; }
    Color EffectiveColor() const {
        return {color_.r * crossFade_.r, color_.g * crossFade_.g, color_.b * crossFade_.b,
                color_.a * crossFade_.a};
    }

    virtual void Draw(RenderContext& context, const Affine2D& localToPixels) = 0;

private:
    Color color_ = Color::White();
    Color crossFade_ = Color::White();
    bool raycastTarget_ = true;
};

}  // namespace steplog
