#include "recognition/EdgeDetection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace steplog::edges {

namespace {

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// OpenCV's fixed-point Gaussian kernel of 5 taps: the sampled Gaussian normalised to sum one,
// each outer tap scaled to 8 fraction bits and rounded with the rounding error carried to the
// next tap inwards, and the centre tap the rest of 256.
std::array<int, 5> GaussianKernel5(double sigma) {
    const int n = 5, half = n / 2;
    double values[half], sum = 0;
    const double scale = -0.125 / (sigma * sigma);  // x counts half steps: exp(-(x/2)^2 / (2 sigma^2))
    for (int i = 0, x = 1 - n; i < half; ++i, x += 2) {
        values[i] = std::exp(static_cast<double>(x * x) * scale);
        sum += values[i];
    }
    sum = sum * 2 + 1;
    const double mul = 1 / sum;
    std::array<int, 5> kernel{};
    double err = 0;
    int outer = 0;
    for (int i = 0; i < half; ++i) {
        const double v = values[i] * mul * 256 + err;
        const int rounded = static_cast<int>(std::nearbyint(v));
        err = v - rounded;
        kernel[static_cast<size_t>(i)] = kernel[static_cast<size_t>(n - 1 - i)] = rounded;
        outer += rounded;
    }
    kernel[half] = 256 - 2 * outer;
    return kernel;
}

}  // namespace

GrayImage GaussianBlur5(const GrayImage& src, double sigma) {
    const int w = src.width, h = src.height;
    GrayImage dst(w, h);
    if (w <= 0 || h <= 0) return dst;
    const std::array<int, 5> k = GaussianKernel5(sigma);
    // Rows first, into sums with 8 fraction bits (at most 255 * 256), then columns.
    std::vector<uint16_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src.Row(y);
        uint16_t* r = rows.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            int sum;
            if (x >= 2 && x + 2 < w) {
                sum = k[0] * (s[x - 2] + s[x + 2]) + k[1] * (s[x - 1] + s[x + 1]) + k[2] * s[x];
            } else {
                sum = 0;
                for (int t = -2; t <= 2; ++t)
                    sum += k[static_cast<size_t>(t + 2)] * s[Clamp(x + t, 0, w - 1)];
            }
            r[x] = static_cast<uint16_t>(sum);
        }
    }
    for (int y = 0; y < h; ++y) {
        const uint16_t* r[5];
        for (int t = -2; t <= 2; ++t)
            r[t + 2] = rows.data() + static_cast<size_t>(Clamp(y + t, 0, h - 1)) * static_cast<size_t>(w);
        uint8_t* d = dst.Row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t sum = static_cast<uint32_t>(k[0]) * (static_cast<uint32_t>(r[0][x]) + r[4][x]) +
                                 static_cast<uint32_t>(k[1]) * (static_cast<uint32_t>(r[1][x]) + r[3][x]) +
                                 static_cast<uint32_t>(k[2]) * r[2][x];
            d[x] = static_cast<uint8_t>(std::min<uint32_t>((sum + (1u << 15)) >> 16, 255u));
        }
    }
    return dst;
}

GrayImage Canny(const GrayImage& src, double lowThreshold, double highThreshold) {
    const int w = src.width, h = src.height;
    GrayImage dst(w, h);
    if (w <= 0 || h <= 0) return dst;
    if (lowThreshold > highThreshold) std::swap(lowThreshold, highThreshold);
    const int low = static_cast<int>(std::floor(lowThreshold)),
              high = static_cast<int>(std::floor(highThreshold));
    // Derivatives, magnitudes and the map are kept with a frame of one pixel around the picture,
    // so that every pixel has its eight neighbours: magnitudes 0 and the map 1 (not an edge) there.
    const size_t mw = static_cast<size_t>(w) + 2, n = mw * (static_cast<size_t>(h) + 2);
    std::vector<int16_t> dx(n), dy(n);
    std::vector<int> mag(n, 0);
    // 3 x 3 Sobel derivatives over replicated borders: x to the right, y to the next row.
    for (int y = 0; y < h; ++y) {
        const uint8_t* up = src.Row(std::max(y - 1, 0));
        const uint8_t* mid = src.Row(y);
        const uint8_t* down = src.Row(std::min(y + 1, h - 1));
        const size_t row = (static_cast<size_t>(y) + 1) * mw + 1;
        int16_t* gx = dx.data() + row;
        int16_t* gy = dy.data() + row;
        int* m = mag.data() + row;
        auto at = [&](int x, int l, int r) {
            gx[x] = static_cast<int16_t>((up[r] - up[l]) + 2 * (mid[r] - mid[l]) + (down[r] - down[l]));
            gy[x] = static_cast<int16_t>((down[l] + 2 * down[x] + down[r]) - (up[l] + 2 * up[x] + up[r]));
            m[x] = std::abs(static_cast<int>(gx[x])) + std::abs(static_cast<int>(gy[x]));
        };
        at(0, 0, std::min(1, w - 1));
        for (int x = 1; x + 1 < w; ++x) at(x, x - 1, x + 1);
        if (w > 1) at(w - 1, w - 2, w - 1);
    }
    // Non-maximum suppression along the gradient in four sectors: 1 not an edge, 0 a possible
    // edge, 2 an edge.
    std::vector<uint8_t> map(n, 1);
    std::vector<size_t> stack;
    constexpr int TG22 = 13573;  // tan(22.5 degrees) with 15 fraction bits
    const auto step = static_cast<std::ptrdiff_t>(mw);
    for (int y = 0; y < h; ++y) {
        const size_t row = (static_cast<size_t>(y) + 1) * mw + 1;
        const int* m = mag.data() + row;
        const int16_t* gx = dx.data() + row;
        const int16_t* gy = dy.data() + row;
        uint8_t* mp = map.data() + row;
        for (int x = 0; x < w; ++x) {
            const int v = m[x];
            if (v <= low) continue;
            const int xs = gx[x], ys = gy[x];
            const int ax = std::abs(xs), ay = std::abs(ys) << 15;
            const int tg22x = ax * TG22;
            bool maximum;
            if (ay < tg22x) {
                maximum = v > m[x - 1] && v >= m[x + 1];
            } else if (ay > tg22x + (ax << 16)) {
                maximum = v > m[x - step] && v >= m[x + step];
            } else {
                const std::ptrdiff_t s = (xs ^ ys) < 0 ? -1 : 1;
                maximum = v > m[x - step - s] && v > m[x + step + s];
            }
            if (!maximum) continue;
            if (v > high) {
                mp[x] = 2;
                stack.push_back(row + static_cast<size_t>(x));
            } else {
                mp[x] = 0;
            }
        }
    }
    // Hysteresis: possible edges joined to an edge, through any of the eight neighbours, are edges.
    const std::ptrdiff_t neighbours[8] = {-step - 1, -step, -step + 1, -1, 1, step - 1, step, step + 1};
    while (!stack.empty()) {
        const size_t at = stack.back();
        stack.pop_back();
        for (std::ptrdiff_t d : neighbours) {
            const size_t next = static_cast<size_t>(static_cast<std::ptrdiff_t>(at) + d);
            if (map[next] == 0) {
                map[next] = 2;
                stack.push_back(next);
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* mp = map.data() + (static_cast<size_t>(y) + 1) * mw + 1;
        uint8_t* d = dst.Row(y);
        for (int x = 0; x < w; ++x) d[x] = mp[x] == 2 ? 255 : 0;
    }
    return dst;
}

int ConnectedComponents8(const GrayImage& src, std::vector<int>& labels) {
    const int w = src.width, h = src.height;
    labels.assign(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)), 0);
    if (w <= 0 || h <= 0) return 1;
    // Provisional labels in one raster pass, joined in a union-find forest.
    std::vector<int> parent{0};
    auto find = [&](int a) {
        while (parent[static_cast<size_t>(a)] != a) {
            parent[static_cast<size_t>(a)] = parent[static_cast<size_t>(parent[static_cast<size_t>(a)])];
            a = parent[static_cast<size_t>(a)];
        }
        return a;
    };
    auto join = [&](int a, int b) {
        a = find(a);
        b = find(b);
        if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    };
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src.Row(y);
        int* row = labels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        const int* up = y > 0 ? row - w : nullptr;
        for (int x = 0; x < w; ++x) {
            if (!s[x]) continue;
            int label = 0;
            auto take = [&](int other) {
                if (!other) return;
                if (!label)
                    label = other;
                else
                    join(label, other);
            };
            if (x > 0) take(row[x - 1]);
            if (up) {
                if (x > 0) take(up[x - 1]);
                take(up[x]);
                if (x + 1 < w) take(up[x + 1]);
            }
            if (!label) {
                label = static_cast<int>(parent.size());
                parent.push_back(label);
            }
            row[x] = label;
        }
    }
    // Every label straight to its root: a label's parent is never larger than itself, so one
    // pass in increasing order finds each root through parents already resolved.
    const size_t provisional = parent.size();
    for (size_t l = 1; l < provisional; ++l) parent[l] = parent[static_cast<size_t>(parent[l])];
    // Each part is numbered by its first 2 x 2 block in block rows: the order in which a
    // block-based scan (OpenCV's) meets the parts.
    const int blockColumns = (w + 1) / 2;
    std::vector<long long> firstBlock(provisional, -1);
    for (int y = 0; y < h; ++y) {
        int* row = labels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            if (!row[x]) continue;
            row[x] = parent[static_cast<size_t>(row[x])];
            const auto root = static_cast<size_t>(row[x]);
            const long long block = static_cast<long long>(y / 2) * blockColumns + x / 2;
            if (firstBlock[root] < 0 || block < firstBlock[root]) firstBlock[root] = block;
        }
    }
    std::vector<size_t> roots;
    for (size_t l = 1; l < provisional; ++l)
        if (static_cast<size_t>(parent[l]) == l) roots.push_back(l);
    std::sort(roots.begin(), roots.end(), [&](size_t a, size_t b) { return firstBlock[a] < firstBlock[b]; });
    std::vector<int> final(provisional, 0);
    for (size_t k = 0; k < roots.size(); ++k) final[roots[k]] = static_cast<int>(k + 1);
    for (int& l : labels)
        if (l) l = final[static_cast<size_t>(l)];
    return static_cast<int>(roots.size() + 1);
}

}  // namespace steplog::edges
