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
    [](const Pass& p, Reading& r) { ChecksStage::MarkLineEnds(p.words, r); },
    [](const Pass& p, Reading& r) { ChecksStage::MarkScoreCutShort(p.words, p.picture, r); },
};

const Check SECOND_READING_CHECKS[] = {
    [](const Pass&, Reading& r) { ChecksStage::CheckReading(r); },
    [](const Pass& p, Reading& r) { ChecksStage::MarkColumnFaults(p.words, p.picture, r); },
    [](const Pass& p, Reading& r) { ChecksStage::MarkLineEnds(p.words, r); },
    [](const Pass& p, Reading& r) { ChecksStage::MarkScoreCutShort(p.words, p.picture, r); },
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
    MarkFullCombo(reading);
    MarkShiftedLines(reading);
}

void ChecksStage::MarkMissingLines(const Words& words, Reading& reading) {
    // A line about two or more pitches below the one above has lines missing before it; one
    // less than half a pitch below it is that line again (a line split in two). Either way the
    // lines from there on stand in other lines' places.
    const std::vector<double> rows = ColumnMendStage::RowsAbove(words);
    bool shifted = false;
    for (size_t i = 0; i < std::min<size_t>(rows.size(), Reading::LINES); ++i) {
        shifted = shifted || rows[i] > 1.6 ||
                  (i > 0 && !words[i].empty() && !words[i - 1].empty() && rows[i] < 0.5);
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

void ChecksStage::MarkLineEnds(const Words& words, Reading& reading) {
    // In a left-aligned column every count fills its positions from the edge and the score
    // starts at it. A count's padding zeros may be too dim to be found, so the edge a count gives
    // is its right end less its positions; the score gives its left end. Lines whose edge stands
    // off the others' lost or gained a character.
    ColumnFit column;
    if (!column.Fit(words) || column.rightAligned) return;
    const size_t lines = std::min<size_t>(words.size(), Reading::LINES);
    std::vector<double> edges(lines, 0.0);
    std::vector<double> known;
    for (size_t i = 0; i < lines; ++i) {
        const Word& word = words[i];
        if (word.empty()) continue;
        const double edge = i < 6 ? (word.back().X + word.back().Width) -
                                        LinePositions(static_cast<int>(i)) * column.advance +
                                        (column.advance - column.width)
                                  : word.front().X;
        edges[i] = edge - column.edgeSlope * LineMiddle(word);
        known.push_back(edges[i]);
    }
    if (known.size() < 3) return;
    std::sort(known.begin(), known.end());
    const double median = known[known.size() / 2];
    for (size_t i = 0; i < lines; ++i)
        if (!words[i].empty() && std::fabs(edges[i] - median) > 0.6 * column.advance)
            reading.doubtful[i] = true;
}

void ChecksStage::MarkScoreCutShort(const Words& words, const Picture& texture, Reading& reading) {
    // The score is not padded, so a short one is no fault by itself; a character's light beside
    // either of its ends is a digit lost there.
    if (words.size() < Reading::LINES || words[6].empty()) return;
    ColumnFit column;
    if (!column.Fit(words)) return;
    const ColumnCells cells(words, texture, column.width);
    CharBox beside;
    if (cells.LitBeside(words[6], false, column.advance, beside) ||
        cells.LitBeside(words[6], true, column.advance, beside))
        reading.doubtful[6] = true;
}

void ChecksStage::MarkShiftedLines(Reading& reading) {
    // A count with more digits than its positions is most often the line below it moved up (the
    // score taken for the max combo, the 8th line for the score): a line above was lost, and
    // every line stands one place too high.
    bool shifted = false;
    for (int i = 0; i < 6; ++i)
        shifted = shifted ||
                  static_cast<int>(reading.lines[static_cast<size_t>(i)].digits.size()) > LinePositions(i);
    if (shifted) reading.doubtful.fill(true);
}

void ChecksStage::MarkFullCombo(Reading& reading) {
    // Without a bad or a miss the combo never broke: the max combo is every other judgement.
    // (Perfects, greats and goods keep a combo going; a bad or a miss ends it.)
    const auto value = [&](int i) { return reading.lines[static_cast<size_t>(i)].value; };
    for (int i = 0; i < 6; ++i)
        if (value(i) < 0) return;
    if (value(3) == 0 && value(4) == 0 && value(5) != value(0) + value(1) + value(2))
        reading.doubtful[5] = reading.doubtful[0] = reading.doubtful[3] = reading.doubtful[4] = true;
}

}  // namespace steplog
