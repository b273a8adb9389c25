#include <gtest/gtest.h>

#include "capture/CaptureGeometry.h"
#include "capture/CaptureRecognizer.h"
#include "platform/pictures/PictureFiles.h"

namespace steplog {
namespace {

TEST(CameraFrameTest, FrameOfTheCameraPicture) {
    // 1280 x 720: x = 64, y = 113.5 rounded to even = 114, width 1152, height 1152 * 3 / 7 = 493.
    EXPECT_EQ(CameraFrameRect(1280, 720), (IntRect{64, 114, 1152, 493}));
    EXPECT_EQ(CameraFrameRect(640, 480), (IntRect{32, 117, 576, 246}));
    // (1000 - 385) / 2 = 307.5, rounded to even: 308.
    EXPECT_EQ(CameraFrameRect(1000, 1000), (IntRect{50, 308, 900, 385}));
}

TEST(GalleryOverlayTest, FrameOfTheOverlayPicture) {
    EXPECT_EQ(GalleryOverlayRect(), (IntRect{117, 32, 246, 576}));
}

// A 600 x 800 photo in a 300 x 400 parent of the frame's shape: the view fills the parent exactly.
GalleryView Fitted(float scale = 2, Float2 position = {0, 0}) {
    return GalleryView{{300, 400}, {0, 0}, scale, position};
}

TEST(GalleryCutOutTest, CutOutAfterShowIsTheCentralHalf) {
    GalleryCutOut cut = ComputeGalleryCutOut(Fitted(), 600, 800);
    EXPECT_EQ(cut.area, (IntRect{150, 200, 300, 400}));
    EXPECT_EQ(cut.block, cut.area);
    EXPECT_EQ(cut.blockX, 0);
    EXPECT_EQ(cut.blockY, 0);
}

TEST(GalleryCutOutTest, EdgesOfThePhotoAndBeyond) {
    struct Case {
        const char* name;
        GalleryView view;
        int photoW, photoH;
        IntRect area, block;
        int blockX, blockY;
    };
    const Case cases[] = {
        // Moved right by 400 units: the frame reaches 250 pixels beyond the photo's left edge.
        {"beyond the left edge",
         Fitted(2, {400, 0}),
         600,
         800,
         {-250, 200, 300, 400},
         {0, 200, 50, 400},
         250,
         0},
        {"beyond the right edge",
         Fitted(2, {-400, 0}),
         600,
         800,
         {550, 200, 300, 400},
         {550, 200, 50, 400},
         0,
         0},
        // Moved up: the frame reaches below the photo's bottom row.
        {"beyond the bottom",
         Fitted(2, {0, 300}),
         600,
         800,
         {150, -100, 300, 400},
         {150, 0, 300, 300},
         0,
         100},
        // Zoomed out to a quarter: the frame is wider and taller than the photo, clipped at both edges.
        {"both edges", Fitted(0.5f), 600, 800, {-300, -400, 1200, 1600}, {0, 0, 600, 800}, 300, 400},
        // Entirely beside the photo: nothing of it is inside.
        {"beside the photo", Fitted(2, {2000, 0}), 600, 800, {-1850, 200, 300, 400}, {0, 0, 0, 0}, 0, 0},
        // A landscape photo: the aspect fitter widened the view (size difference in x), so the
        // pixels per unit come from the heights.
        {"wide photo",
         GalleryView{{600, 400}, {300, 0}, 2, {0, 0}},
         1200,
         800,
         {450, 200, 300, 400},
         {450, 200, 300, 400},
         0,
         0},
    };
    for (const Case& c : cases) {
        GalleryCutOut cut = ComputeGalleryCutOut(c.view, c.photoW, c.photoH);
        EXPECT_EQ(cut.area, c.area) << c.name;
        EXPECT_EQ(cut.block, c.block) << c.name;
        EXPECT_EQ(cut.blockX, c.blockX) << c.name;
        EXPECT_EQ(cut.blockY, c.blockY) << c.name;
    }
}

TEST(GalleryCutOutTest, OutsideThePhotoIsWhite) {
    Picture photo(600, 800, Rgba8{10, 20, 30, 255});
    auto out = CutOutPicture(photo, ComputeGalleryCutOut(Fitted(2, {400, 0}), 600, 800));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width(), 300);
    EXPECT_EQ(out->GetPixel32(0, 0), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(out->GetPixel32(249, 399), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(out->GetPixel32(250, 0), (Rgba8{10, 20, 30, 255}));
    auto both = CutOutPicture(photo, ComputeGalleryCutOut(Fitted(0.5f), 600, 800));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->GetPixel32(299, 399), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(both->GetPixel32(300, 400), (Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(both->GetPixel32(899, 1199), (Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(both->GetPixel32(900, 1200), (Rgba8{255, 255, 255, 255}));
    // Zoomed out without bound, the area would not fit a picture: refused.
    EXPECT_FALSE(CutOutPicture(photo, ComputeGalleryCutOut(Fitted(0.001f), 600, 800)));
}

TEST(PinchTest, FollowsTheFingersAboutTheirMidpoint) {
    PinchStep still = ApplyPinch({10, 20}, {100, 100}, {200, 100}, {0, 0}, {0, 0});
    EXPECT_FLOAT_EQ(still.factor, 1);
    EXPECT_FLOAT_EQ(still.position.x, 10);
    EXPECT_FLOAT_EQ(still.position.y, 20);
    // Fingers spread to twice their distance about x = 150: a point there stays put.
    PinchStep spread = ApplyPinch({150, 100}, {100, 100}, {200, 100}, {-50, 0}, {50, 0});
    EXPECT_FLOAT_EQ(spread.factor, 2);
    EXPECT_FLOAT_EQ(spread.position.x, 150);
    // Both fingers move together: the view moves with them, unscaled.
    PinchStep moved = ApplyPinch({0, 0}, {100, 100}, {200, 100}, {5, -3}, {5, -3});
    EXPECT_FLOAT_EQ(moved.factor, 1);
    EXPECT_FLOAT_EQ(moved.position.x, 5);
    EXPECT_FLOAT_EQ(moved.position.y, -3);
    // Fingers on one spot: no distance to compare, the scale stays.
    EXPECT_FLOAT_EQ(ApplyPinch({0, 0}, {50, 50}, {50, 50}, {3, 0}, {-3, 0}).factor, 1);
}

// The kept part of a photo reads the same again upright as the shot read on the camera path.
TEST(KeptPhotoAreaTest, ReadsAgainAsTheShotRead) {
    auto photo = LoadPicture(std::string(STEPLOG_TEST_DATA_DIR) + "/recognition/typical-camera.jpg");
    ASSERT_TRUE(photo);
    Picture kept = KeptPhotoArea(*photo, true);
    EXPECT_EQ(kept.height(), 560);
    EXPECT_EQ(kept.width(), 420);
    // Turned upright with white beside the photo: 720 of 960 columns are the photo.
    EXPECT_EQ(kept.GetPixel32(2, 280), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(kept.GetPixel32(417, 280), (Rgba8{255, 255, 255, 255}));

    CaptureRecognizer ocr;
    ASSERT_TRUE(ocr.HasNetwork());
    auto read = [&](Picture picture, bool rotate) {
        ResultValues out;
        Task task = ocr.Recognize(
            picture, [&](const ResultValues& v, const std::vector<std::string>&) { out = v; }, rotate, false);
        task.RunToCompletion();
        return out;
    };
    ResultValues shot = read(*photo, true);
    ResultValues again = read(kept, false);
    EXPECT_EQ(again.array, shot.array);
    EXPECT_EQ(shot.perfects(), 1331);
    EXPECT_EQ(shot.score(), 7107867);
}

}  // namespace
}  // namespace steplog

namespace steplog {
namespace {

// The view that frames an area, read back by the cut-out: the same area to a pixel, for views
// that the aspect fitter widened or heightened and areas inside and beyond the photo.
TEST(GalleryCutOutTest, ViewFramingAnAreaCutsThatArea) {
    const struct {
        GalleryView base;
        int w, h;
        double cx, cy, areaHeight;
    } cases[] = {
        {{{300, 400}, {0, 0}, 2, {0, 0}}, 1200, 1600, 600, 800, 800},           // the view fills its parent
        {{{533.3f, 400}, {233.3f, 0}, 2, {0, 0}}, 4000, 3000, 900, 2400, 300},  // wider photo, small area
        {{{300, 533.3f}, {0, 133.3f}, 2, {0, 0}}, 1200, 2133, 100, 150, 1200},  // reaching past the corner
    };
    for (const auto& c : cases) {
        const GalleryView view = ViewFramingArea(c.base, c.w, c.h, c.cx, c.cy, c.areaHeight);
        const GalleryCutOut cut = ComputeGalleryCutOut(view, c.w, c.h);
        EXPECT_NEAR(cut.area.height, c.areaHeight, 1.5) << c.w << "x" << c.h;
        EXPECT_NEAR(cut.area.width, c.areaHeight * 3 / 4, 1.5);
        EXPECT_NEAR(cut.area.x + cut.area.width / 2.0, c.cx, 1.5);
        EXPECT_NEAR(cut.area.y + cut.area.height / 2.0, c.cy, 1.5);
    }
}

}  // namespace
}  // namespace steplog
