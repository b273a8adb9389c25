// The box search on the edge map, the filters that drop boxes which are not characters, and the
// grouping into lines.

#include "recognition/BoxSearchStage.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "platform/base/Log.h"
#include "recognition/BoxMath.h"
#include "recognition/EdgeDetection.h"

namespace steplog {

using namespace boxmath;

// `found` keeps the search's own result and `words` starts as a copy of it. Later code can then
// compare the two lists, as MarkGridLines does to tell which boxes were added after the search.
void BoxSearchStage::Run(Pass& pass) const {
    pass.found = Search(pass.picture, options_);
    // The wider search on the same picture, before the grid outlines any box, shows characters
    // that this search's filters dropped.
    if (candidates_) pass.candidates = Search(pass.picture, *candidates_);
    pass.words = pass.found;
}

// Built once, on the first call, and shared from then on. Options not set here keep the first
// reading's defaults.
const BoxSearchOptions& BoxSearchStage::Wide() {
    static const BoxSearchOptions options = [] {
        BoxSearchOptions o;
        o.mergeOverlapping = true;
        o.minHeightDivisor = 30;
        o.maxWidthDivisor = 2;
        o.splitWide = true;
        o.joinSplitPieces = true;
        o.keepAlignedSingles = true;
        o.maxWidthFactor = 1.6;
        return o;
    }();
    return options;
}

// Goes from gray picture to edge map, to connected edge outlines, to one box per outline, then
// through the filters to lines. The filters depend on their order: joining and splitting come
// before the size filter, which would otherwise drop the very boxes they repair. Row 0 of the
// pixels is Y = 0, a box's lower edge in CharBox's terms. An empty result means that the picture
// had no area or no box was left.
Words BoxSearchStage::Search(const Picture& texture, const BoxSearchOptions& options) {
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
        // The cast truncates: pure red gives 54.19 and is stored as 54. The table below must use
        // this same expression, or gray and coloured pixels of equal brightness could differ by a
        // level.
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
    // The blur comes first so that fine noise does not turn into edges. What gets labelled next is
    // the outline of a stroke, not its filled area, so one digit can give several components.
    const edges::GrayImage edgeMap = edges::Canny(edges::GaussianBlur5(gray, 1.4), 20, 100);
    // The labelling alone, and the bounding boxes in one pass of our own.
    std::vector<int> labels;
    // Label 0 is the background and is part of `count`, so the real components are 1 to count - 1.
    const int count = edges::ConnectedComponents8(edgeMap, labels);
    struct Bounds {
        // The bounds start inverted so that a component's first pixel sets all four of them.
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
    // In a 600 x 400 picture the default options allow widths of 4 to 100 and heights of 20 to 50;
    // the wide ones allow widths to 300 and heights from 13. The std::max calls keep a divisor of
    // zero from dividing.
    const int minW = 4, maxW = w / std::max(1, options.maxWidthDivisor),
              minH = h / std::max(1, options.minHeightDivisor), maxH = h / 8;
    for (int i = 1; i < count; ++i) {
        const Bounds& b = bounds[static_cast<size_t>(i)];
        // The bounds are inclusive, hence the + 1: columns 10 to 14 make a width of 5.
        const CharBox r{b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1};
        // Boxes that fail the size filter are kept aside as possible pieces only when joining is
        // on, and only down to 2 x 3 pixels, so that specks do not take part.
        if (r.Width >= minW && r.Width <= maxW && r.Height >= minH && r.Height <= maxH)
            rects.push_back(r);
        else if (options.joinSplitPieces && r.Width >= 2 && r.Height >= 3 && r.Height < maxH &&
                 r.Width <= maxW)
            pieces.push_back(r);
    }
    // Runs before the containment filter, because a joined box covers its own pieces and that
    // filter then removes those still in the list.
    if (options.joinSplitPieces) JoinSplitPieces(rects, std::move(pieces));
    if (rects.empty()) {
        LogError("Too small number of rects");
        return {};
    }
    // Boxes inside another box (the outline of a digit's hole) go; equal boxes keep each other.
    std::vector<CharBox> kept;
    // Each box is tested against the full list, so survivors go to a second vector and the result
    // does not depend on order. A hole at (53,104) sized 4 x 12 lies within an outline at (50,100)
    // sized 10 x 20 and goes.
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
    // A box two characters wide would exceed either width factor, 1.2 or 1.6, so it must be cut
    // before the size filter sees it.
    if (options.splitWide) SplitWideRects(rects);
    RemoveSignificantSizeDeviations(rects, options.maxWidthFactor);
    if (options.keepAlignedSingles) {
        // RemoveLoneRects erases in place, so the copy is what tells afterwards which boxes it
        // took out.
        const std::vector<CharBox> before = rects;
        RemoveLoneRects(rects);
        std::vector<CharBox> lone;
        for (const CharBox& r : before)
            if (std::find(rects.begin(), rects.end(), r) == rects.end()) lone.push_back(r);
        RestoreAlignedSingles(rects, lone);
    } else {
        RemoveLoneRects(rects);
    }
    // Grouping needs reading order. RemoveLoneRects leaves the list in that order, and
    // RestoreAlignedSingles sorts again after adding boxes.
    Words words = GroupRectsToWords(rects);
    LogInfo("OCR box search: {0} boxes in {1} lines", rects.size(), words.size());
    return words;
}

void BoxSearchStage::MergeOverlappingRects(std::vector<CharBox>& rects) {
    // The score screen's characters stand in separate cells, so two boxes that share most of their
    // area are one character whose outline the edge map broke into two pieces (or the same outline
    // found twice); read separately they would give that digit twice.
    auto area = [](const CharBox& r) { return static_cast<long long>(r.Width) * r.Height; };
    // Starts over after each merge, since the union may now overlap a box already passed and the
    // erase ends the references `ra` and `rb`. Each merge removes one box, so the loop ends.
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
                // Two 10 x 20 boxes 4 pixels apart sideways share 120 of 200 and merge into one 14
                // wide; 6 pixels apart they share 80 and stay separate.
                if (2 * shared < std::min(area(ra), area(rb))) continue;
                const int ux0 = std::min(ra.X, rb.X), uy0 = std::min(ra.Y, rb.Y);
                const int ux1 = std::max(ra.X + ra.Width, rb.X + rb.Width),
                          uy1 = std::max(ra.Y + ra.Height, rb.Y + rb.Height);
                // The union is worked out in full before this write, because `ra` refers to the
                // element being replaced. As b is greater than a, the erase does not move it.
                rects[a] = {ux0, uy0, ux1 - ux0, uy1 - uy0};
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
                merged = true;
            }
        }
    }
}

// Takes the typical character height H and width W from the boxes that passed the size filter,
// then pairs up pieces lying one over the other until their union is about that size. With fewer
// than three boxes to measure, `rects` stays unchanged.
void BoxSearchStage::JoinSplitPieces(std::vector<CharBox>& rects, std::vector<CharBox> pieces) {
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
    // More than 30% of the piece must be covered in both directions. Boxes that lie apart give a
    // negative overlap and fail the test.
    auto overlapsWhole = [&](const CharBox& p) {
        for (const CharBox& r : whole) {
            const int ox = std::min(p.X + p.Width, r.X + r.Width) - std::max(p.X, r.X);
            const int oy = std::min(p.Y + p.Height, r.Y + r.Height) - std::max(p.Y, r.Y);
            if (ox > 0.3 * p.Width && oy > 0.3 * p.Height) return true;
        }
        return false;
    };
    // Leaves only pieces that can be part of a broken character: not too wide, not already of full
    // height, and not belonging to a whole one.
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
                // Negative when the pieces stand side by side. Requiring 40% of the narrower one
                // keeps pieces of neighbouring digits from being joined.
                const int overlap = std::min(pa.X + pa.Width, pb.X + pb.Width) - std::max(pa.X, pb.X);
                if (overlap < 0.4 * std::min(pa.Width, pb.Width)) continue;
                // Negative when the pieces overlap in height, which passes.
                const int gap = std::max(pa.Y, pb.Y) - std::min(pa.Y + pa.Height, pb.Y + pb.Height);
                if (gap > 0.35 * H) continue;
                const int x0 = std::min(pa.X, pb.X), y0 = std::min(pa.Y, pb.Y);
                const int x1 = std::max(pa.X + pa.Width, pb.X + pb.Width),
                          y1 = std::max(pa.Y + pa.Height, pb.Y + pb.Height);
                // With H = 20 and W = 10, pieces at (10,100) sized 8 x 7 and (11,110) sized 8 x 9
                // overlap by 7 with a gap of 3. Their union is 9 x 19, within the limits of 12.5 x
                // 24, and at least 16 high, so it counts as a character.
                if (y1 - y0 > 1.2 * H || x1 - x0 > 1.25 * W) continue;
                const CharBox u{x0, y0, x1 - x0, y1 - y0};
                if (overlapsWhole(u)) continue;
                // The later index goes first so that `a` still points at its own element. `u` was
                // copied out beforehand, as `pa` and `pb` end here.
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(b));
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(a));
                // A union still too short goes back among the pieces to find a third part; a
                // finished one leaves the list and cannot grow further.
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

// Widths are measured only on boxes of about the median height, so that specks and tall frames do
// not distort the unit used for cutting. Fewer than three such boxes leave the list as it is.
void BoxSearchStage::SplitWideRects(std::vector<CharBox>& rects) {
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
        // With a median width of 10, a box 21 wide is 2.1 parts and is cut in two; one 15 wide is
        // 1.5 parts, too far from a whole number, and stays whole.
        if (!tall || n < 2 || n > 3 || std::fabs(parts - n) > 0.3) {
            out.push_back(r);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            // Both cut points come from the full width, so the parts meet without gap or overlap:
            // 21 pixels from X = 100 are cut at 110 into 10 and 11.
            const int x0 = r.X + r.Width * i / n, x1 = r.X + r.Width * (i + 1) / n;
            out.push_back({x0, r.Y, x1 - x0, r.Height});
        }
    }
    rects = std::move(out);
}

// Both medians are taken before anything is erased, so dropping by width does not shift the height
// limits. Medians of 10 and 20 with a factor of 1.2 keep widths of 2.5 to 12 and heights of 16 to
// 24. The list is left sorted by height, not in reading order.
void BoxSearchStage::RemoveSignificantSizeDeviations(std::vector<CharBox>& rects, double maxWidthFactor) {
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

// After the sort a neighbour on the same line is the box just before or just after, so only those
// two are tested. The neighbour must span this box's middle, and the gap must be less than this
// box's height: for a height of 20, a gap of 15 keeps it and 20 does not. After an erase the index
// stays, as the next box has moved into its place.
void BoxSearchStage::RemoveLoneRects(std::vector<CharBox>& rects) {
    SafeSort(rects, ReadingOrder);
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

// Expects `rects` in reading order, since it groups them first. The lines' edges are fixed before
// any box is added, so one restored box does not help another back in.
void BoxSearchStage::RestoreAlignedSingles(std::vector<CharBox>& rects, const std::vector<CharBox>& lone) {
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
    // A lone box needs a line on either side of it, so fewer than two lines cannot place one.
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
    // Right ends at 299, 300 and 301 spread by 2 while left ends at 200, 220 and 240 spread by 40,
    // so the column is right-aligned. A tie counts as right-aligned.
    const bool rightAligned = spread(true) <= spread(false);
    // The edge at a height, interpolated between the nearest lines above and below.
    auto edgeAt = [&](double y, double& edge) {
        const Edge* above = nullptr;
        const Edge* below = nullptr;
        for (const Edge& e : edges) {
            // `above` takes the nearest smaller middle and `below` the nearest larger one; the
            // interpolation works the same in either direction. The strict comparisons also keep
            // its divisor from being zero.
            if (e.middle < y && (!above || e.middle > above->middle)) above = &e;
            if (e.middle > y && (!below || e.middle < below->middle)) below = &e;
        }
        // The edge is not extended past the outermost lines, so a lone box beyond them is not
        // restored.
        if (!above || !below) return false;
        const double a = rightAligned ? above->right : above->left,
                     b = rightAligned ? below->right : below->left;
        // Edges of 300 at middle 100 and 310 at middle 200 give 305 at a height of 150.
        edge = a + (b - a) * (y - above->middle) / (below->middle - above->middle);
        return true;
    };
    for (const CharBox& r : lone) {
        if (r.Height < 0.8 * H || r.Height > 1.2 * H || r.Width < 0.3 * W || r.Width > 1.2 * W) continue;
        const double y = CentreY(r);
        bool ownLine = true;
        // A box within one character height of a known line's middle is not a line of its own and
        // stays out.
        for (const Edge& e : edges) ownLine = ownLine && std::fabs(e.middle - y) > H;
        double edge = 0;
        if (!ownLine || !edgeAt(y, edge)) continue;
        const double mine = rightAligned ? r.X + r.Width : r.X;
        // With W = 10 and an edge of 305, a right end at 309 is accepted and one at 311 is not.
        if (std::fabs(mine - edge) <= 0.5 * W) rects.push_back(r);
    }
    SafeSort(rects, ReadingOrder);
}

// One pass in which only the latest line is open, so the boxes must come in reading order. A box
// joins when its middle falls strictly inside the line's union, which grows with each box and so
// follows a slightly slanted line. After a box spanning 100 to 120, one spanning 104 to 124 has
// its middle at 114 and joins; one spanning 70 to 90 starts a new line.
Words BoxSearchStage::GroupRectsToWords(const std::vector<CharBox>& rects) {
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

}  // namespace steplog
