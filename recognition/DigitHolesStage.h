#pragma once
// Digit holes: a look at the digits that stand which asks neither the network nor the other glyphs.
// Blur and a thick stroke may close a digit's holes, but nothing in a photo opens one that the
// digit does not have: an "8" has two, a "0", "6" or "9" one, a "4" at most one, the others
// none. A glyph showing more holes than the digit it was read as can have (an 8 read as 0, a 0
// read as 7) puts its value in doubt.

#include <vector>

#include "recognition/Reading.h"
#include "recognition/Stage.h"

namespace steplog {

class DigitHolesStage : public Stage {
public:
    // In: pass.reading (its lines' glyphs), pass.options.holeArea. Out: pass.reading's doubt.
    void Run(Pass& pass) const override;

    // The holes of a 23 x 32 glyph: parts of the background, split from the ink at the glyph's
    // Otsu level, that do not reach the image's edge, of at least `minArea` pixels.
    static int CountHoles(const std::vector<float>& glyph, int minArea);
    // Puts in doubt each line not in doubt yet holding a digit with more holes (of at least
    // `minArea` pixels; 0 leaves the look out) than that digit has. Returns the number of lines
    // put in doubt.
    static int MarkExtraHoles(Reading& reading, int minArea);
};

}  // namespace steplog
