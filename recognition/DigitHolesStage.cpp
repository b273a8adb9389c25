/*
 * Puts a line's value in doubt when a digit's glyph encloses more background than that digit's
 * shape allows. Each glyph is split into ink and background at a level taken from its own values,
 * the background is flood-filled part by part, and the parts that stay clear of the border are
 * counted and held against a table by digit. The digits themselves stay as read; the doubt flags
 * are what changes.
 */
#include "recognition/DigitHolesStage.h"

#include <algorithm>
#include <array>

#include "platform/base/Log.h"
#include "recognition/ReadStage.h"

namespace steplog {

namespace {

constexpr int W = ReadStage::numberWidth, H = ReadStage::numberHeight;
// The most holes each digit's shape has in any face (an open or a closed 4).
constexpr int MAX_HOLES[10] = {1, 0, 0, 0, 1, 0, 1, 0, 2, 1};

// The level that best splits the glyph's values into two groups (Otsu's), over 64 bins.
float OtsuLevel(const std::vector<float>& glyph) {
    const auto [lo, hi] = std::minmax_element(glyph.begin(), glyph.end());
    // A flat glyph has no two groups to split. A level above its highest value leaves it without
    // ink, so its one background part reaches the edge and no hole is counted.
    if (*hi - *lo < 1e-6f) return *hi + 1.0f;
    constexpr int BINS = 64;
    std::array<int, BINS> histogram{};
    const float step = (*hi - *lo) / BINS;
    // The highest value divides out to bin 64, one past the end, so it is held in the last bin.
    for (float v : glyph)
        ++histogram[static_cast<size_t>(std::min(BINS - 1, static_cast<int>((v - *lo) / step)))];
    const double total = static_cast<double>(glyph.size());
    double sumAll = 0;
    for (int i = 0; i < BINS; ++i) sumAll += i * static_cast<double>(histogram[static_cast<size_t>(i)]);
    double sumBelow = 0, countBelow = 0, best = -1;
    int split = BINS / 2;
    for (int i = 0; i < BINS - 1; ++i) {
        countBelow += histogram[static_cast<size_t>(i)];
        sumBelow += i * static_cast<double>(histogram[static_cast<size_t>(i)]);
        const double countAbove = total - countBelow;
        if (countBelow == 0 || countAbove == 0) continue;
        const double meanBelow = sumBelow / countBelow, meanAbove = (sumAll - sumBelow) / countAbove;
        const double between = countBelow * countAbove * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (between > best) {
            best = between;
            split = i;
        }
    }
    // Bins 0 to split are background, so the level is the lower edge of the bin after them: values
    // from 0 to 1 with split 31 give 32/64 = 0.5.
    return *lo + step * static_cast<float>(split + 1);
}

}  // namespace

void DigitHolesStage::Run(Pass& pass) const {
    const int marked = MarkExtraHoles(pass.reading, pass.options.holeArea);
    if (marked > 0) LogInfo("OCR digit holes: {0} values in doubt; {1}", marked, pass.reading.ToString());
}

int DigitHolesStage::CountHoles(const std::vector<float>& glyph, int minArea) {
    if (glyph.size() != static_cast<size_t>(W * H)) return 0;
    const float level = OtsuLevel(glyph);
    // 0: background not yet reached, 1: ink, 2: background reached.
    std::array<unsigned char, static_cast<size_t>(W * H)> cells{};
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = glyph[i] >= level ? 1 : 0;
    std::array<int, static_cast<size_t>(W * H)> stack{};
    // The background's parts, four-connected (so that ink touching at a corner still closes a
    // hole); those reaching the edge are the outside.
    int holes = 0;
    for (int start = 0; start < W * H; ++start) {
        if (cells[static_cast<size_t>(start)] != 0) continue;
        int top = 0, area = 0;
        bool outside = false;
        stack[static_cast<size_t>(top++)] = start;
        // Marked when pushed, not when popped, so no cell enters the stack twice and W * H entries
        // are enough.
        cells[static_cast<size_t>(start)] = 2;
        while (top > 0) {
            const int p = stack[static_cast<size_t>(--top)];
            ++area;
            const int x = p % W, y = p / W;
            // The fill runs on after touching the edge: cells left at 0 would later start a part
            // of their own and could pass for a hole.
            outside = outside || x == 0 || y == 0 || x == W - 1 || y == H - 1;
            const int next[4] = {x > 0 ? p - 1 : -1, x < W - 1 ? p + 1 : -1, y > 0 ? p - W : -1,
                                 y < H - 1 ? p + W : -1};
            for (int q : next) {
                if (q < 0 || cells[static_cast<size_t>(q)] != 0) continue;
                cells[static_cast<size_t>(q)] = 2;
                stack[static_cast<size_t>(top++)] = q;
            }
        }
        if (!outside && area >= minArea) ++holes;
    }
    return holes;
}

int DigitHolesStage::MarkExtraHoles(Reading& reading, int minArea) {
    if (minArea <= 0) return 0;
    int marked = 0;
    for (size_t i = 0; i < reading.lines.size(); ++i) {
        if (reading.doubtful[i]) continue;
        const LineReading& line = reading.lines[i];
        for (size_t k = 0; k < line.digits.size() && k < line.glyphs.size(); ++k) {
            const int digit = line.digits[k] - '0';
            if (digit < 0 || digit > 9) continue;
            // Only a surplus counts: an 8 read as 0 shows 2 holes against 1 and is marked, while a
            // 0 read as 8 shows 1 against 2 and passes.
            if (CountHoles(line.glyphs[k], minArea) > MAX_HOLES[digit]) {
                reading.doubtful[i] = true;
                ++marked;
                break;
            }
        }
    }
    return marked;
}

}  // namespace steplog
