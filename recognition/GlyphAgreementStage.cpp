#include "recognition/GlyphAgreementStage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/base/Log.h"
#include "recognition/ReadStage.h"

namespace steplog {

namespace {

constexpr int W = ReadStage::numberWidth, H = ReadStage::numberHeight;
// A glyph's shape with a pixel of black around it, so that a shape moved by a pixel reads black
// where it had no pixels.
constexpr int PADDED_W = W + 2, PADDED_H = H + 2;

struct Glyph {
    size_t line;
    int digit;
    // The image less its mean, at unit length (brightness and contrast drop out), inside its frame.
    std::array<float, static_cast<size_t>(PADDED_W* PADDED_H)> shape{};
};

bool MakeShape(const std::vector<float>& image, Glyph& glyph) {
    if (image.size() != static_cast<size_t>(W * H)) return false;
    double mean = 0;
    for (float v : image) mean += v;
    mean /= static_cast<double>(image.size());
    double norm = 0;
    for (float v : image) norm += (v - mean) * (v - mean);
    norm = std::sqrt(norm);
    if (norm < 1e-9) return false;  // a blank box: nothing to compare
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            glyph.shape[static_cast<size_t>((y + 1) * PADDED_W + x + 1)] =
                static_cast<float>((image[static_cast<size_t>(y * W + x)] - mean) / norm);
    return true;
}

// The distance of two shapes, the smaller over moving the second by up to a pixel each way: a
// box cut a pixel further one way does not count.
double Distance(const Glyph& a, const Glyph& b) {
    float best = std::numeric_limits<float>::infinity();
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // A sum per column, added up at the end: element-wise, so the compiler can use SIMD.
            std::array<float, W> columns{};
            for (int y = 1; y <= H; ++y) {
                const float* pa = &a.shape[static_cast<size_t>(y * PADDED_W + 1)];
                const float* pb = &b.shape[static_cast<size_t>((y + dy) * PADDED_W + 1 + dx)];
                for (int x = 0; x < W; ++x) {
                    const float d = pa[x] - pb[x];
                    columns[static_cast<size_t>(x)] += d * d;
                }
            }
            float sum = 0;
            for (float c : columns) sum += c;
            best = std::min(best, sum);
        }
    }
    return std::sqrt(static_cast<double>(best));
}

}  // namespace

void GlyphAgreementStage::Run(Pass& pass) const {
    if (pass.options.glyphAgreement <= 0) return;
    const int marked = MarkDisagreeingGlyphs(pass.reading, pass.options.glyphAgreement);
    if (marked > 0) LogInfo("OCR glyph agreement: {0} lines in doubt;{1}", marked, pass.reading.ToString());
}

int GlyphAgreementStage::MarkDisagreeingGlyphs(Reading& reading, double agreement) {
    std::vector<Glyph> glyphs;
    for (size_t i = 0; i < reading.lines.size(); ++i) {
        const LineReading& line = reading.lines[i];
        if (line.glyphs.size() != line.digits.size()) continue;
        for (size_t k = 0; k < line.glyphs.size(); ++k) {
            Glyph g;
            g.line = i;
            g.digit = line.digits[k] - '0';
            if (MakeShape(line.glyphs[k], g)) glyphs.push_back(g);
        }
    }
    const size_t n = glyphs.size();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> distance(n * n, 0.0);
    std::vector<double> same(n, inf);  // each glyph's nearest glyph of its own digit
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            const double d = Distance(glyphs[a], glyphs[b]);
            distance[a * n + b] = distance[b * n + a] = d;
            if (glyphs[a].digit == glyphs[b].digit) {
                same[a] = std::min(same[a], d);
                same[b] = std::min(same[b], d);
            }
        }
    }
    // The usual distance between two instances of one digit on this photo.
    std::vector<double> pairs;
    for (double d : same)
        if (d < inf) pairs.push_back(d);
    if (pairs.empty()) return 0;
    std::nth_element(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(pairs.size() / 2),
                     pairs.end());
    const double radius = agreement * pairs[pairs.size() / 2];
    // A glyph whose near neighbours are more often instances of one other digit than of its own.
    int marked = 0;
    for (size_t a = 0; a < n; ++a) {
        const size_t line = glyphs[a].line;
        if (reading.doubtful[line]) continue;
        std::array<int, 10> near{};
        for (size_t b = 0; b < n; ++b)
            if (b != a && distance[a * n + b] <= radius) ++near[static_cast<size_t>(glyphs[b].digit)];
        const int own = near[static_cast<size_t>(glyphs[a].digit)];
        if (*std::max_element(near.begin(), near.end()) > own) {
            reading.doubtful[line] = true;
            ++marked;
        }
    }
    return marked;
}

}  // namespace steplog
