/*
 * Turns sizes, a view's placement and finger movements into rectangles and pictures, keeping no
 * state between calls. GalleryCutOut links geometry to pixels: ComputeGalleryCutOut and
 * KeptPhotoArea fill in the wanted area, which may reach past the photo, and the clipped block
 * inside it, and CutOutPicture copies that block onto white. ViewFramingArea solves the gallery
 * formulas backwards, so a change to one side has to be matched in the other.
 */
#include "capture/CaptureGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/pictures/PictureScaling.h"
#include "recognition/TextureTools.h"

namespace steplog {

namespace {

// Single-precision rounding with halves to even (the current rounding mode is to nearest).
int RoundEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

IntRect CameraFrameRect(int width, int height) {
    IntRect r;
    r.width = RoundEven(static_cast<float>(width) * 0.9f);
    r.x = RoundEven(static_cast<float>(width - r.width) * 0.5f);
    r.height = r.width * 3 / 7;
    // Halves go to the even neighbour: 720 - 493 leaves 227, and 113.5 becomes 114, whereas 112.5
    // would become 112.
    r.y = RoundEven(static_cast<float>(height - r.height) * 0.5f);
    return r;
}

IntRect GalleryOverlayRect() {
    IntRect r;
    r.height = RoundEven(static_cast<float>(kGalleryTargetHeight) * 0.9f);
    // The integer division drops the fraction, 246.86 to 246, and x follows from that whole width:
    // (480 - 246) / 2 = 117.
    r.width = r.height * 3 / 7;
    r.x = RoundEven(static_cast<float>(kGalleryTargetWidth - r.width) * 0.5f);
    r.y = RoundEven(static_cast<float>(kGalleryTargetHeight - r.height) * 0.5f);
    return r;
}

// With view and parent both 480 x 640, scale 2 and position (0, 0), a 1200 x 1600 photo gives k =
// 1200 / 480 / 2 = 1.25 and the area (300, 400, 600, 800).
GalleryCutOut ComputeGalleryCutOut(const GalleryView& view, int photoWidth, int photoHeight) {
    const float W = static_cast<float>(photoWidth), H = static_cast<float>(photoHeight);
    const float s = view.scale;
    const Float2 r = view.size;
    // The framed area has the parent's height and the frame's 3:4 shape, centred in the parent.
    const float Hv = r.y - view.sizeDelta.y;
    const float Wv = Hv * static_cast<float>(kGalleryTargetWidth) / static_cast<float>(kGalleryTargetHeight);
    // Photo pixels per parent unit.
    const float k = (view.sizeDelta.x != 0 ? H / r.y : W / r.x) / s;
    GalleryCutOut cut;
    cut.area.x = static_cast<int>(std::trunc((-Wv / 2 - (view.position.x - s * r.x / 2)) * k));
    cut.area.y = static_cast<int>(std::trunc((-Hv / 2 - (view.position.y - s * r.y / 2)) * k));
    cut.area.width = static_cast<int>(std::trunc(Wv * k));
    cut.area.height = static_cast<int>(std::trunc(Hv * k));
    // The part inside the photo, clipped at both edges: a frame wider than the photo keeps the
    // whole photo width, one entirely beside it keeps nothing.
    const int64_t x0 = std::max(cut.area.x, 0), y0 = std::max(cut.area.y, 0);
    // Summed in 64 bits, since x plus width can pass the int range for an area far off the photo.
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(cut.area.x) + cut.area.width, photoWidth);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(cut.area.y) + cut.area.height, photoHeight);
    if (x1 > x0 && y1 > y0) {
        cut.block = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                     static_cast<int>(y1 - y0)};
        // An area starting at x = -30 has its first 30 columns beside the photo, so the block goes
        // in at column 30.
        cut.blockX = std::max(-cut.area.x, 0);
        cut.blockY = std::max(-cut.area.y, 0);
    }
    return cut;
}

GalleryView ViewFramingArea(const GalleryView& base, int photoWidth, int photoHeight, double centreX,
                            double centreY, double areaHeight) {
    GalleryView view = base;
    const double W = photoWidth, H = photoHeight;
    const double rx = base.size.x, ry = base.size.y;
    const double Hv = ry - base.sizeDelta.y;
    const double Wv = Hv * kGalleryTargetWidth / kGalleryTargetHeight;
    // Written as negations so that a NaN is caught too; the base view then comes back unchanged.
    if (!(rx > 0) || !(ry > 0) || !(Hv > 0) || !(areaHeight > 0)) return view;
    // Photo pixels per parent unit at scale 1; the framed area is Hv of them high at scale s.
    const double k1 = base.sizeDelta.x != 0 ? H / ry : W / rx;
    // Solved from areaHeight = Hv * k1 / s: 640 units at 2.5 pixels each, framed as 800 pixels,
    // need s = 2.
    const double s = Hv * k1 / areaHeight;
    const double k = k1 / s;
    const double left = centreX - areaHeight * kGalleryTargetWidth / kGalleryTargetHeight / 2;
    const double bottom = centreY - areaHeight / 2;
    view.scale = static_cast<float>(s);
    view.position = {static_cast<float>(-Wv / 2 + s * rx / 2 - left / k),
                     static_cast<float>(-Hv / 2 + s * ry / 2 - bottom / k)};
    return view;
}

std::optional<Picture> CutOutPicture(const Picture& photo, const GalleryCutOut& cut) {
    const IntRect& a = cut.area;
    if (a.width <= 0 || a.height <= 0 || static_cast<int64_t>(a.width) * a.height > MAX_PICTURE_PIXELS) {
        LogError("GAL The framed area of {0}x{1} pixels cannot be cut out", a.width, a.height);
        return std::nullopt;
    }
    Picture out(a.width, a.height, Rgba8{255, 255, 255, 255});
    const IntRect& b = cut.block;
    for (int row = 0; row < b.height; ++row) {
        // The block must lie inside the photo and, placed at blockX and blockY, inside the area;
        // the clipping done when the cut is computed provides for this.
        const Rgba8* src = &photo.Pixels32()[static_cast<size_t>(b.y + row) * photo.width() + b.x];
        Rgba8* dst = &out.Pixels32()[static_cast<size_t>(cut.blockY + row) * a.width + cut.blockX];
        std::copy(src, src + b.width, dst);
    }
    return out;
}

PinchStep ApplyPinch(Float2 position, Float2 p0, Float2 p1, Float2 d0, Float2 d1) {
    const Float2 m{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
    const Float2 m2{(p0.x + d0.x + p1.x + d1.x) / 2, (p0.y + d0.y + p1.y + d1.y) / 2};
    const float before = std::hypot(p0.x - p1.x, p0.y - p1.y);
    const float after = std::hypot(p0.x - p1.x + d0.x - d1.x, p0.y - p1.y + d0.y - d1.y);
    PinchStep step;
    // Fingers on one spot give no distance to compare: only the midpoint's move counts then.
    step.factor = before > 0 ? after / before : 1;
    // Keeps the point under a resting midpoint in place: from position 0 with the midpoint at 150,
    // a factor of 2 gives -150, and the point once 150 away is now 300 away, again at 150.
    step.position.x = position.x + (m2.x - m.x) - (step.factor - 1) * (m2.x - position.x);
    step.position.y = position.y + (m2.y - m.y) - (step.factor - 1) * (m2.y - position.y);
    return step;
}

Picture KeptPhotoArea(const Picture& photo, bool shouldRotate, int maxHeight) {
    Picture turned = photo;
    if (shouldRotate) TextureTools::RotateAndMirror(turned, true, false);
    const int h = turned.height();
    const int w = std::max(1, RoundEven(static_cast<float>(h) * 0.75f));
    GalleryCutOut cut;
    // x is negative for a narrow photo: 400 x 800 wants 600 columns, so x = -100 and the photo
    // lands at column 100 with white on both sides.
    cut.area = {RoundEven(static_cast<float>(turned.width() - w) * 0.5f), 0, w, h};
    const int x0 = std::max(cut.area.x, 0), x1 = std::min(cut.area.x + w, turned.width());
    if (x1 > x0) {
        cut.block = {x0, 0, x1 - x0, h};
        cut.blockX = std::max(-cut.area.x, 0);
    }
    std::optional<Picture> area = CutOutPicture(turned, cut);
    if (!area) return {};
    // A limit of zero or less means no shrinking; otherwise 810 x 1080 with a limit of 560 becomes
    // 420 x 560.
    if (area->height() > maxHeight && maxHeight > 0) {
        const int newH = maxHeight;
        const int newW = std::max(
            1, static_cast<int>(std::lround(static_cast<double>(area->width()) * newH / area->height())));
        return ShrinkByArea(*area, newW, newH);
    }
    return *area;
}

}  // namespace steplog
