/*
 * Holds a picture as one flat array of 8-bit pixels and converts to and from Color for callers
 * that work with those. The code keeps the array's length equal to width times height. Bulk writes
 * therefore check the given size first, and on a mismatch log an error and change nothing. Block
 * access checks its bounds once, then goes pixel by pixel.
 */
#include "platform/pictures/Picture.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace steplog {

// Negative sizes become 0, giving an empty picture. The pixel count is computed from the members,
// so width_ and height_ must be declared before pixels_. Multiplying as size_t matters for large
// pictures: 50000 x 50000 is 2.5 billion, too much for a 32-bit int.
Picture::Picture(int width, int height, Rgba8 fill)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

// Old content is not kept or scaled: every pixel becomes {0, 0, 0, 255}, even if the size stays
// the same.
void Picture::Resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Rgba8{0, 0, 0, 255});
}

// The only bulk write that may change the dimensions. A 0x0 picture with an empty vector is
// accepted.
bool Picture::Replace(int width, int height, std::vector<Rgba8> pixels) {
    if (width < 0 || height < 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        LogError("Picture: {0} pixels given for a {1}x{2} picture; left unchanged", pixels.size(), width,
                 height);
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
    return true;
}

// The sums are made in long long so that a huge x plus w cannot overflow and pass as inside. An
// empty block on the far edge counts as contained: x = 10, w = 0 fits a width of 10.
bool Picture::ContainsBlock(int x, int y, int w, int h) const {
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && static_cast<long long>(x) + w <= width_ &&
           static_cast<long long>(y) + h <= height_;
}

std::vector<Color> Picture::Pixels() const {
    std::vector<Color> out(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) out[i] = ToColor(pixels_[i]);
    return out;
}

void Picture::SetPixels32(std::vector<Rgba8> pixels) {
    if (pixels.size() != pixels_.size()) {
        LogError("Picture: {0} pixels given for a {1}x{2} picture; left unchanged", pixels.size(), width_,
                 height_);
        return;
    }
    pixels_ = std::move(pixels);
}

void Picture::SetPixels(const std::vector<Color>& pixels) {
    if (pixels.size() != pixels_.size()) {
        LogError("Picture: {0} pixels given for a {1}x{2} picture; left unchanged", pixels.size(), width_,
                 height_);
        return;
    }
    for (size_t i = 0; i < pixels.size(); ++i) pixels_[i] = ToRgba8(pixels[i]);
}

std::vector<Color> Picture::GetPixels(int x, int y, int w, int h) const {
    if (!ContainsBlock(x, y, w, h)) {
        LogError("Picture: block ({0}, {1}, {2}, {3}) lies outside the {4}x{5} picture; nothing read", x, y,
                 w, h, width_, height_);
        return {};
    }
    // The result is laid out row by row with the block's own width: in a block 3 wide, i = 1 and j
    // = 2 land at index 7.
    std::vector<Color> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out[static_cast<size_t>(i) + static_cast<size_t>(j) * w] = GetPixel(x + i, y + j);
    return out;
}

bool Picture::SetPixels(int x, int y, int w, int h, const std::vector<Color>& block) {
    // Both checks come before the first write, so a refused block leaves no partial change.
    if (!ContainsBlock(x, y, w, h) || block.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
        LogError("Picture: cannot write a {0}x{1} block of {2} pixels at ({3}, {4}) into a {5}x{6} picture",
                 w, h, block.size(), x, y, width_, height_);
        return false;
    }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            SetPixel(x + i, y + j, block[static_cast<size_t>(i) + static_cast<size_t>(j) * w]);
    return true;
}

}  // namespace steplog
