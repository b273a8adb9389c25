/*
 * Draws a tinted sprite, or a plain coloured rectangle when there is no texture. Draw chooses
 * between a nine-cell sliced sprite and a single one, optionally fitted to its aspect ratio.
 * Upright maps go to the context's rectangle calls, while sliced sprites and other maps become
 * triangles that Quad collects and Draw submits in one call.
 */
#include "platform/engine/Image.h"

#include <SDL.h>

#include "platform/engine/RenderContext.h"
#include "platform/engine/UIObject.h"

namespace steplog {

void Image::SetSprite(SpritePtr sprite) {
    sprite_ = std::move(sprite);
    // The preferred size comes from the sprite, so layout has to run again.
    UIObject::MarkLayoutDirty();
}

float Image::PreferredWidth() const {
    return sprite_ ? static_cast<float>(sprite_->Width()) : 0;
}
float Image::PreferredHeight() const {
    return sprite_ ? static_cast<float>(sprite_->Height()) : 0;
}

namespace {
void Quad(RenderContext& ctx, SDL_Texture* tex, const Affine2D& m, Rect local, Rect uv, Color color,
          std::vector<Vertex>& v, std::vector<int>& idx) {
    (void)ctx;
    (void)tex;
    // Indexes start after the vertices already present: a second quad uses 4, 5, 6, 4, 6, 7.
    int base = static_cast<int>(v.size());
    // Local y grows upward but v grows downward, so the bottom corners take the largest v.
    v.push_back({m.Apply({local.XMin(), local.YMin()}), color, {uv.XMin(), uv.YMax()}});
    v.push_back({m.Apply({local.XMin(), local.YMax()}), color, {uv.XMin(), uv.YMin()}});
    v.push_back({m.Apply({local.XMax(), local.YMax()}), color, {uv.XMax(), uv.YMin()}});
    v.push_back({m.Apply({local.XMax(), local.YMin()}), color, {uv.XMax(), uv.YMax()}});
    for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(base + i);
}
}  // namespace

void Image::Draw(RenderContext& context, const Affine2D& localToPixels) {
    Rect r = Transform().LocalRect();
    if (r.width <= 0 || r.height <= 0) return;
    Color color = EffectiveColor();
    if (color.a <= 0) return;
    // Kept between calls to reuse their memory and shared by every Image, hence the clearing; Draw
    // must not run on two threads at once.
    static std::vector<Vertex> v;
    static std::vector<int> idx;
    v.clear();
    idx.clear();
    SDL_Texture* tex = sprite_ ? sprite_->GetTexture().Get() : nullptr;
    bool upright = RenderContext::IsUpright(localToPixels);
    if (!tex && upright) {
        context.FillRect(RenderContext::ToPixelRect(localToPixels, r), color);
        return;
    }
    if (!tex) {
        Quad(context, nullptr, localToPixels, r, {0, 0, 1, 1}, color, v, idx);
        context.DrawTriangles(nullptr, v, idx);
        return;
    }
    float sw = static_cast<float>(sprite_->Width()), sh = static_cast<float>(sprite_->Height());
    SpriteBorder b = sprite_->Border();
    // A sliced sprite without borders falls through and is drawn whole.
    if (type_ == Type::Sliced && (b.left > 0 || b.right > 0 || b.top > 0 || b.bottom > 0)) {
        // Border sizes in units, shrunk when the rect is smaller than both borders.
        float l = b.left, rr = b.right, t = b.top, bo = b.bottom;
        if (l + rr > r.width && l + rr > 0) {
            // Borders of 30 and 30 in a width of 40 give k = 2/3 and 20 each, leaving nothing for
            // the middle.
            float k = r.width / (l + rr);
            l *= k;
            rr *= k;
        }
        if (t + bo > r.height && t + bo > 0) {
            float k = r.height / (t + bo);
            t *= k;
            bo *= k;
        }
        float xs[4] = {r.XMin(), r.XMin() + l, r.XMax() - rr, r.XMax()};
        float ys[4] = {r.YMin(), r.YMin() + bo, r.YMax() - t, r.YMax()};
        // Texture cuts use the unshrunk borders, so a shrunk corner shows its whole art scaled
        // down.
        float us[4] = {0, b.left / sw, 1 - b.right / sw, 1};
        float vs[4] = {1, 1 - b.bottom / sh, b.top / sh, 0};  // v = 0 is the top row
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                Rect cell = Rect::FromMinMax({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]});
                if (cell.width <= 0 || cell.height <= 0) continue;
                // vs falls as j rises, so vs[j + 1] is the smaller edge.
                Rect uv = Rect::FromMinMax({us[i], vs[j + 1]}, {us[i + 1], vs[j]});
                Quad(context, tex, localToPixels, cell, uv, color, v, idx);
            }
        context.DrawTriangles(tex, v, idx);
        return;
    }
    Rect target = r;
    if (preserveAspect_ && sw > 0 && sh > 0) {
        float ratio = sw / sh;
        // A 200 x 100 sprite in a 300 x 100 rect is limited by height: 200 wide, 50 in from the
        // left. In 200 x 200 it is limited by width: 100 high, 50 up.
        if (r.width / r.height > ratio) {
            float w = r.height * ratio;
            target = {r.x + (r.width - w) / 2, r.y, w, r.height};
        } else {
            float h = r.width / ratio;
            target = {r.x, r.y + (r.height - h) / 2, r.width, h};
        }
    }
    if (upright) {
        context.CopyTexture(tex, RenderContext::ToPixelRect(localToPixels, target), color);
        return;
    }
    Quad(context, tex, localToPixels, target, {0, 0, 1, 1}, color, v, idx);
    context.DrawTriangles(tex, v, idx);
}

}  // namespace steplog
