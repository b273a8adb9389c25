#pragma once
// Digit widths: a look at the digits that stand which asks neither the network nor the other
// glyphs' shapes. Whatever the face, a "1" is a stem and every other digit is about as wide as a
// "0", so on one photo a digit read as other than 1 whose box is far narrower than the photo's
// other digits is most likely a 1 (a flagged 1 read as 7, a 1 read as 5), and a digit read as 1
// whose box is as wide as them is most likely another digit (a 5 read as 1). Either puts its value
// in doubt.

#include "recognition/Reading.h"
#include "recognition/Stage.h"

namespace steplog {

class DigitWidthStage : public Stage {
public:
    // In: pass.reading (its lines' box shapes), pass.options.narrowDigit and wideOne. Out:
    // pass.reading's doubt.
    void Run(Pass& pass) const override;

    // The photo's usual shape (width over height) is the median of the digits read as other than
    // 1. Puts in doubt each line holding a digit other than 1 narrower than `narrow` times that, or
    // a 1 wider than `wide` times it (0 leaves either test out). A photo with fewer than four
    // digits other than 1 has no usual shape and is left as it is. Returns the number of lines put
    // in doubt.
    static int MarkUnlikelyWidths(Reading& reading, double narrow, double wide);
};

}  // namespace steplog
