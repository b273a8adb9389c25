#pragma once
// Column mend (second reading): the lines mended to the column the numbers stand in. A box is
// added inside a line where a character's gap lies, where a right-aligned line falls short of the
// edge and at either end of a count shorter than its positions (where a character's light spans
// the cell's height); a box past a right-aligned edge is taken out. Empty lines then stand where
// rows are missing, so that the lines below keep their places.

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/pictures/Picture.h"
#include "recognition/CharBox.h"
#include "recognition/Stage.h"
#include "recognition/TextureTools.h"

namespace steplog {

// The column the lines stand in, fitted to lines of two boxes or more: the aligned edge as a
// straight line over the height, and the characters' size and advance.
struct ColumnFit {
    bool rightAligned = true;
    double edgeAt0 = 0, edgeSlope = 0;  // the edge's x at height 0, and its change per pixel of height
    double width = 0, height = 0, advance = 0;
    bool Fit(const Words& words);  // false when fewer than three lines can be fitted
    double EdgeAt(double y) const;
    // How far the line reaches past the edge (negative: falls short of it).
    double Overhang(const Word& word) const;
    // Neighbours a character's width or more apart.
    bool HasGap(const Word& word) const;
};

// The cells beside a line's boxes: whether one holds a character the search did not box.
class ColumnCells {
public:
    ColumnCells(const Words& words, const Picture& texture, double width)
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

class ColumnMendStage : public Stage {
public:
    // In: pass.words, pass.picture. Out: pass.words mended, with empty lines where rows are missing.
    void Run(Pass& pass) const override;

    static void AlignToColumn(Words& words, const Picture& texture);
    // How many rows are missing before each line of `words` (0 for the first): a line that stands
    // about two or more row pitches below the one above has lines missing between them.
    static std::vector<int> MissingRowsBefore(const Words& words);
    // How many row pitches each line of `words` stands below the one above (0 for the first and
    // beside an empty line; the pitch is the lower median of the gaps).
    static std::vector<double> RowsAbove(const Words& words);
    // Empty lines where rows are missing, so that the lines below keep their places.
    static void InsertMissingLines(Words& words);
};

}  // namespace steplog
