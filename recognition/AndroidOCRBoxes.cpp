// Character boxes and the score screen's grid: the box search on the edge map, the filters that
// drop boxes which are not characters, the grouping into lines, and the grid step that adds the
// boxes the search missed.

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "platform/base/Log.h"
#include "recognition/AndroidOCR.h"
#include "recognition/EdgeDetection.h"
#include "recognition/TextureTools.h"

namespace steplog {

namespace {

double CentreX(const CharBox& r) {
    return r.X + r.Width * 0.5;
}
double CentreY(const CharBox& r) {
    return r.Y + r.Height * 0.5;
}

// Double to int for the grid's coordinates: truncation, with not-a-number and out-of-range values
// clamped so that no conversion is undefined.
int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 1e9) return 1000000000;
    if (v <= -1e9) return -1000000000;
    return static_cast<int>(v);
}
// Nearest integer, halves to even.
int RoundToInt(double v) {
    if (std::isnan(v)) return 0;
    return TruncToInt(std::nearbyint(v));
}

// Insertion sort: the reading-order comparison is not transitive for boxes that overlap in odd
// ways, which std::sort does not allow; this sort stays defined (and stable) for any comparison.
template <class Less>
void SafeSort(std::vector<CharBox>& rects, Less less) {
    for (size_t i = 1; i < rects.size(); ++i) {
        CharBox key = rects[i];
        size_t j = i;
        while (j > 0 && less(key, rects[j - 1])) {
            rects[j] = rects[j - 1];
            --j;
        }
        rects[j] = key;
    }
}

// Row pitch from the lines found: every pair of neighbouring lines is some whole number of rows
// apart (lines can be missing between them), each row about 1.825 digit heights. False when fewer
// than two lines are a row or more apart.
bool LinePitch(const Words& words, double averageSymbolHeight, double& pitch) {
    std::vector<double> middles;
    for (const Word& word : words)
        if (!word.empty()) middles.push_back(LineMiddle(word));
    std::sort(middles.begin(), middles.end(), std::greater<>());
    double distance = 0;
    int rows = 0;
    for (size_t i = 1; i < middles.size(); ++i) {
        const double d = middles[i - 1] - middles[i];
        const int n = RoundToInt(d / (1.825 * averageSymbolHeight));
        if (n < 1) continue;
        distance += d;
        rows += n;
    }
    if (rows == 0) return false;
    pitch = distance / rows;
    return true;
}

bool Overlaps(const CharBox& c, const CharBox& f) {
    const double cc = CentreX(c), fc = CentreX(f);
    return (cc > f.X && cc < f.X + f.Width) || (fc > c.X && fc < c.X + c.Width);
}

}  // namespace

double LineMiddle(const Word& word) {
    double sum = 0;
    for (const CharBox& r : word) sum += CentreY(r);
    return sum / static_cast<double>(word.size());
}

std::string CharBox::ToString() const {
    return fmt::format("{{X={},Y={},Width={},Height={}}}", X, Y, Width, Height);
}

int AndroidOCR::MaxLettersForWord(int wordN) {
    static const int positions[] = {4, 3, 3, 3, 3, 4, 8, 7};
    return wordN >= 0 && wordN < 8 ? positions[wordN] : 3;
}

Words AndroidOCR::FindWordsByBlobsSearch(const Picture& texture, bool /*debug*/) {
    return FindWordsByBlobsSearch(texture, BoxSearchOptions{});
}

Words AndroidOCR::FindWordsByBlobsSearch(const Picture& texture, const BoxSearchOptions& options) {
    const int w = texture.width(), h = texture.height();
    if (w <= 0 || h <= 0) {
        LogError("Too small number of rects");
        return {};
    }
    const auto* image = reinterpret_cast<const uint8_t*>(texture.Pixels32().data());  // RGBA rows
    // BT.709 weights; OpenCV's own conversion uses other ones.
    // The prepared strip is gray already (R = G = B); such pixels take the weighted sum from a
    // table of the 256 levels, computed by the same expression.
    auto weighted = [](int r, int g, int b) {
        return static_cast<uint8_t>(0.2125 * r + 0.7154 * g + 0.0721 * b);
    };
    static const std::array<uint8_t, 256> grayLevels = [&] {
        std::array<uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v) t[static_cast<size_t>(v)] = weighted(v, v, v);
        return t;
    }();
    edges::GrayImage gray(w, h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = image + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        uint8_t* dst = gray.Row(y);
        for (int x = 0; x < w; ++x) {
            const uint8_t r = src[4 * x], g = src[4 * x + 1], b = src[4 * x + 2];
            dst[x] = r == g && g == b ? grayLevels[r] : weighted(r, g, b);
        }
    }
    const edges::GrayImage edgeMap = edges::Canny(edges::GaussianBlur5(gray, 1.4), 20, 100);
    // The labelling alone, and the bounding boxes in one pass of our own.
    std::vector<int> labels;
    const int count = edges::ConnectedComponents8(edgeMap, labels);
    struct Bounds {
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    };
    std::vector<Bounds> bounds(static_cast<size_t>(std::max(count, 1)));
    for (int y = 0; y < h; ++y) {
        const int* row = labels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            if (row[x] == 0) continue;
            Bounds& b = bounds[static_cast<size_t>(row[x])];
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y);
        }
    }
    std::vector<CharBox> rects, pieces;
    const int minW = 4, maxW = w / std::max(1, options.maxWidthDivisor),
              minH = h / std::max(1, options.minHeightDivisor), maxH = h / 8;
    for (int i = 1; i < count; ++i) {
        const Bounds& b = bounds[static_cast<size_t>(i)];
        const CharBox r{b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1};
        if (r.Width >= minW && r.Width <= maxW && r.Height >= minH && r.Height <= maxH)
            rects.push_back(r);
        else if (options.joinSplitPieces && r.Width >= 2 && r.Height >= 3 && r.Height < maxH &&
                 r.Width <= maxW)
            pieces.push_back(r);
    }
    if (options.joinSplitPieces) JoinSplitPieces(rects, std::move(pieces));
    if (rects.empty()) {
        LogError("Too small number of rects");
        return {};
    }
    // Boxes inside another box (the outline of a digit's hole) go; equal boxes keep each other.
    std::vector<CharBox> kept;
    for (size_t a = 0; a < rects.size(); ++a) {
        const CharBox& ra = rects[a];
        bool inside = false;
        for (size_t b = 0; b < rects.size() && !inside; ++b) {
            const CharBox& r = rects[b];
            if (b == a || r == ra) continue;
            inside = r.X <= ra.X && r.Y <= ra.Y && r.X + r.Width >= ra.X + ra.Width &&
                     r.Y + r.Height >= ra.Y + ra.Height;
        }
        if (!inside) kept.push_back(ra);
    }
    rects = std::move(kept);
    if (options.mergeOverlapping) MergeOverlappingRects(rects);
    if (options.splitWide) SplitWideRects(rects);
    RemoveSignificantSizeDeviations(rects, options.maxWidthFactor);
    if (options.keepAlignedSingles) {
        const std::vector<CharBox> before = rects;
        RemoveLoneRects(rects);
        std::vector<CharBox> lone;
        for (const CharBox& r : before)
            if (std::find(rects.begin(), rects.end(), r) == rects.end()) lone.push_back(r);
        RestoreAlignedSingles(rects, lone);
    } else {
        RemoveLoneRects(rects);
    }
    Words words = GroupRectsToWords(rects);
    LogInfo("OCR box search: {0} boxes in {1} lines", rects.size(), words.size());
    return words;
}

void AndroidOCR::MergeOverlappingRects(std::vector<CharBox>& rects) {
    // The score screen's characters stand in separate cells, so two boxes that share most of their
    // area are one character whose outline the edge map broke into two pieces (or the same outline
    // found twice); read separately they would give that digit twice.
    auto area = [](const CharBox& r) { return static_cast<long long>(r.Width) * r.Height; };
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < rects.size() && !merged; ++a) {
            for (size_t b = a + 1; b < rects.size() && !merged; ++b) {
                const CharBox& ra = rects[a];
                const CharBox& rb = rects[b];
                const int x0 = std::max(ra.X, rb.X), x1 = std::min(ra.X + ra.Width, rb.X + rb.Width);
                const int y0 = std::max(ra.Y, rb.Y), y1 = std::min(ra.Y + ra.Height, rb.Y + rb.Height);
                if (x1 <= x0 || y1 <= y0) continue;
                const long long shared = static_cast<long long>(x1 - x0) * (y1 - y0);
                if (2 * shared < std::min(area(ra), area(rb))) continue;
                const int ux0 = std::min(ra.X, rb.X), uy0 = std::min(ra.Y, rb.Y);
                const int ux1 = std::max(ra.X + ra.Width, rb.X + rb.Width),
                          uy1 = std::max(ra.Y + ra.Height, rb.Y + rb.Height);
                rects[a] = {ux0, uy0, ux1 - ux0, uy1 - uy0};
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
                merged = true;
            }
        }
    }
}

void AndroidOCR::JoinSplitPieces(std::vector<CharBox>& rects, std::vector<CharBox> pieces) {
    if (rects.size() < 3) return;
    std::vector<int> heights, widths;
    for (const CharBox& r : rects) heights.push_back(r.Height);
    std::sort(heights.begin(), heights.end());
    const double H = heights[heights.size() / 2];
    for (const CharBox& r : rects)
        if (r.Height >= 0.8 * H && r.Height <= 1.2 * H) widths.push_back(r.Width);
    if (widths.size() < 3) return;
    std::sort(widths.begin(), widths.end());
    const double W = widths[widths.size() / 2];
    // Short boxes of the size filter's range are pieces too.
    for (const CharBox& r : rects)
        if (r.Height < 0.8 * H) pieces.push_back(r);
    // A piece that overlaps a whole character is part of it (a hole, a serif), not of another one.
    std::vector<CharBox> whole;
    for (const CharBox& r : rects)
        if (r.Height >= 0.8 * H) whole.push_back(r);
    auto overlapsWhole = [&](const CharBox& p) {
        for (const CharBox& r : whole) {
            const int ox = std::min(p.X + p.Width, r.X + r.Width) - std::max(p.X, r.X);
            const int oy = std::min(p.Y + p.Height, r.Y + r.Height) - std::max(p.Y, r.Y);
            if (ox > 0.3 * p.Width && oy > 0.3 * p.Height) return true;
        }
        return false;
    };
    std::erase_if(pieces, [&](const CharBox& r) {
        return r.Width > 1.25 * W || r.Height >= 0.8 * H || overlapsWhole(r);
    });
    std::vector<CharBox> joined;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < pieces.size() && !merged; ++a) {
            for (size_t b = a + 1; b < pieces.size() && !merged; ++b) {
                const CharBox& pa = pieces[a];
                const CharBox& pb = pieces[b];
                const int overlap = std::min(pa.X + pa.Width, pb.X + pb.Width) - std::max(pa.X, pb.X);
                if (overlap < 0.4 * std::min(pa.Width, pb.Width)) continue;
                const int gap = std::max(pa.Y, pb.Y) - std::min(pa.Y + pa.Height, pb.Y + pb.Height);
                if (gap > 0.35 * H) continue;
                const int x0 = std::min(pa.X, pb.X), y0 = std::min(pa.Y, pb.Y);
                const int x1 = std::max(pa.X + pa.Width, pb.X + pb.Width),
                          y1 = std::max(pa.Y + pa.Height, pb.Y + pb.Height);
                if (y1 - y0 > 1.2 * H || x1 - x0 > 1.25 * W) continue;
                const CharBox u{x0, y0, x1 - x0, y1 - y0};
                if (overlapsWhole(u)) continue;
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(b));
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(a));
                if (u.Height >= 0.8 * H)
                    joined.push_back(u);
                else
                    pieces.push_back(u);
                merged = true;
            }
        }
    }
    // A joined character stands in a line, next to a whole one: a frame's dashes or a label's
    // pieces lie apart from the numbers.
    auto besideWhole = [&](const CharBox& j) {
        for (const CharBox& r : whole) {
            const double my = r.Y + r.Height * 0.5;
            const int gap = std::max(r.X, j.X) - std::min(r.X + r.Width, j.X + j.Width);
            if (my > j.Y && my < j.Y + j.Height && gap <= 0.6 * W) return true;
        }
        return false;
    };
    for (const CharBox& j : joined)
        if (besideWhole(j)) rects.push_back(j);
}

void AndroidOCR::SplitWideRects(std::vector<CharBox>& rects) {
    if (rects.size() < 3) return;
    std::vector<int> heights;
    for (const CharBox& r : rects) heights.push_back(r.Height);
    std::sort(heights.begin(), heights.end());
    const int medianHeight = heights[heights.size() / 2];
    std::vector<int> widths;
    for (const CharBox& r : rects)
        if (r.Height >= 0.8 * medianHeight && r.Height <= 1.2 * medianHeight) widths.push_back(r.Width);
    if (widths.size() < 3) return;
    std::sort(widths.begin(), widths.end());
    const double medianWidth = widths[widths.size() / 2];
    std::vector<CharBox> out;
    for (const CharBox& r : rects) {
        const double parts = r.Width / medianWidth;
        const int n = static_cast<int>(std::lround(parts));
        const bool tall = r.Height >= 0.8 * medianHeight && r.Height <= 1.2 * medianHeight;
        if (!tall || n < 2 || n > 3 || std::fabs(parts - n) > 0.3) {
            out.push_back(r);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const int x0 = r.X + r.Width * i / n, x1 = r.X + r.Width * (i + 1) / n;
            out.push_back({x0, r.Y, x1 - x0, r.Height});
        }
    }
    rects = std::move(out);
}

void AndroidOCR::RemoveSignificantSizeDeviations(std::vector<CharBox>& rects, double maxWidthFactor) {
    if (rects.empty()) return;
    std::stable_sort(rects.begin(), rects.end(),
                     [](const CharBox& a, const CharBox& b) { return a.Width < b.Width; });
    const int medianWidth = rects[rects.size() / 2].Width;
    std::stable_sort(rects.begin(), rects.end(),
                     [](const CharBox& a, const CharBox& b) { return a.Height < b.Height; });
    const int medianHeight = rects[rects.size() / 2].Height;
    std::erase_if(rects, [&](const CharBox& r) {
        return r.Width > maxWidthFactor * medianWidth || r.Width < 0.25 * medianWidth;
    });
    std::erase_if(rects, [&](const CharBox& r) {
        return r.Height > 1.2 * medianHeight || r.Height < 0.8 * medianHeight;
    });
}

void AndroidOCR::RemoveLoneRects(std::vector<CharBox>& rects) {
    SafeSort(rects, [](const CharBox& a, const CharBox& b) {
        if (a.Y + a.Height < b.Y) return false;  // a lies wholly below b: it comes after b
        if (b.Y + b.Height < a.Y) return true;   // a lies wholly above b: it comes first
        return a.X < b.X;
    });
    size_t i = 0;
    while (i < rects.size()) {
        const CharBox& c = rects[i];
        const int m = (c.Y + c.Y + c.Height) / 2;
        bool keep = false;
        if (i > 0) {
            const CharBox& p = rects[i - 1];
            keep = p.Y < m && m < p.Y + p.Height && c.X - (p.X + p.Width) < c.Height;
        }
        if (!keep && i + 1 < rects.size()) {
            const CharBox& n = rects[i + 1];
            keep = n.Y < m && m < n.Y + n.Height && n.X - (c.X + c.Width) < c.Height;
        }
        if (keep)
            ++i;
        else
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void AndroidOCR::RestoreAlignedSingles(std::vector<CharBox>& rects, const std::vector<CharBox>& lone) {
    if (lone.empty()) return;
    const Words lines = GroupRectsToWords(rects);
    struct Edge {
        double middle, left, right;
    };
    std::vector<Edge> edges;  // lines of two characters or more, top to bottom
    std::vector<int> heights, widths;
    for (const Word& word : lines) {
        if (word.size() < 2) continue;
        int left = INT_MAX, right = INT_MIN;
        for (const CharBox& r : word) {
            left = std::min(left, r.X);
            right = std::max(right, r.X + r.Width);
            heights.push_back(r.Height);
            widths.push_back(r.Width);
        }
        edges.push_back({LineMiddle(word), static_cast<double>(left), static_cast<double>(right)});
    }
    if (edges.size() < 2) return;
    std::sort(heights.begin(), heights.end());
    std::sort(widths.begin(), widths.end());
    const double H = heights[heights.size() / 2], W = widths[widths.size() / 2];
    // The aligned edge is the one the lines share most closely.
    auto spread = [&](bool right) {
        double lo = 1e9, hi = -1e9;
        for (const Edge& e : edges) {
            lo = std::min(lo, right ? e.right : e.left);
            hi = std::max(hi, right ? e.right : e.left);
        }
        return hi - lo;
    };
    const bool rightAligned = spread(true) <= spread(false);
    // The edge at a height, interpolated between the nearest lines above and below.
    auto edgeAt = [&](double y, double& edge) {
        const Edge* above = nullptr;
        const Edge* below = nullptr;
        for (const Edge& e : edges) {
            if (e.middle < y && (!above || e.middle > above->middle)) above = &e;
            if (e.middle > y && (!below || e.middle < below->middle)) below = &e;
        }
        if (!above || !below) return false;
        const double a = rightAligned ? above->right : above->left,
                     b = rightAligned ? below->right : below->left;
        edge = a + (b - a) * (y - above->middle) / (below->middle - above->middle);
        return true;
    };
    for (const CharBox& r : lone) {
        if (r.Height < 0.8 * H || r.Height > 1.2 * H || r.Width < 0.3 * W || r.Width > 1.2 * W) continue;
        const double y = CentreY(r);
        bool ownLine = true;
        for (const Edge& e : edges) ownLine = ownLine && std::fabs(e.middle - y) > H;
        double edge = 0;
        if (!ownLine || !edgeAt(y, edge)) continue;
        const double mine = rightAligned ? r.X + r.Width : r.X;
        if (std::fabs(mine - edge) <= 0.5 * W) rects.push_back(r);
    }
    SafeSort(rects, [](const CharBox& a, const CharBox& b) {
        if (a.Y + a.Height < b.Y) return false;
        if (b.Y + b.Height < a.Y) return true;
        return a.X < b.X;
    });
}

Words AndroidOCR::GroupRectsToWords(const std::vector<CharBox>& rects) {
    Words words;
    CharBox unionRect;
    for (const CharBox& r : rects) {
        const int m = (r.Y + r.Y + r.Height) / 2;
        if (!words.empty() && unionRect.Y < m && m < unionRect.Y + unionRect.Height) {
            words.back().push_back(r);
            const int x0 = std::min(unionRect.X, r.X), y0 = std::min(unionRect.Y, r.Y);
            const int x1 = std::max(unionRect.X + unionRect.Width, r.X + r.Width);
            const int y1 = std::max(unionRect.Y + unionRect.Height, r.Y + r.Height);
            unionRect = {x0, y0, x1 - x0, y1 - y0};
        } else {
            words.push_back({r});
            unionRect = r;
        }
    }
    return words;
}

namespace {

// The grid step, one method per step: the measurements of the boxes found, the border column
// with the row pitch, the grid's vertical placement, and the two passes that fill it. Each step
// returns false (after logging why) when the grid cannot be fitted; the words then stay as found.
class GridFill {
public:
    GridFill(Words& words, Picture& texture, bool narrowColumnFromLines)
        : words_(words), texture_(texture), narrowColumnFromLines_(narrowColumnFromLines) {}

    void Run() {
        if (!MeasureBoxes() || !MeasureSpacing() || !FindBorderColumn() || !FindRowPitch() || !PlaceGrid())
            return;
        Fill();
    }

private:
    struct Position {
        double x, y;
        int cx, cy;
    };

    // Steps 1-4: every box, the alignment vote and the character size.
    bool MeasureBoxes() {
        for (const Word& word : words_) allSymbols_.insert(allSymbols_.end(), word.begin(), word.end());
        if (allSymbols_.empty()) {
            LogWarning("OCR grid: no boxes to fit the grid to; the lines stay as found");
            return false;
        }
        int minLeftPosition = INT_MAX, maxRightPosition = INT_MIN;
        for (const CharBox& r : allSymbols_) {
            minLeftPosition = std::min(minLeftPosition, r.X);
            maxRightPosition = std::max(maxRightPosition, r.X + r.Width);
        }
        const int middleLinePosition = (minLeftPosition + maxRightPosition) / 2;
        int countLeft = 0, countRight = 0;
        for (const CharBox& r : allSymbols_)
            (r.X + r.Width / 2 < middleLinePosition ? countLeft : countRight) += 1;
        rightAligned_ = countLeft < countRight;
        for (const CharBox& r : allSymbols_) symbolHeight_ += r.Height;
        symbolHeight_ /= static_cast<double>(allSymbols_.size());
        std::vector<int> widths;
        for (const CharBox& r : allSymbols_) widths.push_back(r.Width);
        std::sort(widths.begin(), widths.end());
        symbolWidth_ = widths[widths.size() / 2];
        if (!(symbolWidth_ > 0) || !(symbolHeight_ > 0)) {
            LogWarning("OCR grid: boxes without size; the lines stay as found");
            return false;
        }
        // Step 6: the reference box stands at the border the numbers are aligned to.
        for (const CharBox& r : allSymbols_) {
            if (rightAligned_ ? r.X + r.Width == maxRightPosition : r.X == minLeftPosition) {
                reference_ = r;
                break;
            }
        }
        return true;
    }

    // Step 5: the spacing between neighbouring characters and the lines' slope.
    bool MeasureSpacing() {
        int numHorSpacers = 0;
        double sumHorSpacers = 0, sumVerSpacers = 0;
        for (const Word& word : words_) {
            for (size_t i = 1; i < word.size(); ++i) {
                const CharBox& a = word[i - 1];
                const CharBox& b = word[i];
                const double e = (b.X - (a.X + a.Width)) / symbolWidth_;
                if (e > 0 && e < 0.5 && b.Width > 0.7 * symbolWidth_ && a.Width > 0.7 * symbolWidth_) {
                    ++numHorSpacers;
                    sumHorSpacers += e;
                    sumVerSpacers += static_cast<double>(b.Y - a.Y) / (b.X - a.X);  // b.X > a.X since e > 0
                }
            }
        }
        if (numHorSpacers == 0) {
            LogWarning(
                "OCR grid: no pair of neighbouring characters to measure the spacing; the lines stay as "
                "found");
            return false;
        }
        spacing_ = sumHorSpacers / numHorSpacers * symbolWidth_;
        lineSlope_ = sumVerSpacers / numHorSpacers;
        return true;
    }

    // Steps 7-8: the column of boxes above and below the reference box, without narrow ones.
    bool FindBorderColumn() {
        std::vector<CharBox>& column = column_;
        column = {reference_};
        auto inColumn = [&](const CharBox& r) {
            return std::find(column.begin(), column.end(), r) != column.end();
        };
        auto byY = [](const CharBox& a, const CharBox& b) { return a.Y < b.Y; };
        bool added = true;
        while (added) {
            added = false;
            std::stable_sort(column.begin(), column.end(), byY);
            const CharBox first = column.front();
            const CharBox* best = nullptr;
            for (const CharBox& c : allSymbols_) {
                if (inColumn(c) || c.Y <= first.Y || !Overlaps(c, first)) continue;
                if (!best || c.Y - first.Y < best->Y - first.Y) best = &c;
            }
            if (best) {
                column.push_back(*best);
                added = true;
            }
            const CharBox last = *std::max_element(column.begin(), column.end(), byY);
            best = nullptr;
            for (const CharBox& c : allSymbols_) {
                if (inColumn(c) || c.Y >= last.Y || !Overlaps(c, last)) continue;
                if (!best || last.Y - c.Y < last.Y - best->Y) best = &c;
            }
            if (best) {
                column.push_back(*best);
                added = true;
            }
            std::stable_sort(column.begin(), column.end(), byY);
        }
        std::erase_if(column, [&](const CharBox& r) { return r.Width < 0.8 * symbolWidth_; });
        if (column.empty() && narrowColumnFromLines_) {
            // Taken as a column of one line: the pitch and the drift then come from the lines.
            column = {reference_};
        } else if (column.empty()) {
            LogWarning("OCR grid: the border column holds only narrow characters; the lines stay as found");
            return false;
        }
        return true;
    }

    // Step 9: the row pitch and the column's drift; from the lines when the column spans one line.
    bool FindRowPitch() {
        singleLineColumn_ = column_.size() < 2 || column_.back().Y == column_.front().Y;
        if (!singleLineColumn_) {
            const CharBox F = column_.front(), L = column_.back();
            const int steps = RoundToInt((L.Y - F.Y) / (1.825 * symbolHeight_));
            // The pitch in double, as the pitch from the lines is: the validation photos read more
            // values right with it than with the integer division (typical 96.19 % against 95.71 %).
            pitch_ = steps != 0 ? static_cast<double>(L.Y - F.Y) / steps : 0;
            drift_ = ((L.X + L.Width * 0.5) - (F.X + F.Width * 0.5)) / (L.Y - F.Y);
            return true;
        }
        // The border column holds a single line: with left-aligned numbers whose padding zeros
        // are too dim to be found, only the unpadded score reaches the border. The pitch then
        // comes from the lines found, and the column's drift is fitted to the boxes (PlaceGrid).
        if (!LinePitch(words_, symbolHeight_, pitch_)) {
            LogWarning(
                "OCR grid: the border column spans a single line and the lines give no pitch; the lines stay "
                "as found");
            return false;
        }
        LogInfo("OCR grid: the border column spans a single line; pitch {0} from the lines", pitch_);
        return true;
    }

    // Steps 10-11: the row the reference box stands in, by the best-scoring window; -1 when no
    // window fits.
    int BestWindow() const {
        const CharBox& R = reference_;
        const double u = 6.5 * (symbolWidth_ + spacing_), p = pitch_, k = drift_;
        int maxScore = -1, maxScoreIndex = -1;
        for (int i = 0; i < 8; ++i) {
            const double lo = R.Y - p * (7 - i);
            const double hi = R.Y + R.Height + p * i;
            double left, right;
            if (rightAligned_) {
                const double edgeLo = R.X + R.Width + k * (lo - R.Y), edgeHi = R.X + R.Width + k * (hi - R.Y);
                right = std::max(edgeLo, edgeHi);
                left = std::min(edgeLo - u, static_cast<double>(R.X));
            } else {
                right = std::max(R.X + u - k * (lo - R.Y), static_cast<double>(R.X + R.Width));
                left = std::min(R.X - k * (lo - R.Y), R.X - k * (hi - R.Y));
            }
            if (!(lo > 0 && hi < texture_.height())) continue;
            const CharBox win{TruncToInt(left), TruncToInt(lo), TruncToInt(right - left),
                              TruncToInt(hi - lo)};
            int inside = 0;
            for (const CharBox& r : allSymbols_) {
                const int cx = r.X + r.Width / 2, cy = r.Y + r.Height / 2;
                if (win.X <= cx && cx < win.X + win.Width && win.Y <= cy && cy < win.Y + win.Height) ++inside;
            }
            const int outside = static_cast<int>(allSymbols_.size()) - inside;
            const int score = inside - 2 * outside;
            if (score > maxScore) {
                maxScore = score;
                maxScoreIndex = i;
            }
        }
        return maxScoreIndex;
    }

    // Step 13: the predicted lower-left corner and centre of a grid position.
    Position At(int wordN, int idx, double dx, double dy) const {
        const CharBox& R = reference_;
        const int positions = AndroidOCR::MaxLettersForWord(wordN);
        const int c0 = rightAligned_ ? 1 - positions : 0;
        const double x0 = R.X + (symbolWidth_ + spacing_) * (c0 + idx);
        const double y0 = R.Y - pitch_ * (wordN - row_);
        Position pos;
        pos.x = x0 + drift_ * (y0 - R.Y) + dx;
        pos.y = y0 + lineSlope_ * (x0 - R.X) + dy;
        pos.cx = TruncToInt(pos.x + 0.5 * symbolWidth_);
        pos.cy = TruncToInt(pos.y + 0.5 * symbolHeight_);
        return pos;
    }

    // The first box that occupies a position.
    const CharBox* Match(const Position& pos) const {
        for (const CharBox& r : allSymbols_) {
            const bool contains =
                r.X <= pos.cx && pos.cx < r.X + r.Width && r.Y <= pos.cy && pos.cy < r.Y + r.Height;
            const double mx = CentreX(r), my = CentreY(r);
            const bool centred =
                mx > pos.x && mx < pos.x + symbolWidth_ && my > pos.y && my < pos.y + symbolHeight_;
            if (contains || centred) return &r;
        }
        return nullptr;
    }

    // Step 14 (measure): the mean offset of the boxes that grid positions meet, and the slope of
    // their x offsets against the height above the reference box (the drift left to correct).
    void MeasureOffsets() {
        sumX_ = sumY_ = driftSlope_ = 0;
        matched_ = 0;
        double st = 0, so = 0, stt = 0, sto = 0;
        for (int wordN = 0; wordN < 8; ++wordN) {
            for (int idx = 0; idx < AndroidOCR::MaxLettersForWord(wordN); ++idx) {
                const Position pos = At(wordN, idx, 0, 0);
                if (const CharBox* m = Match(pos)) {
                    const double ox = CentreX(*m) - pos.cx, t = pos.y - reference_.Y;
                    sumX_ += ox;
                    sumY_ += CentreY(*m) - pos.cy;
                    ++matched_;
                    st += t, so += ox, stt += t * t, sto += t * ox;
                }
            }
        }
        const double spread = matched_ * stt - st * st;
        driftSlope_ = matched_ >= 2 && spread > 1e-9 ? (matched_ * sto - st * so) / spread : 0.0;
    }

    // Steps 10-11 and 14: the grid's row, then the offsets; with a single-line column the drift
    // starts at the lines' slope (a column turns with the lines) and is corrected by the boxes'
    // offsets a few times, as long as the grid meets no fewer boxes (perspective turns the two
    // differently).
    bool PlaceGrid() {
        if (singleLineColumn_) drift_ = -lineSlope_;
        row_ = BestWindow();
        if (row_ >= 0) MeasureOffsets();
        for (int round = 0; singleLineColumn_ && round < 4 && row_ >= 0 && std::fabs(driftSlope_) > 1e-4;
             ++round) {
            const double previousDrift = drift_;
            const int previousRow = row_, previousMatched = matched_;
            drift_ = std::clamp(drift_ + driftSlope_, -0.2, 0.2);
            row_ = BestWindow();
            if (row_ >= 0) MeasureOffsets();
            if (row_ < 0 || matched_ < previousMatched) {
                drift_ = previousDrift;
                row_ = previousRow;
                MeasureOffsets();
                break;
            }
        }
        if (row_ < 0) {
            LogWarning("OCR grid: no placement of the grid fits the picture; the lines stay as found");
            return false;
        }
        if (matched_ == 0) {
            LogWarning("OCR grid: no grid position matched a box; the lines stay as found");
            return false;
        }
        return true;
    }

    // Steps 12 and 15 (fill): a box at every free position brighter than the threshold.
    void Fill() {
        const double dx = sumX_ / matched_, dy = sumY_ / matched_;
        const std::vector<Rgba8> pixels = texture_.Pixels32();
        const int width = texture_.width(), height = texture_.height();
        int minBrightness = INT_MAX;
        for (const CharBox& r : allSymbols_)
            minBrightness = std::min(
                minBrightness, TextureTools::GetRectBrightness(pixels, width, r.X, r.Y, r.Width, r.Height));
        const double T = 0.75 * minBrightness;
        const int wi = RoundToInt(symbolWidth_), hi = RoundToInt(symbolHeight_);
        for (int wordN = 0; wordN < 8; ++wordN) {
            int skipped = 0;
            for (int idx = 0; idx < AndroidOCR::MaxLettersForWord(wordN); ++idx) {
                const Position pos = At(wordN, idx, dx, dy);
                const int xi = RoundToInt(pos.x), yi = RoundToInt(pos.y);
                if (Match(pos) || xi < 1 || yi < 1 || static_cast<long long>(xi) + wi >= width ||
                    static_cast<long long>(yi) + hi >= height)
                    continue;
                if (TextureTools::GetRectBrightness(pixels, width, xi, yi, wi, hi) <= T) {
                    ++skipped;
                    continue;
                }
                Add({xi, yi, wi, hi}, wordN, idx - skipped);
            }
        }
    }

    // A new box into its line (at `at`, clamped to the line's end), or as a new line.
    void Add(const CharBox& N, int wordN, int at) {
        bool rowHasWord = false;
        for (const CharBox& r : allSymbols_) {
            const int mid = r.Y + r.Height / 2;
            rowHasWord = rowHasWord || (mid > N.Y && mid < N.Y + N.Height);
        }
        bool placed = false;
        if (rowHasWord) {
            if (wordN < static_cast<int>(words_.size())) {
                Word& word = words_[static_cast<size_t>(wordN)];
                const size_t clamped = std::min(word.size(), static_cast<size_t>(std::max(0, at)));
                word.insert(word.begin() + static_cast<std::ptrdiff_t>(clamped), N);
                placed = true;
            }
        } else if (wordN <= static_cast<int>(words_.size())) {
            words_.insert(words_.begin() + wordN, Word{N});
            placed = true;
        }
        if (!placed) {
            LogWarning("OCR grid: line {0} is not among the {1} lines found; box {2} not added", wordN,
                       words_.size(), N.ToString());
            return;
        }
        LogInfo("OCR grid: box {0} added to line {1}", N.ToString(), wordN);
        allSymbols_.push_back(N);
        TextureTools::DrawRect(texture_, N.X - 1, N.Y - 1, N.Width + 2, N.Height + 2, Color(1, 0, 0, 1));
    }

    Words& words_;
    Picture& texture_;
    bool narrowColumnFromLines_ = false;
    std::vector<CharBox> allSymbols_;
    bool rightAligned_ = true;
    double symbolWidth_ = 0, symbolHeight_ = 0;  // the upper median width, the mean height
    double spacing_ = 0, lineSlope_ = 0;         // pixels between characters; rise per pixel
    CharBox reference_;
    std::vector<CharBox> column_;
    bool singleLineColumn_ = false;
    double pitch_ = 0, drift_ = 0;  // row pitch; the column's drift per pixel of height
    int row_ = -1;                  // the grid row the reference box stands in
    double sumX_ = 0, sumY_ = 0, driftSlope_ = 0;
    int matched_ = 0;
};

}  // namespace

void AndroidOCR::FindExtraWordsInGrid(Words& words, Picture& texture) {
    GridFill(words, texture, false).Run();
}

void AndroidOCR::FindExtraWordsInGrid(Words& words, Picture& texture, const BoxSearchOptions& options) {
    GridFill(words, texture, options.narrowColumnFromLines).Run();
}

}  // namespace steplog
