#pragma once
// Plain geometry of the UI: points, rectangles and 2D affine maps in UI units. UI space has y
// growing upward (0 = bottom), as the rect transforms use it; pixel space has y growing downward.

#include <algorithm>
#include <cmath>

namespace steplog {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr float operator[](int axis) const { return axis == 0 ? x : y; }
    constexpr float& operator[](int axis) { return axis == 0 ? x : y; }
    bool operator==(const Vec2&) const = default;
    // Component-wise product.
    static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float xValue, float yValue, float zValue = 0) : x(xValue), y(yValue), z(zValue) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    bool operator==(const Vec3&) const = default;
};

// Axis-aligned rectangle: (x, y) is the corner with the smallest coordinates.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Rect() = default;
    constexpr Rect(float xValue, float yValue, float w, float h)
        : x(xValue), y(yValue), width(w), height(h) {}
    static constexpr Rect FromMinMax(Vec2 min, Vec2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }

    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vec2 Min() const { return {x, y}; }
    constexpr Vec2 Max() const { return {x + width, y + height}; }
    constexpr Vec2 Size() const { return {width, height}; }
    constexpr Vec2 Center() const { return {x + width / 2, y + height / 2}; }
    // Inclusive of the minimum edges, exclusive of the maximum ones.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
    constexpr bool Overlaps(const Rect& o) const {
        return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
    }
    Rect Intersect(const Rect& o) const {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    bool operator==(const Rect&) const = default;
};

// p' = (a*x + c*y + tx, b*x + d*y + ty)
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // (this * o).Apply(p) == this->Apply(o.Apply(p))
    constexpr Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2D Inverse() const {
        float det = a * d - b * c;
        if (det == 0) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    static constexpr Affine2D Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2D ScaleBy(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine2D Rotate(float degrees) {
        float r = degrees * 3.14159265358979f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // True when the map keeps rectangles axis-aligned (no rotation or shear).
    constexpr bool IsAxisAligned() const { return b == 0 && c == 0; }
};

enum class Axis { Horizontal = 0, Vertical = 1 };

// Nine-way alignment; the order (upper row first, left to right) gives row = value / 3 and
// column = value % 3.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

constexpr int AnchorColumn(TextAnchor a) {
    return static_cast<int>(a) % 3;
}  // 0 left, 1 center, 2 right
constexpr int AnchorRow(TextAnchor a) {
    return static_cast<int>(a) / 3;
}  // 0 upper, 1 middle, 2 lower

}  // namespace steplog
