#pragma once
// A rounded rectangle drawn from triangles: per-corner radii, a border (0 = filled), and an
// anti-aliased soft edge `falloff` units wide. A radius larger than half a side is reduced so the
// end becomes fully round (a pill); the radii of two corners sharing a side never overlap.

#include <vector>

#include "platform/engine/Graphic.h"
#include "platform/engine/RenderContext.h"

namespace steplog {

struct CornerRadii {
    float topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
    bool operator==(const CornerRadii&) const = default;
};

class RoundedImage : public Graphic {
    STEPLOG_COMPONENT(RoundedImage)
public:
    CornerRadii Radii() const { return radii_; }
    void SetRadii(CornerRadii radii) { radii_ = radii; }
    // One radius for all corners.
    void SetUniformRadius(float radius) { radii_ = {radius, radius, radius, radius}; }
    // In the order top-left, top-right, bottom-left, bottom-right.
    void SetFreeRadii(float topLeft, float topRight, float bottomLeft, float bottomRight) {
        radii_ = {topLeft, topRight, bottomLeft, bottomRight};
    }
    // Outline width in UI units; 0 draws the rectangle filled.
    float BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(float width) { borderWidth_ = width; }
    // Width of the soft edge in UI units (the alpha falls from full to 0 across it).
    float FalloffDistance() const { return falloff_; }
    void SetFalloffDistance(float distance) { falloff_ = distance; }

    // The radii actually drawn for a rectangle of that size (limited to half of each side).
    static CornerRadii EffectiveRadii(CornerRadii radii, Vec2 size);

    void Draw(RenderContext& context, const Affine2D& localToPixels) override;

private:
    CornerRadii radii_;
    float borderWidth_ = 0;
    float falloff_ = 1;
    // Geometry cached between frames while shape, colour and placement stay the same.
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> cacheKey_;
};

}  // namespace steplog
