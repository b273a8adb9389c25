#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"

namespace steplog {
namespace {

using NeuralNetwork::NeuralNet;

NeuralNet SmallNet() {
    NeuralNet::Random().seed(1);
    return NeuralNet(AndroidOCR::NETWORK_INPUTS, 4, 10, 1);
}

TEST(Recognition, ParseDigits) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"007", 7},
        {"0", 0},
        {"987654", 987654},
        {"2147483647", 2147483647},
        {"2147483648", -1},   // beyond 32 bits
        {"00000000001", -1},  // more than ten digits
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(AndroidOCR::ParseDigits(c.text), c.expected) << c.text;
}

TEST(Recognition, NarrowBoxSitsCentredOnBlack) {
    Picture prepared(100, 100, {0, 0, 0, 255});
    for (int y = 40; y < 70; ++y)
        for (int x = 50; x < 55; ++x) prepared.SetPixel32(x, y, {255, 255, 255, 255});
    Picture scratch;
    // A 5 x 30 box grows to 7 x 32; the image is 23 wide with the box at offset 8.
    const auto input = AndroidOCR::DigitInput(prepared, {50, 40, 5, 30}, scratch);
    ASSERT_EQ(input.size(), 736u);
    auto at = [&](int x, int y) { return input[static_cast<size_t>(x + 23 * y)]; };
    EXPECT_LT(at(2, 16), 0.01);
    EXPECT_LT(at(20, 16), 0.01);
    EXPECT_GT(at(11, 16), 0.99);
    LogCapture log;
    EXPECT_TRUE(AndroidOCR::DigitInput(prepared, {95, 40, 10, 30}, scratch).empty());  // reaches outside
}

TEST(Recognition, MissingNetworkReadsNothingAndSaysWhy) {
    LogCapture log;
    AndroidOCR ocr{std::filesystem::path("/nonexistent/neuralNetwork.json")};
    EXPECT_FALSE(ocr.HasNetwork());
    EXPECT_NE(ocr.LoadError().find("cannot be read"), std::string::npos);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "neuralNetwork.json"));
    Picture photo(1280, 720);
    int calls = 0;
    ResultValues got;
    got.set_score(5);
    Task task = ocr.RecognizeWithNeuralNetwork(photo, [&](const ResultValues& r) { got = r, ++calls; });
    EXPECT_TRUE(task.RunToCompletion());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, ResultValues());
}

TEST(Recognition, ShortNetworkFileIsRefused) {
    const auto dir = std::filesystem::temp_directory_path() / "steplog-recognition-test";
    std::filesystem::create_directories(dir);
    NeuralNet net = SmallNet();
    Json j = NeuralNetwork::JsonNetBackup(net).JSaved();
    j.Set("FlatWeightsArray", Json::MakeArray());
    std::ofstream(dir / "short.json") << WriteJson(j);
    LogCapture log;
    AndroidOCR ocr{dir / "short.json"};
    EXPECT_FALSE(ocr.HasNetwork());
    EXPECT_NE(ocr.LoadError().find("FlatWeightsArray"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(Recognition, DegeneratePhotosGiveUnknownValues) {
    AndroidOCR ocr(SmallNet());
    const struct {
        Picture photo;
        bool rotate;
        const char* why;
    } cases[] = {
        {Picture(1280, 720, {0, 0, 0, 255}), true, "black: no edges"},
        {Picture(640, 480, {255, 255, 255, 255}), false, "white: no edges"},
        {Picture(3, 3), true, "too small for a strip"},
        {Picture(1, 1), false, "a single pixel"},
        {Picture(2000, 4), false, "too flat for a strip"},
    };
    for (const auto& c : cases) {
        Picture photo = c.photo;
        LogCapture log;
        int calls = 0;
        Task task = ocr.RecognizeWithNeuralNetwork(
            photo,
            [&](const ResultValues& r) {
                ++calls;
                EXPECT_EQ(r, ResultValues()) << c.why;
            },
            c.rotate);
        int steps = 0;
        while (task.Step()) ++steps;
        EXPECT_EQ(calls, 1) << c.why;
        EXPECT_EQ(steps, 1) << c.why;  // the routine waits one frame after the callback
    }
}

// Photos made by the score-screen generator with fonts and seeds the packaged network was not
// trained on, read with that network.
TEST(Recognition, PackagedNetworkReadsFixturePhotos) {
    const std::filesystem::path dir = std::filesystem::path(STEPLOG_TEST_DATA_DIR) / "recognition";
    std::ifstream expected(dir / "expected.tsv");
    ASSERT_TRUE(expected) << "missing fixture list";
    AndroidOCR ocr{std::filesystem::path(STEPLOG_RESOURCES_DIR) / "neuralNetwork.json"};
    ASSERT_TRUE(ocr.HasNetwork()) << ocr.LoadError();
    std::string line;
    int photos = 0;
    while (std::getline(expected, line)) {
        std::istringstream in(line);
        std::string file, path;
        std::array<int, 7> values{};
        in >> file >> path;
        for (int& v : values) in >> v;
        auto photo = LoadPicture(dir / file);
        ASSERT_TRUE(photo) << file;
        ResultValues got;
        Task task = ocr.RecognizeWithNeuralNetwork(
            *photo, [&](const ResultValues& r) { got = r; }, path == "camera");
        task.RunToCompletion();
        const std::array<int, 7> read{got.perfects(), got.greats(),   got.goods(), got.bads(),
                                      got.misses(),   got.maxCombo(), got.score()};
        EXPECT_EQ(read, values) << file;
        ++photos;
    }
    EXPECT_GE(photos, 3);
}

}  // namespace
}  // namespace steplog
