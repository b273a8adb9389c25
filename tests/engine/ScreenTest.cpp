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

// A dense display with a small window keeps at least 360 units across: the scale is capped.
TEST(Screen, TheDensityScaleNeverLeavesFewerThan360UnitsAcross) {
    struct Exposed : MyCanvasScaler {
        float For(int pixelWidth, float density) const {
            ScreenInfo screen;
            screen.pixelWidth = pixelWidth;
            screen.density = density;
            screen.minWidthUnits = 360;  // as in a window
            return ComputeFactor(screen);
        }
    };
    const struct {
        int pixelWidth;
        float density, factor;
    } cases[] = {
        {828, 2, 2},                       // the design's 414 units at 2x
        {340, 2, 1},                       // a 192-DPI display's short window: 340 units, not 170
        {600, 2, 1.5f},                    // capped in quarter steps: 400 units
        {1000, 1.5f, 1.5f},  {340, 1, 1},  // a narrow window at 1x is not shrunk
        {414, 0.75f, 0.75f},
    };
    Exposed scaler;
    for (const auto& c : cases) {
        float f = scaler.For(c.pixelWidth, c.density);
        EXPECT_FLOAT_EQ(f, c.factor) << c.pixelWidth << " px at " << c.density;
        if (c.density >= 1 && c.pixelWidth >= 360) {
            EXPECT_GE(c.pixelWidth / f, 360.0f);
        }
    }
}

}  // namespace
}  // namespace steplog
