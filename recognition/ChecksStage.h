#pragma once
// Checks: the values of a reading that fail a check are put in doubt; no value is changed.

#include <vector>

#include "platform/pictures/Picture.h"
#include "recognition/CharBox.h"
#include "recognition/Reading.h"
#include "recognition/Stage.h"

namespace steplog {

class ChecksStage : public Stage {
public:
    enum class Kind { First, Second };
    explicit ChecksStage(Kind kind) : kind_(kind) {}
    // In: pass.reading, pass.words, pass.found, pass.candidates, pass.picture. Out: pass.reading's
    // doubt.
    void Run(Pass& pass) const override;

    // Marks the values that fail a check: not read; more digits than the line's positions; a
    // score with a leading zero (the score is not padded); a max combo above the sum of the five
    // judgements (max combo and perfects, whose lost digit most often causes it); a doubtful digit;
    // and those of MarkFullCombo and MarkShiftedLines.
    static void CheckReading(Reading& reading);
    // Lines whose boxes the grid added (none of them found by the search) are in doubt.
    static void MarkGridLines(const Words& found, const Words& words, Reading& reading);
    // A line of `words` next to which (within a character's advance) or inside which the
    // `candidates` hold a character-sized box that no box of the line covers: the first reading's
    // size filters dropped a character there (a "1" shorter than they allow, two digits whose
    // outlines touch), and the line's value is in doubt.
    static void MarkDroppedCharacters(const Words& words, const Words& candidates, Reading& reading);
    // Lines after a missing one moved up into its place, or after a line found twice: their
    // values are in doubt.
    static void MarkMissingLines(const Words& words, Reading& reading);
    // Lines that fall short of the column's edge (right-aligned), reach past it, or have a gap.
    static void MarkColumnFaults(const Words& words, const Picture& texture, Reading& reading);

    // Lines of a left-aligned column whose ends stand off the column: a count's right end away
    // from its last position, the score's left end away from the edge.
    static void MarkLineEnds(const Words& words, Reading& reading);
    // A score line with a character's light beside either end.
    static void MarkScoreCutShort(const Words& words, const Picture& texture, Reading& reading);
    // A count with more digits than its positions: every line is in doubt.
    static void MarkShiftedLines(Reading& reading);
    // No bads and no misses, but a max combo other than the sum of perfects, greats and goods.
    static void MarkFullCombo(Reading& reading);

private:
    Kind kind_;
};

}  // namespace steplog
