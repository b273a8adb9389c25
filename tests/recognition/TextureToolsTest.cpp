/*
 * Checks the pixel tools against results obtained another way: a slow reference written out in the
 * test, the same work done in separate steps, or values small enough to compute by hand.
 * Comparisons are mostly exact, so a faster path in a tool has to reproduce the rounding of the
 * plain arithmetic. Pictures come from seeded noise or a flat gray, and the tools change them in
 * place, which is why tests copy the source first. Refused calls are checked to return false, and
 * in most cases to leave the picture unchanged.
 */
#include "recognition/TextureTools.h"

#include <gtest/gtest.h>
#include <tuple>

#include <cmath>
#include <random>

#include "platform/base/Log.h"

namespace steplog {
namespace {

// An opaque picture of one gray level, where any change made by a tool stands out.
Picture Gray(int w, int h, uint8_t v) {
    return Picture(w, h, {v, v, v, 255});
}

// Opaque noise that is the same on each run: the output of mt19937 is fixed by the standard, and a
// braced list is evaluated from left to right, so red, green and blue take their numbers in a set
// order.
Picture Noise(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    Picture p(w, h);
    for (auto& px : p.Pixels32())
        px = {static_cast<uint8_t>(rng() % 256), static_cast<uint8_t>(rng() % 256),
              static_cast<uint8_t>(rng() % 256), 255};
    return p;
}

// Forces the core count for one scope. The destructor sets it back to 0 even when an ASSERT leaves
// the test early, so the count does not leak into later tests.
struct ScalerCores {
    explicit ScalerCores(int n) { TextureTools::SetScalerCores(n); }
    ~ScalerCores() { TextureTools::SetScalerCores(0); }
};

// The longer side becomes 400 and the other follows in proportion: 600 * 400 / 1400 = 171.4, cut
// to 171.
TEST(TextureTools, ScaleFitsTheLongerSide) {
    Picture p = Gray(600, 1400, 10);
    ASSERT_TRUE(TextureTools::Scale(p, 400));
    EXPECT_EQ(p.width(), 171);
    EXPECT_EQ(p.height(), 400);
    Picture small = Gray(20, 10, 10);
    ASSERT_TRUE(TextureTools::Scale(small, 400));  // a smaller picture is enlarged
    EXPECT_EQ(small.width(), 400);
    EXPECT_EQ(small.height(), 200);
}

// The way rows are divided among threads must not show in the result. The list mixes shrinking and
// enlarging, both filters, and sizes on either side of the limit for using workers.
TEST(TextureTools, ScalerSplitsRowsPerCoreWithTheSameResult) {
    {
        ScalerCores eight(8);
        EXPECT_EQ(TextureTools::ScaleRangeCount(32), 8);
        EXPECT_EQ(TextureTools::ScaleRangeCount(3), 3);  // never more ranges than rows
    }
    // Small results are scaled on the calling thread in one pass; large ones go to the workers.
    const Picture source = Noise(57, 41, 3), photo = Noise(300, 700, 4);
    const struct {
        const Picture* from;
        int width, height;
        bool bilinear;
    } scales[] = {{&source, 23, 32, true},   {&source, 100, 7, false},  {&photo, 171, 400, true},
                  {&photo, 400, 171, false}, {&photo, 900, 2100, true}, {&photo, 1000, 1800, false}};
    std::vector<Picture> results;
    for (int cores : {1, 3, 8, 15}) {
        ScalerCores c(cores);
        for (const auto& scale : scales) {
            Picture p = *scale.from;
            // An ASSERT, because a skipped push_back would shift the later results against the
            // modulo used below.
            ASSERT_TRUE(TextureTools::ThreadedScale(p, scale.width, scale.height, scale.bilinear));
            results.push_back(p);
        }
    }
    // The first six results come from one core and serve as the reference. Result 13, for example,
    // is the 100 x 7 scale with 8 cores and is compared with result 13 % 6 = 1.
    for (size_t i = std::size(scales); i < results.size(); ++i)
        EXPECT_EQ(results[i], results[i % std::size(scales)]) << i;
}

// Beyond 2^21 a float moves in steps of 0.25. At x = 4000 in the top row the sum is 2449408 +
// 4000.977, which rounds to 2453409, while truncating the two terms first gives 2453408.
TEST(TextureTools, NearestScalerIndexIsOneSingleSum) {
    // Index trunc(ratioX * x + w * trunc(ratioY * y)) in single precision: on a wide picture the
    // row offset is large enough for the sum to round up to the next source pixel, which the
    // index formed from two truncated terms would not do.
    const int w = 4096, h = 600, newW = 4095, newH = 599;
    const Picture source = Noise(w, h, 9);
    Picture p = source;
    ASSERT_TRUE(TextureTools::ThreadedScale(p, newW, newH, false));
    ASSERT_EQ(p.width(), newW);
    const float ratioX = static_cast<float>(w) / static_cast<float>(newW);
    const float ratioY = static_cast<float>(h) / static_cast<float>(newH);
    long wrong = 0, roundedUp = 0;
    for (int y = 0; y < newH; ++y) {
        // A whole number below 2^24, so the float holds it exactly and rounding enters only with
        // the sum.
        const float row = static_cast<float>(w) * std::trunc(ratioY * static_cast<float>(y));
        for (int x = 0; x < newW; ++x) {
            const float sum = ratioX * static_cast<float>(x) + row;
            const int i = static_cast<int>(std::trunc(sum));
            // Counts where the two formulas differ. Without such pixels the test would pass for
            // either formula and prove nothing.
            roundedUp += i != static_cast<int>(std::trunc(ratioX * static_cast<float>(x)) + row);
            // Counted rather than expected one by one, since a wrong formula could otherwise print
            // a failure for a great many of the 2.4 million pixels.
            wrong += !(p.GetPixel32(x, y) == source.Pixels32()[static_cast<size_t>(i)]);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(roundedUp, 0);  // the case the single sum decides
}

// The bilinear worker's arithmetic written out pixel by pixel from the float pixels.
Picture ReferenceBilinear(const Picture& source, int newWidth, int newHeight) {
    // Each channel as the 8-bit value over 255.
    std::vector<Color> src;
    for (const Rgba8& p : source.Pixels32())
        src.push_back({p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f});
    const int w = source.width();
    // The ratio is based on w - 1, so the right-hand neighbour exists without clamping: from 57 to
    // 23 columns the last sample is 22 * 56 / 23 = 53.6 and reads columns 53 and 54. The double
    // division is kept as it is, because a simplified form may round differently.
    const float ratioX = 1.0f / (static_cast<float>(newWidth) / static_cast<float>(w - 1));
    const float ratioY = 1.0f / (static_cast<float>(newHeight) / static_cast<float>(source.height() - 1));
    std::vector<Color> out;
    for (int y = 0; y < newHeight; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            const int yF = static_cast<int>(std::floor(static_cast<float>(y) * ratioY));
            const float yT = static_cast<float>(y) * ratioY - static_cast<float>(yF);
            const int xF = static_cast<int>(std::floor(static_cast<float>(x) * ratioX));
            const float xT = static_cast<float>(x) * ratioX - static_cast<float>(xF);
            auto at = [&](int i, int j) { return src[static_cast<size_t>(j * w + i)]; };
            // First along x in the lower and the upper row, then along y between the two. Another
            // order could change the last bit and so the 8-bit result.
            const Color a = TextureTools::ColorLerpUnclamped(at(xF, yF), at(xF + 1, yF), xT);
            const Color b = TextureTools::ColorLerpUnclamped(at(xF, yF + 1), at(xF + 1, yF + 1), xT);
            out.push_back(TextureTools::ColorLerpUnclamped(a, b, yT));
        }
    }
    Picture result(newWidth, newHeight);
    result.SetPixels(out);
    return result;
}

TEST(TextureTools, BilinearScaleMatchesItsArithmeticExactly) {
    const struct {
        int w, h, newW, newH;
    } cases[] = {{57, 41, 23, 32}, {16, 26, 23, 32}, {493, 1152, 171, 400}, {20, 10, 400, 200}};
    for (const auto& c : cases) {
        Picture source = Noise(c.w, c.h, static_cast<unsigned>(c.w));
        // Noise is opaque throughout, so alpha gets varying values here; otherwise a mistake in
        // interpolating it would go unnoticed.
        for (auto& px : source.Pixels32()) px.a = static_cast<uint8_t>(px.r ^ px.b);
        // Must be computed before the call below, which scales source in place.
        const Picture expected = ReferenceBilinear(source, c.newW, c.newH);
        ASSERT_TRUE(TextureTools::BilinearThreadedScale(source, c.newW, c.newH));
        EXPECT_EQ(source, expected) << c.w << "x" << c.h << " to " << c.newW << "x" << c.newH;
    }
}

TEST(TextureTools, BilinearScaleInterpolatesBetweenNeighbours) {
    Picture p(2, 2);
    p.SetPixel32(0, 0, {0, 0, 0, 255});
    p.SetPixel32(1, 0, {255, 255, 255, 255});
    p.SetPixel32(0, 1, {0, 0, 0, 255});
    p.SetPixel32(1, 1, {255, 255, 255, 255});
    ASSERT_TRUE(TextureTools::BilinearThreadedScale(p, 4, 2));
    // ratioX = 1 / (4 / 1) = 0.25: result columns sample 0, 0.25, 0.5, 0.75 of the way.
    EXPECT_EQ(p.GetPixel32(0, 0).r, 0);
    EXPECT_EQ(p.GetPixel32(1, 0).r, 64);
    EXPECT_EQ(p.GetPixel32(2, 1).r, 128);
    EXPECT_EQ(p.GetPixel32(3, 1).r, 191);
}

// A refusal has three parts: the result is false, the picture keeps its size and pixels, and an
// error is logged. Callers can thus go on using the picture after a failure.
TEST(TextureTools, DegenerateScalesAreRefused) {
    const struct {
        int w, h, newW, newH;
        const char* why;
    } cases[] = {
        {1, 30, 23, 32, "one pixel wide: no second column to interpolate"},
        {30, 1, 23, 32, "one pixel high"},
        {0, 0, 23, 32, "empty picture"},
        {30, 30, 0, 32, "zero result width"},
        {30, 30, 23, -1, "negative result height"},
    };
    for (const auto& c : cases) {
        Picture p = Gray(c.w, c.h, 77);
        const Picture before = p;
        LogCapture log;
        EXPECT_FALSE(TextureTools::BilinearThreadedScale(p, c.newW, c.newH)) << c.why;
        EXPECT_EQ(p, before) << c.why;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot scale")) << c.why;
    }
    Picture empty;
    LogCapture log;
    EXPECT_FALSE(TextureTools::Scale(empty, 400));  // would divide by a zero width
}

// Pixel (3, 4) of the block is source pixel (2 + 3, 3 + 4) = (5, 7), in the last row of the
// source, so the block touches the edge without crossing it.
TEST(TextureTools, CropKeepsTheBlockAndRefusesOneOutside) {
    Picture p = Noise(10, 8, 1);
    const Picture source = p;
    ASSERT_TRUE(TextureTools::Crop(p, 2, 3, 4, 5));
    EXPECT_EQ(p.width(), 4);
    EXPECT_EQ(p.GetPixel32(0, 0), source.GetPixel32(2, 3));
    EXPECT_EQ(p.GetPixel32(3, 4), source.GetPixel32(5, 7));
    // In turn: 7 + 4 passes the width of 10, x is negative, 6 + 3 passes the height of 8, and the
    // width is negative.
    for (auto [x, y, w, h] :
         {std::array{7, 0, 4, 2}, std::array{-1, 0, 2, 2}, std::array{0, 6, 2, 3}, std::array{0, 0, -1, 2}}) {
        Picture q = source;
        LogCapture log;
        EXPECT_FALSE(TextureTools::Crop(q, x, y, w, h)) << x << "," << y << "," << w << "," << h;
        EXPECT_EQ(q, source);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "outside"));
    }
}

// The quarter turn sends (x, y) to (y, 3 - x), clockwise with y pointing up. The mirror then
// reverses the rows of the turned picture, so both together give (y, x), a plain transposition.
// The mirror alone sends row 0 to row 2.
TEST(TextureTools, RotateAndMirror) {
    const Picture source = Noise(4, 3, 2);
    Picture turned = source;
    TextureTools::RotateAndMirror(turned, true, false);
    ASSERT_EQ(turned.width(), 3);
    ASSERT_EQ(turned.height(), 4);
    EXPECT_EQ(turned.GetPixel32(0, 0), source.GetPixel32(3, 0));  // bottom right to bottom left
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(turned.GetPixel32(y, 3 - x), source.GetPixel32(x, y));
        }
    Picture transposed = source;
    TextureTools::RotateAndMirror(transposed, true, true);
    EXPECT_EQ(transposed.GetPixel32(2, 1), source.GetPixel32(1, 2));
    Picture flipped = source;
    TextureTools::RotateAndMirror(flipped, false, true);
    EXPECT_EQ(flipped.GetPixel32(1, 0), source.GetPixel32(1, 2));
    Picture same = source;
    TextureTools::RotateAndMirror(same, false, false);
    EXPECT_EQ(same, source);
}

// The fused call must give the same pixels as the two steps, with the block measured in the turned
// picture. The block 1, 2, 3, 4 fits both the 6 x 9 turned picture and the 9 x 6 original.
TEST(TextureTools, RotateAndCropEqualsTurningThenCropping) {
    const Picture source = Noise(9, 6, 4);
    for (bool rotate : {true, false}) {
        Picture expected = source;
        TextureTools::RotateAndMirror(expected, rotate, false);
        ASSERT_TRUE(TextureTools::Crop(expected, 1, 2, 3, 4));
        Picture fused = source;
        ASSERT_TRUE(TextureTools::RotateAndCrop(fused, rotate, 1, 2, 3, 4));
        EXPECT_EQ(fused, expected) << rotate;
    }
    Picture p = source;
    LogCapture log;
    // Columns 4 to 6 would fit the unturned width of 9, so this fails only if the bounds are taken
    // after the turn.
    EXPECT_FALSE(TextureTools::RotateAndCrop(p, true, 4, 0, 3, 3));  // the turned picture is 6 wide
    EXPECT_EQ(p, source);
}

TEST(TextureTools, CutAndScaleEqualsTurningCroppingAndScaling) {
    const Picture source = Noise(90, 60, 6);
    for (bool rotate : {true, false}) {
        // The block is 21 x 49, so 40 shrinks it to 17 x 40 and 400 enlarges it to 171 x 400; both
        // directions have to match.
        for (float target : {40.0f, 400.0f}) {
            Picture expected = source;
            TextureTools::RotateAndMirror(expected, rotate, false);
            ASSERT_TRUE(TextureTools::Crop(expected, 5, 7, 21, 49));
            ASSERT_TRUE(TextureTools::Scale(expected, target));
            Picture fused = source;
            ASSERT_TRUE(TextureTools::CutAndScale(fused, rotate, 5, 7, 21, 49, target));
            EXPECT_EQ(fused, expected) << rotate << " " << target;
        }
    }
    Picture p = source;
    LogCapture log;
    // 61 columns would fit the unturned width of 90, so the refusal shows that the turned size is
    // the one checked.
    EXPECT_FALSE(TextureTools::CutAndScale(p, true, 0, 0, 61, 10, 400));  // the turned picture is 60 wide
    EXPECT_FALSE(
        TextureTools::CutAndScale(p, false, 0, 0, 1, 10, 400));  // one column: nothing to interpolate
    EXPECT_EQ(p, source);
}

// Three kinds of content, since rows whose channels are equal may be averaged differently from
// coloured ones. The 1 x 5 and 4 x 1 pictures are narrower or lower than the larger squares, so
// clipping happens at once.
TEST(TextureTools, BlurMatchesTheMeanOfEachSquareExactly) {
    for (int size : {1, 2, 3}) {
        for (auto [w, h, grayRows] : {std::tuple{37, 23, 0}, std::tuple{1, 5, 0}, std::tuple{4, 1, 0},
                                      std::tuple{37, 23, 1}, std::tuple{37, 23, 2}}) {
            // Colour noise; gray noise (the cut-off's output); gray rows between coloured ones.
            Picture source = Noise(w, h, static_cast<unsigned>(size * 1000 + w));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w && grayRows > 0 && (grayRows == 1 || y % 3 != 1); ++x) {
                    const Rgba8 c = source.GetPixel32(x, y);
                    source.SetPixel32(x, y, {c.r, c.r, c.r, c.a});
                }
            Picture expected(w, h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    float r = 0, g = 0, b = 0;
                    int n = 0;
                    // The square starts at the pixel and extends right and up, and the picture's
                    // edge clips it. Dividing by the counted n instead of size * size keeps the
                    // border from darkening. Float sums can depend on the order of adding, so the
                    // nesting of these loops is part of the expected value.
                    for (int i = x; i < std::min(w, x + size); ++i) {
                        for (int j = y; j < std::min(h, y + size); ++j) {
                            const Rgba8 px = source.GetPixel32(i, j);
                            r += px.r / 255.0f;
                            g += px.g / 255.0f;
                            b += px.b / 255.0f;
                            ++n;
                        }
                    }
                    const float k = static_cast<float>(n);
                    expected.SetPixel(x, y, Color(r / k, g / k, b / k, 1.0f));
                }
            }
            Picture p = source;
            ASSERT_TRUE(TextureTools::Blur(p, size));
            EXPECT_EQ(p, expected) << "size " << size << ", " << w << "x" << h << ", gray rows " << grayRows;
        }
    }
}

// Pixel values are 30 * (x + 3y), at most 240, so none wraps around in 8 bits. In the right column
// the mean is (60 + 150) / 2 = 105.
TEST(TextureTools, BlurAveragesTheSquareAboveAndRight) {
    Picture p(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) p.SetPixel32(x, y, {static_cast<uint8_t>(30 * (x + 3 * y)), 0, 0, 100});
    const Picture source = p;
    ASSERT_TRUE(TextureTools::Blur(p, 2));
    // The rightmost column: itself and the pixel above it only.
    EXPECT_EQ(p.GetPixel32(2, 0).r, (source.GetPixel32(2, 0).r + source.GetPixel32(2, 1).r) / 2);
    // The top-right pixel keeps its own colour; alpha becomes 1.
    EXPECT_EQ(p.GetPixel32(2, 2).r, source.GetPixel32(2, 2).r);
    EXPECT_EQ(p.GetPixel32(2, 2).a, 255);
    // An inner pixel: the mean of its 2 x 2 square (0 + 30 + 90 + 120) / 4.
    EXPECT_EQ(p.GetPixel32(0, 0).r, 60);
    Picture q = source;
    LogCapture log;
    EXPECT_FALSE(TextureTools::Blur(q, 0));  // an empty square has no mean
    EXPECT_EQ(q, source);
}

// Gray levels from the cut-off to 255 are stretched over the full range: with 140, a gray of 200
// gives 60 * 255 / 115 = 133. With 300 both differences are negative, so 254 gives 46 * 255 / 45 =
// 260, clamped to 255.
TEST(TextureTools, SmoothBrightnessCutoff) {
    const struct {
        int cutoff, gray, expected;
    } cases[] = {
        {140, 140, 0},   {140, 200, 133}, {140, 255, 255}, {140, 100, 0},
        {255, 254, 0},   {255, 255, 255},  // no stretch range left: only white stays, no division by zero
        {300, 255, 255}, {300, 254, 255}, {300, 100, 255},  // above 255 the stretch turns over: all white
    };
    for (const auto& c : cases) {
        Picture p = Gray(1, 1, static_cast<uint8_t>(c.gray));
        // Replaces the opaque pixel by one with alpha 7, to show that alpha passes through
        // unchanged.
        p.SetPixel32(
            0, 0,
            {static_cast<uint8_t>(c.gray), static_cast<uint8_t>(c.gray), static_cast<uint8_t>(c.gray), 7});
        TextureTools::SmoothBrightnessCutoff(p, c.cutoff);
        EXPECT_EQ(p.GetPixel32(0, 0).r, c.expected) << c.cutoff << " " << c.gray;
        EXPECT_EQ(p.GetPixel32(0, 0).a, 7);
    }
}

// The contrast rule written out directly, neighbour by neighbour.
Picture ReferenceContrast(const Picture& src, float factor) {
    const int w = src.width(), h = src.height();
    Picture out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sums and counts of two groups of neighbours, those further off sideways and those
            // further off up or down. Within a full 11 x 11 square each group has 50 pixels; the
            // 21 on the diagonals, the centre among them, belong to neither.
            long hs = 0, vs = 0, hc = 0, vc = 0;
            for (int dy = -5; dy <= 5; ++dy)
                for (int dx = -5; dx <= 5; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // Row 0 and column 0 are not counted as neighbours, though their own pixels
                    // still get a result. A faster version has to keep exactly these bounds to
                    // match.
                    if (!(nx > 0 && nx < w && ny > 0 && ny < h)) continue;
                    const int g = TextureTools::Gray(src.GetPixel32(nx, ny));
                    if (std::abs(dy) < std::abs(dx))
                        hs += g, ++hc;
                    else if (std::abs(dx) < std::abs(dy))
                        vs += g, ++vc;
                }
            // Integer means, truncated, with 0 for an empty group. The brighter of the two is what
            // the pixel is compared with.
            const long H = hc ? hs / hc : 0, V = vc ? vs / vc : 0;
            const long m = H > V ? H : V;
            const int v = TextureTools::Gray(src.GetPixel32(x, y));
            // The cast truncates towards zero before the sum: a difference of -3 with factor 1.5
            // adds -4, not -5. The clamp comes last, on the int, before narrowing to 8 bits.
            const int o = std::clamp(v + static_cast<int>(static_cast<float>(v - m) * factor), 0, 255);
            out.SetPixel32(x, y,
                           {static_cast<uint8_t>(o), static_cast<uint8_t>(o), static_cast<uint8_t>(o), 255});
        }
    return out;
}

// Includes pictures smaller than the reach of 5 pixels, where groups are partly or wholly empty,
// and a negative factor, which pulls a pixel towards the mean.
TEST(TextureTools, AdaptiveContrastingFollowsTheNeighbourRule) {
    // The recognizer's strip size too, whose running sums pass 2^16 many times over; whole and
    // other factors take different paths.
    const struct {
        int w, h;
        float factor;
    } cases[] = {{23, 17, 2},   {3, 12, 2},     {1, 1, 2},       {2, 2, 2},
                 {171, 400, 2}, {23, 17, 1.5f}, {23, 17, -0.7f}, {12, 9, 3}};
    for (const auto& c : cases) {
        const Picture source = Noise(c.w, c.h, static_cast<unsigned>(c.w * 100 + c.h));
        Picture p = source;
        TextureTools::AdaptiveContrasting(p, c.factor);
        EXPECT_EQ(p, ReferenceContrast(source, c.factor)) << c.w << "x" << c.h << " factor " << c.factor;
    }
    Picture white = Gray(171, 400, 255);  // the largest sums
    TextureTools::AdaptiveContrasting(white, 2);
    // The reference is given a fresh white picture, because white has already been changed in
    // place.
    EXPECT_EQ(white, ReferenceContrast(Gray(171, 400, 255), 2));
    Picture uniform = Gray(20, 20, 50);
    TextureTools::AdaptiveContrasting(uniform, 2);
    // Each pixel equals its mean, so the difference is 0 and nothing changes.
    EXPECT_EQ(uniform, Gray(20, 20, 50));
    Picture single = Gray(1, 1, 50);  // both groups empty: their mean counts as 0
    TextureTools::AdaptiveContrasting(single, 2);
    // With a mean of 0 the pixel gains its whole value times the factor: 50 + 50 * 2 = 150.
    EXPECT_EQ(single.GetPixel32(0, 0).r, 150);
}

// A 3 x 3 rectangle at (2, 2) is outlined from 2 to 5 inclusive. That is a 4 x 4 ring of 16 - 4 =
// 12 pixels, with the corner (5, 5) drawn and the inside left alone.
TEST(TextureTools, DrawRectOutlinesOnePixelWider) {
    Picture p = Gray(8, 8, 0);
    TextureTools::DrawRect(p, 2, 2, 3, 3, Color(1, 0, 0, 1));
    int red = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) red += p.GetPixel32(x, y).r == 255;
    EXPECT_EQ(red, 12);
    EXPECT_EQ(p.GetPixel32(5, 5).r, 255);
    EXPECT_EQ(p.GetPixel32(3, 3).r, 0);
    // The outline runs from x = -3 to 17 and from y = 6 to 11, so its bottom edge in row 6 is the
    // one part that crosses the picture.
    TextureTools::DrawRect(p, -3, 6, 20, 5, Color(0, 1, 0, 1));  // mostly outside: clipped
    EXPECT_EQ(p.GetPixel32(0, 6).g, 255);
}

// The sum is divided by the width and then by the height in integers: 525 / 2 = 262, then 131. A
// rectangle without width gives 0, as does one reaching outside, which also logs an error.
TEST(TextureTools, GetRectBrightness) {
    Picture p = Gray(4, 4, 90);
    p.SetPixel32(0, 0, {255, 255, 255, 255});
    EXPECT_EQ(TextureTools::GetRectBrightness(p.Pixels32(), 4, 0, 0, 2, 2), (255 + 90 * 3) / 2 / 2);
    EXPECT_EQ(TextureTools::GetRectBrightness(p.Pixels32(), 4, 1, 1, 0, 3), 0);
    LogCapture log;
    EXPECT_EQ(TextureTools::GetRectBrightness(p.Pixels32(), 4, 3, 3, 2, 2), 0);  // reaches outside
    EXPECT_TRUE(log.Contains(LogLevel::Error, "outside"));
}

}  // namespace
}  // namespace steplog
