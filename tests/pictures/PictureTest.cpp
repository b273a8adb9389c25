/*
 * Checks the pixel store, the PNG and JPEG codecs and the OpenCV bridge, mostly by converting a
 * small synthetic picture and comparing pixels. Row 0 is the bottom row of a picture, so the file
 * tests also show whether rows are turned over correctly on the way out and back. PNG must return
 * equal pixels, whereas JPEG is lossy and is compared with thresholds or with another decode of
 * the same bytes. Refused input gives an empty or false result, and a LogCapture made before the
 * call holds what was logged.
 */
#include "platform/pictures/Picture.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/pictures/PictureOpenCv.h"

namespace steplog {
namespace {

// Red follows x, green follows y and blue their sum, so swapped axes, turned rows or exchanged
// channels change the pixels. The casts wrap in larger pictures: x = 7 gives 280, stored as 24.
Picture Gradient(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.SetPixel32(x, y,
                         {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60),
                          static_cast<uint8_t>(x + y), 255});
    return p;
}

TEST(Picture, FloatFormRoundTripsEveryLevel) {
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<uint8_t>(v);
        EXPECT_EQ(ToRgba8(ToColor(Rgba8{b, b, b, b})), (Rgba8{b, b, b, b})) << v;
    }
    // NaN compares false with every number, so a plain range check can let it through; it has to
    // come out as 0.
    EXPECT_EQ(ToByte(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(ToByte(-1.0f), 0);
    EXPECT_EQ(ToByte(2.0f), 255);
}

TEST(Picture, PixelArrayListsRowsFromTheBottom) {
    Picture p = Gradient(3, 2);
    // The index is x + y * width, so (1, 1) in a picture 3 wide is element 4.
    EXPECT_EQ(p.Pixels32()[1 + 1 * 3], p.GetPixel32(1, 1));
    // The arguments are x, y, width and height: two pixels of row 1, starting at x = 1, so
    // block[1] is the pixel at (2, 1).
    const auto block = p.GetPixels(1, 1, 2, 1);
    ASSERT_EQ(block.size(), 2u);
    EXPECT_EQ(ToRgba8(block[1]), p.GetPixel32(2, 1));
}

TEST(Picture, BlockOutsideThePictureIsRefused) {
    Picture p = Gradient(4, 4);
    // Kept to show that a refused write changes nothing, not even the part of the block that would
    // have fitted.
    const Picture before = p;
    LogCapture log;
    // Columns 3 and 4 are asked for, and the last one is 3.
    EXPECT_TRUE(p.GetPixels(3, 0, 2, 1).empty());
    EXPECT_FALSE(p.SetPixels(-1, 0, 1, 1, {Color(1, 1, 1, 1)}));
    EXPECT_FALSE(p.SetPixels(0, 0, 2, 2, {Color(1, 1, 1, 1)}));  // too few pixels for the block
    EXPECT_EQ(p, before);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "outside"));
    // New dimensions with their pixels: refused unless the count fits.
    EXPECT_FALSE(p.Replace(3, 2, std::vector<Rgba8>(5)));
    EXPECT_EQ(p, before);
    ASSERT_TRUE(p.Replace(3, 2, std::vector<Rgba8>(6, Rgba8{1, 2, 3, 4})));
    EXPECT_EQ(p.width(), 3);
    EXPECT_EQ(p.height(), 2);
    EXPECT_EQ(p.GetPixel32(2, 1), (Rgba8{1, 2, 3, 4}));
}

TEST(PictureFiles, PngRoundTripKeepsPixelsAndOrientation) {
    const Picture p = Gradient(5, 3);
    auto bytes = EncodePng(p);
    ASSERT_TRUE(bytes);
    auto back = DecodePicture(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
}

TEST(PictureFiles, JpegKeepsTheTopRowOnTop) {
    Picture p(16, 16, {0, 0, 0, 255});
    for (int x = 0; x < 16; ++x)
        for (int y = 8; y < 16; ++y) p.SetPixel32(x, y, {255, 255, 255, 255});  // upper half white
    auto bytes = EncodeJpeg(p, 95);
    ASSERT_TRUE(bytes);
    auto back = DecodePicture(*bytes);
    ASSERT_TRUE(back);
    // JPEG does not keep exact values, so the samples lie well away from the border at y = 8 and
    // the limits leave room for loss.
    EXPECT_GT(back->GetPixel32(4, 14).r, 200);
    EXPECT_LT(back->GetPixel32(4, 1).r, 50);
}

TEST(PictureFiles, LargeJpegDecodesAtAReducedScaleKeepingTheLongSide) {
    // 256 x 96 with the upper half white: reductions to a long side of at least minLongSide.
    Picture p(256, 96, {0, 0, 0, 255});
    for (int x = 0; x < 256; ++x)
        for (int y = 48; y < 96; ++y) p.SetPixel32(x, y, {255, 255, 255, 255});
    const std::string bytes = *EncodeJpeg(p, 95);
    // A picture is reduced only as far as its long side stays at least minLongSide. For 200, half
    // of 256 would be 128 and too small, so the full size remains; 128 allows one halving and 64
    // two. For 1 the reduction ends at a factor of 8, giving 32 x 12, and 0 asks for no reduction.
    const struct {
        int minLongSide, width, height;
    } cases[] = {{0, 256, 96}, {256, 256, 96}, {200, 256, 96}, {128, 128, 48}, {64, 64, 24}, {1, 32, 12}};
    for (const auto& c : cases) {
        auto back = DecodePicture(bytes, c.minLongSide);
        ASSERT_TRUE(back) << c.minLongSide;
        EXPECT_EQ(back->width(), c.width) << c.minLongSide;
        EXPECT_EQ(back->height(), c.height) << c.minLongSide;
        EXPECT_GT(back->GetPixel32(c.width / 2, c.height - 2).r, 200) << c.minLongSide;  // still on top
        EXPECT_LT(back->GetPixel32(c.width / 2, 1).r, 50) << c.minLongSide;
        EXPECT_EQ(back->GetPixel32(0, 0).a, 255);
        // The same picture with how it stands to its file, for a reader that maps places back.
        auto reduced = DecodePictureReduced(bytes, c.minLongSide);
        ASSERT_TRUE(reduced) << c.minLongSide;
        EXPECT_EQ(reduced->picture, *back) << c.minLongSide;
        EXPECT_EQ(reduced->reduction, 256 / c.width) << c.minLongSide;
        EXPECT_EQ(std::pair(reduced->fileWidth, reduced->fileHeight), std::pair(256, 96));
    }
    // A size that the reduction does not divide is rounded up; a PNG is never reduced.
    auto odd = DecodePictureReduced(*EncodeJpeg(Picture(1001, 601), 90), 250);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->reduction, 4);
    EXPECT_EQ(std::pair(odd->picture.width(), odd->picture.height()), std::pair(251, 151));
    auto png = DecodePictureReduced(*EncodePng(p), 64);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->reduction, 1);
    EXPECT_EQ(png->picture, p);
    LogCapture log;
    EXPECT_FALSE(DecodePictureReduced("neither", 64));
}

// A region decoded alone holds exactly the pixels of the whole decode. The photo has subsampled
// colour, whose smoothing reaches across the edges of skipped parts.
TEST(PictureFiles, JpegPartDecodesAsTheWholePictureDoes) {
    // Neither side is a multiple of 8 or 16, so the blocks at two edges of the JPEG are only
    // partly filled, and the regions that touch the edges cover that case.
    Picture p(333, 250);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            p.SetPixel32(x, y,
                         {static_cast<uint8_t>((x * 7 + y * 3) % 256), static_cast<uint8_t>((x * y) % 256),
                          static_cast<uint8_t>(((x / 5 + y / 9) % 2) * 220), 255});
    const std::string bytes = *EncodeJpeg(p, 90);
    // Zero decodes at full size. 160 allows one halving, as 333 becomes 167, while a quarter would
    // be only 84.
    for (int minLongSide : {0, 160}) {
        const Picture whole = *DecodePicture(bytes, minLongSide);
        const int w = whole.width(), h = whole.height();
        const PictureRegion regions[] = {
            {w / 3, h / 4, w / 3 + 41, h / 4 + 57},
            {0, 0, w, h},
            {0, 0, 9, 5},
            {w - 7, h - 3, w, h},
            {5, 0, 12, h},
            {0, 30, w, 31},
            {w / 2, h / 2, w / 2, h / 2},  // empty: all of it
        };
        for (const PictureRegion& r : regions) {
            const std::string what = std::to_string(minLongSide) + ": " + std::to_string(r.x0) + "," +
                                     std::to_string(r.y0) + " to " + std::to_string(r.x1) + "," +
                                     std::to_string(r.y1);
            // The callback gets the size after reduction and answers in those same coordinates, so
            // a caller can choose its region only once the decoded size is known.
            auto part = DecodePicturePart(bytes, minLongSide, [&](int width, int height) {
                EXPECT_EQ(width, w);
                EXPECT_EQ(height, h);
                return r;
            });
            ASSERT_TRUE(part) << what;
            EXPECT_EQ(part->fullWidth, w);
            EXPECT_EQ(part->fullHeight, h);
            // A region without width or height stands for the whole picture, so the expectation is
            // widened to match.
            const bool empty = r.x0 >= r.x1 || r.y0 >= r.y1;
            const PictureRegion want = empty ? PictureRegion{0, 0, w, h} : r;
            const PictureRegion& got = part->region;
            // The decoder may return more than was asked for, but not less. The pixels are
            // therefore looked up relative to got.x0 and got.y0: if got.x0 were 104, column 111 of
            // the whole would be column 7 of the part.
            ASSERT_TRUE(got.x0 <= want.x0 && got.y0 <= want.y0 && got.x1 >= want.x1 && got.y1 >= want.y1)
                << what;
            ASSERT_EQ(part->picture.width(), got.x1 - got.x0) << what;
            ASSERT_EQ(part->picture.height(), got.y1 - got.y0) << what;
            // Rows are expected to be left out only when the region starts more than 40 rows above
            // the bottom. The first region starts at 62 at full size and is checked; at half size
            // it starts at 31 and is not.
            if (!empty && r.y0 > 40) {
                EXPECT_LT(part->picture.height(), h) << what;  // rows left out
            }
            for (int y = want.y0; y < want.y1; ++y)
                for (int x = want.x0; x < want.x1; ++x)
                    ASSERT_EQ(part->picture.GetPixel32(x - got.x0, y - got.y0), whole.GetPixel32(x, y))
                        << what << " at " << x << "," << y;
        }
    }
    // A file cut short is refused even when the cut lies below the region.
    LogCapture log;
    // Rows count from the bottom, so y 200 to 250 is the top fifth of the picture, which the JPEG
    // stores first. The missing last quarter of the bytes must still cause a refusal.
    EXPECT_FALSE(DecodePicturePart(bytes.substr(0, bytes.size() * 3 / 4), 0, [](int, int) {
        return PictureRegion{0, 200, 40, 250};
    }));
}

TEST(PictureFiles, BrokenFilesAreRefusedAndLogged) {
    const Picture p = Gradient(40, 30);
    const std::string png = *EncodePng(p), jpeg = *EncodeJpeg(p, 80);
    const struct {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"hello, not a picture", "no known signature"},
        {png.substr(0, png.size() / 2), "PNG cut in half"},
        {png.substr(0, 40), "PNG cut inside its header"},
        {jpeg.substr(0, jpeg.size() / 2), "JPEG cut in half"},
        {jpeg.substr(0, 12), "JPEG cut inside its header"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so that a line logged for an earlier file cannot satisfy
        // the check for this one.
        LogCapture log;
        EXPECT_FALSE(DecodePicture(c.bytes)) << c.why;
        EXPECT_FALSE(log.Lines().empty()) << c.why;
    }
    LogCapture log;
    EXPECT_FALSE(LoadPicture("/nonexistent/photo.jpg"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "photo.jpg"));
}

TEST(PictureOpenCv, ImageRowsAreThePicturesYValues) {
    const Picture p = Gradient(3, 2);
    cv::Mat m = ToMat(p);
    ASSERT_EQ(m.rows, 2);
    // Matrix row 1 is y = 1, with no turning over. Each pixel takes four bytes, red first, so x =
    // 2 starts at byte 8.
    const auto* row1 = m.ptr<uint8_t>(1);
    EXPECT_EQ(row1[4 * 2 + 0], p.GetPixel32(2, 1).r);
    EXPECT_EQ(row1[4 * 2 + 1], p.GetPixel32(2, 1).g);
    Picture back;
    ASSERT_TRUE(FromMat(m, back));
    EXPECT_EQ(back, p);
    cv::Mat wrong(2, 2, CV_32FC1);
    LogCapture log;
    EXPECT_FALSE(FromMat(wrong, back));
}

}  // namespace
}  // namespace steplog
