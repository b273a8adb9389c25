#pragma once
// An in-memory RGBA picture with 8 bits per channel, the CPU copy of a texture. Pixel (x, y) has
// x = 0 at the left and y = 0 at the bottom row; the pixel array lists rows from y = 0 upward, so
// pixel (x, y) is element x + y * width. Pixels are read and written either as 8-bit RGBA or as
// float RGBA (the 8-bit value / 255); a float written back is stored at the nearest 8-bit level,
// so 8-bit -> float -> 8-bit is exact.

#include <cstdint>
#include <vector>

#include "platform/base/Color.h"

namespace steplog {

struct Rgba8 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    bool operator==(const Rgba8& other) const = default;
};

// Float channel (0..1, clamped) to the nearest 8-bit level. Written without branches, so that
// loops over pixels can run it on several channels at once: a value that is not above 0 (not-a-
// number too) becomes 0, one of 1 or more becomes 1.
inline uint8_t ToByte(float v) {
    const float above0 = 0.0f < v ? v : 0.0f;
    const float clamped = 1.0f < above0 ? 1.0f : above0;
    return static_cast<uint8_t>(static_cast<int>(clamped * 255.0f + 0.5f));
}
inline Rgba8 ToRgba8(const Color& c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}
inline Color ToColor(const Rgba8& p) {
    constexpr float k = 1.0f / 255.0f;
    return {p.r * k, p.g * k, p.b * k, p.a * k};
}

// A part of a picture: columns [x0, x1) and rows [y0, y1) (y = 0 at the bottom).
struct PictureRegion {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class Picture {
public:
    Picture() = default;
    Picture(int width, int height, Rgba8 fill = {0, 0, 0, 255});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    // --- Whole picture
    const std::vector<Rgba8>& Pixels32() const { return pixels_; }
    std::vector<Rgba8>& Pixels32() { return pixels_; }
    std::vector<Color> Pixels() const;
    // Both setters need exactly width * height entries; a wrong count is logged and ignored.
    void SetPixels32(std::vector<Rgba8> pixels);
    void SetPixels(const std::vector<Color>& pixels);

    // --- Blocks and single pixels
    // Float pixels of the block (x, y, w, h), rows from the bottom; empty (logged) when the block
    // does not lie inside the picture.
    std::vector<Color> GetPixels(int x, int y, int w, int h) const;
    // Writes a w x h block of float pixels at (x, y); refused (logged) outside the picture.
    bool SetPixels(int x, int y, int w, int h, const std::vector<Color>& block);
    Rgba8 GetPixel32(int x, int y) const {
        return pixels_[static_cast<size_t>(x) + static_cast<size_t>(y) * width_];
    }
    Color GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }
    void SetPixel32(int x, int y, Rgba8 c) {
        pixels_[static_cast<size_t>(x) + static_cast<size_t>(y) * width_] = c;
    }
    void SetPixel(int x, int y, const Color& c) { SetPixel32(x, y, ToRgba8(c)); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    bool ContainsBlock(int x, int y, int w, int h) const;

    // New dimensions; contents are undefined (here: black) until written. Negative sizes become 0.
    void Resize(int width, int height);
    // New dimensions and their pixels at once; refused (logged) unless there are width * height.
    bool Replace(int width, int height, std::vector<Rgba8> pixels);

    bool operator==(const Picture& other) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba8> pixels_;
};

// A part of a larger picture, and where it lies in it.
struct PicturePart {
    Picture picture;                    // the part's pixels only
    int fullWidth = 0, fullHeight = 0;  // the size of the whole picture
    PictureRegion region;               // the part's place in it
};

}  // namespace steplog
