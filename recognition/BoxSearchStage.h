#pragma once
// Box search: one box per character on the prepared strip's edge map, boxes that are not
// characters dropped, the rest grouped into lines, the highest first.

#include <optional>
#include <vector>

#include "platform/pictures/Picture.h"
#include "recognition/CharBox.h"
#include "recognition/Stage.h"

namespace steplog {

// How the box search runs. The defaults are the first reading's search; the second reading's
// (Wide) changes them.
struct BoxSearchOptions {
    // Boxes sharing at least half of the smaller one's area become their union (an outline the
    // edge map broke into two pieces).
    bool mergeOverlapping = false;
    // The blob size filter: heights from picture height / minHeightDivisor, widths up to picture
    // width / maxWidthDivisor.
    int minHeightDivisor = 20;
    int maxWidthDivisor = 6;
    // Boxes about two or three characters wide (neighbours whose outlines touch) are cut into
    // that many equal boxes before the size filters.
    bool splitWide = false;
    // Pieces of one character that the edge map split across its height (a thin stem whose edges
    // fade) are joined when together they make a box of the characters' size.
    bool joinSplitPieces = false;
    // A lone character box (a count whose padding zeros are too dim to be found) is kept when it
    // stands at the column's aligned edge, between the lines found above and below it.
    bool keepAlignedSingles = false;
    // The widest box kept, in median widths: a face's round 0 can be far wider than its 1.
    double maxWidthFactor = 1.2;
};

class BoxSearchStage : public Stage {
public:
    // With `candidates`, a second search with those options also runs on the same picture.
    explicit BoxSearchStage(BoxSearchOptions options, std::optional<BoxSearchOptions> candidates = {})
        : options_(options), candidates_(candidates) {}
    // In: pass.picture. Out: pass.found, pass.words (the same lines), pass.candidates.
    void Run(Pass& pass) const override;

    // The second reading's search: pieces joined, wide boxes split, lone characters at the
    // column's edge kept, wider and shorter boxes allowed.
    static const BoxSearchOptions& Wide();

    static Words Search(const Picture& texture, const BoxSearchOptions& options);
    // Boxes that share at least half of the smaller one's area become their union.
    static void MergeOverlappingRects(std::vector<CharBox>& rects);
    static void JoinSplitPieces(std::vector<CharBox>& rects, std::vector<CharBox> pieces);
    // Cuts boxes whose width is a whole multiple (2 or 3) of the median width of the boxes as tall
    // as the median height into that many equal boxes.
    static void SplitWideRects(std::vector<CharBox>& rects);
    // Boxes wider than maxWidthFactor times the median width, narrower than a quarter of it, or
    // off the median height by more than a fifth go.
    static void RemoveSignificantSizeDeviations(std::vector<CharBox>& rects, double maxWidthFactor = 1.2);
    // Boxes with no neighbour on their line within a character's height go.
    static void RemoveLoneRects(std::vector<CharBox>& rects);
    static void RestoreAlignedSingles(std::vector<CharBox>& rects, const std::vector<CharBox>& lone);
    static Words GroupRectsToWords(const std::vector<CharBox>& rects);

private:
    BoxSearchOptions options_;
    std::optional<BoxSearchOptions> candidates_;
};

}  // namespace steplog
