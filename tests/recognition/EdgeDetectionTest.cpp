// The box search's edge image and labelling against OpenCV itself, which they replace: the same
// bits on noise, on shapes and on the prepared strips of validation photos.
#include "recognition/EdgeDetection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <random>

#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"
#include "tests/SharedTestData.h"

namespace steplog::edges {
namespace {

// Goes row by row through each type's own row pointer, so neither side's row layout is assumed.
// The Mat gets its own pixels, which the filters can read after the GrayImage is gone.
cv::Mat ToCv(const GrayImage& g) {
    cv::Mat m(g.height, g.width, CV_8UC1);
    for (int y = 0; y < g.height; ++y) std::copy_n(g.Row(y), g.width, m.ptr<uint8_t>(y));
    return m;
}

// Expects a one-channel 8-bit Mat, since it reads the rows as bytes. The result's pixels can then
// be compared with ours as one vector, to the bit.
GrayImage FromCv(const cv::Mat& m) {
    GrayImage g(m.cols, m.rows);
    for (int y = 0; y < m.rows; ++y) std::copy_n(m.ptr<uint8_t>(y), m.cols, g.Row(y));
    return g;
}

// Compares the three steps as the box search chains them.
void ExpectSameAsOpenCv(const GrayImage& image, const std::string& what) {
    // Zero turns OpenCV's own threading off, for the whole process and not just for this call.
    cv::setNumThreads(0);
    cv::Mat blurred, edges, labels;
    cv::GaussianBlur(ToCv(image), blurred, cv::Size(5, 5), 1.4, 1.4, cv::BORDER_REPLICATE);
    const GrayImage ourBlur = GaussianBlur5(image, 1.4);
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with its
    // next image. The later steps are skipped, as they build on this one.
    ASSERT_EQ(ourBlur.pixels, FromCv(blurred).pixels) << what << ": blur";
    cv::Canny(blurred, edges, 20, 100);
    // Takes our own blur, equal to OpenCV's by now, so a difference found here comes from the edge
    // step alone. 20 and 100 are the low and the high threshold.
    const GrayImage ourEdges = Canny(ourBlur, 20, 100);
    ASSERT_EQ(ourEdges.pixels, FromCv(edges).pixels) << what << ": edges";
    // OpenCV counts the background, label 0, as a component, so a picture without edges gives 1,
    // and ours has to count the same way.
    const int count = cv::connectedComponents(edges, labels, 8, CV_32S);
    std::vector<int> ourLabels;
    ASSERT_EQ(ConnectedComponents8(ourEdges, ourLabels), count) << what;
    // Compares the label numbers themselves, not just the grouping: components must also be
    // numbered in OpenCV's order.
    const std::vector<int> theirs(labels.begin<int>(), labels.end<int>());
    ASSERT_EQ(ourLabels, theirs) << what << ": labels";
}

TEST(EdgeDetection, NoiseAndShapesGiveOpenCvsBits) {
    // The seed is fixed and the standard defines this generator's sequence, so each run tests the
    // same pictures.
    std::mt19937 rng(7);
    // Several sizes are narrower or lower than the 5x5 kernel, down to a single pixel, so the blur
    // reads past the border on both sides at once and the edge search has no inner pixels.
    for (auto [w, h] : {std::pair{171, 400}, {400, 171}, {37, 23}, {5, 5}, {3, 9}, {1, 1}, {2, 7}, {64, 1}}) {
        GrayImage noise(w, h), shapes(w, h), steps(w, h);
        for (auto& p : noise.pixels) p = static_cast<uint8_t>(rng() % 256);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rings and bars with sharp and soft edges, as digits on a screen give.
                const double r = std::hypot(x - w / 3.0, y - h / 2.0);
                // Rings 4 pixels wide, one every 11 pixels from the centre.
                const bool ring = std::fmod(r, 11.0) < 4.0;
                // Cells of 7x13 pixels, each third one filled and shifted from row to row: x=14,
                // y=13 gives 2+1=3, which is in a bar.
                const bool bar = (x / 7 + y / 13) % 3 == 0;
                shapes.Row(y)[x] = static_cast<uint8_t>(ring ? 230 : bar ? 120 : 15 + (x * 3 + y) % 40);
                // Stripes 9 pixels wide at 30 to 54 and 200 to 224: strong edges with noise on
                // both sides, still within a byte.
                steps.Row(y)[x] = static_cast<uint8_t>(((x / 9) % 2 ? 200 : 30) + (rng() % 25));
            }
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        ExpectSameAsOpenCv(noise, "noise " + size);
        ExpectSameAsOpenCv(shapes, "shapes " + size);
        ExpectSameAsOpenCv(steps, "steps " + size);
    }
    // Other deviations round their kernel taps differently.
    GrayImage image(50, 40);
    for (auto& p : image.pixels) p = static_cast<uint8_t>(rng() % 256);
    for (double sigma : {0.8, 1.0, 2.0, 3.5}) {
        cv::Mat blurred;
        cv::GaussianBlur(ToCv(image), blurred, cv::Size(5, 5), sigma, sigma, cv::BORDER_REPLICATE);
        EXPECT_EQ(GaussianBlur5(image, sigma).pixels, FromCv(blurred).pixels) << sigma;
    }
}

TEST(EdgeDetection, PreparedStripsOfValidationPhotosGiveOpenCvsBits) {
    STEPLOG_SHARED_TESTDATA(photos, "score-photos");
    int compared = 0;
    for (const char* tier : {"clean", "typical", "hard", "gallery"}) {
        // Takes photos 0, 7, 14, 21 and 28 of each tier.
        for (int i = 0; i < 30; i += 7) {
            char name[16];
            std::snprintf(name, sizeof name, "%03d.jpg", i);
            auto photo = LoadPicture(photos / tier / name, AndroidOCR::PHOTO_LONG_SIDE);
            if (!photo) continue;
            if (!AndroidOCR::PrepareTexture(*photo, std::string(tier) != "gallery")) continue;
            GrayImage gray(photo->width(), photo->height());
            // The green channel serves as the gray value.
            for (size_t p = 0; p < gray.pixels.size(); ++p) gray.pixels[p] = photo->Pixels32()[p].g;
            ExpectSameAsOpenCv(gray, std::string(tier) + "/" + name);
            ++compared;
        }
    }
    // Four tiers of five photos. A photo that can't be loaded or prepared is passed over above, so
    // this count is what makes the test fail for it.
    EXPECT_EQ(compared, 20);
}

// The command line makes the strip from the rows of its part of the photo as they are decoded
// (and before that, cut it from the decoded part): the same strip as from the whole photo, turned
// or upright, whatever the photo's size (reduced at decoding, enlarged to the strip, too small for
// one) and format.
TEST(StripFromAPart, IsTheStripOfTheWholePhoto) {
    for (auto [w, h] : {std::pair{1280, 720},
                        {1600, 1200},
                        {720, 1280},
                        {333, 250},
                        {2000, 200},
                        {3000, 2000},
                        {60, 45},
                        {5, 4}}) {
        Picture photo(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                photo.SetPixel32(
                    x, y,
                    {static_cast<uint8_t>((x * 5 + y * 11) % 256), static_cast<uint8_t>((x ^ y) % 256),
                     static_cast<uint8_t>((x / 7 * 31 + y / 5 * 17) % 256), 255});
        for (bool png : {false, true}) {
            if (png && w > 1280) continue;  // the format's path does not depend on the size
            const std::string bytes = png ? *EncodePng(photo) : *EncodeJpeg(photo, 92);
            for (bool turned : {true, false}) {
                const std::string what = std::to_string(w) + "x" + std::to_string(h) +
                                         (turned ? " turned" : " upright") + (png ? " png" : " jpeg");
                Picture whole = *DecodePicture(bytes, AndroidOCR::PHOTO_LONG_SIDE);
                auto part = DecodePicturePart(bytes, AndroidOCR::PHOTO_LONG_SIDE, [&](int width, int height) {
                    return AndroidOCR::StripRegion(width, height, turned);
                });
                ASSERT_TRUE(part) << what;
                LogCapture log;
                const bool cut = AndroidOCR::CutStrip(whole, turned);
                ASSERT_EQ(AndroidOCR::CutStrip(*part, turned), cut) << what;
                auto streamed = AndroidOCR::DecodeStrip(bytes, turned);
                ASSERT_TRUE(streamed) << what;
                EXPECT_EQ(streamed->empty(), !cut) << what;
                if (cut) {
                    EXPECT_EQ(part->picture, whole) << what;
                    EXPECT_EQ(*streamed, whole) << what;
                }
            }
        }
    }
    // A file that cannot be read gives no strip at all, a file cut short included.
    LogCapture log;
    const std::string bytes = *EncodeJpeg(Picture(640, 480, {200, 100, 50, 255}), 90);
    EXPECT_FALSE(AndroidOCR::DecodeStrip(bytes.substr(0, bytes.size() / 2), true));
    EXPECT_FALSE(AndroidOCR::DecodeStrip("not a picture", false));
}

}  // namespace
}  // namespace steplog::edges
