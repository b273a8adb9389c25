// The grid step: the score screen's eight lines fitted to the boxes found, and a box added where
// a character should stand and the picture is bright enough.

#include "recognition/GridFillStage.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/base/Log.h"
#include "recognition/BoxMath.h"
#include "recognition/TextureTools.h"

namespace steplog {

using namespace boxmath;

namespace {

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
            // The pitch in double, as the pitch from the lines is (chosen over the integer division
            // on held-out photos of the generator; bench/recognition/RESULTS.md).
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
        const int positions = LinePositions(wordN);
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
            for (int idx = 0; idx < LinePositions(wordN); ++idx) {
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
            for (int idx = 0; idx < LinePositions(wordN); ++idx) {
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

void GridFillStage::Run(Pass& pass) const {
    if (pass.words.size() <= 7) Fill(pass.words, pass.picture, narrowColumnFromLines_);
}

void GridFillStage::Fill(Words& words, Picture& texture, bool narrowColumnFromLines) {
    GridFill(words, texture, narrowColumnFromLines).Run();
}

}  // namespace steplog
