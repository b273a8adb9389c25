#pragma once
// Grid fill: when the box search found seven lines or fewer, the score screen's grid of eight
// lines is fitted to the boxes and a box is added at every position where a character should be
// and the picture is bright enough. Added boxes are outlined in red on the picture.

#include "platform/pictures/Picture.h"
#include "recognition/CharBox.h"
#include "recognition/Stage.h"

namespace steplog {

class GridFillStage : public Stage {
public:
    // narrowColumnFromLines: a border column of narrow characters only (dropped as too narrow)
    // is taken as a column of one line, whose pitch comes from the lines, instead of leaving the
    // lines as found.
    explicit GridFillStage(bool narrowColumnFromLines) : narrowColumnFromLines_(narrowColumnFromLines) {}
    // In: pass.words, pass.picture. Out: pass.words completed, pass.picture outlined.
    void Run(Pass& pass) const override;

    static void Fill(Words& words, Picture& texture, bool narrowColumnFromLines);

private:
    bool narrowColumnFromLines_;
};

}  // namespace steplog
