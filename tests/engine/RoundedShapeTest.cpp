// Rounded rectangles: the soft edge is the same on every side.

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Harness.h"
#include "tests/engine/EngineTestSupport.h"

namespace steplog {
namespace {

using test_support::Box;

// Pixels of the shape's outermost ink (the soft edge) whose mirror image, left-right or top-bottom
// about the centre of the ink, differs in kind: one fully covered, the other not. A full-coverage
// pixel poking through one side's soft edge (a spur) shows here.
int EdgeMismatches(const PixelImage& frame, std::string& where) {
    int x0 = frame.width, x1 = -1, y0 = frame.height, y1 = -1;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.Pixel(x, y)[0] > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    auto full = [&](int x, int y) { return frame.Pixel(x, y)[0] >= 250; };
    int mismatches = 0;
    auto check = [&](int x, int y, int mx, int my) {
        if (full(x, y) != full(mx, my)) {
            ++mismatches;
            where += " (" + std::to_string(x - x0) + "," + std::to_string(y - y0) + ")";
        }
    };
    for (int y = y0; y <= y1; ++y) check(x0, y, x1, y);  // left and right edges
    for (int x = x0; x <= x1; ++x) check(x, y0, x, y1);  // top and bottom edges
    return mismatches;
}

TEST(RoundedShape, SoftEdgeIsSymmetric) {
    const struct {
        float w, h, radius, falloff, scale;
        const char* what;
    } shapes[] = {
        {8, 8, 4, 0.5f, 1, "duration dot"},  {8, 8, 4, 0.5f, 2, "duration dot at density 2"},
        {20, 24, 99, 1, 1, "slider handle"}, {120, 36, 99, 1, 1, "pill"},
        {56, 38, 4, 1, 1, "button face"},    {56, 38, 4, 1, 1.5f, "button face at density 1.5"},
    };
    for (auto& s : shapes) {
        Harness h(200, 100, s.scale);
        h.GetApp().SetClearColor(Color::Black());
        UIObject& o = Box(h.Root(), "shape", {20, 20, s.w, s.h});
        auto& image = o.AddComponent<RoundedImage>();
        image.SetColor(Color::White());
        image.SetUniformRadius(s.radius);
        image.SetFalloffDistance(s.falloff);
        h.Frames(1);
        PixelImage frame = h.Capture();
        int x0 = static_cast<int>(20 * s.scale), w = static_cast<int>(s.w * s.scale);
        int h0 = static_cast<int>(s.h * s.scale);
        int y0 = frame.height - static_cast<int>(20 * s.scale) - h0;
        std::string where;
        EXPECT_EQ(EdgeMismatches(frame, where), 0) << s.what << where;
        // Full coverage inside, none outside.
        EXPECT_EQ(frame.Pixel(x0 + w / 2, y0 + h0 / 2)[0], 255) << s.what;
        EXPECT_EQ(frame.Pixel(x0 + w / 2, y0 - 2)[0], 0) << s.what;
        EXPECT_EQ(frame.Pixel(x0 + w + 1, y0 + h0 / 2)[0], 0) << s.what;
    }
}

}  // namespace
}  // namespace steplog
