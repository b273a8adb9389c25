#include "platform/pictures/PictureScaling.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"

namespace steplog {
namespace {

// One source pixel's share of one target pixel along an axis.
struct Share {
    int source;
    int target;
    float weight;  // the covered part of the source pixel over the target pixel's length
};

// The shares of an axis of `from` pixels mapped onto `to`, in source order. Target pixel t covers
// source [t * scale, (t + 1) * scale); the weights of each target pixel add up to 1.
std::vector<Share> Shares(int from, int to) {
    std::vector<Share> shares;
    const double scale = static_cast<double>(from) / to;
    shares.reserve(static_cast<size_t>(from + to));
    for (int t = 0; t < to; ++t) {
        const double begin = t * scale, end = std::min<double>((t + 1) * scale, from);
        const double length = end - begin;
        for (int s = static_cast<int>(std::floor(begin)); s < from && s < end; ++s) {
            const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
            if (covered > 1e-9) shares.push_back({s, t, static_cast<float>(covered / length)});
        }
    }
    std::stable_sort(shares.begin(), shares.end(),
                     [](const Share& a, const Share& b) { return a.source < b.source; });
    return shares;
}

}  // namespace

Picture ShrinkByArea(const Picture& picture, int width, int height) {
    if (picture.empty() || width < 1 || height < 1) {
        LogError("Picture: cannot scale a {0}x{1} picture to {2}x{3}", picture.width(), picture.height(),
                 width, height);
        return {};
    }
    const int w = picture.width(), h = picture.height();
    const std::vector<Share> columns = Shares(w, width);
    const std::vector<Share> rows = Shares(h, height);
    const size_t rowLength = static_cast<size_t>(width) * 4;
    // Each source row is averaged across into `across`, then added into the target rows it covers.
    std::vector<float> sums(rowLength * static_cast<size_t>(height), 0.0f);
    std::vector<float> across(rowLength);
    const std::vector<Rgba8>& pixels = picture.Pixels32();
    size_t nextRow = 0;
    for (int y = 0; y < h; ++y) {
        if (nextRow >= rows.size() || rows[nextRow].source != y) continue;
        std::fill(across.begin(), across.end(), 0.0f);
        const Rgba8* line = pixels.data() + static_cast<size_t>(y) * w;
        for (const Share& c : columns) {
            const Rgba8 p = line[c.source];
            float* out = across.data() + static_cast<size_t>(c.target) * 4;
            out[0] += c.weight * p.r;
            out[1] += c.weight * p.g;
            out[2] += c.weight * p.b;
            out[3] += c.weight * p.a;
        }
        for (; nextRow < rows.size() && rows[nextRow].source == y; ++nextRow) {
            float* out = sums.data() + static_cast<size_t>(rows[nextRow].target) * rowLength;
            const float weight = rows[nextRow].weight;
            for (size_t i = 0; i < rowLength; ++i) out[i] += weight * across[i];
        }
    }
    std::vector<Rgba8> scaled(static_cast<size_t>(width) * height);
    auto level = [](float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    for (size_t i = 0; i < scaled.size(); ++i) {
        const float* s = sums.data() + i * 4;
        scaled[i] = {level(s[0]), level(s[1]), level(s[2]), level(s[3])};
    }
    Picture result;
    result.Replace(width, height, std::move(scaled));
    return result;
}

}  // namespace steplog
