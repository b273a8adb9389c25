#pragma once
// Second reading: when the first reading leaves a value in doubt, the cut colour strip is read
// again, prepared and searched differently (see the list in SecondReadingStage.cpp). The merge
// stage then decides which values stand.

#include "platform/pictures/Picture.h"
#include "recognition/CharBox.h"
#include "recognition/Stage.h"

namespace steplog {

class SecondReadingStage : public Stage {
public:
    // In: pass.reading, pass.strip (taken). Out: pass.second, when a value was in doubt.
    void Run(Pass& pass) const override;

    // The second reading's boxes and lines of a strip it prepared (PrepareStage::PrepareSecondReading):
    // the wide search, the grid and the column mending, without the empty lines for missing rows.
    static Words FindWords(Picture& prepared);
};

}  // namespace steplog
