#include "platform/engine/RawImage.h"

#include <algorithm>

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
    // An unturned picture (also one moved and zoomed past its frame's clip) is copied as a
    // rectangle: SDL's software renderer can read past the texture for textured triangles that
    // reach far outside its clip rectangle. A turned one is drawn as triangles.
    const bool upright =
        corners[0].x == corners[1].x && corners[1].y == corners[2].y && corners[2].x == corners[3].x;
    if (upright) {
        const float x0 = std::min(corners[0].x, corners[3].x), x1 = std::max(corners[0].x, corners[3].x);
        const float y0 = std::min(corners[0].y, corners[1].y), y1 = std::max(corners[0].y, corners[1].y);
        // Pixels run down, and the picture's top (v = YMin) is at the upper corners; a mirrored
        // rectangle (corners swapped) keeps the triangles.
        if (corners[1].y <= corners[0].y && corners[0].x <= corners[3].x) {
            context.CopyRect(texture_->Get(), Rect{x0, y0, x1 - x0, y1 - y0}, color, uv_);
            return;
        }
    }
    context.DrawQuad(texture_->Get(), corners, color, uv_);
}

}  // namespace steplog
