#include "capture/ColumnFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "capture/ColumnReading.h"
#include "platform/base/Json.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"
#include "tests/SharedTestData.h"

namespace steplog {
namespace {

namespace fs = std::filesystem;

fs::path CaptureData(const std::string& name) {
    return fs::path(STEPLOG_TEST_DATA_DIR) / "capture" / name;
}

// A photo of a whole result screen made by the project's generator, with its labels.
struct WholeScreen {
    std::string file;
    bool camera = false;
    std::array<int, 7> values{};      // perfects ... score
    std::array<double, 8> corners{};  // x, y from the top row
};

std::vector<WholeScreen> ReadWholeScreens(const char* labels = "whole-screens.tsv") {
    std::vector<WholeScreen> out;
    std::ifstream in(CaptureData(labels));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string item; std::getline(ss, item, '\t');) f.push_back(item);
        if (f.size() < 18) continue;
        WholeScreen w;
        w.file = f[0];
        w.camera = f[2] == "camera";
        for (size_t k = 0; k < 7; ++k) w.values[k] = std::stoi(f[6 + k]);
        std::stringstream cs(f[17]);
        std::string c;
        for (size_t k = 0; k < 8 && std::getline(cs, c, ','); ++k) w.corners[k] = std::stod(c);
        out.push_back(w);
    }
    return out;
}

// Overlap of the bounds of the found column and the true one (intersection over union).
double Overlap(const FoundColumn& found, const std::array<double, 8>& truth, int photoHeight) {
    double fx0 = 1e18, fy0 = 1e18, fx1 = -1e18, fy1 = -1e18, tx0 = 1e18, ty0 = 1e18, tx1 = -1e18, ty1 = -1e18;
    for (const PhotoPoint& p : found.corners) {
        fx0 = std::min(fx0, p.x), fx1 = std::max(fx1, p.x);
        fy0 = std::min(fy0, photoHeight - p.y), fy1 = std::max(fy1, photoHeight - p.y);
    }
    for (size_t k = 0; k < 4; ++k) {
        tx0 = std::min(tx0, truth[2 * k]), tx1 = std::max(tx1, truth[2 * k]);
        ty0 = std::min(ty0, truth[2 * k + 1]), ty1 = std::max(ty1, truth[2 * k + 1]);
    }
    const double ix = std::max(0.0, std::min(fx1, tx1) - std::max(fx0, tx0));
    const double iy = std::max(0.0, std::min(fy1, ty1) - std::max(fy0, ty0));
    const double inter = ix * iy;
    return inter / ((fx1 - fx0) * (fy1 - fy0) + (tx1 - tx0) * (ty1 - ty0) - inter);
}

// Whole screens: a best score beside the score, other numbers, the grade, the bezel; a camera
// picture turned a quarter; a column of 8 % of the photo's height.
TEST(ColumnFinder, FindsTheColumnOnWholeScreensAndReadsIt) {
    const auto screens = ReadWholeScreens();
    ASSERT_EQ(screens.size(), 3u);
    AndroidOCR ocr{fs::path(STEPLOG_RESOURCES_DIR) / "neuralNetwork.json"};
    ASSERT_TRUE(ocr.HasNetwork());
    for (const WholeScreen& w : screens) {
        SCOPED_TRACE(w.file);
        const std::optional<Picture> photo = LoadPicture(CaptureData(w.file));
        ASSERT_TRUE(photo);
        PhotoStrip read = StripToRead(*photo, w.camera ? PhotoPath::Camera : PhotoPath::Gallery, true);
        ASSERT_TRUE(read.column);
        EXPECT_EQ(read.column->turn, w.camera ? PhotoTurn::Clockwise : PhotoTurn::None);
        EXPECT_GT(Overlap(*read.column, w.corners, photo->height()), 0.5);
        ASSERT_EQ(read.strip.height(), 400);
        ResultValues values;
        Task task = ocr.RecognizeStrip(read.strip, [&](const ResultValues& v) { values = v; });
        task.RunToCompletion();
        const int read7[7] = {values.perfects(), values.greats(),   values.goods(), values.bads(),
                              values.misses(),   values.maxCombo(), values.score()};
        for (size_t k = 0; k < 7; ++k) EXPECT_EQ(read7[k], w.values[k]) << "value " << k;
    }
}

// Columns of 7 to 9 % of the photo's height, whose marks stand taller than their ink: one
// beside its small labels, one under a stack of the room's marks, one aligned on the left.
TEST(ColumnFinder, LandsOnSmallColumnsAmongOtherMarks) {
    const auto screens = ReadWholeScreens("small-whole-screens.tsv");
    ASSERT_EQ(screens.size(), 3u);
    for (const WholeScreen& w : screens) {
        SCOPED_TRACE(w.file);
        const std::optional<Picture> photo = LoadPicture(CaptureData(w.file));
        ASSERT_TRUE(photo);
        ColumnFinderOptions options;
        options.expectedTurn = w.camera ? PhotoTurn::Clockwise : PhotoTurn::None;
        const std::optional<FoundColumn> found = ColumnFinder::Find(*photo, options);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->turn, options.expectedTurn);
        // Its middle inside the true column, its height within a quarter of the true one.
        double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
        for (size_t k = 0; k < 4; ++k) {
            x0 = std::min(x0, w.corners[2 * k]), x1 = std::max(x1, w.corners[2 * k]);
            y0 = std::min(y0, w.corners[2 * k + 1]), y1 = std::max(y1, w.corners[2 * k + 1]);
        }
        const double midY = photo->height() - found->centre.y;
        EXPECT_TRUE(found->centre.x >= x0 && found->centre.x <= x1 && midY >= y0 && midY <= y1)
            << "middle " << found->centre.x << ", " << midY;
        const double trueHeight = std::hypot(w.corners[6] - w.corners[0], w.corners[7] - w.corners[1]);
        EXPECT_NEAR(found->pitch * 7 + found->lineHeight, trueHeight, 0.25 * trueHeight);
    }
}

// Themes that hide what the finder measures by: counts whose padding zeros are too dim to be
// seen (each count then as long as its own digits), and a gradient fill crossed by a darker
// band that splits every digit's light in two. The column found spans all of its lines, no
// narrower than the score (a column cut short loses the score's first digits).
TEST(ColumnFinder, TakesTheWholeColumnOfStyledScreens) {
    const auto screens = ReadWholeScreens("styled-whole-screens.tsv");
    ASSERT_EQ(screens.size(), 2u);
    for (const WholeScreen& w : screens) {
        SCOPED_TRACE(w.file);
        const std::optional<Picture> photo = LoadPicture(CaptureData(w.file));
        ASSERT_TRUE(photo);
        ColumnFinderOptions options;
        options.expectedTurn = w.camera ? PhotoTurn::Clockwise : PhotoTurn::None;
        const std::optional<FoundColumn> found = ColumnFinder::Find(*photo, options);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->turn, options.expectedTurn);
        double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
        for (size_t k = 0; k < 4; ++k) {
            x0 = std::min(x0, w.corners[2 * k]), x1 = std::max(x1, w.corners[2 * k]);
            y0 = std::min(y0, w.corners[2 * k + 1]), y1 = std::max(y1, w.corners[2 * k + 1]);
        }
        const double midY = photo->height() - found->centre.y;
        EXPECT_TRUE(found->centre.x >= x0 && found->centre.x <= x1 && midY >= y0 && midY <= y1)
            << "middle " << found->centre.x << ", " << midY;
        const double trueHeight = std::hypot(w.corners[6] - w.corners[0], w.corners[7] - w.corners[1]);
        const double trueWidth = std::hypot(w.corners[2] - w.corners[0], w.corners[3] - w.corners[1]);
        const auto& c = found->corners;
        EXPECT_NEAR(std::hypot(c[3].x - c[0].x, c[3].y - c[0].y), trueHeight, 0.25 * trueHeight);
        EXPECT_NEAR(std::hypot(c[1].x - c[0].x, c[1].y - c[0].y), trueWidth, 0.25 * trueWidth);
    }
}

// A column away from the area looked at first is taken only when asked for.
TEST(ColumnFinder, AColumnAwayFromTheFrameIsFoundWhenAskedFor) {
    const WholeScreen w = ReadWholeScreens()[0];
    ASSERT_FALSE(w.camera);
    const std::optional<Picture> photo = LoadPicture(CaptureData(w.file));
    ASSERT_TRUE(photo);
    // The photo in the top left quarter of a dark picture twice as wide and high: the bottom right
    // quarter is dark in every turn.
    Picture wide(photo->width() * 2, photo->height() * 2, Rgba8{0, 0, 0, 255});
    for (int y = 0; y < photo->height(); ++y)
        for (int x = 0; x < photo->width(); ++x)
            wide.SetPixel32(x, y + photo->height(), photo->GetPixel32(x, y));
    const std::optional<FoundColumn> anywhere = ColumnFinder::Find(wide);
    ASSERT_TRUE(anywhere);
    ColumnFinderOptions options;
    options.nearArea = std::array<double, 4>{0.5, 0.5, 1.0, 1.0};
    EXPECT_FALSE(ColumnFinder::Find(wide, options));
    options.elsewhereWhenNoneNear = true;
    const std::optional<FoundColumn> elsewhere = ColumnFinder::Find(wide, options);
    ASSERT_TRUE(elsewhere);
    EXPECT_NEAR(elsewhere->centre.x, anywhere->centre.x, 1);
    EXPECT_NEAR(elsewhere->centre.y, anywhere->centre.y, 1);
}

// A photo without a column: nothing is found, and the reading falls back to the central strip.
TEST(ColumnFinder, FindsNothingWithoutAColumnAndFallsBackToTheCentralStrip) {
    Picture dark(1200, 900, Rgba8{20, 20, 30, 255});
    for (int y = 300; y < 600; ++y)
        for (int x = 500; x < 700; ++x) dark.SetPixel32(x, y, Rgba8{240, 240, 240, 255});  // a lit panel
    EXPECT_FALSE(ColumnFinder::Find(dark));
    PhotoStrip read = StripToRead(dark, PhotoPath::Camera, true);
    EXPECT_FALSE(read.column);
    EXPECT_EQ(read.strip.height(), 400);  // the camera's central strip
    EXPECT_FALSE(ColumnFinder::Find(Picture(8, 8)));
}

// Every validation gallery cut-out: the finder lands on the column and reads what the cut-out's
// own central strip reads.
TEST(ColumnFinder, LandsOnEveryValidationGalleryColumn) {
    STEPLOG_SHARED_TESTDATA(dir, "score-photos/gallery");
    int photos = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".jpg") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::optional<Picture> photo = LoadPicture(entry.path());
        ASSERT_TRUE(photo);
        const std::optional<FoundColumn> column = ColumnFinder::Find(*photo);
        ASSERT_TRUE(column);
        EXPECT_EQ(column->turn, PhotoTurn::None);
        // The cut-outs frame the column in their central strip: its middle is near the photo's.
        EXPECT_NEAR(column->centre.x, photo->width() * 0.5, photo->width() * 0.2);
        EXPECT_NEAR(column->centre.y, photo->height() * 0.5, photo->height() * 0.2);
        ++photos;
    }
    EXPECT_EQ(photos, 30);
}

// The other renderer's gallery cut-outs, whose column stands anywhere in the cut-out and fills
// 60 to 100 % of its strip: the middle found inside the column's ink as its renderer records it,
// the height within a quarter.
TEST(ColumnFinder, LandsOnEveryColumnOfTheOtherRenderersGallery) {
    STEPLOG_SHARED_TESTDATA(dir, "score-photos-browser/gallery");
    std::ifstream meta(dir.parent_path() / "meta.jsonl");
    int photos = 0;
    for (std::string line; std::getline(meta, line);) {
        const JsonReadResult j = ReadJson(line);
        ASSERT_TRUE(j);
        const std::string file = (*j.value)["file"].AsString();
        if (file.rfind("gallery/", 0) != 0) continue;
        SCOPED_TRACE(file);
        const Json& ink = (*j.value)["column_px"];  // x0, y0, x1, y1 from the top row
        ASSERT_EQ(ink.size(), 4u);
        const std::optional<Picture> photo = LoadPicture(dir.parent_path() / file);
        ASSERT_TRUE(photo);
        const std::optional<FoundColumn> column = ColumnFinder::Find(*photo);
        ASSERT_TRUE(column);
        const double x = column->centre.x, y = photo->height() - column->centre.y;
        EXPECT_TRUE(x >= ink[size_t{0}].AsDouble() && x <= ink[size_t{2}].AsDouble() &&
                    y >= ink[size_t{1}].AsDouble() && y <= ink[size_t{3}].AsDouble())
            << "middle " << x << ", " << y;
        const double trueHeight = ink[size_t{3}].AsDouble() - ink[size_t{1}].AsDouble();
        const auto& c = column->corners;
        EXPECT_NEAR(std::hypot(c[3].x - c[0].x, c[3].y - c[0].y), trueHeight, 0.25 * trueHeight);
        ++photos;
    }
    EXPECT_EQ(photos, 18);
}

}  // namespace
}  // namespace steplog
