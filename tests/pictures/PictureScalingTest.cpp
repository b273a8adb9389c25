#include "platform/pictures/PictureScaling.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <opencv2/imgproc.hpp>

#include "platform/pictures/PictureOpenCv.h"

namespace steplog {
namespace {

// A picture of fine detail (each channel its own pattern), so that every weight shows.
Picture Pattern(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.SetPixel32(
                x, y,
                {static_cast<uint8_t>((x * 37 + y * 11) % 256), static_cast<uint8_t>((x ^ y) * 5 % 256),
                 static_cast<uint8_t>(y % 2 ? 255 : 0), static_cast<uint8_t>(200 + (x + y) % 56)});
    return p;
}

TEST(ShrinkByArea, MatchesTheAreaFilterOfOpenCv) {
    const struct {
        int w, h, toW, toH;
    } cases[] = {
        {8, 6, 4, 3},            // by two
        {9, 9, 3, 3},            // by three
        {640, 480, 420, 315},    // by a fraction, as a kept photo
        {1000, 1333, 420, 560},  // a tall cut-out to the kept height
        {7, 5, 3, 2},            // fractions on both axes, odd sizes
        {5, 5, 5, 5},            // the same size
        {300, 1, 7, 1},          // a single row
        {4, 4, 1, 1},            // to one pixel: the mean
    };
    for (const auto& c : cases) {
        const Picture source = Pattern(c.w, c.h);
        const Picture ours = ShrinkByArea(source, c.toW, c.toH);
        cv::Mat expected;
        cv::resize(ToMat(source), expected, cv::Size(c.toW, c.toH), 0, 0, cv::INTER_AREA);
        Picture theirs;
        ASSERT_TRUE(FromMat(expected, theirs));
        ASSERT_EQ(ours.width(), c.toW);
        ASSERT_EQ(ours.height(), c.toH);
        int worst = 0;
        for (size_t i = 0; i < ours.Pixels32().size(); ++i) {
            const Rgba8 a = ours.Pixels32()[i], b = theirs.Pixels32()[i];
            worst = std::max(
                {worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        }
        EXPECT_LE(worst, 1) << c.w << "x" << c.h << " -> " << c.toW << "x" << c.toH;
    }
}

TEST(ShrinkByArea, KeepsAPlainColourAndRefusesEmptySizes) {
    const Picture plain(33, 17, {10, 200, 30, 255});
    const Picture small = ShrinkByArea(plain, 10, 5);
    for (const Rgba8& p : small.Pixels32()) EXPECT_EQ(p, (Rgba8{10, 200, 30, 255}));
    EXPECT_TRUE(ShrinkByArea(plain, 0, 5).empty());
    EXPECT_TRUE(ShrinkByArea(Picture(), 3, 3).empty());
}

}  // namespace
}  // namespace steplog
