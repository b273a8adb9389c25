#pragma once
// Picture operations used by score-screen recognition and the capture panels. Every operation
// changes the picture it is given in place. Refused inputs (a block outside the picture, a picture
// too small for the scaler, a degenerate size) are logged as errors and leave the picture as it
// was; the operations that can refuse return false then.
//
// Only the scaler uses threads: it splits the result rows into one range per processor core and
// runs them on a pool of workers that live for the whole program, the caller doing the last range.

#include <cstdint>
#include <vector>

#include "platform/base/Color.h"
#include "platform/pictures/Picture.h"

namespace steplog {

// A half-open range [start, end) of result rows that one scaler worker fills.
struct ThreadData {
    int start = 0;
    int end = 0;
};

class TextureTools {
public:
    // --- Scaling
    // Fits the picture into a targetSize square keeping its aspect ratio (bilinear); the longer side
    // becomes targetSize (up to truncation). Refused for pictures under 2 x 2 pixels.
    static bool Scale(Picture& texture, float targetSize = 200.0f);
    static bool BilinearThreadedScale(Picture& tex, int newWidth, int newHeight);
    static bool ThreadedScale(Picture& tex, int newWidth, int newHeight, bool useBilinear);
    // How many row ranges a scale to newHeight rows is split into on this machine.
    static int ScaleRangeCount(int newHeight);
    // Overrides the processor core count the scaler splits for (0 = the machine's); for tests.
    static void SetScalerCores(int cores);
    static Color ColorLerpUnclamped(const Color& c1, const Color& c2, float value) {
        return {c1.r + (c2.r - c1.r) * value, c1.g + (c2.g - c1.g) * value, c1.b + (c2.b - c1.b) * value,
                c1.a + (c2.a - c1.a) * value};
    }

    // --- Geometry
    // Keeps only the block; the block must lie inside the picture.
    static bool Crop(Picture& texture, int rectX, int rectY, int rectWidth, int rectHeight);
    // Quarter turn clockwise as the picture is seen (rotate), and/or rows flipped (mirror).
    static void RotateAndMirror(Picture& texture, bool shouldRotate = true, bool shouldMirror = true);
    // The same as RotateAndMirror(texture, shouldRotate, false) followed by Crop with a block given
    // in the turned picture's coordinates, without turning the pixels that the crop drops.
    static bool RotateAndCrop(Picture& texture, bool shouldRotate, int rectX, int rectY, int rectWidth,
                              int rectHeight);

    // The same as RotateAndCrop followed by Scale(texture, targetSize), reading only the source
    // pixels the scaler needs (a full camera photo is never copied or turned).
    static bool CutAndScale(Picture& texture, bool shouldRotate, int rectX, int rectY, int rectWidth,
                            int rectHeight, float targetSize);

    // --- Filters
    // Every pixel becomes the mean colour of the blurSize x blurSize square whose lower-left corner
    // it is (clipped at the right and top edges), alpha 1. A size under 1 leaves the picture as it is.
    static bool Blur(Picture& texture, int blurSize);
    // Gray local contrast: a pixel brighter than the brighter of its horizontal and vertical
    // surroundings (11 x 11 bow-ties) becomes brighter still, a darker one darker.
    static void AdaptiveContrasting(Picture& texture, float factor = 2.0f);
    // Gray stretch of cutoffPoint..255 over 0..255; everything darker becomes black. A cut-off of 255
    // or more leaves only pure white.
    static void SmoothBrightnessCutoff(Picture& texture, int cutoffPoint = 170);

    // --- Drawing and measuring
    // One-pixel outline of (rectWidth + 1) x (rectHeight + 1) pixels; parts outside are skipped.
    static void DrawRect(Picture& texture, int rectX, int rectY, int rectWidth, int rectHeight,
                         const Color& color);
    // Mean gray of the block, 0 for an empty block; a block reaching outside the pixels gives 0
    // (logged).
    static int GetRectBrightness(const std::vector<Rgba8>& pixels, int textureWidth, int rectX, int rectY,
                                 int rectWidth, int rectHeight);

    // Gray value of an 8-bit pixel as every operation here reads it: (R + G + B) / 3, truncated.
    static int Gray(const Rgba8& p) { return (p.r + p.g + p.b) / 3; }
};

// CutAndScale of a picture that arrives a row at a time from its top row down (a photo as its
// file is decoded), keeping only the last two rows: the same pixels as CutAndScale gives the
// whole picture, without the whole picture in memory.
class StreamedCutAndScale {
public:
    // The picture's size and CutAndScale's arguments; false (logged) where CutAndScale refuses.
    bool Begin(int width, int height, bool shouldRotate, int rectX, int rectY, int rectWidth, int rectHeight,
               float targetSize);
    // Where the next row goes (width pixels), then Row(y) once it holds row y of the picture; rows
    // come in order from y = height - 1 down.
    Rgba8* NextRow();
    void Row(int y);
    // The result once the rows down to the cut's lowest have come; empty (logged) before.
    Picture Take();

private:
    int width_ = 0, newWidth_ = 0, newHeight_ = 0;
    bool rotate_ = false;
    int lastRow_ = -1;  // the row before (above) the current one, -1 when none
    // Each result column's and row's lower source position and weight: for a turned cut, a
    // column's position is a picture row and a row's a picture column; otherwise the other way.
    std::vector<int> columnAt_, rowAt_;
    std::vector<float> columnWeight_, rowWeight_;
    int next_ = -1;  // the last result line (column when turned, row otherwise) still to fill
    std::vector<Rgba8> above_, current_, result_;
};

}  // namespace steplog
