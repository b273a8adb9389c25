#include <gtest/gtest.h>

#include "platform/engine/Harness.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/UIObject.h"
#include "ui/Builders.h"

namespace steplog {
namespace {

// A picture much larger than its mask and mostly outside it (a photo zoomed in its frame) shows
// exactly its part inside the mask, cut before drawing.
TEST(ClippedPictureTest, PartInsideTheMaskIsTheRightPartOfThePicture) {
    Harness h(200, 200);
    ObjGen root(h.Root());
    ObjGen mask = root("mask", 50, 50, Unset, 50, 50);  // 100 x 100 in the middle
    mask.AddComp<RectMask>();
    // 2000 x 2000 units, left half red, right half blue; its centre at the mask's centre, so the
    // mask shows the middle 100 x 100: half red, half blue.
    ObjGen big = mask("big", Unset, Unset, 2000, Unset, Unset, 2000);
    PixelImage image;
    image.width = 512;  // four units a pixel, as a photo zoomed in
    image.height = 512;
    image.rgba.resize(512 * 512 * 4);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            uint8_t* p = image.Pixel(x, y);
            p[0] = x < 256 ? 255 : 0;
            p[2] = x < 256 ? 0 : 255;
            p[3] = 255;
        }
    big.AddComponent<RawImage>().SetPixels(image);
    h.Frames(1);
    PixelImage frame = h.Capture();
    auto at = [&](int x, int y) { return frame.Pixel(x, y); };
    EXPECT_GT(at(60, 100)[0], 200);  // left of the centre: red
    EXPECT_LT(at(60, 100)[2], 60);
    EXPECT_GT(at(140, 100)[2], 200);  // right of it: blue
    EXPECT_LT(at(140, 100)[0], 60);
    EXPECT_LT(at(20, 100)[0], 60);  // outside the mask: nothing drawn
    EXPECT_LT(at(180, 100)[2], 60);
    // Moved so that only its left edge is inside: red at the mask's right side, nothing left of it.
    big.tf->SetAnchoredPosition({1000 + 25, 0});
    h.Frames(1);
    frame = h.Capture();
    EXPECT_GT(at(140, 100)[0], 200);
    EXPECT_LT(at(60, 100)[0], 60);
}

}  // namespace
}  // namespace steplog
