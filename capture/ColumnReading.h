#pragma once
// The strip a photo is read from, the same for the capture panels and the command line: the
// column the finder found (near the camera's frame for a camera shot, anywhere on a gallery
// photo), or, when none is found, the central strip the player frames by hand.

#include <optional>
#include <string>
#include <vector>

#include "capture/ColumnFinder.h"
#include "platform/pictures/Picture.h"
#include "profile/ResultValues.h"

namespace steplog {

class AndroidOCR;

enum class PhotoPath {
    Camera,   // a landscape camera picture showing the screen turned a quarter counter-clockwise
    Gallery,  // an upright photo or cut-out
};

struct PhotoStrip {
    Picture strip;                      // 400 pixels high, ready for AndroidOCR::RecognizeStrip; empty
                                        // when the photo is too small for one
    std::optional<FoundColumn> column;  // what the finder found, none for the central strip
};

// A whole photo (a gallery photo, a queued one, recognize --find) is decoded at a reduced scale
// (a JPEG's 1/2, 1/4, 1/8) while its longer side stays this many pixels or more: the finder looks
// at 2048 at most, and the panels, the review queue and the command line read the same pixels.
inline constexpr int kWholePhotoLongSide = 2000;

// The finder's options for a photo taken on that path.
ColumnFinderOptions FinderOptionsFor(const Picture& photo, PhotoPath path);

// With `find`, the found column's strip (the central strip when none is found); without, the
// central strip.
PhotoStrip StripToRead(const Picture& photo, PhotoPath path, bool find);

struct PhotoReading {
    ResultValues values;
    std::vector<std::string> doubtful;  // AndroidOCR::DoubtfulNames of the reading kept
    std::optional<FoundColumn> column;  // what the finder found
    bool readColumn = false;            // the values are the found column's (not the central strip's)
    Picture strip;                      // the strip read, as the recognizer left it (prepared)
};

// Reads a photo as the capture panels and recognize --find do. With `find`, the found column is
// read; when that leaves values in doubt, the central strip (the camera's frame, the player's
// framing) is read too, and the reading with fewer values in doubt is kept, the central strip's
// on a tie for a camera picture (its player framed it), the column's for a gallery photo (whose
// middle may be anything). Without `find`, or with no column found, the central strip alone.
PhotoReading ReadPhoto(AndroidOCR& ocr, const Picture& photo, PhotoPath path, bool find);
// The same with the finder's options given (none: the central strip alone).
PhotoReading ReadPhoto(AndroidOCR& ocr, const Picture& photo, PhotoPath path,
                       const ColumnFinderOptions* options);

}  // namespace steplog
