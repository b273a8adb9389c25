// The column the numbers stand in: all lines share the aligned edge (right or left) and the
// advance from one character to the next. A line that falls short of that edge has lost a
// character there, one that reaches past it has gained one, and a gap of a character inside a
// line is a character lost. The check marks such lines; the second reading's search mends them.
#include <algorithm>
#include <climits>
#include <cmath>
#include "platform/base/Log.h"
#include "recognition/AndroidOCR.h"
#include "recognition/TextureTools.h"

namespace steplog {

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The cells beside a line's boxes: whether one holds a character the search did not box.
class Cells {
public:
    Cells(const Words& words, const Picture& texture, double width)
        : pixels_(texture.Pixels32()),
          w_(texture.width()),
          h_(texture.height()),
          bw_(static_cast<int>(std::lround(width))) {
        for (const Word& word : words)
            for (const CharBox& r : word)
                if (r.X >= 0 && r.Y >= 0 && r.X + r.Width <= w_ && r.Y + r.Height <= h_)
                    dimmest_ = std::min(
                        dimmest_, TextureTools::GetRectBrightness(pixels_, w_, r.X, r.Y, r.Width, r.Height));
    }
    bool Usable() const { return dimmest_ != INT_MAX && bw_ > 0; }
    // A box of a character's size centred at x beside `near`, when the picture holds about as
    // much light there as in the dimmest character found, over most of the height.
    bool LitAt(double centreX, const CharBox& near, CharBox& out) const {
        const int x = static_cast<int>(std::lround(centreX - bw_ * 0.5));
        if (!Usable() || x < 0 || x + bw_ > w_ || near.Y < 0 || near.Y + near.Height > h_) return false;
        out = {x, near.Y, bw_, near.Height};
        if (TextureTools::GetRectBrightness(pixels_, w_, out.X, out.Y, out.Width, out.Height) <=
            0.5 * dimmest_)
            return false;
        // A digit's light spans its height; a label's smaller letters or a stray mark do not.
        int lit = 0;
        for (int y = out.Y; y < out.Y + out.Height; ++y) {
            int brightest = 0;
            for (int xx = out.X; xx < out.X + out.Width; ++xx)
                brightest =
                    std::max(brightest, TextureTools::Gray(pixels_[static_cast<size_t>(y) * w_ + xx]));
            lit += brightest >= 128;
        }
        return lit >= 0.75 * out.Height;
    }
    // The cell one advance beyond the line's left (or right) end.
    bool LitBeside(const Word& word, bool right, double advance, CharBox& out) const {
        const CharBox& edge = right ? word.back() : word.front();
        return LitAt(edge.X + edge.Width * 0.5 + (right ? 1 : -1) * advance, edge, out);
    }

private:
    const std::vector<Rgba8>& pixels_;
    int w_, h_, bw_;
    int dimmest_ = INT_MAX;
};

}  // namespace

bool ColumnFit::Fit(const Words& words) {
    std::vector<double> heights, widths, advances, middles, lefts, rights;
    for (const Word& word : words) {
        for (size_t i = 0; i < word.size(); ++i) {
            heights.push_back(word[i].Height);
            widths.push_back(word[i].Width);
            if (i > 0)
                advances.push_back((word[i].X + word[i].Width * 0.5) -
                                   (word[i - 1].X + word[i - 1].Width * 0.5));
        }
        if (word.size() < 2) continue;
        middles.push_back(LineMiddle(word));
        lefts.push_back(word.front().X);
        rights.push_back(word.back().X + word.back().Width);
    }
    if (middles.size() < 3 || advances.size() < 3) return false;
    height = Median(heights);
    width = Median(widths);
    // Most neighbours stand one advance apart; a lost character makes a few pairs twice as far.
    advance = Median(advances);
    if (!(advance > 0.5 * width) || !(height > 0)) return false;
    // The edge as a straight line over the height (a turned photo leans the column), fitted by
    // the median of the slopes between pairs of lines, so a line that lost or gained a character
    // at its edge does not pull the fit.
    auto fit = [&](const std::vector<double>& edge, double& at0, double& slope, double& spread) {
        std::vector<double> slopes;
        for (size_t a = 0; a < middles.size(); ++a)
            for (size_t b = a + 1; b < middles.size(); ++b)
                if (std::fabs(middles[b] - middles[a]) > 1e-6)
                    slopes.push_back((edge[b] - edge[a]) / (middles[b] - middles[a]));
        slope = Median(slopes);
        std::vector<double> offsets, deviations;
        for (size_t i = 0; i < middles.size(); ++i) offsets.push_back(edge[i] - slope * middles[i]);
        at0 = Median(offsets);
        for (size_t i = 0; i < middles.size(); ++i) deviations.push_back(std::fabs(offsets[i] - at0));
        spread = Median(deviations);
    };
    double l0, ls, lspread, r0, rs, rspread;
    fit(lefts, l0, ls, lspread);
    fit(rights, r0, rs, rspread);
    rightAligned = rspread <= lspread;
    edgeAt0 = rightAligned ? r0 : l0;
    edgeSlope = rightAligned ? rs : ls;
    return true;
}

double ColumnFit::EdgeAt(double y) const {
    return edgeAt0 + edgeSlope * y;
}

double ColumnFit::Overhang(const Word& word) const {
    if (word.empty()) return 0;
    const double y = LineMiddle(word);
    return rightAligned ? (word.back().X + word.back().Width) - EdgeAt(y) : EdgeAt(y) - word.front().X;
}

bool ColumnFit::HasGap(const Word& word) const {
    for (size_t i = 1; i < word.size(); ++i)
        if (word[i].X - (word[i - 1].X + word[i - 1].Width) > advance - 0.4 * width) return true;
    return false;
}

void AndroidOCR::MarkColumnFaults(const Words& words, const Picture& texture, Reading& reading) {
    ColumnFit column;
    if (!column.Fit(words)) return;
    const Cells cells(words, texture, column.width);
    const size_t lines = std::min<size_t>(words.size(), Reading::LINES);
    for (size_t i = 0; i < lines; ++i) {
        const Word& word = words[i];
        if (word.empty()) continue;
        // A count (zero-padded) shorter than its positions with a character's light beside it.
        CharBox beside;
        if (i < 6 && static_cast<int>(word.size()) < MaxLettersForWord(static_cast<int>(i)) &&
            (cells.LitBeside(word, false, column.advance, beside) ||
             cells.LitBeside(word, true, column.advance, beside)))
            reading.doubtful[i] = true;
        // Padding zeros stand at a left edge and may be too dim to be found, so only a
        // right-aligned column has an edge that all lines share.
        const double overhang = column.rightAligned ? column.Overhang(word) : 0.0;
        if (column.HasGap(word) || std::fabs(overhang) > 0.6 * column.advance) reading.doubtful[i] = true;
        // Neighbours sharing much of their width are one character's pieces boxed twice (a slanted
        // stroke, an outline broken by the edge map), read as two digits.
        for (size_t k = 1; k < word.size(); ++k) {
            const CharBox& a = word[k - 1];
            const CharBox& b = word[k];
            const int shared = std::min(a.X + a.Width, b.X + b.Width) - std::max(a.X, b.X);
            if (shared > 0.4 * std::min(a.Width, b.Width)) reading.doubtful[i] = true;
        }
    }
}

void AndroidOCR::AlignToColumn(Words& words, const Picture& texture) {
    ColumnFit column;
    if (!column.Fit(words)) return;
    const Cells cells(words, texture, column.width);
    if (!cells.Usable()) return;
    for (size_t n = 0; n < words.size(); ++n) {
        Word& word = words[n];
        if (word.empty()) continue;
        const int positions = MaxLettersForWord(static_cast<int>(n));
        // Inside: a gap of a character or more between neighbours.
        for (size_t i = 1; i < word.size() && static_cast<int>(word.size()) < positions; ++i) {
            const CharBox a = word[i - 1], b = word[i];
            const double ca = a.X + a.Width * 0.5, cb = b.X + b.Width * 0.5;
            const int missing = static_cast<int>(std::lround((cb - ca) / column.advance)) - 1;
            if (missing < 1 || b.X - (a.X + a.Width) <= column.advance - 0.4 * column.width) continue;
            for (int k = 1; k <= missing && static_cast<int>(word.size()) < positions; ++k) {
                CharBox box;
                if (!cells.LitAt(ca + (cb - ca) * k / (missing + 1), a, box)) continue;
                word.insert(word.begin() + static_cast<std::ptrdiff_t>(i), box);
                ++i;
                LogInfo("OCR column: box {0} added inside line {1}", box.ToString(), n);
            }
        }
        // Either end of a count: a count fills its positions (zero-padded), so one shorter than
        // that with a character's light beside it has lost that character (padding zeros too dim
        // to be found leave the dark background). The score is not padded.
        const bool padded = n < 6;
        for (int end = 0; padded && end < 2 && static_cast<int>(word.size()) < positions; ++end) {
            const bool right = end == 1;
            CharBox box;
            if (!cells.LitBeside(word, right, column.advance, box)) continue;
            if (right)
                word.push_back(box);
            else
                word.insert(word.begin(), box);
            LogInfo("OCR column: box {0} added at the {1} end of line {2}", box.ToString(),
                    right ? "right" : "left", n);
        }
        // Padding zeros stand at a left edge and may be too dim to be found, so the lines of a
        // left-aligned column do not share an edge that can be told.
        if (!column.rightAligned) continue;
        const double overhang = column.Overhang(word);
        if (overhang > 0.6 * column.advance && word.size() >= 2) {
            // Reaching past the edge by a character: the outermost box is no digit of the number.
            const CharBox removed = column.rightAligned ? word.back() : word.front();
            word.erase(column.rightAligned ? word.end() - 1 : word.begin());
            LogInfo("OCR column: box {0} past the column's edge taken out of line {1}", removed.ToString(),
                    n);
        } else if (overhang < -0.6 * column.advance) {
            // Short of the edge: the characters there were lost.
            const int missing = static_cast<int>(std::lround(-overhang / column.advance));
            for (int k = 0; k < missing && static_cast<int>(word.size()) < positions; ++k) {
                CharBox box;
                if (!cells.LitBeside(word, column.rightAligned, column.advance, box)) break;
                if (column.rightAligned)
                    word.push_back(box);
                else
                    word.insert(word.begin(), box);
                LogInfo("OCR column: box {0} added at the edge of line {1}", box.ToString(), n);
            }
        }
    }
}

}  // namespace steplog
