#pragma once
// The edge image of the box search and its labelled parts, on 8-bit gray images stored row after
// row: a Gaussian blur, the Canny edge detector and the labelling of 8-connected parts. Each gives
// exactly, bit for bit, what OpenCV 4 gives for the same call (GaussianBlur on 8-bit images with
// replicated borders, Canny with the 3 x 3 Sobel aperture and the L1 gradient, connectedComponents
// with 8-connectivity and its numbering of the parts); the tests compare them with OpenCV itself.
// Recognition runs them without loading OpenCV, which a command-line process would otherwise spend
// more time loading than recognizing.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace steplog::edges {

struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // pixels[x + y * width]

    GrayImage() = default;
    GrayImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
    uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint8_t* Row(int y) const {
        return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    }
};

// The 5 x 5 Gaussian blur of the given deviation, with replicated borders. The kernel is OpenCV's
// fixed-point one (8 fraction bits per direction, rounded with its error diffusion so that it sums
// to exactly one), applied in exact integer arithmetic and rounded half up.
GrayImage GaussianBlur5(const GrayImage& src, double sigma);

// Canny's edges (255) and the rest (0): Sobel derivatives over replicated borders, the L1 gradient
// magnitude, non-maximum suppression along the gradient's direction in four sectors, and hysteresis
// between `low` and `high` (thresholds are truncated to integers, and swapped when low > high).
GrayImage Canny(const GrayImage& src, double low, double high);

// The 8-connected parts of the non-zero pixels: labels[x + y * width] is 0 for the background and
// 1..count-1 for the parts, numbered in the order of the first 2 x 2 block of each part when the
// blocks are visited row of blocks after row of blocks. Returns count (parts + 1).
int ConnectedComponents8(const GrayImage& src, std::vector<int>& labels);

}  // namespace steplog::edges
