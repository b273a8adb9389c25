#pragma once
// Pieces the capture panels share: pictures to textures, the white frame picture, the panels'
// sheet, button rows and status line.

#include <functional>
#include <string>
#include <vector>

#include "capture/CaptureGeometry.h"
#include "platform/engine/Texture.h"
#include "platform/pictures/Picture.h"
#include "ui/ObjGen.h"

namespace steplog {

class Button;
class Text;

// A picture (y = 0 the bottom row) as a texture image (row 0 at the top).
PixelImage ToPixelImage(const Picture& picture);
void ToPixelImage(const Picture& picture, PixelImage& out);

// A transparent picture of the given size with the frame drawn in white: the outline itself and,
// for pictures much larger than the view shows them, `extra` more rings outside it so that it
// stays visible when drawn smaller.
Picture FramePicture(int width, int height, const IntRect& frame, Rgba8 clear, int extra);

// The full-screen sheet of a capture panel: a dark background child (taps on it do not close the
// panel), a title line; returns the sheet.
ObjGen MakeCaptureSheet(ObjGen panel, const std::string& title);
// Height of a capture panel's status line, a row of its own between the picture and the values.
inline constexpr float kStatusRowHeight = 28;

// One row of buttons filling `node` from the right, each 44 high, the last one the primary action.
struct ButtonSpec {
    std::string name;
    std::string caption;
    std::function<void()> onClick;
    bool primary = false;
};
void MakeButtonRow(ObjGen node, const std::vector<ButtonSpec>& buttons);

// The app's colours the panels use.
inline constexpr const char* kSheetColor = "#2B2F36";
inline constexpr const char* kPrimaryColor = "#C3E9FF";

}  // namespace steplog
