#include "platform/engine/RawImage.h"

#include "platform/engine/RenderContext.h"
#include "platform/engine/UIObject.h"

namespace steplog {

RawImage::RawImage(const RawImage& other) : Graphic(other), image_(other.image_), uv_(other.uv_) {}

void RawImage::SetPixels(PixelImage image) {
    image_ = std::move(image);
    dirty_ = true;
}

void RawImage::Draw(RenderContext& context, const Affine2D& localToPixels) {
    Rect r = Transform().LocalRect();
    Color color = EffectiveColor();
    if (image_.Empty() || r.width <= 0 || r.height <= 0 || color.a <= 0) return;
    if (dirty_ || !texture_ || !texture_->Valid()) {
        // A picture of the same size replaces the texture's pixels (no new texture per frame);
        // a texture shared with a copy of this image is never written.
        if (!(texture_ && texture_.use_count() == 1 && texture_->Update(image_)))
            texture_ = std::make_shared<Texture>(Texture::FromImage(image_));
        dirty_ = false;
    }
    Vec2 corners[4] = {localToPixels.Apply({r.XMin(), r.YMin()}), localToPixels.Apply({r.XMin(), r.YMax()}),
                       localToPixels.Apply({r.XMax(), r.YMax()}), localToPixels.Apply({r.XMax(), r.YMin()})};
    context.DrawQuad(texture_->Get(), corners, color, uv_);
}

}  // namespace steplog
