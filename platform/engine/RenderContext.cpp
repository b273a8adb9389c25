/*
 * Turns drawing requests into SDL renderer calls. Clip rectangles are kept in world units on a
 * stack and converted to whole pixels whenever the stack changes, while the drawing methods take
 * coordinates already in pixels. Quads go through the general triangle path; fills and copies call
 * SDL directly. Each drawing path applies the shared alpha multiplier itself, so callers pass
 * colours without it. With a null renderer nothing is drawn or counted, but the clip stack and
 * visibility tests still work.
 */
#include "platform/engine/RenderContext.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace steplog {

// The renderer is borrowed and may be null. The scale must not be zero, since the screen's world
// size is found by dividing by it.
RenderContext::RenderContext(SDL_Renderer* renderer, int pixelWidth, int pixelHeight, float pixelsPerUnit)
    : renderer_(renderer), pixelWidth_(pixelWidth), pixelHeight_(pixelHeight), scale_(pixelsPerUnit) {}

Affine2D RenderContext::WorldToPixels() const {
    // Flips y about the screen height: at scale 2 and height 1000, world y 0 maps to pixel 1000
    // and world y 500 to pixel 0.
    return {scale_, 0, 0, -scale_, 0, static_cast<float>(pixelHeight_)};
}

Rect RenderContext::ScreenWorldRect() const {
    return {0, 0, pixelWidth_ / scale_, pixelHeight_ / scale_};
}

Rect RenderContext::CurrentClip() const {
    return clips_.empty() ? ScreenWorldRect() : clips_.back();
}

void RenderContext::PushClip(const Rect& worldRect) {
    // Each entry is already cut by those below it, so the top alone is the full clip and popping
    // restores the previous one.
    clips_.push_back(CurrentClip().Intersect(worldRect));
    ApplyClip();
}

void RenderContext::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

void RenderContext::ApplyClip() {
    if (!renderer_) return;
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const Rect& c = clips_.back();
    // Edges round outward so that partly covered pixels stay drawable: at scale 1.5, world x 3 to
    // 5 is 4.5 to 7.5 and becomes 4 to 8. In y the world maximum gives the top edge.
    int x0 = static_cast<int>(std::floor(c.XMin() * scale_));
    int x1 = static_cast<int>(std::ceil(c.XMax() * scale_));
    int y0 = static_cast<int>(std::floor(pixelHeight_ - c.YMax() * scale_));
    int y1 = static_cast<int>(std::ceil(pixelHeight_ - c.YMin() * scale_));
    SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (r.w == 0 || r.h == 0) r = {-10, -10, 1, 1};  // nothing visible; SDL treats 0 size as "no clip"
    SDL_RenderSetClipRect(renderer_, &r);
}

namespace {
Uint8 ToByte(float v) {
    // Adding 0.5 rounds to nearest, as the cast truncates: 0.5 gives 128.
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

void RenderContext::DrawTriangles(SDL_Texture* texture, const std::vector<Vertex>& vertices,
                                  const std::vector<int>& indices) {
    if (!renderer_ || vertices.empty()) return;
    // Kept between calls to reuse its storage; every element is overwritten below.
    static std::vector<SDL_Vertex> scratch;
    scratch.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        scratch[i].position = {v.position.x, v.position.y};
        scratch[i].color = {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b),
                            ToByte(v.color.a * alpha_)};
        scratch[i].tex_coord = {v.uv.x, v.uv.y};
    }
    // Without indices, SDL takes the vertices in order, three per triangle, and the count below
    // follows the same rule.
    SDL_RenderGeometry(renderer_, texture, scratch.data(), static_cast<int>(scratch.size()),
                       indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>((indices.empty() ? vertices.size() : indices.size()) / 3);
}

void RenderContext::DrawQuad(SDL_Texture* texture, const Vec2 corners[4], Color color, Rect uv) {
    // corners: lower-left, upper-left, upper-right, lower-right; v = 0 is the picture's top.
    static std::vector<Vertex> v(4);
    // Both triangles share the diagonal from lower-left to upper-right.
    static const std::vector<int> idx{0, 1, 2, 0, 2, 3};
    v[0] = {corners[0], color, {uv.XMin(), uv.YMax()}};
    v[1] = {corners[1], color, {uv.XMin(), uv.YMin()}};
    v[2] = {corners[2], color, {uv.XMax(), uv.YMin()}};
    v[3] = {corners[3], color, {uv.XMax(), uv.YMax()}};
    DrawTriangles(texture, v, idx);
}

void RenderContext::CopyRect(SDL_Texture* texture, const Rect& pixels, Color color, Rect uv) {
    if (!renderer_ || !texture || pixels.width <= 0 || pixels.height <= 0 || uv.width <= 0 || uv.height <= 0)
        return;
    int w = 0, h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return;
    // Whole texels: the source widened to them, the destination by as much, so that the picture
    // stays where the rectangle puts it (the clip cuts what the widening adds).
    const float perTexelX = pixels.width / (uv.width * static_cast<float>(w));
    const float perTexelY = pixels.height / (uv.height * static_cast<float>(h));
    const float u0 = uv.XMin() * static_cast<float>(w), u1 = uv.XMax() * static_cast<float>(w);
    const float v0 = uv.YMin() * static_cast<float>(h), v1 = uv.YMax() * static_cast<float>(h);
    // With 100 texels and u from 0.125 to 0.375, the span 12.5 to 37.5 widens to 12 to 38. Drawn
    // 50 pixels wide, a texel is 2 pixels, so the destination starts 1 pixel earlier and is 52
    // wide. Clamping drops parts outside the texture, and the destination shrinks to match.
    const int tx0 = std::clamp(static_cast<int>(std::floor(u0)), 0, w);
    const int tx1 = std::clamp(static_cast<int>(std::ceil(u1)), 0, w);
    const int ty0 = std::clamp(static_cast<int>(std::floor(v0)), 0, h);
    const int ty1 = std::clamp(static_cast<int>(std::ceil(v1)), 0, h);
    if (tx1 <= tx0 || ty1 <= ty0) return;
    SDL_Rect src{tx0, ty0, tx1 - tx0, ty1 - ty0};
    SDL_FRect dst{pixels.XMin() + (static_cast<float>(tx0) - u0) * perTexelX,
                  pixels.YMin() + (static_cast<float>(ty0) - v0) * perTexelY,
                  static_cast<float>(src.w) * perTexelX, static_cast<float>(src.h) * perTexelY};
    SDL_SetTextureColorMod(texture, ToByte(color.r), ToByte(color.g), ToByte(color.b));
    SDL_SetTextureAlphaMod(texture, ToByte(color.a * alpha_));
    SDL_RenderCopyF(renderer_, texture, &src, &dst);
    // Triangles take their colour from their vertices: the texture's own stays white.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    ++stats_.drawCalls;
}

bool RenderContext::IsVisiblePixels(const Rect& px) const {
    Rect c = CurrentClip();
    // Flipping y makes the clip's world top its pixel y.
    Rect clipPx{c.XMin() * scale_, pixelHeight_ - c.YMax() * scale_, c.width * scale_, c.height * scale_};
    return clipPx.Overlaps(px);
}

void RenderContext::FillRect(const Rect& px, Color color) {
    if (!renderer_) return;
    float a = color.a * alpha_;
    if (a <= 0) return;
    // Rounding edges rather than sizes lets neighbours meet exactly: 0 to 10.4 and 10.4 to 20
    // become 0 to 10 and 10 to 20. A sliver from 3.1 to 3.4 vanishes.
    float x0 = std::round(px.XMin()), y0 = std::round(px.YMin()), x1 = std::round(px.XMax()),
          y1 = std::round(px.YMax());
    if (x1 <= x0 || y1 <= y0) return;
    SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
    SDL_SetRenderDrawColor(renderer_, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(a));
    SDL_SetRenderDrawBlendMode(renderer_, a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderFillRectF(renderer_, &r);
    // The blend mode stays set on the renderer, and untextured triangles use it; left at none,
    // their soft edges would turn solid.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    ++stats_.drawCalls;
}

void RenderContext::CopyTexture(SDL_Texture* texture, const Rect& px, Color color) {
    if (!renderer_ || !texture) return;
    float a = color.a * alpha_;
    if (a <= 0) return;
    SDL_FRect r{px.x, px.y, px.width, px.height};
    SDL_SetTextureColorMod(texture, ToByte(color.r), ToByte(color.g), ToByte(color.b));
    SDL_SetTextureAlphaMod(texture, ToByte(a));
    SDL_RenderCopyF(renderer_, texture, nullptr, &r);
    ++stats_.drawCalls;
}

// Returns a reference so callers can change the count, which is shared by all contexts and
// separate from the frame statistics.
uint64_t& RenderContext::TextRasterizationCount() {
    static uint64_t count = 0;
    return count;
}

}  // namespace steplog
