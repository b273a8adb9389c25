#pragma once
// The strip a photo is read from, the same for the capture panels and the command line: the
// column the finder found (near the camera's frame for a camera shot, anywhere on a gallery
// photo), or, when none is found, the central strip the player frames by hand.

#include <optional>

#include "capture/ColumnFinder.h"
#include "platform/pictures/Picture.h"

namespace steplog {

enum class PhotoPath {
    Camera,   // a landscape camera picture showing the screen turned a quarter counter-clockwise
    Gallery,  // an upright photo or cut-out
};

struct PhotoStrip {
    Picture strip;                      // 400 pixels high, ready for AndroidOCR::RecognizeStrip; empty
                                        // when the photo is too small for one
    std::optional<FoundColumn> column;  // what the finder found, none for the central strip
};

// The finder's options for a photo taken on that path.
ColumnFinderOptions FinderOptionsFor(const Picture& photo, PhotoPath path);

// With `find`, the found column's strip (the central strip when none is found); without, the
// central strip.
PhotoStrip StripToRead(const Picture& photo, PhotoPath path, bool find);

}  // namespace steplog
