// The column the numbers stand in: all lines share the aligned edge (right or left) and the
// advance from one character to the next. A line that falls short of that edge has lost a
// character there, one that reaches past it has gained one, and a gap of a character inside a
// line is a character lost. The mending adds and takes out boxes so that the lines fit the
// column, and leaves empty lines where rows are missing.
#include "recognition/ColumnMendStage.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/base/Log.h"
#include "recognition/TextureTools.h"

namespace steplog {

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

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

void ColumnMendStage::AlignToColumn(Words& words, const Picture& texture) {
    ColumnFit column;
    if (!column.Fit(words)) return;
    const ColumnCells cells(words, texture, column.width);
    if (!cells.Usable()) return;
    for (size_t n = 0; n < words.size(); ++n) {
        Word& word = words[n];
        if (word.empty()) continue;
        const int positions = LinePositions(static_cast<int>(n));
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

std::vector<double> ColumnMendStage::RowsAbove(const Words& words) {
    std::vector<double> rows(words.size(), 0.0);
    std::vector<double> middles;
    for (const Word& word : words) middles.push_back(word.empty() ? 0 : LineMiddle(word));
    std::vector<double> gaps;
    for (size_t i = 1; i < words.size(); ++i)
        if (!words[i].empty() && !words[i - 1].empty()) gaps.push_back(middles[i - 1] - middles[i]);
    if (gaps.size() < 2) return rows;
    std::sort(gaps.begin(), gaps.end());
    const double pitch = gaps[(gaps.size() - 1) / 2];  // the lower median: most gaps are one row
    if (!(pitch > 0)) return rows;
    for (size_t i = 1; i < words.size(); ++i)
        if (!words[i].empty() && !words[i - 1].empty()) rows[i] = (middles[i - 1] - middles[i]) / pitch;
    return rows;
}

std::vector<int> ColumnMendStage::MissingRowsBefore(const Words& words) {
    const std::vector<double> rows = RowsAbove(words);
    std::vector<int> missing(words.size(), 0);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] > 1.6) missing[i] = static_cast<int>(std::lround(rows[i])) - 1;
    return missing;
}

void ColumnMendStage::InsertMissingLines(Words& words) {
    const std::vector<int> missing = MissingRowsBefore(words);
    Words out;
    for (size_t i = 0; i < words.size(); ++i) {
        for (int k = 0; k < missing[i] && out.size() < 8; ++k) out.emplace_back();
        out.push_back(words[i]);
    }
    words = std::move(out);
}

void ColumnMendStage::Run(Pass& pass) const {
    AlignToColumn(pass.words, pass.picture);
    InsertMissingLines(pass.words);
}

}  // namespace steplog
