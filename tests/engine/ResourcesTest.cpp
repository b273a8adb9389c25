/*
 * Loads pictures by resource path and checks drawn images through captured frames and canvas scale
 * factors. The fixture points the process at the test resources and takes that setting back
 * afterwards. Drawing tests set up an image, run a frame so it is rendered, then capture and
 * sample single pixels. Captured rows count from the top while world y counts from the bottom, so
 * positions are flipped where the difference matters.
 */
#include <gtest/gtest.h>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Harness.h"

namespace steplog {
namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { SetResourcesDirectory(std::filesystem::path(STEPLOG_RESOURCES_DIR)); }
    // The directory is a global setting, not part of h, so it would otherwise carry over into
    // later tests of the same process.
    void TearDown() override { SetResourcesDirectory(std::nullopt); }
    Harness h{200, 200};
};

TEST_F(ResourcesTest, GeneratedPicturesLoadByPathAndMissingOnesAreNone) {
    for (const char* path :
         {"Banners/00_placeholder", "Levels/Single/single_lv07", "Levels/SinglePerf/sinper_lv24",
          "Levels/Double/double_lv01", "Levels/DoublePerf/douper_lv28", "Levels/Co-Op/co-op_lv03",
          "Levels/unknown", "Icons/Result-happy-smiling-emoticon-square-face-with-sunglasses",
          "Icons/Result-resting-emoticon-square-face", "Icons/Result-square-emoticon-angry-face"}) {
        SpritePtr s = Resources::LoadSprite(path);
        // ASSERT rather than EXPECT, because the next line dereferences the sprite.
        ASSERT_NE(s, nullptr) << path;
        EXPECT_GT(s->Width(), 0);
    }
    EXPECT_EQ(Resources::LoadSprite("Banners/no such banner"), nullptr);
    // Asked a second time, as a miss must give null again and not some entry left by the first
    // attempt.
    EXPECT_EQ(Resources::LoadSprite("Banners/no such banner"), nullptr);
}

TEST_F(ResourcesTest, PathsThatLeaveTheResourcesAreRefused) {
    LogCapture log;
    // "Banners/../Banners/00_placeholder" exists on disk, but a path with ".." is refused.
    EXPECT_EQ(Resources::LoadSprite("Banners/../Banners/00_placeholder"), nullptr);
    EXPECT_EQ(Resources::LoadSprite("/etc/passwd"), nullptr);
    EXPECT_FALSE(Resources::LoadText("../CMakeCache.txt").has_value());
    // A missing file gives null too, so the warning is what tells a refusal from a plain miss.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "leaves the resources"));
}

TEST_F(ResourcesTest, RoundedImageKeepsCornersClearAndBordersHollow) {
    // With both anchors at the parent's lower left corner the offsets are plain coordinates, so
    // the rectangle can be given in world units.
    auto place = [&](const char* name, Rect r) -> UIObject& {
        UIObject& o = h.Root().AddChild(name);
        o.Transform().SetAnchorMin({0, 0});
        o.Transform().SetAnchorMax({0, 0});
        o.Transform().SetOffsetMin(r.Min());
        o.Transform().SetOffsetMax(r.Max());
        return o;
    };
    // On black, anything not covered by a white shape reads near 0.
    h.GetApp().SetClearColor(Color::Black());
    auto& filled = place("filled", {10, 110, 80, 80}).AddComponent<RoundedImage>();
    filled.SetColor(Color::White());
    filled.SetUniformRadius(20);
    auto& ring = place("ring", {110, 110, 80, 80}).AddComponent<RoundedImage>();
    ring.SetColor(Color::White());
    ring.SetUniformRadius(99);  // more than half a side: a circle
    ring.SetBorderWidth(6);
    h.Frames(1);
    PixelImage img = h.Capture();
    // Flips y, as row 0 is the top one: yUp 188 reads row 11. The red channel is enough when the
    // scene is black and white.
    auto at = [&](int x, int yUp) { return img.Pixel(x, 200 - 1 - yUp)[0]; };
    EXPECT_GT(at(50, 150), 250);   // inside
    // The square spans 10 to 90 by 110 to 190, so the corner's arc is centred on (30, 170) with
    // radius 20. This pixel is about 26 away from that centre, outside the arc.
    EXPECT_LT(at(11, 188), 10);    // the corner is cut off
    EXPECT_GT(at(50, 188), 250);   // the straight edge is not
    EXPECT_LT(at(150, 150), 10);   // the ring's middle is empty
    // The ring is centred on (150, 150) with outer radius 40 and border 6, so ink lies between 34
    // and 40 from the centre; this pixel is about 37 away.
    EXPECT_GT(at(150, 187), 200);  // its rim is drawn
    EXPECT_LT(at(113, 113), 10);   // a circle: the square's corner is empty
    CornerRadii pill = RoundedImage::EffectiveRadii({99, 99, 4, 4}, {160, 30});
    // Each corner is capped separately at half the shorter side: 99 becomes 30 / 2 = 15, while 4
    // is already below that and stays.
    EXPECT_EQ(pill, (CornerRadii{15, 15, 4, 4}));
}

TEST_F(ResourcesTest, CanvasScalersConvertDpiToPixelsPerUnit) {
    LogCapture log;
    UIObject& o = h.Root().AddChild("scalers");
    auto& dp = o.AddComponent<DpCanvasScaler>();
    auto& physical = o.AddComponent<MyCanvasScaler>();
    physical.mode = MyCanvasScaler::ScaleMode::ConstantPhysicalSize;
    h.Frames(1);
    EXPECT_FLOAT_EQ(dp.ScaleFactor(), 96.0f / 160);           // no dpi reported: 96 assumed
    EXPECT_FLOAT_EQ(physical.ScaleFactor(), 96 * 0.5f / 72);  // points
    // The log gives the reported value of 0, even though the factors above are worked out from 96.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Screen DPI = 0, resolution = 200x200"));
    // The references dp and physical must not be used from here on; the extra frame runs the app
    // without the scalers.
    o.Destroy();
    h.Frames(1);
}

}  // namespace
}  // namespace steplog

namespace steplog {
namespace {

TEST(RawImage, ShowsPixelsSetByTheProgramAndFollowsTheirChanges) {
    Harness h(100, 100);
    UIObject& o = h.Root().AddChild("frame");
    o.Transform().SetAnchorMin({0, 0});
    o.Transform().SetAnchorMax({1, 1});
    o.Transform().SetOffsetMin({0, 0});
    o.Transform().SetOffsetMax({0, 0});
    auto& raw = o.AddComponent<RawImage>();
    // Red left half, blue right half.
    PixelImage img;
    img.width = 8;
    img.height = 8;
    // Pixel addresses into this buffer, so it has to hold width * height * 4 bytes before the
    // loop. New bytes are zero, which is why green is never set.
    img.rgba.resize(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = img.Pixel(x, y);
            p[0] = x < 4 ? 255 : 0;
            p[2] = x < 4 ? 0 : 255;
            p[3] = 255;
        }
    raw.SetPixels(img);
    h.Frames(1);
    PixelImage shot = h.Capture();
    EXPECT_GT(shot.Pixel(10, 50)[0], 200);
    EXPECT_GT(shot.Pixel(90, 50)[2], 200);
    // Mirrored by a negative scale: blue on the left.
    o.Transform().SetLocalScale({-1, 1, 1});
    h.Frames(1);
    shot = h.Capture();
    EXPECT_GT(shot.Pixel(10, 50)[2], 200);
    // Alpha is left at 255. The size stays the same too, so the second SetPixels must be noticed
    // by its content alone.
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 0;
        img.rgba[i + 1] = 255;
        img.rgba[i + 2] = 0;
    }
    raw.SetPixels(img);
    h.Frames(1);
    EXPECT_GT(h.Capture().Pixel(50, 50)[1], 200);
}

}  // namespace
}  // namespace steplog
