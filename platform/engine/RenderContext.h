#pragma once
// What a graphic sees while drawing: the SDL renderer, the current clip rectangle and the map
// from world units to pixels. Everything is drawn as textured or plain triangles
// (SDL_RenderGeometry), so rotated and scaled objects draw correctly.

#include <cstdint>
#include <vector>

#include "platform/base/Color.h"
#include "platform/engine/Geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace steplog {

struct Vertex {
    Vec2 position;  // pixels
    Color color;
    Vec2 uv;  // texture coordinates 0..1
};

class RenderContext {
public:
    RenderContext(SDL_Renderer* renderer, int pixelWidth, int pixelHeight, float pixelsPerUnit);

    SDL_Renderer* Renderer() const { return renderer_; }
    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
    // Pixels per UI unit (the canvas scale factor).
    float Scale() const { return scale_; }
    // World units (y up) -> pixels (y down).
    Affine2D WorldToPixels() const;
    // Screen rectangle in world units.
    Rect ScreenWorldRect() const;

    // Clipping by world-space rectangles (axis-aligned); nested clips intersect.
    void PushClip(const Rect& worldRect);
    void PopClip();
    // The current clip in world units (the screen when nothing clips).
    Rect CurrentClip() const;
    // Whether a world rectangle is (partly) inside the current clip: cheap culling.
    bool IsVisible(const Rect& worldRect) const { return CurrentClip().Overlaps(worldRect); }

    // Multiplies the alpha of what is drawn (fading groups); 1 by default.
    float AlphaMultiplier() const { return alpha_; }
    void SetAlphaMultiplier(float alpha) { alpha_ = alpha; }

    void DrawTriangles(SDL_Texture* texture, const std::vector<Vertex>& vertices,
                       const std::vector<int>& indices);
    // A textured quad: `corners` in pixels (lower-left, upper-left, upper-right, lower-right of
    // the picture as seen), uv rectangle in 0..1 with v = 0 the picture's top row.
    void DrawQuad(SDL_Texture* texture, const Vec2 corners[4], Color color, Rect uv = {0, 0, 1, 1});
    // The part `uv` of the texture stretched over the unturned rectangle `pixels` (x right, y
    // down), cut to the clip. A copy, not triangles: SDL's software renderer reads past a texture
    // for some textured triangles, but clips copies safely.
    void CopyRect(SDL_Texture* texture, const Rect& pixels, Color color, Rect uv = {0, 0, 1, 1});

    // Fast paths for axis-aligned pictures and rectangles, in pixels (y down). Opaque fills skip
    // blending.
    void FillRect(const Rect& pixels, Color color);
    void CopyTexture(SDL_Texture* texture, const Rect& pixels, Color color);
    // Whether a pixel rectangle (y down) meets the current clip.
    bool IsVisiblePixels(const Rect& pixels) const;
    // Whether a local-to-pixels map keeps rectangles axis-aligned and upright (y flipped once).
    static bool IsUpright(const Affine2D& m) { return m.b == 0 && m.c == 0 && m.a > 0 && m.d < 0; }
    // The pixel rectangle (y down) of a local rectangle under an upright map.
    static Rect ToPixelRect(const Affine2D& m, const Rect& local) {
        Vec2 p0 = m.Apply({local.XMin(), local.YMax()}), p1 = m.Apply({local.XMax(), local.YMin()});
        return Rect::FromMinMax(p0, p1);
    }

    // Counters for tests and benchmarks; reset each frame by the app.
    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int textRasterizations = 0;
    };
    Stats& FrameStats() { return stats_; }
    // Global counter of text rasterisations (Text increments it whenever it renders glyphs).
    static uint64_t& TextRasterizationCount();

private:
    void ApplyClip();

    SDL_Renderer* renderer_;
    int pixelWidth_;
    int pixelHeight_;
    float scale_;
    float alpha_ = 1;
    std::vector<Rect> clips_;
    Stats stats_;
};

}  // namespace steplog
