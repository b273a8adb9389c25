// The checks: a value that fails one is in doubt. The first reading's checks look at the lines
// found, the grid's additions, the wider search's boxes and the column; the second reading's at
// the values and the column. A new check is a function here and one line in its list.
#include "recognition/ChecksStage.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "recognition/ColumnMendStage.h"

namespace steplog {

namespace {

using Check = void (*)(const Pass& pass, Reading& reading);

const Check FIRST_READING_CHECKS[] = {
    [](const Pass&, Reading& r) { ChecksStage::CheckReading(r); },
    [](const Pass& p, Reading& r) { ChecksStage::MarkGridLines(p.found, p.words, r); },
    [](const Pass& p, Reading& r) { ChecksStage::MarkDroppedCharacters(p.words, p.candidates, r); },
    [](const Pass& p, Reading& r) { ChecksStage::MarkMissingLines(p.words, r); },
    [](const Pass& p, Reading& r) { ChecksStage::MarkColumnFaults(p.words, p.picture, r); },
};

const Check SECOND_READING_CHECKS[] = {
    [](const Pass&, Reading& r) { ChecksStage::CheckReading(r); },
    [](const Pass& p, Reading& r) { ChecksStage::MarkColumnFaults(p.words, p.picture, r); },
};

}  // namespace

void ChecksStage::Run(Pass& pass) const {
    const std::span<const Check> checks = kind_ == Kind::First
                                              ? std::span<const Check>(FIRST_READING_CHECKS)
                                              : std::span<const Check>(SECOND_READING_CHECKS);
    for (Check check : checks) check(pass, pass.reading);
    LogInfo("OCR {0}{1}", pass.name, pass.reading.ToString());
}

void ChecksStage::CheckReading(Reading& reading) {
    auto& d = reading.doubtful;
    for (int i = 0; i < Reading::LINES; ++i) {
        const LineReading& line = reading.lines[static_cast<size_t>(i)];
        d[static_cast<size_t>(i)] =
            line.value < 0 || line.doubtfulDigit || static_cast<int>(line.digits.size()) > LinePositions(i);
    }
    const LineReading& score = reading.lines[6];
    if (score.digits.size() > 1 && score.digits[0] == '0') d[6] = true;
    long long judgements = 0;
    bool allKnown = true;
    for (int i = 0; i < 5; ++i) {
        judgements += reading.lines[static_cast<size_t>(i)].value;
        allKnown = allKnown && reading.lines[static_cast<size_t>(i)].value >= 0;
    }
    if (allKnown && reading.lines[5].value > judgements) d[5] = d[0] = true;
}

void ChecksStage::MarkMissingLines(const Words& words, Reading& reading) {
    const std::vector<int> missing = ColumnMendStage::MissingRowsBefore(words);
    bool shifted = false;
    for (size_t i = 0; i < std::min<size_t>(missing.size(), Reading::LINES); ++i) {
        shifted = shifted || missing[i] > 0;
        if (shifted) reading.doubtful[i] = true;
    }
}

void ChecksStage::MarkGridLines(const Words& found, const Words& words, Reading& reading) {
    // The grid places a box where it expects a character and outlines it in the picture read;
    // a line the search found none of stands on the grid's guess alone.
    std::vector<CharBox> all;
    for (const Word& word : found) all.insert(all.end(), word.begin(), word.end());
    const size_t lines = std::min<size_t>(words.size(), Reading::LINES);
    for (size_t i = 0; i < lines; ++i) {
        int added = 0;
        for (const CharBox& r : words[i]) added += std::find(all.begin(), all.end(), r) == all.end();
        if (added > 0 && added == static_cast<int>(words[i].size())) reading.doubtful[i] = true;
    }
}

void ChecksStage::MarkDroppedCharacters(const Words& words, const Words& candidates, Reading& reading) {
    std::vector<int> widths;
    for (const Word& word : words)
        for (const CharBox& r : word) widths.push_back(r.Width);
    if (widths.empty()) return;
    std::sort(widths.begin(), widths.end());
    const double advance = 1.3 * widths[widths.size() / 2];
    const size_t lines = std::min<size_t>(words.size(), Reading::LINES);
    for (size_t i = 0; i < lines; ++i) {
        const Word& word = words[i];
        if (word.empty()) continue;
        int y0 = word[0].Y, y1 = word[0].Y + word[0].Height, x0 = word[0].X, x1 = word[0].X + word[0].Width;
        for (const CharBox& r : word) {
            y0 = std::min(y0, r.Y);
            y1 = std::max(y1, r.Y + r.Height);
            x0 = std::min(x0, r.X);
            x1 = std::max(x1, r.X + r.Width);
        }
        for (const Word& other : candidates) {
            for (const CharBox& c : other) {
                const double cx = c.X + c.Width * 0.5, cy = c.Y + c.Height * 0.5;
                if (!(cy > y0 && cy < y1) || cx < x0 - advance || cx > x1 + advance) continue;
                bool covered = false;
                for (const CharBox& r : word) {
                    const double rx = r.X + r.Width * 0.5;
                    covered = covered || (cx > r.X && cx < r.X + r.Width) || (rx > c.X && rx < c.X + c.Width);
                }
                if (!covered) reading.doubtful[i] = true;
            }
        }
        // A box the grid placed half a character off the one the search finds there reads a
        // piece of two characters.
        for (const CharBox& r : word) {
            const double rx0 = r.X, rx1 = r.X + r.Width, ry = r.Y + r.Height * 0.5;
            for (const Word& other : candidates) {
                for (const CharBox& c : other) {
                    const double overlap = std::min(rx1, c.X + c.Width * 1.0) - std::max(rx0, c.X * 1.0);
                    if (overlap < 0.5 * std::min(r.Width, c.Width)) continue;
                    const double dy = std::fabs(c.Y + c.Height * 0.5 - ry);
                    if (dy > 0.25 * r.Height && dy < 0.75 * (r.Height + c.Height) * 0.5)
                        reading.doubtful[i] = true;
                }
            }
        }
    }
}

void ChecksStage::MarkColumnFaults(const Words& words, const Picture& texture, Reading& reading) {
    ColumnFit column;
    if (!column.Fit(words)) return;
    const ColumnCells cells(words, texture, column.width);
    const size_t lines = std::min<size_t>(words.size(), Reading::LINES);
    for (size_t i = 0; i < lines; ++i) {
        const Word& word = words[i];
        if (word.empty()) continue;
        // A count (zero-padded) shorter than its positions with a character's light beside it.
        CharBox beside;
        if (i < 6 && static_cast<int>(word.size()) < LinePositions(static_cast<int>(i)) &&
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

}  // namespace steplog
