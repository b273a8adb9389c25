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
    // An unturned picture reaching past the clip (a photo moved and zoomed in its frame) is cut to
    // the clip first, its texture coordinates with it: SDL's software renderer can read past the
    // texture for textured triangles far outside its clip rectangle.
    const bool upright =
        corners[0].x == corners[1].x && corners[1].y == corners[2].y && corners[2].x == corners[3].x;
    if (upright) {
        const Rect c = context.CurrentClip();
        const float s = context.Scale();
        const float cx0 = c.XMin() * s, cx1 = c.XMax() * s;
        const float cy0 = context.PixelHeight() - c.YMax() * s, cy1 = context.PixelHeight() - c.YMin() * s;
        const float xl = corners[0].x, xr = corners[3].x, yb = corners[0].y, yt = corners[1].y;
        auto clampX = [&](float x) { return std::clamp(x, cx0, cx1); };
        auto clampY = [&](float y) { return std::clamp(y, cy0, cy1); };
        const float xa = clampX(xl), xb = clampX(xr), ya = clampY(yb), yc = clampY(yt);
        if (xa == xb || ya == yc) return;
        if (xa != xl || xb != xr || ya != yb || yc != yt) {
            auto u = [&](float x) { return uv_.XMin() + (x - xl) / (xr - xl) * (uv_.XMax() - uv_.XMin()); };
            // Texture v runs from the top (YMin) to the bottom (YMax).
            auto v = [&](float y) { return uv_.YMin() + (y - yt) / (yb - yt) * (uv_.YMax() - uv_.YMin()); };
            const Vec2 cut[4] = {{xa, ya}, {xa, yc}, {xb, yc}, {xb, ya}};
            context.DrawQuad(texture_->Get(), cut, color, Rect{u(xa), v(yc), u(xb) - u(xa), v(ya) - v(yc)});
            return;
        }
    }
    context.DrawQuad(texture_->Get(), corners, color, uv_);
}

}  // namespace steplog
