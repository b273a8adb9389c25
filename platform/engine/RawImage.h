#pragma once
// A picture made by the program (a camera frame, a photo being read): pixels set from memory and
// uploaded again whenever they change. Rotation and mirroring come from the object's rect
// transform (local rotation, negative scale); uvRect shows part of the picture.

#include <memory>

#include "platform/engine/Graphic.h"
#include "platform/engine/Texture.h"

namespace steplog {

class RawImage : public Graphic {
    STEPLOG_COMPONENT(RawImage)
public:
    RawImage() = default;
    RawImage(const RawImage& other);

    // Takes the pixels (RGBA, row 0 at the top); the texture is made again at the next draw.
    void SetPixels(PixelImage image);
    const PixelImage& Pixels() const { return image_; }
    // The part of the picture shown, in fractions (0,0 = top-left).
    Rect UvRect() const { return uv_; }
    void SetUvRect(Rect uv) { uv_ = uv; }

    void Draw(RenderContext& context, const Affine2D& localToPixels) override;

private:
    PixelImage image_;
    Rect uv_{0, 0, 1, 1};
    std::shared_ptr<Texture> texture_;
    bool dirty_ = true;
};

}  // namespace steplog
