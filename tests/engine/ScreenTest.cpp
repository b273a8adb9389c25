// The screen as the app sees it: size changes, density and the first placement of the window.

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Harness.h"

namespace steplog {
namespace {

// A page stretched over the screen with a column of rows laid out by a vertical group.
struct Page {
    UIObject* page = nullptr;
    UIObject* lastRow = nullptr;
};

Page MakePage(UIObject& root, int rows) {
    Page p;
    p.page = &root.AddChild("page");
    RectTransform& t = p.page->Transform();
    t.SetAnchorMin({0, 0});
    t.SetAnchorMax({1, 1});
    t.SetOffsetMin({8, 8});
    t.SetOffsetMax({-8, -8});
    auto& g = p.page->AddComponent<VerticalLayoutGroup>();
    g.SetChildForceExpandHeight(false);
    g.SetSpacing(8);
    for (int i = 0; i < rows; ++i) {
        UIObject& row = p.page->AddChild("row");
        auto& e = row.AddComponent<LayoutElement>();
        e.SetMinHeight(44);
        e.SetPreferredHeight(44);
        row.AddComponent<Image>();
        p.lastRow = &row;
    }
    return p;
}

TEST(Screen, EverySizeChangeLaysOutAtTheNewSizeInTheSameFrame) {
    Harness h(414, 896);
    Page p = MakePage(h.Root(), 3);
    h.Frames(1);
    EXPECT_FLOAT_EQ(p.lastRow->Transform().WorldRect().width, 414 - 16);
    const struct { int w, h; } sizes[] = {{360, 640}, {1366, 768}, {320, 480}, {1600, 1200}, {414, 896}};
    for (auto s : sizes) {
        h.Resize(s.w, s.h);  // one frame
        Rect page = p.page->Transform().WorldRect();
        EXPECT_FLOAT_EQ(page.width, s.w - 16.0f) << s.w << "x" << s.h;
        EXPECT_FLOAT_EQ(page.height, s.h - 16.0f) << s.w << "x" << s.h;
        EXPECT_FLOAT_EQ(p.lastRow->Transform().WorldRect().width, s.w - 16.0f) << s.w << "x" << s.h;
        // The column starts at the new top edge.
        EXPECT_FLOAT_EQ(p.lastRow->Transform().WorldRect().YMax(), s.h - 8.0f - 2 * 52) << s.w << "x" << s.h;
        PixelImage frame = h.Capture();
        EXPECT_EQ(frame.width, s.w);
        EXPECT_EQ(frame.height, s.h);
    }
}

TEST(Screen, DrawsAtTheDensityOfTheScreen) {
    Harness h(414, 896, 2);  // 828 x 1792 pixels
    MakePage(h.Root(), 1);
    h.Frames(1);
    EXPECT_FLOAT_EQ(h.GetApp().PixelsPerUnit(), 2);
    EXPECT_EQ(h.GetApp().PixelWidth(), 828);
    EXPECT_FLOAT_EQ(h.GetApp().ScreenSizeUnits().x, 414);
    // The row is 44 units: 88 pixels high on the captured frame.
    PixelImage frame = h.Capture();
    ASSERT_EQ(frame.height, 1792);
    int white = 0;
    for (int y = 0; y < frame.height; ++y) white += frame.Pixel(400, y)[0] == 255 ? 1 : 0;
    EXPECT_EQ(white, 88);
}

// A dense display with a small window keeps at least 360 x 480 units: the scale is capped.
TEST(Screen, TheDensityScaleNeverLeavesFewerThan360x480Units) {
    struct Exposed : MyCanvasScaler {
        float For(int pixelWidth, int pixelHeight, float density) const {
            ScreenInfo screen;
            screen.pixelWidth = pixelWidth;
            screen.pixelHeight = pixelHeight;
            screen.density = density;
            screen.minWidthUnits = kMinWindowWidthUnits;  // as in a window
            screen.minHeightUnits = kMinWindowHeightUnits;
            return ComputeFactor(screen);
        }
    };
    const struct {
        int pixelWidth, pixelHeight;
        float density, factor;
    } cases[] = {
        {828, 1792, 2, 2},                           // the design's 414 x 896 units at 2x
        {340, 736, 2, 1},                            // a window left 340 pixels wide: 340 units, not 170
        {621, 736, 2, 1.5f},                         // a 192-DPI 1366 x 768 display's window: 414 x 491 units
        {600, 1792, 2, 1.5f},                        // capped in quarter steps: 400 units across
        {828, 800, 2, 1.5f},                         // and 533 high
        {1000, 1400, 1.5f, 1.5f}, {340, 600, 1, 1},  // a small window at 1x is not shrunk
        {414, 896, 0.75f, 0.75f},
    };
    Exposed scaler;
    for (const auto& c : cases) {
        float f = scaler.For(c.pixelWidth, c.pixelHeight, c.density);
        EXPECT_FLOAT_EQ(f, c.factor) << c.pixelWidth << "x" << c.pixelHeight << " px at " << c.density;
        if (f > 1) {
            EXPECT_GE(c.pixelWidth / f, 360.0f);
            EXPECT_GE(c.pixelHeight / f, 480.0f);
        }
    }
}

// The window the app opens: the design at the density's scale, as far as the display's usable area
// holds 360 x 480 units at it, cut to that area.
TEST(Screen, TheWindowFollowsTheDensityAndKeepsItsWidth) {
    const struct {
        int usableW, usableH;  // pixels, the title bar taken off
        float density;
        WindowFit fit;
    } cases[] = {
        {360, 608, 1, {1, 360, 608}},      // a 360 x 640 screen: 360 units wide (was 281)
        {1366, 736, 1, {1, 414, 736}},     // 1366 x 768: the design's width, the screen's height
        {1366, 736, 2, {1.5f, 621, 736}},  // the same at 192 DPI: 1.5x, 414 x 491 units (was 1x)
        {1920, 1048, 1, {1, 414, 896}},    // the whole design
        {3840, 2128, 2, {2, 828, 1792}},   // a 4K screen at 2x
        {2560, 1408, 1.5f, {1.5f, 621, 1344}},
        {320, 448, 1, {1, 320, 448}},       // smaller than the floor: never below 1x
        {0, 0, 1.25f, {1.25f, 517, 1120}},  // the usable area unknown
    };
    for (const auto& c : cases) {
        WindowFit fit = FitWindow(414, 896, c.density, c.usableW, c.usableH);
        EXPECT_FLOAT_EQ(fit.scale, c.fit.scale) << c.usableW << "x" << c.usableH << " at " << c.density;
        EXPECT_EQ(fit.width, c.fit.width) << c.usableW << "x" << c.usableH << " at " << c.density;
        EXPECT_EQ(fit.height, c.fit.height) << c.usableW << "x" << c.usableH << " at " << c.density;
    }
}

}  // namespace
}  // namespace steplog
