#pragma once
// The arithmetic of the capture panels, kept apart from their widgets so that every rounding can
// be checked: the white frame of the camera view, the frame of the gallery overlay, the cut-out of
// a moved and zoomed photo, the pinch, and the photo part kept with a result.

#include <optional>

#include "platform/pictures/Picture.h"

namespace steplog {

struct IntRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const IntRect&) const = default;
};

struct Float2 {
    float x = 0;
    float y = 0;
};

// The camera view's frame on a W x H camera picture: 0.9 of the width, 3/7 of that high, centred
// (single precision, halves to even). 1280 x 720 gives (64, 114, 1152, 493).
IntRect CameraFrameRect(int width, int height);
// Camera pictures narrower than this are start-up sizes: no frame is made for them.
inline constexpr int kMinCameraFrameWidth = 100;

// The gallery overlay: a 480 x 640 picture whose frame is (117, 32, 246, 576).
inline constexpr int kGalleryTargetWidth = 480;
inline constexpr int kGalleryTargetHeight = 640;
IntRect GalleryOverlayRect();

// Where the photo view stands, in its parent's units.
struct GalleryView {
    Float2 size;       // the view's rectangle before scaling
    Float2 sizeDelta;  // its size minus its parent's (what the aspect fitter added)
    float scale = 2;   // its scale (x)
    Float2 position;   // its centre relative to the parent's centre
};

struct GalleryCutOut {
    IntRect area;    // the framed area in photo pixels (may reach beyond the photo)
    IntRect block;   // the part inside the photo, in photo pixels (empty when none)
    int blockX = 0;  // where that part goes in the cut-out
    int blockY = 0;
};

// The framed area of the photo (W x H pixels) as the gallery panel cuts it.
GalleryCutOut ComputeGalleryCutOut(const GalleryView& view, int photoWidth, int photoHeight);
// The view (scale and position; size and sizeDelta as in `base`) whose framed area is centred at
// (centreX, centreY) of the photo (pixels, y from the bottom) and `areaHeight` pixels high: the
// inverse of ComputeGalleryCutOut, up to its truncation to whole pixels.
GalleryView ViewFramingArea(const GalleryView& base, int photoWidth, int photoHeight, double centreX,
                            double centreY, double areaHeight);
// The cut-out picture: the framed area, white where it lies outside the photo. None (logged) when
// the area is empty or larger than a picture may be.
std::optional<Picture> CutOutPicture(const Picture& photo, const GalleryCutOut& cut);

// A two-finger pinch: positions p0, p1 and this frame's movements d0, d1 (screen units) move and
// scale the view about the fingers' midpoint. Unmoved fingers leave it as it was.
struct PinchStep {
    float factor = 1;
    Float2 position;
};
PinchStep ApplyPinch(Float2 position, Float2 p0, Float2 p1, Float2 d0, Float2 d1);

// The part of a photo kept with a result: the 3:4 area around the strip the recognizer reads
// (turned a quarter clockwise first for camera shots), white outside the photo, so that reading
// it again upright gives the same strip. At most `maxHeight` pixels high.
Picture KeptPhotoArea(const Picture& photo, bool shouldRotate, int maxHeight = 560);

}  // namespace steplog
