#pragma once
// The recognizer is a list of stages run in order over one pass: each stage takes what the
// stages before it left in the pass and leaves its own results there. The lists are in
// AndroidOCR.cpp (the first reading, then the second reading and the merge) and in
// SecondReadingStage.cpp (the second reading's own stages); a new step is a new stage type in a
// file of its own and one line in a list.

#include <memory>
#include <optional>
#include <span>

#include "platform/pictures/Picture.h"
#include "recognition/CharBox.h"
#include "recognition/NeuralNet.h"
#include "recognition/Reading.h"

namespace steplog {

// The recognizer's choices that the score screen does not fix, chosen on held-out photos of the
// project's own generator (bench/recognition/RESULTS.md tells how).
struct RecognitionOptions {
    // A digit is doubtful when its output leads the runner-up by less than this.
    double doubtfulMargin = 0.6;
    // A sure digit drawn like the photo's instances of another digit, within this many times the
    // usual distance between two instances of one digit, is in doubt; 0 turns the look off.
    double glyphAgreement = 1.25;
    // A sure digit that this many of its four images moved by a pixel read otherwise is in doubt;
    // 0 turns the look off.
    int secondLookVotes = 2;
    // A digit other than 1 whose box is narrower than this share of the photo's usual digit, or a 1
    // wider than `wideOne` of it, is in doubt; 0 leaves either test out.
    double narrowDigit = 0.6;
    double wideOne = 0;
    // A digit whose glyph shows more holes of at least this many pixels than the digit has is in
    // doubt; 0 leaves the look out.
    int holeArea = 4;
};

// One reading's working state.
struct Pass {
    // Set by whoever starts the pass.
    const char* name = "first reading";               // in the log's lines
    const NeuralNetwork::FlatNet* network = nullptr;  // the digit network (never null when run)
    bool debug = false;                               // outline every box read in green
    RecognitionOptions options;
    // Turn (true) or not (false) and cut the strip from a whole photo; none: `picture` is a cut
    // strip already.
    std::optional<bool> cutTurned;

    Picture picture;       // the photo or the cut strip; prepared in place, with the outlines drawn
    Picture strip;         // the cut colour strip before preparation (kept when a later stage needs it)
    Words found;           // the lines the box search found
    Words candidates;      // the wider search's lines on the same picture, for the checks
    Words words;           // the lines read: those found, completed and mended
    Reading reading;       // the values and their doubt
    bool stopped = false;  // a stage found nothing to go on with; the later ones do not run

    std::unique_ptr<Pass> second;  // the second reading, when it ran
    bool secondUsed = false;       // the reading holds values of the second reading
};

class Stage {
public:
    virtual ~Stage() = default;
    virtual void Run(Pass& pass) const = 0;
};

// Runs the stages in order until one stops the pass.
void RunStages(std::span<const Stage* const> stages, Pass& pass);

}  // namespace steplog
