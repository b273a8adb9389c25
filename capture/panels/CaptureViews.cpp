/*
 * Converts pictures for display and builds the widgets that the photo and picture browser panels
 * have in common. The functions keep no state: the picture functions return or fill an image, and
 * the builders add children to the node they are given.
 */
#include "capture/panels/CaptureViews.h"

#include <cstring>

#include "recognition/TextureTools.h"
#include "ui/Builders.h"

namespace steplog {

// Flips the rows: with a height of 3, picture row 0 lands in image row 2. `out` is resized to fit
// and fully overwritten, so its earlier content does not matter.
void ToPixelImage(const Picture& picture, PixelImage& out) {
    const int w = picture.width(), h = picture.height();
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * h * 4);
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(h - 1 - y) * rowBytes],
                    &picture.Pixels32()[static_cast<size_t>(y) * w], rowBytes);
}

PixelImage ToPixelImage(const Picture& picture) {
    PixelImage out;
    ToPixelImage(picture, out);
    return out;
}

Picture FramePicture(int width, int height, const IntRect& frame, Rgba8 clear, int extra) {
    Picture p(width, height, clear);
    const Color white{1, 1, 1, 1};
    // The bound is inclusive, so an `extra` of 0 still draws the frame itself. Ring 2 starts 2
    // pixels further out and is 4 wider and higher, which leaves the inside of the frame clear.
    for (int i = 0; i <= extra; ++i)
        TextureTools::DrawRect(p, frame.x - i, frame.y - i, frame.width + 2 * i, frame.height + 2 * i, white);
    return p;
}

ObjGen MakeCaptureSheet(ObjGen panel, const std::string& title) {
    panel.Place(Pos::Full());
    panel("background", Pos::Full()).MakeImage().Color(kSheetColor);
    panel("title", 16, 16, Unset, 8, Unset, 36).MakeLabel("bold.18.#F2F2F2").Text(title).MiddleLeft();
    return panel;
}

void MakeButtonRow(ObjGen node, const std::vector<ButtonSpec>& buttons) {
    // The buttons share the row's width (the primary one a larger share), right-aligned, and
    // shrink together on narrow screens.
    HorizontalGroupGen row = node.MakeHorizontalGroup(true, true, true, true);
    row.Spacing(8).MidR();
    for (const ButtonSpec& b : buttons) {
        TextButtonGen button = row(b.name)
                                   .ItemWidth(60, b.primary ? 1.4f : 1.0f)
                                   .MakeTextButton(b.caption, b.primary ? "button" : "normal.18");
        button.image.Color(b.primary ? kPrimaryColor : "#EEEEEE");
        if (b.onClick) button.onClick().Do(b.onClick);
    }
}

}  // namespace steplog
