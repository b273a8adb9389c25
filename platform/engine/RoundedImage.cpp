#include "platform/engine/RoundedImage.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/UIObject.h"

namespace steplog {

CornerRadii RoundedImage::EffectiveRadii(CornerRadii radii, Vec2 size) {
    float limit = std::max(0.0f, std::min(size.x, size.y) / 2);
    auto clampR = [limit](float r) { return std::clamp(r, 0.0f, limit); };
    return {clampR(radii.topLeft), clampR(radii.topRight), clampR(radii.bottomLeft),
            clampR(radii.bottomRight)};
}

namespace {

constexpr float kPi = 3.14159265358979f;

// Points of the outline at `offset` (positive = outward) of a rounded rectangle, counter-clockwise
// from the bottom-right corner, with `segments` steps per corner (same count for every offset).
void Outline(const Rect& r, const CornerRadii& radii, float offset, const int segments[4],
             std::vector<Vec2>& out) {
    struct Corner {
        Vec2 center;
        float radius;
        float startAngle;
    };
    Corner corners[4] = {
        {{r.XMax() - radii.bottomRight, r.YMin() + radii.bottomRight}, radii.bottomRight, -kPi / 2},
        {{r.XMax() - radii.topRight, r.YMax() - radii.topRight}, radii.topRight, 0},
        {{r.XMin() + radii.topLeft, r.YMax() - radii.topLeft}, radii.topLeft, kPi / 2},
        {{r.XMin() + radii.bottomLeft, r.YMin() + radii.bottomLeft}, radii.bottomLeft, kPi},
    };
    for (int c = 0; c < 4; ++c) {
        const Corner& k = corners[c];
        float rad = std::max(0.0f, k.radius + offset);
        int n = segments[c];
        for (int i = 0; i <= n; ++i) {
            float a = k.startAngle + (kPi / 2) * i / n;
            if (k.radius <= 0) {
                // A square corner: its outline point moves diagonally.
                float dx = std::cos(k.startAngle) + std::cos(k.startAngle + kPi / 2);
                float dy = std::sin(k.startAngle) + std::sin(k.startAngle + kPi / 2);
                out.push_back({k.center.x + dx * offset, k.center.y + dy * offset});
            } else {
                out.push_back({k.center.x + std::cos(a) * rad, k.center.y + std::sin(a) * rad});
            }
        }
    }
}

// Ring a (n points) to ring b (n points), closed. Each quad is cut into four triangles around its
// middle, so the colour blends the same way in mirrored quads (one diagonal per quad would make the
// left and right, top and bottom soft edges differ).
void Strip(std::vector<Vertex>& vertices, std::vector<int>& idx, int a, int b, int n) {
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        const Vertex* p[4] = {&vertices[a + i], &vertices[b + i], &vertices[b + j], &vertices[a + j]};
        Vertex mid{{0, 0}, {0, 0, 0, 0}, {0, 0}};
        for (const Vertex* v : p) {
            mid.position = mid.position + v->position * 0.25f;
            mid.color = {mid.color.r + v->color.r / 4, mid.color.g + v->color.g / 4,
                         mid.color.b + v->color.b / 4, mid.color.a + v->color.a / 4};
        }
        int m = static_cast<int>(vertices.size());
        vertices.push_back(mid);
        idx.insert(idx.end(), {a + i, b + i, m, b + i, b + j, m, b + j, a + j, m, a + j, a + i, m});
    }
}

}  // namespace

void RoundedImage::Draw(RenderContext& context, const Affine2D& localToPixels) {
    Rect r = Transform().LocalRect();
    if (r.width <= 0 || r.height <= 0) return;
    Color color = EffectiveColor();
    if (color.a <= 0) return;
    float scale = std::sqrt(std::abs(localToPixels.a * localToPixels.d - localToPixels.b * localToPixels.c));
    if (scale <= 0) return;
    CornerRadii radii = EffectiveRadii(radii_, r.Size());
    // The soft edge is at least one pixel wide so edges are always anti-aliased.
    float fall = std::max(falloff_, 1.0f / scale);
    // Opaque, filled, upright shapes with one radius draw their inside as plain rectangles (much
    // cheaper in the software renderer); only the corners and the soft edge are triangles.
    bool filled = borderWidth_ <= 0 || borderWidth_ * 2 >= std::min(r.width, r.height);
    bool uniform = radii.topLeft == radii.topRight && radii.topLeft == radii.bottomLeft &&
                   radii.topLeft == radii.bottomRight;
    bool fast = filled && uniform && fall * scale <= 1.5f && color.a >= 1 && context.AlphaMultiplier() >= 1 &&
                RenderContext::IsUpright(localToPixels);
    std::vector<Vec2> key{{r.x, r.y},
                          {r.width, r.height},
                          {radii.topLeft, radii.topRight},
                          {radii.bottomLeft, radii.bottomRight},
                          {borderWidth_, fall},
                          {color.r, color.g},
                          {color.b, color.a},
                          {scale, fast ? 1.0f : 0.0f}};
    float half = fall / 2;
    if (key != cacheKey_) {
        cacheKey_ = key;
        vertices_.clear();
        indices_.clear();
        int segments[4];
        float rs[4] = {radii.bottomRight, radii.topRight, radii.topLeft, radii.bottomLeft};
        for (int i = 0; i < 4; ++i)
            segments[i] = std::clamp(static_cast<int>(std::ceil(std::sqrt(rs[i] * scale) * 1.6f)), 1, 24);
        Color clear{color.r, color.g, color.b, 0};
        std::vector<Vec2> ring;
        auto addRing = [&](float offset, Color c) {
            ring.clear();
            Outline(r, radii, offset, segments, ring);
            int start = static_cast<int>(vertices_.size());
            for (auto& p : ring) vertices_.push_back({p, c, {0, 0}});
            return start;
        };
        int outer = addRing(half, clear);
        int n = static_cast<int>(vertices_.size()) - outer;
        int solidOuter = addRing(-half, color);
        Strip(vertices_, indices_, outer, solidOuter, n);
        if (fast) {
            // A solid ring two pixels inside the soft edge, and corner fans within it; the
            // rectangles below fill the middle and stop inside that ring, so the soft edge is
            // drawn by triangles alone, the same on every side.
            int deep = addRing(-half - 2 / scale, color);
            Strip(vertices_, indices_, solidOuter, deep, n);
            float rad = std::max(0.0f, radii.topLeft - half - 2 / scale);
            float inset = half + 2 / scale;
            Vec2 centers[4] = {{r.XMax() - inset - rad, r.YMin() + inset + rad},
                               {r.XMax() - inset - rad, r.YMax() - inset - rad},
                               {r.XMin() + inset + rad, r.YMax() - inset - rad},
                               {r.XMin() + inset + rad, r.YMin() + inset + rad}};
            int first = deep;
            for (int c = 0; c < 4; ++c) {
                if (rad > 0) {
                    int center = static_cast<int>(vertices_.size());
                    vertices_.push_back({centers[c], color, {0, 0}});
                    for (int i = 0; i < segments[c]; ++i)
                        indices_.insert(indices_.end(), {center, first + i, first + i + 1});
                }
                first += segments[c] + 1;
            }
        } else if (filled) {
            Vec2 c = r.Center();
            int center = static_cast<int>(vertices_.size());
            vertices_.push_back({c, color, {0, 0}});
            for (int i = 0; i < n; ++i)
                indices_.insert(indices_.end(), {center, solidOuter + i, solidOuter + (i + 1) % n});
        } else {
            int solidInner = addRing(-borderWidth_ + half, color);
            int inner = addRing(-borderWidth_ - half, clear);
            Strip(vertices_, indices_, solidOuter, solidInner, n);
            Strip(vertices_, indices_, solidInner, inner, n);
        }
    }
    if (fast) {
        float inset = half + 2 / scale;
        float rad = std::max(0.0f, radii.topLeft - inset);
        Rect inner{r.x + inset, r.y + inset, r.width - 2 * inset, r.height - 2 * inset};
        float px = 1.0f / scale;  // one pixel of overlap with the solid ring hides seams
        Rect a{inner.x + rad - px, inner.y - px, inner.width - 2 * rad + 2 * px, inner.height + 2 * px};
        Rect b{inner.x - px, inner.y + rad - px, inner.width + 2 * px, inner.height - 2 * rad + 2 * px};
        if (a.width > 0 && a.height > 0)
            context.FillRect(RenderContext::ToPixelRect(localToPixels, a), color);
        if (rad > 0 && b.width > 0 && b.height > 0)
            context.FillRect(RenderContext::ToPixelRect(localToPixels, b), color);
    }
    static std::vector<Vertex> transformed;
    transformed = vertices_;
    for (auto& v : transformed) v.position = localToPixels.Apply(v.position);
    context.DrawTriangles(nullptr, transformed, indices_);
}

}  // namespace steplog
