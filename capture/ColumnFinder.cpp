#include "capture/ColumnFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/base/Log.h"

namespace steplog {

namespace {

// The finder's gray copy is at most this many pixels on its longer side.
constexpr int kGrayLongSide = 2048;
// Positions per line, from the top: perfects, greats, goods, bads, misses, max combo, score, and
// the unread eighth line (a calorie figure with its point).
constexpr int kPositions[8] = {4, 3, 3, 3, 3, 4, 8, 8};
constexpr double kPitchRatio = 1.825;
constexpr double kMarkGrowth = 1.5;
constexpr double kHeightSpreadWeight = 10.0;
constexpr double kPitchResidualWeight = 40.0;
// The smallest line (in pixels of the coarser copy) taken from that copy.
constexpr double kCoarseLineHeight = 12;
// How much better a column seen in another turn than the expected one must fit to win.
constexpr double kOtherTurnMargin = 3.0;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// --- The gray copy, top row first

struct Gray {
    int width = 0, height = 0, factor = 1;
    std::vector<uint8_t> px;
};

// One row of the gray copy: the brightest channel of each pixel, summed over F x F pixels. The
// factor is a constant here, so that the compiler unrolls and vectorises the sums.
template <int F>
void ShrinkRow(const Rgba8* src, int w, int h, int gy, int gw, uint8_t* out) {
    uint16_t row[4096];
    for (int x0 = 0; x0 < gw; x0 += 4096) {
        const int n = std::min(4096, gw - x0);
        std::fill(row, row + n, uint16_t{0});
        for (int k = 0; k < F; ++k) {
            // Top-down row gy * F + k is picture row h - 1 - (gy * F + k).
            const Rgba8* line =
                src + static_cast<size_t>(h - 1 - (gy * F + k)) * w + static_cast<size_t>(x0) * F;
            for (int gx = 0; gx < n; ++gx) {
                const Rgba8* p = line + gx * F;
                unsigned total = 0;
                for (int j = 0; j < F; ++j) {
                    const unsigned r = p[j].r, g = p[j].g, b = p[j].b;
                    total += std::max(r, std::max(g, b));
                }
                row[gx] = static_cast<uint16_t>(row[gx] + total);
            }
        }
        for (int gx = 0; gx < n; ++gx) out[x0 + gx] = static_cast<uint8_t>(row[gx] / (F * F));
    }
}

Gray ShrinkToGray(const Picture& photo) {
    Gray g;
    const int longSide = std::max(photo.width(), photo.height());
    g.factor = std::max(1, (longSide + kGrayLongSide - 1) / kGrayLongSide);
    const int f = g.factor;
    g.width = photo.width() / f;
    g.height = photo.height() / f;
    g.px.assign(static_cast<size_t>(g.width) * g.height, 0);
    const Rgba8* src = photo.Pixels32().data();
    const int w = photo.width(), h = photo.height();
    for (int gy = 0; gy < g.height; ++gy) {
        uint8_t* out = g.px.data() + static_cast<size_t>(gy) * g.width;
        switch (f) {
            case 1:
                ShrinkRow<1>(src, w, h, gy, g.width, out);
                break;
            case 2:
                ShrinkRow<2>(src, w, h, gy, g.width, out);
                break;
            case 3:
                ShrinkRow<3>(src, w, h, gy, g.width, out);
                break;
            case 4:
                ShrinkRow<4>(src, w, h, gy, g.width, out);
                break;
            default: {
                // Photos of more than 8000 pixels a side.
                for (int gx = 0; gx < g.width; ++gx) {
                    unsigned total = 0;
                    for (int k = 0; k < f; ++k) {
                        const Rgba8* p = src + static_cast<size_t>(h - 1 - (gy * f + k)) * w + gx * f;
                        for (int j = 0; j < f; ++j) total += std::max({p[j].r, p[j].g, p[j].b});
                    }
                    out[gx] = static_cast<uint8_t>(total / static_cast<unsigned>(f * f));
                }
            }
        }
    }
    return g;
}

// The gray copy shrunk four times in each direction (the mean of 4 x 4 pixels).
Gray Shrink4(const Gray& g) {
    Gray c;
    c.factor = g.factor * 4;
    c.width = g.width / 4;
    c.height = g.height / 4;
    c.px.assign(static_cast<size_t>(c.width) * c.height, 0);
    for (int y = 0; y < c.height; ++y) {
        uint8_t* out = c.px.data() + static_cast<size_t>(y) * c.width;
        for (int x = 0; x < c.width; ++x) {
            unsigned total = 0;
            for (int k = 0; k < 4; ++k) {
                const uint8_t* in = g.px.data() + static_cast<size_t>(y * 4 + k) * g.width + x * 4;
                total += in[0] + in[1] + in[2] + in[3];
            }
            out[x] = static_cast<uint8_t>(total / 16);
        }
    }
    return c;
}

// --- Light marks: pixels clearly brighter than their surroundings, joined into blobs

struct Blob {
    int x0, y0, x1, y1;  // inclusive, top-down
    int count;
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};

std::vector<Blob> FindBlobs(const Gray& g) {
    const int w = g.width, h = g.height;
    // Integral image with a zero row and column in front.
    std::vector<uint32_t> sum(static_cast<size_t>(w + 1) * (h + 1), 0);
    for (int y = 0; y < h; ++y) {
        uint32_t acc = 0;
        const uint8_t* in = g.px.data() + static_cast<size_t>(y) * w;
        uint32_t* prev = sum.data() + static_cast<size_t>(y) * (w + 1);
        uint32_t* cur = prev + (w + 1);
        for (int x = 0; x < w; ++x) {
            acc += in[x];
            cur[x + 1] = prev[x + 1] + acc;
        }
    }
    const int radius = std::max(8, std::max(w, h) / 64);

    // Runs of light pixels per row, joined with the touching runs of the row above.
    struct Run {
        int x0, x1, y, label;
    };
    std::vector<Run> runs;
    std::vector<int> parent;
    auto find = [&](int a) {
        while (parent[static_cast<size_t>(a)] != a) {
            parent[static_cast<size_t>(a)] = parent[static_cast<size_t>(parent[static_cast<size_t>(a)])];
            a = parent[static_cast<size_t>(a)];
        }
        return a;
    };
    size_t prevStart = 0, prevEnd = 0;
    std::vector<uint8_t> light(static_cast<size_t>(w));
    std::vector<uint32_t> needed(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        // A pixel is light when the mean of its 3 x 3 neighbourhood reaches the threshold over the
        // local mean. The local mean changes slowly: it is taken every 4 pixels and held in
        // between. The sums are compared with the threshold times the pixel count, which is the
        // same test as the rounded-down mean's without a division per pixel.
        const size_t stride = static_cast<size_t>(w + 1);
        const int ya = std::max(0, y - 1), yb = std::min(h, y + 2);
        const uint32_t* nearTop = sum.data() + static_cast<size_t>(ya) * stride;
        const uint32_t* nearBottom = sum.data() + static_cast<size_t>(yb) * stride;
        const int nearRows = yb - ya;
        // The threshold times the neighbourhood's pixel count, per pixel, then the test itself in
        // one pass that the compiler vectorises.
        const int Ya = std::max(0, y - radius), Yb = std::min(h, y + radius + 1);
        const uint32_t* farTop = sum.data() + static_cast<size_t>(Ya) * stride;
        const uint32_t* farBottom = sum.data() + static_cast<size_t>(Yb) * stride;
        for (int x0 = 0; x0 < w; x0 += 4) {
            const int xm = std::min(w - 1, x0 + 2);
            const int xa = std::max(0, xm - radius), xb = std::min(w, xm + radius + 1);
            const uint32_t area = static_cast<uint32_t>((xb - xa) * (Yb - Ya));
            const uint32_t mean = (farBottom[xb] - farTop[xb] - farBottom[xa] + farTop[xa]) / area;
            const uint32_t need = (mean + std::max(16u, mean / 6)) * static_cast<uint32_t>(3 * nearRows);
            for (int x = x0, x1 = std::min(w, x0 + 4); x < x1; ++x) needed[static_cast<size_t>(x)] = need;
        }
        for (int x = 1; x + 1 < w; ++x) {
            const uint32_t total = nearBottom[x + 2] - nearTop[x + 2] - nearBottom[x - 1] + nearTop[x - 1];
            light[static_cast<size_t>(x)] = total >= needed[static_cast<size_t>(x)] ? 1 : 0;
        }
        for (int x : {0, w - 1}) {  // two columns of neighbours at the picture's left and right edges
            const int na = std::max(0, x - 1), nb = std::min(w, x + 2);
            const uint32_t total = nearBottom[nb] - nearTop[nb] - nearBottom[na] + nearTop[na];
            light[static_cast<size_t>(x)] =
                total * 3 >= needed[static_cast<size_t>(x)] * static_cast<uint32_t>(nb - na) ? 1 : 0;
        }
        const size_t start = runs.size();
        const uint8_t* const lit = light.data();
        for (int x = 0; x < w;) {
            const void* on = std::memchr(lit + x, 1, static_cast<size_t>(w - x));
            if (!on) break;
            x = static_cast<int>(static_cast<const uint8_t*>(on) - lit);
            const void* off = std::memchr(lit + x, 0, static_cast<size_t>(w - x));
            const int e = off ? static_cast<int>(static_cast<const uint8_t*>(off) - lit) - 1 : w - 1;
            const int label = static_cast<int>(parent.size());
            parent.push_back(label);
            runs.push_back({x, e, y, label});
            x = e + 1;
        }
        // Eight-connected: runs that overlap when widened by a pixel.
        size_t p = prevStart;
        for (size_t i = start; i < runs.size(); ++i) {
            while (p < prevEnd && runs[p].x1 < runs[i].x0 - 1) ++p;
            for (size_t q = p; q < prevEnd && runs[q].x0 <= runs[i].x1 + 1; ++q) {
                const int a = find(runs[i].label), b = find(runs[q].label);
                if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
            }
        }
        prevStart = start;
        prevEnd = runs.size();
    }
    std::vector<int> index(parent.size(), -1);
    std::vector<Blob> blobs;
    for (const Run& r : runs) {
        const int root = find(r.label);
        int& k = index[static_cast<size_t>(root)];
        if (k < 0) {
            k = static_cast<int>(blobs.size());
            blobs.push_back({r.x0, r.y, r.x1, r.y, 0});
        }
        Blob& b = blobs[static_cast<size_t>(k)];
        b.x0 = std::min(b.x0, r.x0);
        b.x1 = std::max(b.x1, r.x1);
        b.y0 = std::min(b.y0, r.y);
        b.y1 = std::max(b.y1, r.y);
        b.count += r.x1 - r.x0 + 1;
    }
    // Marks of a character's size and shape (a whole number whose characters ran together too).
    std::vector<Blob> kept;
    const int maxHeight = std::max(w, h) / 8;
    for (const Blob& b : blobs) {
        const int bw = b.Width(), bh = b.Height();
        if (bh < 4 || bh > maxHeight || bw > 12 * bh || b.count < 6) continue;
        if (b.count < 0.12 * bw * bh) continue;  // a ring or a frame's corner
        kept.push_back(b);
    }
    return kept;
}

// --- Lines of characters in one upright frame

// A mark in the upright frame (x to the right, y down).
struct Mark {
    double cx, cy, w, h;
};

struct Line {
    std::vector<int> marks;  // left to right
    double cx = 0, cy = 0;   // unrolled
    double left = 0, right = 0, height = 0;
    int characters = 0;  // estimated
    double aspect = 0;   // the median width / height of its marks: digits stand taller than wide
};

// The frame size of the gray copy seen upright after `turn`.
void UprightSize(const Gray& g, PhotoTurn turn, int& w, int& h) {
    const bool quarter = turn != PhotoTurn::None;
    w = quarter ? g.height : g.width;
    h = quarter ? g.width : g.height;
}

Mark ToUpright(const Blob& b, const Gray& g, PhotoTurn turn) {
    const double cx = (b.x0 + b.x1 + 1) * 0.5, cy = (b.y0 + b.y1 + 1) * 0.5;
    switch (turn) {
        case PhotoTurn::None:
            return {cx, cy, static_cast<double>(b.Width()), static_cast<double>(b.Height())};
        case PhotoTurn::Clockwise:  // upright (X, Y) = (h - Y, X)
            return {g.height - cy, cx, static_cast<double>(b.Height()), static_cast<double>(b.Width())};
        case PhotoTurn::CounterClockwise:  // upright (X, Y) = (Y, w - X)
            return {cy, g.width - cx, static_cast<double>(b.Height()), static_cast<double>(b.Width())};
    }
    return {};
}

// Upright gray-copy coordinates back to photo pixels (y from the bottom).
PhotoPoint ToPhoto(double ux, double uy, const Gray& g, PhotoTurn turn, int photoHeight) {
    double x = ux, y = uy;  // top-down gray coordinates
    if (turn == PhotoTurn::Clockwise) {
        x = uy;
        y = g.height - ux;
    } else if (turn == PhotoTurn::CounterClockwise) {
        x = g.width - uy;
        y = ux;
    }
    return {x * g.factor, photoHeight - y * g.factor};
}

// A digit's light may come apart across its middle (a darker band of a gradient fill, a thin
// waist of a face): the pieces stand one above the other, about as wide as each other, with a
// narrow gap between them, and make one mark together.
void JoinGlyphPieces(std::vector<Mark>& marks) {
    const size_t n = marks.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto leftOf = [&](int i) {
        return marks[static_cast<size_t>(i)].cx - marks[static_cast<size_t>(i)].w * 0.5;
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return leftOf(a) < leftOf(b); });
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int a) {
        while (parent[static_cast<size_t>(a)] != a)
            a = parent[static_cast<size_t>(a)] = parent[static_cast<size_t>(parent[static_cast<size_t>(a)])];
        return a;
    };
    bool joined = false;
    for (size_t oi = 0; oi < n; ++oi) {
        const Mark& a = marks[static_cast<size_t>(order[oi])];
        const double aRight = a.cx + a.w * 0.5;
        for (size_t oj = oi + 1; oj < n && leftOf(order[oj]) < aRight; ++oj) {
            const Mark& b = marks[static_cast<size_t>(order[oj])];
            const double overlap = std::min(aRight, b.cx + b.w * 0.5) - leftOf(order[oj]);
            if (overlap < 0.6 * std::min(a.w, b.w) || std::min(a.w, b.w) < 0.4 * std::max(a.w, b.w)) continue;
            const double hmax = std::max(a.h, b.h);
            const double top = std::min(a.cy - a.h * 0.5, b.cy - b.h * 0.5);
            const double bottom = std::max(a.cy + a.h * 0.5, b.cy + b.h * 0.5);
            const double gap = bottom - top - a.h - b.h;
            const double height = bottom - top;
            // (Below about sixteen pixels the light test's 3 x 3 mean bridges a thin band: small
            // digits do not come apart, and what stands stacked there is marks of two lines.)
            if (height < 16 || gap < -0.1 * hmax || gap > 0.15 * height || height > 1.7 * hmax) continue;
            // Each piece a good part of the digit, the two a digit's shape (not a speck of noise
            // beside a digit, not two specks, not the thin stripes of a texture).
            const double width =
                std::max(a.cx + a.w * 0.5, b.cx + b.w * 0.5) - std::min(leftOf(order[oi]), leftOf(order[oj]));
            if (std::min(a.h, b.h) < 0.25 * height || width > 1.1 * height || width < 0.35 * height) continue;
            const int ra = find(order[oi]), rb = find(order[oj]);
            if (ra != rb) {
                parent[static_cast<size_t>(std::max(ra, rb))] = std::min(ra, rb);
                joined = true;
            }
        }
    }
    if (!joined) return;
    std::vector<std::array<double, 4>> box(n, {1e18, 1e18, -1e18, -1e18});
    for (size_t i = 0; i < n; ++i) {
        const Mark& m = marks[i];
        auto& b = box[static_cast<size_t>(find(static_cast<int>(i)))];
        b[0] = std::min(b[0], m.cx - m.w * 0.5), b[1] = std::min(b[1], m.cy - m.h * 0.5);
        b[2] = std::max(b[2], m.cx + m.w * 0.5), b[3] = std::max(b[3], m.cy + m.h * 0.5);
    }
    std::vector<Mark> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (find(static_cast<int>(i)) != static_cast<int>(i)) continue;
        const auto& b = box[i];
        out.push_back({(b[0] + b[2]) * 0.5, (b[1] + b[3]) * 0.5, b[2] - b[0], b[3] - b[1]});
    }
    marks = std::move(out);
}

std::vector<Line> GroupLines(const std::vector<Mark>& marks) {
    const size_t n = marks.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return marks[a].cx < marks[b].cx; });
    // Each mark links to the nearest mark on its right that could be the next character of the
    // same number: about as tall, at the same height, less than a character's gap away.
    std::vector<int> next(n, -1), prevOf(n, -1);
    std::vector<double> prevGap(n, 1e9);
    for (size_t oi = 0; oi < n; ++oi) {
        const int a = order[oi];
        const Mark& ma = marks[static_cast<size_t>(a)];
        const double right = ma.cx + ma.w * 0.5;
        int best = -1;
        double bestGap = 1e9;
        for (size_t oj = oi + 1; oj < n; ++oj) {
            const int b = order[oj];
            const Mark& mb = marks[static_cast<size_t>(b)];
            const double hmax = std::max(ma.h, mb.h);
            if (mb.cx - mb.w * 0.5 - right > 0.8 * hmax && mb.cx - ma.cx > 12 * hmax) break;
            const double gap = (mb.cx - mb.w * 0.5) - right;
            if (gap > 0.75 * hmax || gap < -0.3 * hmax || mb.cx <= ma.cx) continue;
            if (hmax > 1.35 * std::min(ma.h, mb.h)) continue;
            if (std::fabs(mb.cy - ma.cy) > 0.3 * hmax) continue;
            if (gap < bestGap) {
                bestGap = gap;
                best = b;
            }
        }
        if (best >= 0 && bestGap < prevGap[static_cast<size_t>(best)]) {
            if (prevOf[static_cast<size_t>(best)] >= 0)
                next[static_cast<size_t>(prevOf[static_cast<size_t>(best)])] = -1;
            prevOf[static_cast<size_t>(best)] = a;
            prevGap[static_cast<size_t>(best)] = bestGap;
            next[static_cast<size_t>(a)] = best;
        }
    }
    std::vector<Line> lines;
    for (size_t i = 0; i < n; ++i) {
        if (prevOf[i] >= 0) continue;
        Line line;
        for (int k = static_cast<int>(i); k >= 0; k = next[static_cast<size_t>(k)]) line.marks.push_back(k);
        lines.push_back(std::move(line));
    }
    return lines;
}

// The roll: the median lean of the lines of three marks or more.
double EstimateRoll(const std::vector<Line>& lines, const std::vector<Mark>& marks) {
    std::vector<double> slopes;
    for (const Line& line : lines) {
        if (line.marks.size() < 3) continue;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const double k = static_cast<double>(line.marks.size());
        for (int m : line.marks) {
            const Mark& mk = marks[static_cast<size_t>(m)];
            sx += mk.cx;
            sy += mk.cy;
            sxx += mk.cx * mk.cx;
            sxy += mk.cx * mk.cy;
        }
        const double d = k * sxx - sx * sx;
        if (d > 1e-9) slopes.push_back((k * sxy - sx * sy) / d);
    }
    if (slopes.empty()) return 0;
    return std::atan(std::clamp(Median(slopes), -0.3, 0.3));
}

void Measure(Line& line, const std::vector<Mark>& marks, double roll) {
    const double c = std::cos(roll), s = std::sin(roll);
    std::vector<double> heights;
    double sumY = 0;
    line.left = 1e18;
    line.right = -1e18;
    for (int m : line.marks) {
        const Mark& mk = marks[static_cast<size_t>(m)];
        // Unrolled: turned back by the roll about the origin.
        const double x = mk.cx * c + mk.cy * s, y = -mk.cx * s + mk.cy * c;
        line.left = std::min(line.left, x - mk.w * 0.5);
        line.right = std::max(line.right, x + mk.w * 0.5);
        sumY += y;
        heights.push_back(mk.h);
    }
    line.cy = sumY / static_cast<double>(line.marks.size());
    line.cx = (line.left + line.right) * 0.5;
    line.height = Median(heights);
    // Characters: marks as wide as several characters (run together) count for several.
    int count = 0;
    for (int m : line.marks) {
        const Mark& mk = marks[static_cast<size_t>(m)];
        count += std::max(1, static_cast<int>(std::lround(mk.w / (0.72 * line.height))));
    }
    line.characters = count;
    std::vector<double> aspects;
    for (int m : line.marks)
        aspects.push_back(marks[static_cast<size_t>(m)].w / std::max(1.0, marks[static_cast<size_t>(m)].h));
    line.aspect = Median(aspects);
}

struct Candidate {
    std::array<int, 8> rows{};  // line index per row, -1 when missing
    double top = 0, pitch = 0, height = 0;
    double score = -1e18;
};

// The eight rows that start from lines a (upper) and b (the next row), or no candidate.
Candidate Walk(const std::vector<Line>& lines, const std::vector<int>& byY, int a, int b) {
    Candidate best;
    const Line& la = lines[static_cast<size_t>(a)];
    const Line& lb = lines[static_cast<size_t>(b)];
    const double pitch = lb.cy - la.cy;
    const double height = (la.height + lb.height) * 0.5;
    double bandLeft = std::min(la.left, lb.left), bandRight = std::max(la.right, lb.right);
    // Rows from 8 above to 8 below line a.
    constexpr int kSpan = 9;
    std::array<int, 2 * kSpan + 1> row;
    row.fill(-1);
    row[kSpan] = a;
    row[kSpan + 1] = b;
    auto lineAt = [&](double y) {
        int pick = -1;
        double pickCost = 1e18;
        const auto lo = std::lower_bound(byY.begin(), byY.end(), y - 0.35 * pitch, [&](int i, double v) {
            return lines[static_cast<size_t>(i)].cy < v;
        });
        for (auto it = lo; it != byY.end() && lines[static_cast<size_t>(*it)].cy <= y + 0.35 * pitch; ++it) {
            const Line& l = lines[static_cast<size_t>(*it)];
            if (l.height > 1.35 * height || l.height < height / 1.35) continue;
            const double overlap = std::min(l.right, bandRight) - std::max(l.left, bandLeft);
            if (overlap < 0.3 * std::min(l.right - l.left, bandRight - bandLeft)) continue;
            // Nearest to an edge of the band (the column's aligned edge), then in height.
            const double edge = std::min(std::fabs(l.right - bandRight), std::fabs(l.left - bandLeft));
            const double cost = edge / height + std::fabs(l.cy - y) / pitch;
            if (cost < pickCost) {
                pickCost = cost;
                pick = *it;
            }
        }
        return pick;
    };
    for (int dir = -1; dir <= 1; dir += 2) {
        int misses = 0;
        for (int k = dir < 0 ? -1 : 2; k >= -kSpan + 1 && k <= kSpan; k += dir) {
            // Predicted from the nearest row found on this side.
            int ref = dir < 0 ? k + 1 : k - 1;
            while (row[static_cast<size_t>(ref + kSpan)] < 0) ref += dir < 0 ? 1 : -1;
            const double y =
                lines[static_cast<size_t>(row[static_cast<size_t>(ref + kSpan)])].cy + (k - ref) * pitch;
            const int pick = lineAt(y);
            if (pick < 0) {
                if (++misses > 1) break;
                continue;
            }
            misses = 0;
            row[static_cast<size_t>(k + kSpan)] = pick;
        }
    }
    // The aligned edges of the rows found.
    std::vector<double> rights, lefts;
    for (int r : row)
        if (r >= 0) {
            rights.push_back(lines[static_cast<size_t>(r)].right);
            lefts.push_back(lines[static_cast<size_t>(r)].left);
        }
    const double medRight = Median(rights), medLeft = Median(lefts);
    // Every window of eight rows holding lines a and b.
    for (int start = 2 - 8; start <= 0; ++start) {
        Candidate c;
        int found = 0;
        double fit = 0;
        int aligned = 0, alignedLeft = 0;
        for (int i = 0; i < 8; ++i) {
            const int k = start + i;
            const int r = k >= -kSpan && k <= kSpan ? row[static_cast<size_t>(k + kSpan)] : -1;
            c.rows[static_cast<size_t>(i)] = r;
            if (r < 0) continue;
            ++found;
            const Line& l = lines[static_cast<size_t>(r)];
            // More characters than the line's positions: not this line of the column.
            if (l.characters > kPositions[i] + (i >= 6 ? 1 : 0)) fit -= 2.0;
            if (l.characters == kPositions[i]) fit += 0.8;
            // Digits seen on their side (the photo looked at in the wrong turn) are wider than tall.
            // (Marks run together on small lines say nothing of it.)
            if (l.aspect > 1.1 && l.marks.size() >= 3) fit -= 1.5;
            aligned += std::fabs(l.right - medRight) < 0.5 * height;
            alignedLeft += std::fabs(l.left - medLeft) < 0.5 * height;
        }
        if (found < 5) continue;
        // The score is never padded with zeros: its six or seven digits stand about twice as wide
        // as the three-position counts above it.
        {
            std::vector<double> counts;
            for (int i = 1; i <= 4; ++i)
                if (const int r = c.rows[static_cast<size_t>(i)]; r >= 0)
                    counts.push_back(lines[static_cast<size_t>(r)].right -
                                     lines[static_cast<size_t>(r)].left);
            const int r = c.rows[6];
            if (r >= 0 && !counts.empty() &&
                lines[static_cast<size_t>(r)].right - lines[static_cast<size_t>(r)].left <
                    1.4 * Median(counts))
                fit -= 3.0;
        }
        // A screen's lines are drawn alike: one height, one pitch. Marks of a room's texture or a
        // picture stacked by chance vary in both.
        {
            std::vector<double> hs;
            double sn = 0, si = 0, sy = 0, sii = 0, siy = 0;
            for (int i = 0; i < 8; ++i) {
                const int r = c.rows[static_cast<size_t>(i)];
                if (r < 0) continue;
                const Line& l = lines[static_cast<size_t>(r)];
                hs.push_back(l.height);
                sn += 1, si += i, sy += l.cy, sii += i * i, siy += i * l.cy;
            }
            const double mh = Median(hs);
            std::vector<double> dev;
            for (double x : hs) dev.push_back(std::fabs(x - mh));
            fit -= kHeightSpreadWeight * Median(dev) / std::max(1.0, mh);
            const double slope = (sn * siy - si * sy) / std::max(1e-9, sn * sii - si * si);
            const double offset = (sy - slope * si) / sn;
            double residual = 0;
            for (int i = 0; i < 8; ++i) {
                const int r = c.rows[static_cast<size_t>(i)];
                if (r >= 0) residual += std::fabs(lines[static_cast<size_t>(r)].cy - (offset + slope * i));
            }
            fit -= kPitchResidualWeight * residual / sn / std::max(1.0, pitch);
        }
        // Lines right above or below the eight that stand in the column's pitch and edge are
        // the screen's other numbers only if the eight fit better.
        const int above = start - 1 >= -kSpan ? row[static_cast<size_t>(start - 1 + kSpan)] : -1;
        const int below = start + 8 <= kSpan ? row[static_cast<size_t>(start + 8 + kSpan)] : -1;
        c.score = found * 2.0 + fit + std::max(aligned, alignedLeft) * 1.5 - (above >= 0) * 0.3 -
                  (below >= 0) * 0.3;
        // The light marks stand about a pixel taller than the ink (the mean of 3 x 3 pixels is
        // compared), which tells on small lines.
        const double ratio = pitch / std::max(1.0, height - kMarkGrowth);
        c.score -= std::fabs(ratio - kPitchRatio) * 3.0;
        c.pitch = pitch;
        c.height = height;
        c.top = la.cy + (start)*pitch;
        if (c.score > best.score) best = c;
    }
    return best;
}

std::optional<FoundColumn> FindInTurn(const Gray& g, const std::vector<Blob>& blobs, PhotoTurn turn,
                                      const ColumnFinderOptions& options, int photoHeight) {
    std::vector<Mark> marks;
    marks.reserve(blobs.size());
    for (const Blob& b : blobs) marks.push_back(ToUpright(b, g, turn));
    JoinGlyphPieces(marks);
    std::vector<Line> lines = GroupLines(marks);
    const double roll = EstimateRoll(lines, marks);
    for (Line& line : lines) Measure(line, marks, roll);
    std::vector<int> byY(lines.size());
    std::iota(byY.begin(), byY.end(), 0);
    std::sort(byY.begin(), byY.end(), [&](int a, int b) { return lines[a].cy < lines[b].cy; });

    int uw = 0, uh = 0;
    UprightSize(g, turn, uw, uh);
    const double c = std::cos(roll), s = std::sin(roll);
    auto rolled = [&](double x, double y, double& ox, double& oy) {  // unrolled -> upright
        ox = x * c - y * s;
        oy = x * s + y * c;
    };

    Candidate best;
    for (size_t i = 0; i < byY.size(); ++i) {
        const Line& la = lines[static_cast<size_t>(byY[i])];
        for (size_t j = i + 1; j < byY.size(); ++j) {
            const Line& lb = lines[static_cast<size_t>(byY[j])];
            const double h = std::max(la.height, lb.height);
            const double dy = lb.cy - la.cy;
            if (dy > 2.4 * h) break;
            if (dy < 1.15 * h || h > 1.3 * std::min(la.height, lb.height)) continue;
            if (std::min(la.right, lb.right) - std::max(la.left, lb.left) <= 0) continue;
            Candidate cand = Walk(lines, byY, byY[i], byY[j]);
            if (cand.score <= best.score) continue;
            if (options.nearArea) {
                // The column's middle, in the upright frame.
                double mx = 0, my = 0;
                std::vector<double> xs;
                for (int r : cand.rows)
                    if (r >= 0) xs.push_back(lines[static_cast<size_t>(r)].cx);
                rolled(Median(xs), cand.top + 3.5 * cand.pitch, mx, my);
                const auto& a = *options.nearArea;
                if (mx < a[0] * uw || mx > a[2] * uw || my < a[1] * uh || my > a[3] * uh) continue;
            }
            best = cand;
        }
    }
    if (best.score <= -1e17) return std::nullopt;

    FoundColumn col;
    col.turn = turn;
    col.roll = -roll;  // y runs down in the finder's frame: a positive slope leans clockwise as seen
    col.score = best.score;
    std::vector<double> advances;
    double left = 1e18, right = -1e18;
    for (int r : best.rows) {
        if (r < 0) continue;
        ++col.linesFound;
        const Line& l = lines[static_cast<size_t>(r)];
        left = std::min(left, l.left);
        right = std::max(right, l.right);
        if (l.marks.size() >= 2 && l.characters == static_cast<int>(l.marks.size()))
            advances.push_back((l.right - l.left - marks[static_cast<size_t>(l.marks.front())].w * 0.5 -
                                marks[static_cast<size_t>(l.marks.back())].w * 0.5) /
                               static_cast<double>(l.marks.size() - 1));
    }
    // The three-position counts give the character's advance best: their marks may run together
    // on small lines, but their length stays about 2.75 advances.
    std::vector<double> countLengths;
    for (int i = 1; i <= 4; ++i)
        if (const int r = best.rows[static_cast<size_t>(i)]; r >= 0)
            countLengths.push_back(lines[static_cast<size_t>(r)].right - lines[static_cast<size_t>(r)].left);
    // Counts padded to their three positions are all about as long. Where their padding zeros
    // are too dim to be seen (or not drawn), their lengths differ, and the separate marks'
    // spacing, clearly wider, tells the advance.
    const double fromCounts = Median(countLengths) / 2.75, fromMarks = Median(advances);
    const bool unpadded = countLengths.size() >= 2 &&
                          *std::max_element(countLengths.begin(), countLengths.end()) >
                              1.4 * *std::min_element(countLengths.begin(), countLengths.end()) &&
                          advances.size() >= 3 && fromMarks > 1.25 * fromCounts;
    const double advance = countLengths.size() >= 2 && !unpadded ? fromCounts
                           : advances.empty()                    ? 0.72 * best.height
                                                                 : fromMarks;
    // The aligned edge. The counts are padded with zeros to their positions, so on a right-aligned
    // column the lines end together and on a left-aligned one they start together. Padding zeros
    // may be too dim to be seen, which moves a line's left end: there, a count's edge is where
    // its positions would start.
    std::vector<double> lefts, rights, paddedLefts;
    for (int i = 0; i < 8; ++i) {
        const int r = best.rows[static_cast<size_t>(i)];
        if (r < 0) continue;
        const Line& l = lines[static_cast<size_t>(r)];
        rights.push_back(l.right);
        lefts.push_back(l.left);
        paddedLefts.push_back(l.left - (i < 6 ? std::max(0, kPositions[i] - l.characters) * advance : 0.0));
    }
    auto spread = [](const std::vector<double>& v) {
        const double m = Median(v);
        std::vector<double> d;
        for (double x : v) d.push_back(std::fabs(x - m));
        return Median(d);
    };
    // Lines of different lengths share only the aligned edge; the count of lines on an edge
    // decides before the spread does.
    auto onEdge = [&](const std::vector<double>& v) {
        const double m = Median(v);
        return std::count_if(v.begin(), v.end(),
                             [&](double x) { return std::fabs(x - m) < 0.3 * best.height; });
    };
    const auto onRight = onEdge(rights), onRawLeft = onEdge(lefts), onPaddedLeft = onEdge(paddedLefts);
    const bool padded = onPaddedLeft > onRawLeft;
    const std::vector<double>& leftEdges = padded ? paddedLefts : lefts;
    const auto onLeft = std::max(onRawLeft, onPaddedLeft);
    col.rightAligned = onRight != onLeft ? onRight > onLeft : spread(rights) <= spread(leftEdges);
    // The column: from the aligned edge to the farthest line end within eight positions of it
    // (a neighbouring number run into a line reaches farther), seven positions at least.
    const double edge = col.rightAligned ? Median(rights) : Median(leftEdges);
    const double longest = 8.6 * advance, shortest = 7 * advance - 0.1 * best.height;
    double reach = shortest;
    for (size_t k = 0; k < rights.size(); ++k) {
        const double length = col.rightAligned ? edge - lefts[k] : rights[k] - edge;
        if (length <= longest) reach = std::max(reach, length);
    }
    if (col.rightAligned) {
        right = edge;
        left = edge - reach;
    } else {
        left = edge;
        right = edge + reach;
    }
    const double top = best.top - best.height * 0.5, bottom = best.top + 7 * best.pitch + best.height * 0.5;
    const double cx = (left + right) * 0.5;
    const double cy = (top + bottom) * 0.5;
    const double corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int k = 0; k < 4; ++k) {
        double ux, uy;
        rolled(corners[k][0], corners[k][1], ux, uy);
        col.corners[static_cast<size_t>(k)] = ToPhoto(ux, uy, g, turn, photoHeight);
    }
    double ux, uy;
    rolled(cx, cy, ux, uy);
    col.centre = ToPhoto(ux, uy, g, turn, photoHeight);
    const double f = g.factor;
    col.lineHeight = best.height * f;
    col.pitch = best.pitch * f;
    col.advance = advance * f;
    col.stripHeight =
        std::max((bottom - top) / ColumnFinder::kStripFill, (right - left + best.height) * 7 / 3) * f;
    return col;
}

}  // namespace

std::optional<FoundColumn> ColumnFinder::Find(const Picture& photo, const ColumnFinderOptions& options) {
    if (photo.width() < 16 || photo.height() < 16) return std::nullopt;
    const Gray g = ShrinkToGray(photo);
    const std::vector<Blob> blobs = FindBlobs(g);
    // Large digits are looked at on a copy shrunk four times more as well: on the finer copy the
    // light test's neighbourhood lies inside their thick strokes, which then come apart.
    const Gray coarse = Shrink4(g);
    const std::vector<Blob> coarseBlobs = FindBlobs(coarse);
    const PhotoTurn turns[3] = {
        options.expectedTurn,
        options.expectedTurn == PhotoTurn::None ? PhotoTurn::Clockwise : PhotoTurn::None,
        options.expectedTurn == PhotoTurn::CounterClockwise ? PhotoTurn::Clockwise
                                                            : PhotoTurn::CounterClockwise};
    auto bestOf = [&](const ColumnFinderOptions& o) {
        std::optional<FoundColumn> best;
        for (int i = 0; i < 3; ++i) {
            std::optional<FoundColumn> col = FindInTurn(g, blobs, turns[i], o, photo.height());
            std::optional<FoundColumn> large = FindInTurn(coarse, coarseBlobs, turns[i], o, photo.height());
            if (large && large->lineHeight >= kCoarseLineHeight * coarse.factor &&
                (!col || large->score > col->score))
                col = large;
            // Another turn wins only with a clearly better column.
            if (col && (!best || col->score > best->score + kOtherTurnMargin)) best = col;
        }
        return best;
    };
    std::optional<FoundColumn> best = bestOf(options);
    if (!best && options.nearArea && options.elsewhereWhenNoneNear) {
        ColumnFinderOptions anywhere = options;
        anywhere.nearArea.reset();
        best = bestOf(anywhere);
    }
    if (best)
        LogInfo("Column found: {0} of 8 lines, turn {1}, roll {2:.1f} degrees, line height {3:.0f} px",
                best->linesFound, static_cast<int>(best->turn), best->roll * 180 / 3.14159265358979,
                best->lineHeight);
    else
        LogInfo("Column: none found on the {0}x{1} photo", photo.width(), photo.height());
    return best;
}

double ColumnFinder::HeightShare(const Picture& photo, const FoundColumn& column) {
    const double uprightHeight = column.turn == PhotoTurn::None ? photo.height() : photo.width();
    return uprightHeight > 0 ? (column.pitch * 7 + column.lineHeight) / uprightHeight : 0;
}

namespace {

// An upright width x height picture sampled around the column's middle, `scale` photo pixels per
// picture pixel, turned and unrolled; black outside the photo.
Picture SampleUpright(const Picture& photo, const FoundColumn& column, int width, int outH, double scale) {
    Picture strip(width, outH, Rgba8{0, 0, 0, 255});
    // Strip axes in the photo: "right" and "up" of the upright, unrolled column.
    double rx = 1, ry = 0;  // photo direction of the upright frame's x axis (y up)
    switch (column.turn) {
        case PhotoTurn::None:
            rx = 1, ry = 0;
            break;
        case PhotoTurn::Clockwise:  // the upright frame's x runs up the photo
            rx = 0, ry = 1;
            break;
        case PhotoTurn::CounterClockwise:
            rx = 0, ry = -1;
            break;
    }
    // Rolled by the column's lean (counter-clockwise as seen, y up).
    const double c = std::cos(column.roll), s = std::sin(column.roll);
    const double ax = rx * c - ry * s, ay = rx * s + ry * c;  // strip x in photo units
    const double bx = -ay, by = ax;                           // strip y (up)
    const int pw = photo.width(), ph = photo.height();
    const Rgba8* src = photo.Pixels32().data();
    Rgba8* out = strip.Pixels32().data();
    for (int v = 0; v < outH; ++v) {
        const double sv = (v + 0.5 - outH * 0.5) * scale;
        for (int u = 0; u < width; ++u) {
            const double su = (u + 0.5 - width * 0.5) * scale;
            const double x = column.centre.x + su * ax + sv * bx - 0.5;
            const double y = column.centre.y + su * ay + sv * by - 0.5;
            const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
            if (x0 < 0 || y0 < 0 || x0 + 1 >= pw || y0 + 1 >= ph) continue;
            const float fx = static_cast<float>(x - x0), fy = static_cast<float>(y - y0);
            const Rgba8* p = src + static_cast<size_t>(y0) * pw + x0;
            const Rgba8 a = p[0], b = p[1], cc = p[pw], d = p[pw + 1];
            auto mix = [&](uint8_t q00, uint8_t q10, uint8_t q01, uint8_t q11) {
                const float top = q00 + (q10 - q00) * fx, bottom = q01 + (q11 - q01) * fx;
                return static_cast<uint8_t>(std::lround(top + (bottom - top) * fy));
            };
            out[static_cast<size_t>(v) * width + u] = {mix(a.r, b.r, cc.r, d.r), mix(a.g, b.g, cc.g, d.g),
                                                       mix(a.b, b.b, cc.b, d.b), 255};
        }
    }
    return strip;
}

}  // namespace

Picture ColumnFinder::ColumnStrip(const Picture& photo, const FoundColumn& column, int stripPixels) {
    const double S = column.stripHeight;
    if (!(S > 2) || photo.empty() || stripPixels < 2) return {};
    return SampleUpright(photo, column, std::max(2, stripPixels * 3 / 7), stripPixels, S / stripPixels);
}

Picture ColumnFinder::ColumnArea(const Picture& photo, const FoundColumn& column, int heightPixels) {
    const double A = column.stripHeight / 0.9;
    if (!(A > 2) || photo.empty() || heightPixels < 4) return {};
    return SampleUpright(photo, column, heightPixels * 3 / 4, heightPixels, A / heightPixels);
}

}  // namespace steplog
