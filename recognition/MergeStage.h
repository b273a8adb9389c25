#pragma once
// Merge: the first reading's values, the second reading's, or the first with its values in doubt
// taken from the second, whichever leaves the fewest in doubt.

#include "recognition/Reading.h"
#include "recognition/Stage.h"

namespace steplog {

class MergeStage : public Stage {
public:
    // In: pass.reading, pass.second. Out: pass.reading, pass.picture (the second reading's picture
    // when its reading stands whole), pass.secondUsed.
    void Run(Pass& pass) const override;

    // The first reading with each value in doubt taken from the second reading, when the two
    // found the lines in the same places; false when they did not.
    static bool MergeReadings(const Reading& first, const Reading& second, Reading& merged);
};

}  // namespace steplog
