#pragma once
// Finds the score screen's column of eight numeric lines on a whole photo: upright or turned a
// quarter either way, rolled up to about 10 degrees, the column anywhere and from about 5 to 90 %
// of the photo's height. The other numbers of a result screen (a best score beside the score, a
// rival's difference, the BPM, a stage number, a date), the grade letter, labels and the monitor's
// rim are told apart from the column by the column's own shape: eight lines of one height stacked
// at one pitch, sharing an aligned edge, with the counts' positions (4, 3, 3, 3, 3, 4, up to 8,
// up to 7 characters).
//
// The finder works on a shrunken gray copy (the brightest channel, so saturated digits count as
// light) and never changes the photo. It does not read the digits: ColumnStrip cuts the upright
// strip that the recognizer reads, framed as the capture panels frame it.

#include <array>
#include <optional>

#include "platform/pictures/Picture.h"

namespace steplog {

// A point in photo pixels: x from the left, y from the bottom row (as Picture's pixels).
struct PhotoPoint {
    double x = 0;
    double y = 0;
};

// How the photo must be turned for the screen to stand upright.
enum class PhotoTurn {
    None,              // upright already (a gallery photo, a cut-out)
    Clockwise,         // the camera's picture: the screen appears turned a quarter counter-clockwise
    CounterClockwise,  // the screen appears turned a quarter clockwise
};

struct FoundColumn {
    PhotoTurn turn = PhotoTurn::None;
    // The column's corners in the photo: top-left, top-right, bottom-right, bottom-left as the
    // upright screen shows them.
    std::array<PhotoPoint, 4> corners{};
    // In the upright, unrolled column, in photo pixels.
    double lineHeight = 0;  // a digit's height
    double pitch = 0;       // one line's middle to the next
    double advance = 0;     // one character's middle to the next
    double roll = 0;        // the column's lean in radians, counter-clockwise as seen
    bool rightAligned = true;
    int linesFound =
        0;             // of the eight, the lines the finder saw (the others stand where the pitch puts them)
    double score = 0;  // how well the column fits (for comparing candidates; higher is better)
    // Where the column's middle is, and the size of the upright strip that frames it.
    PhotoPoint centre;
    double stripHeight = 0;
};

struct ColumnFinderOptions {
    // The turn tried first; the others are tried too and win only with a clearly better column.
    PhotoTurn expectedTurn = PhotoTurn::None;
    // When set, only a column whose middle lies in this part of the upright photo counts
    // (fractions of its width and height, y from the top): the camera panel's frame and its
    // surroundings.
    std::optional<std::array<double, 4>> nearArea;  // left, top, right, bottom
    // With none near that area, the column anywhere on the photo (the photo is looked at once).
    bool elsewhereWhenNoneNear = false;
};

class ColumnFinder {
public:
    // The column on the photo, or none when no eight-line column stands on it.
    static std::optional<FoundColumn> Find(const Picture& photo, const ColumnFinderOptions& options = {});

    // The upright strip around the column, cut and shrunk as the recognizer's own strip is
    // (400 pixels high, 3:7): the column turned upright and unrolled, about 0.86 of the strip's
    // height, centred. Outside the photo the strip is black. Empty for a degenerate column.
    static Picture ColumnStrip(const Picture& photo, const FoundColumn& column, int stripPixels = 400);

    // The upright 3:4 area whose central strip is ColumnStrip's, `heightPixels` high (the part of
    // a photo kept with a result).
    static Picture ColumnArea(const Picture& photo, const FoundColumn& column, int heightPixels);

    // The column's share of the photo's height in the upright photo, 0..1.
    static double HeightShare(const Picture& photo, const FoundColumn& column);

    // The column height as a share of the strip that frames it.
    static constexpr double kStripFill = 0.86;
};

}  // namespace steplog
