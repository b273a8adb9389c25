// Character boxes and the score screen's grid: the box search on the edge map, the filters that
// drop boxes which are not characters, the grouping into lines, and the grid step that adds the
// boxes the search missed.

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/pictures/PictureOpenCv.h"
#include "recognition/AndroidOCR.h"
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
    for (const Word& word : words) {
        double sum = 0;
        for (const CharBox& r : word) sum += CentreY(r);
        if (!word.empty()) middles.push_back(sum / static_cast<double>(word.size()));
    }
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
    // Everything but the scaler runs on the calling thread; OpenCV's own worker threads would
    // only add hand-over costs on a picture this small.
    static const bool singleThreaded = [] {
        cv::setNumThreads(0);
        return true;
    }();
    (void)singleThreaded;
    cv::Mat image = ToMat(texture);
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
    cv::Mat gray(h, w, CV_8UC1);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = image.ptr<uint8_t>(y);
        uint8_t* dst = gray.ptr<uint8_t>(y);
        for (int x = 0; x < w; ++x) {
            const uint8_t r = src[4 * x], g = src[4 * x + 1], b = src[4 * x + 2];
            dst[x] = r == g && g == b ? grayLevels[r] : weighted(r, g, b);
        }
    }
    cv::Mat blurred, edges;
    cv::GaussianBlur(gray, blurred, cv::Size(5, 5), 1.4, 1.4, cv::BORDER_REPLICATE);
    cv::Canny(blurred, edges, 20, 100);
    // The labelling alone, and the bounding boxes in one pass of our own: OpenCV's statistics
    // (areas and centroids too) cost several times the labelling on a picture this size.
    cv::Mat labels;
    const int count = cv::connectedComponents(edges, labels, 8, CV_32S);
    struct Bounds {
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    };
    std::vector<Bounds> bounds(static_cast<size_t>(std::max(count, 1)));
    for (int y = 0; y < h; ++y) {
        const int* row = labels.ptr<int>(y);
        for (int x = 0; x < w; ++x) {
            if (row[x] == 0) continue;
            Bounds& b = bounds[static_cast<size_t>(row[x])];
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y);
        }
    }
    std::vector<CharBox> rects;
    const int minW = 4, maxW = w / std::max(1, options.maxWidthDivisor),
              minH = h / std::max(1, options.minHeightDivisor), maxH = h / 8;
    for (int i = 1; i < count; ++i) {
        const Bounds& b = bounds[static_cast<size_t>(i)];
        const CharBox r{b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1};
        if (r.Width >= minW && r.Width <= maxW && r.Height >= minH && r.Height <= maxH) rects.push_back(r);
    }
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
    RemoveSignificantSizeDeviations(rects);
    RemoveLoneRects(rects);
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

void AndroidOCR::RemoveSignificantSizeDeviations(std::vector<CharBox>& rects) {
    if (rects.empty()) return;
    std::stable_sort(rects.begin(), rects.end(),
                     [](const CharBox& a, const CharBox& b) { return a.Width < b.Width; });
    const int medianWidth = rects[rects.size() / 2].Width;
    std::stable_sort(rects.begin(), rects.end(),
                     [](const CharBox& a, const CharBox& b) { return a.Height < b.Height; });
    const int medianHeight = rects[rects.size() / 2].Height;
    std::erase_if(
        rects, [&](const CharBox& r) { return r.Width > 1.2 * medianWidth || r.Width < 0.25 * medianWidth; });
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

void AndroidOCR::FindExtraWordsInGrid(Words& words, Picture& texture) {
    // Measurements.
    std::vector<CharBox> allSymbols;
    for (const Word& word : words) allSymbols.insert(allSymbols.end(), word.begin(), word.end());
    if (allSymbols.empty()) {
        LogWarning("OCR grid: no boxes to fit the grid to; the lines stay as found");
        return;
    }
    int minLeftPosition = INT_MAX, maxRightPosition = INT_MIN;
    for (const CharBox& r : allSymbols) {
        minLeftPosition = std::min(minLeftPosition, r.X);
        maxRightPosition = std::max(maxRightPosition, r.X + r.Width);
    }
    const int middleLinePosition = (minLeftPosition + maxRightPosition) / 2;
    int countLeft = 0, countRight = 0;
    for (const CharBox& r : allSymbols)
        (r.X + r.Width / 2 < middleLinePosition ? countLeft : countRight) += 1;
    const bool rightAligned = countLeft < countRight;
    double averageSymbolHeight = 0;
    for (const CharBox& r : allSymbols) averageSymbolHeight += r.Height;
    averageSymbolHeight /= static_cast<double>(allSymbols.size());
    std::vector<int> widths;
    for (const CharBox& r : allSymbols) widths.push_back(r.Width);
    std::sort(widths.begin(), widths.end());
    const double averageSymbolWidth = widths[widths.size() / 2];
    if (!(averageSymbolWidth > 0) || !(averageSymbolHeight > 0)) {
        LogWarning("OCR grid: boxes without size; the lines stay as found");
        return;
    }

    int numHorSpacers = 0;
    double sumHorSpacers = 0, sumVerSpacers = 0;
    for (const Word& word : words) {
        for (size_t i = 1; i < word.size(); ++i) {
            const CharBox& a = word[i - 1];
            const CharBox& b = word[i];
            const double e = (b.X - (a.X + a.Width)) / averageSymbolWidth;
            if (e > 0 && e < 0.5 && b.Width > 0.7 * averageSymbolWidth &&
                a.Width > 0.7 * averageSymbolWidth) {
                ++numHorSpacers;
                sumHorSpacers += e;
                sumVerSpacers += static_cast<double>(b.Y - a.Y) / (b.X - a.X);  // b.X > a.X since e > 0
            }
        }
    }
    if (numHorSpacers == 0) {
        LogWarning(
            "OCR grid: no pair of neighbouring characters to measure the spacing; the lines stay as found");
        return;
    }
    const double s = sumHorSpacers / numHorSpacers * averageSymbolWidth;
    const double q = sumVerSpacers / numHorSpacers;

    // Border column and row pitch.
    const CharBox* reference = nullptr;
    for (const CharBox& r : allSymbols) {
        if (rightAligned ? r.X + r.Width == maxRightPosition : r.X == minLeftPosition) {
            reference = &r;
            break;
        }
    }
    const CharBox R = *reference;  // one box always has the extreme edge
    std::vector<CharBox> column{R};
    auto inColumn = [&](const CharBox& r) {
        return std::find(column.begin(), column.end(), r) != column.end();
    };
    bool added = true;
    while (added) {
        added = false;
        std::stable_sort(column.begin(), column.end(),
                         [](const CharBox& a, const CharBox& b) { return a.Y < b.Y; });
        const CharBox first = column.front();
        const CharBox* best = nullptr;
        for (const CharBox& c : allSymbols) {
            if (inColumn(c) || c.Y <= first.Y || !Overlaps(c, first)) continue;
            if (!best || c.Y - first.Y < best->Y - first.Y) best = &c;
        }
        if (best) {
            column.push_back(*best);
            added = true;
        }
        const CharBox last = *std::max_element(column.begin(), column.end(),
                                               [](const CharBox& a, const CharBox& b) { return a.Y < b.Y; });
        best = nullptr;
        for (const CharBox& c : allSymbols) {
            if (inColumn(c) || c.Y >= last.Y || !Overlaps(c, last)) continue;
            if (!best || last.Y - c.Y < last.Y - best->Y) best = &c;
        }
        if (best) {
            column.push_back(*best);
            added = true;
        }
        std::stable_sort(column.begin(), column.end(),
                         [](const CharBox& a, const CharBox& b) { return a.Y < b.Y; });
    }
    std::erase_if(column, [&](const CharBox& r) { return r.Width < 0.8 * averageSymbolWidth; });
    if (column.empty()) {
        LogWarning("OCR grid: the border column holds only narrow characters; the lines stay as found");
        return;
    }
    double p = 0, k = 0;
    const bool singleLineColumn = column.size() < 2 || column.back().Y == column.front().Y;
    if (!singleLineColumn) {
        const CharBox F = column.front(), L = column.back();
        const int steps = RoundToInt((L.Y - F.Y) / (1.825 * averageSymbolHeight));
        // The pitch in double, as the pitch from the lines is: the validation photos read more
        // values right with it than with the integer division (typical 96.19 % against 95.71 %).
        p = steps != 0 ? static_cast<double>(L.Y - F.Y) / steps : 0;
        k = ((L.X + L.Width * 0.5) - (F.X + F.Width * 0.5)) / (L.Y - F.Y);
    } else {
        // The border column holds a single line: with left-aligned numbers whose padding zeros
        // are too dim to be found, only the unpadded score reaches the border. The pitch then
        // comes from the lines found, and the column's drift is fitted below to the boxes.
        if (!LinePitch(words, averageSymbolHeight, p)) {
            LogWarning(
                "OCR grid: the border column spans a single line and the lines give no pitch; the lines stay "
                "as found");
            return;
        }
        LogInfo("OCR grid: the border column spans a single line; pitch {0} from the lines", p);
    }

    // Placing the grid vertically: the row Z that R stands in, or -1 when no window fits.
    const double u = 6.5 * (averageSymbolWidth + s);
    auto placeGrid = [&]() {
        int maxScore = -1, maxScoreIndex = -1;
        for (int i = 0; i < 8; ++i) {
            const double lo = R.Y - p * (7 - i);
            const double hi = R.Y + R.Height + p * i;
            double left, right;
            if (rightAligned) {
                const double edgeLo = R.X + R.Width + k * (lo - R.Y), edgeHi = R.X + R.Width + k * (hi - R.Y);
                right = std::max(edgeLo, edgeHi);
                left = std::min(edgeLo - u, static_cast<double>(R.X));
            } else {
                right = std::max(R.X + u - k * (lo - R.Y), static_cast<double>(R.X + R.Width));
                left = std::min(R.X - k * (lo - R.Y), R.X - k * (hi - R.Y));
            }
            if (!(lo > 0 && hi < texture.height())) continue;
            const CharBox win{TruncToInt(left), TruncToInt(lo), TruncToInt(right - left),
                              TruncToInt(hi - lo)};
            int inside = 0;
            for (const CharBox& r : allSymbols) {
                const int cx = r.X + r.Width / 2, cy = r.Y + r.Height / 2;
                if (win.X <= cx && cx < win.X + win.Width && win.Y <= cy && cy < win.Y + win.Height) ++inside;
            }
            const int outside = static_cast<int>(allSymbols.size()) - inside;
            const int score = inside - 2 * outside;
            if (score > maxScore) {
                maxScore = score;
                maxScoreIndex = i;
            }
        }
        return maxScoreIndex;
    };
    int Z = -1;

    struct Position {
        double x, y;
        int cx, cy;
    };
    auto position = [&](int wordN, int idx, double dx, double dy) {
        const int positions = MaxLettersForWord(wordN);
        const int c0 = rightAligned ? 1 - positions : 0;
        const double x0 = R.X + (averageSymbolWidth + s) * (c0 + idx);
        const double y0 = R.Y - p * (wordN - Z);
        Position pos;
        pos.x = x0 + k * (y0 - R.Y) + dx;
        pos.y = y0 + q * (x0 - R.X) + dy;
        pos.cx = TruncToInt(pos.x + 0.5 * averageSymbolWidth);
        pos.cy = TruncToInt(pos.y + 0.5 * averageSymbolHeight);
        return pos;
    };
    auto match = [&](const Position& pos) -> const CharBox* {
        for (const CharBox& r : allSymbols) {
            const bool contains =
                r.X <= pos.cx && pos.cx < r.X + r.Width && r.Y <= pos.cy && pos.cy < r.Y + r.Height;
            const double mx = CentreX(r), my = CentreY(r);
            const bool centred = mx > pos.x && mx < pos.x + averageSymbolWidth && my > pos.y &&
                                 my < pos.y + averageSymbolHeight;
            if (contains || centred) return &r;
        }
        return nullptr;
    };
    // First pass (measure): the mean offset of the boxes that grid positions meet. The drift
    // that these offsets show, their slope against the height above R, is kept too.
    double sumX = 0, sumY = 0, driftSlope = 0;
    int matched = 0;
    auto measure = [&]() {
        sumX = sumY = 0;
        matched = 0;
        double st = 0, so = 0, stt = 0, sto = 0;
        for (int wordN = 0; wordN < 8; ++wordN) {
            for (int idx = 0; idx < MaxLettersForWord(wordN); ++idx) {
                const Position pos = position(wordN, idx, 0, 0);
                if (const CharBox* m = match(pos)) {
                    const double ox = CentreX(*m) - pos.cx, t = pos.y - R.Y;
                    sumX += ox;
                    sumY += CentreY(*m) - pos.cy;
                    ++matched;
                    st += t, so += ox, stt += t * t, sto += t * ox;
                }
            }
        }
        const double spread = matched * stt - st * st;
        driftSlope = matched >= 2 && spread > 1e-9 ? (matched * sto - st * so) / spread : 0.0;
    };

    if (!singleLineColumn) {
        Z = placeGrid();
        if (Z >= 0) measure();
    } else {
        // A column turns with the lines, so it drifts left by about the lines' rise per pixel;
        // perspective makes the two differ. Starting from that, the drift is corrected by the
        // slope of the boxes' offsets a few times, as long as the grid meets no fewer boxes.
        k = -q;
        Z = placeGrid();
        if (Z >= 0) measure();
        for (int round = 0; round < 4 && Z >= 0 && std::fabs(driftSlope) > 1e-4; ++round) {
            const double previousK = k;
            const int previousZ = Z, previousMatched = matched;
            k = std::clamp(k + driftSlope, -0.2, 0.2);
            Z = placeGrid();
            if (Z >= 0) measure();
            if (Z < 0 || matched < previousMatched) {
                k = previousK;
                Z = previousZ;
                measure();
                break;
            }
        }
    }
    if (Z < 0) {
        LogWarning("OCR grid: no placement of the grid fits the picture; the lines stay as found");
        return;
    }
    if (matched == 0) {
        LogWarning("OCR grid: no grid position matched a box; the lines stay as found");
        return;
    }
    const double dx = sumX / matched, dy = sumY / matched;

    // Filling the grid.
    const std::vector<Rgba8> pixels = texture.Pixels32();
    const int width = texture.width(), height = texture.height();
    int minBrightness = INT_MAX;
    for (const CharBox& r : allSymbols)
        minBrightness = std::min(minBrightness,
                                 TextureTools::GetRectBrightness(pixels, width, r.X, r.Y, r.Width, r.Height));
    const double T = 0.75 * minBrightness;

    const int wi = RoundToInt(averageSymbolWidth), hi = RoundToInt(averageSymbolHeight);
    const Color red(1, 0, 0, 1);
    for (int wordN = 0; wordN < 8; ++wordN) {
        int skipped = 0;
        for (int idx = 0; idx < MaxLettersForWord(wordN); ++idx) {
            const Position pos = position(wordN, idx, dx, dy);
            const int xi = RoundToInt(pos.x), yi = RoundToInt(pos.y);
            if (!match(pos) && xi >= 1 && yi >= 1 && static_cast<long long>(xi) + wi < width &&
                static_cast<long long>(yi) + hi < height) {
                const int b = TextureTools::GetRectBrightness(pixels, width, xi, yi, wi, hi);
                if (b <= T) {
                    ++skipped;
                } else {
                    const CharBox N{xi, yi, wi, hi};
                    bool rowHasWord = false;
                    for (const CharBox& r : allSymbols) {
                        const int mid = r.Y + r.Height / 2;
                        rowHasWord = rowHasWord || (mid > yi && mid < yi + hi);
                    }
                    bool placed = false;
                    if (rowHasWord) {
                        if (wordN < static_cast<int>(words.size())) {
                            Word& word = words[static_cast<size_t>(wordN)];
                            const size_t at =
                                std::min(word.size(), static_cast<size_t>(std::max(0, idx - skipped)));
                            word.insert(word.begin() + static_cast<std::ptrdiff_t>(at), N);
                            placed = true;
                        }
                    } else if (wordN <= static_cast<int>(words.size())) {
                        words.insert(words.begin() + wordN, Word{N});
                        placed = true;
                    }
                    if (placed) {
                        LogInfo("OCR grid: box {0} added to line {1}", N.ToString(), wordN);
                        allSymbols.push_back(N);
                        TextureTools::DrawRect(texture, xi - 1, yi - 1, wi + 2, hi + 2, red);
                    } else {
                        LogWarning("OCR grid: line {0} is not among the {1} lines found; box {2} not added",
                                   wordN, words.size(), N.ToString());
                    }
                }
            }
        }
    }
}

}  // namespace steplog
