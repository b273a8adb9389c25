/*
 * Gives a doubtful photo another try in a pass of its own, so the first reading stays intact
 * beside it. The stage objects are constant and shared by all runs; what changes lives in the
 * pass. FindWords runs the box steps alone, with the same wide search and grid setting as the
 * stage list.
 */
#include "recognition/SecondReadingStage.h"

#include "recognition/BoxSearchStage.h"
#include "recognition/ChecksStage.h"
#include "recognition/ColumnMendStage.h"
#include "recognition/GridFillStage.h"
#include "recognition/PrepareStage.h"
#include "recognition/ReadStage.h"

namespace steplog {

namespace {

// The second reading's stages, in order.
const PrepareStage PREPARE(PrepareStage::Kind::Second);
const BoxSearchStage BOX_SEARCH(BoxSearchStage::Wide());
const GridFillStage GRID_FILL(true);
const ColumnMendStage COLUMN_MEND;
const ReadStage READ;
const ChecksStage CHECKS(ChecksStage::Kind::Second);
const Stage* const STAGES[] = {&PREPARE, &BOX_SEARCH, &GRID_FILL, &COLUMN_MEND, &READ, &CHECKS};

}  // namespace

void SecondReadingStage::Run(Pass& pass) const {
    // A photo the first reading reads completely and consistently keeps its answer.
    if (pass.reading.DoubtfulCount() == 0) return;
    auto second = std::make_unique<Pass>();
    second->name = "second reading";
    second->network = pass.network;
    second->debug = pass.debug;
    second->options = pass.options;
    second->picture = std::move(pass.strip);
    // If a stage stops this pass before the values are read, all seven still count as in doubt.
    second->reading.doubtful.fill(true);
    RunStages(STAGES, *second);
    pass.second = std::move(second);
}

Words SecondReadingStage::FindWords(Picture& prepared) {
    Words words = BoxSearchStage::Search(prepared, BoxSearchStage::Wide());
    if (words.size() <= 7) GridFillStage::Fill(words, prepared, true);
    ColumnMendStage::AlignToColumn(words, prepared);
    return words;
}

}  // namespace steplog
