#pragma once
// Glyph agreement: a second look at every sure digit that does not ask the network. One face draws
// every instance of a digit alike, so on one photo a glyph read as one digit but drawn like the
// photo's instances of another (a flagged "1" read as "7" beside the photo's other "1"s) puts its
// value in doubt.

#include <vector>

#include "recognition/Reading.h"
#include "recognition/Stage.h"

namespace steplog {

class GlyphAgreementStage : public Stage {
public:
    // In: pass.reading (its lines' glyphs), pass.options.glyphAgreement. Out: pass.reading's doubt.
    void Run(Pass& pass) const override;

    // Puts in doubt each line holding a glyph whose neighbours (the glyphs within `agreement`
    // times the photo's usual distance between two instances of one digit) are more often read
    // as one other digit than as its own. A photo with no digit read twice has no usual distance
    // and is left as it is. Returns the number of lines put in doubt.
    static int MarkDisagreeingGlyphs(Reading& reading, double agreement);
};

}  // namespace steplog
