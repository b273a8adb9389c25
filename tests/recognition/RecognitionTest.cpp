#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"
#include "tools/score-photo-gen/PhotoLabels.h"

namespace steplog {
namespace {

using NeuralNetwork::NeuralNet;

NeuralNet SmallNet() {
    // Seeding comes before construction, so whatever the constructor draws from this generator
    // repeats from run to run.
    NeuralNet::Random().seed(1);
    return NeuralNet(AndroidOCR::NETWORK_INPUTS, 4, 10, 1);
}

// The result -1 stands for "no value". 2147483647 is the largest 32-bit int, so one more is
// refused, while the eleven-digit text is refused for its length although its value would be 1.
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

// The box is 5 wide and 30 high and gains one pixel on each side. Centring 7 columns in 23 leaves
// (23 - 7) / 2 = 8 on the left, so the white stroke lies around column 11, while columns 2 and 20
// fall in the black padding.
TEST(Recognition, NarrowBoxSitsCentredOnBlack) {
    Picture prepared(100, 100, {0, 0, 0, 255});
    for (int y = 40; y < 70; ++y)
        for (int x = 50; x < 55; ++x) prepared.SetPixel32(x, y, {255, 255, 255, 255});
    Picture scratch;
    // A 5 x 30 box grows to 7 x 32; the image is 23 wide with the box at offset 8.
    const auto input = AndroidOCR::DigitInput(prepared, {50, 40, 5, 30}, scratch);
    // 23 columns times 32 rows. It must be an ASSERT, because the lookups below index the vector
    // without a bounds check.
    ASSERT_EQ(input.size(), 736u);
    auto at = [&](int x, int y) { return input[static_cast<size_t>(x + 23 * y)]; };
    EXPECT_LT(at(2, 16), 0.01);
    EXPECT_LT(at(20, 16), 0.01);
    EXPECT_GT(at(11, 16), 0.99);
    LogCapture log;
    // The box would end at column 95 + 10 = 105 of a picture 100 wide; an empty vector is how the
    // refusal is reported.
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
    // A score that differs from the default makes the final comparison meaningful: it holds only
    // if the callback really overwrote the result.
    got.set_score(5);
    Task task = ocr.RecognizeWithNeuralNetwork(photo, [&](const ResultValues& r) { got = r, ++calls; });
    EXPECT_TRUE(task.RunToCompletion());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, ResultValues());
}

// Takes a valid saved network and empties just its weights, so the file still parses as JSON and
// the refusal has to come from checking the content. The error must name the offending key.
TEST(Recognition, ShortNetworkFileIsRefused) {
    const auto dir = std::filesystem::temp_directory_path() / "steplog-recognition-test";
    std::filesystem::create_directories(dir);
    NeuralNet net = SmallNet();
    Json j = NeuralNetwork::JsonNetBackup(net).JSaved();
    j.Set("FlatWeightsArray", Json::MakeArray());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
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
        // The case table is const, so each run works on its own copy of the photo.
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
        // Counts the steps that report more work; the last call, which returns false, is not
        // counted.
        int steps = 0;
        while (task.Step()) ++steps;
        EXPECT_EQ(calls, 1) << c.why;
        EXPECT_EQ(steps, 1) << c.why;  // the routine waits one frame after the callback
    }
}

// Runs a whole recognition synchronously. The photo is taken by value, so the caller's picture
// stays as it was, and the array order must match the columns of expected.tsv and the names table
// of the validation test.
std::array<int, 7> Read(AndroidOCR& ocr, Picture photo, bool camera) {
    ResultValues got;
    Task task = ocr.RecognizeWithNeuralNetwork(
        photo, [&](const ResultValues& r) { got = r; }, camera);
    task.RunToCompletion();
    return {got.perfects(), got.greats(), got.goods(), got.bads(), got.misses(), got.maxCombo(), got.score()};
}

// A smoke test: photos made by the project's score-screen generator with fonts and seeds the
// packaged network was not trained on are read whole, nearly every value right.
TEST(Recognition, PackagedNetworkReadsFixturePhotos) {
    const std::filesystem::path dir = std::filesystem::path(STEPLOG_TEST_DATA_DIR) / "recognition";
    std::ifstream expected(dir / "expected.tsv");
    ASSERT_TRUE(expected) << "missing fixture list";
    AndroidOCR ocr{std::filesystem::path(STEPLOG_RESOURCES_DIR) / "neuralNetwork.json"};
    ASSERT_TRUE(ocr.HasNetwork()) << ocr.LoadError();
    std::string line;
    int photos = 0, right = 0;
    // A list line holds the file name, the word for the path the photo took, then seven numbers,
    // separated by white space.
    while (std::getline(expected, line)) {
        std::istringstream in(line);
        std::string file, path;
        std::array<int, 7> values{};
        in >> file >> path;
        for (int& v : values) in >> v;
        auto photo = LoadPicture(dir / file);
        ASSERT_TRUE(photo) << file;
        const std::array<int, 7> read = Read(ocr, *photo, path == "camera");
        for (size_t k = 0; k < 7; ++k) {
            EXPECT_GE(read[k], 0) << file << " value " << k;
            // A bool adds 0 or 1, so this counts matching values.
            right += read[k] == values[k];
        }
        ++photos;
    }
    // Guards against an empty or cut-off list: with no photos the check below would compare 0 with
    // -2 and pass.
    EXPECT_GE(photos, 4);
    // Two wrong values are tolerated over the whole list, not per photo; four photos need 26 of
    // 28.
    EXPECT_GE(right, 7 * photos - 2);
}

// The accuracy floor on held-out photos of the project's own generator (faces and a seed no
// training set uses), made by the test run (recognition_heldout_photos): nearly every value right,
// and a wrong value is in doubt. Run by CTest as recognition_heldout_floor, which says where
// the photos are; skipped elsewhere.
TEST(HeldOutPhotos, ReadAboveTheFloorAndWrongValuesAreInDoubt) {
    const char* folder = std::getenv("STEPLOG_HELDOUT_PHOTOS");
    if (!folder || !*folder) GTEST_SKIP() << "run by CTest as recognition_heldout_floor";
    const auto labels = photogen::ReadPhotoLabels(folder);
    ASSERT_GE(labels.size(), 60u) << "missing held-out photos in " << folder;
    AndroidOCR ocr{std::filesystem::path(STEPLOG_RESOURCES_DIR) / "neuralNetwork.json"};
    ASSERT_TRUE(ocr.HasNetwork()) << ocr.LoadError();
    static const int order[7] = {ResultValues::PERFECTS, ResultValues::GREATS, ResultValues::GOODS,
                                 ResultValues::BADS,     ResultValues::MISSES, ResultValues::MAX_COMBO,
                                 ResultValues::SCORE};
    int photos = 0, photosRight = 0, values = 0, valuesRight = 0, silent = 0;
    for (const auto& l : labels) {
        auto photo = LoadPicture(l.file, AndroidOCR::PHOTO_LONG_SIDE);
        ASSERT_TRUE(photo) << l.file;
        const std::array<int, 7> read = Read(ocr, *photo, l.path == "camera");
        bool all = true;
        for (size_t k = 0; k < 7; ++k) {
            const bool ok = read[k] == l.values[k];
            valuesRight += ok;
            silent += !ok && !ocr.Doubtful()[static_cast<size_t>(order[k])];
            all = all && ok;
            ++values;
        }
        photosRight += all;
        ++photos;
    }
    // A third of the photos are of the hard tier (narrow, slanted and gradient-filled faces,
    // saturated colours in low light, strong perspective).
    EXPECT_GE(valuesRight * 100, values * 92) << valuesRight << " of " << values << " values";
    EXPECT_GE(photosRight * 100, photos * 70) << photosRight << " of " << photos << " photos";
    // Every wrong value on these photos is in doubt (one was not before the two looks at the
    // digits that stand).
    EXPECT_EQ(silent, 0) << silent << " wrong values not in doubt";
    std::printf("held-out photos: %d of %d values, %d of %d photos right; %d wrong not in doubt\n",
                valuesRight, values, photosRight, photos, silent);
}

// Builds a Reading as if these strings had been recognized. An empty string gets the value -1, and
// the flags and positions keep their defaults for the tests to set.
Reading ReadingOf(const std::array<const char*, 7>& texts) {
    Reading r;
    for (size_t i = 0; i < 7; ++i) {
        r.lines[i].digits = texts[i];
        r.lines[i].value = AndroidOCR::ParseDigits(texts[i]);
    }
    return r;
}

TEST(Recognition, ChecksMarkTheValuesInDoubt) {
    const struct {
        std::array<const char*, 7> texts;
        int doubtfulDigitLine;
        std::array<bool, 7> doubtful;
        const char* why;
    } cases[] = {
        {{"0145", "014", "002", "000", "000", "0161", "955280"}, -1, {}, "consistent"},
        {{"0145", "", "002", "000", "000", "0161", "955280"}, -1, {0, 1, 0, 0, 0, 0, 0}, "a value not read"},
        {{"0145", "0014", "002", "000", "000", "0161", "955280"},
         -1,
         {1, 1, 1, 1, 1, 1, 1},
         "more digits than a count's positions: the lines moved up"},
        {{"0145", "014", "002", "000", "000", "0161", "955280123"},
         -1,
         {0, 0, 0, 0, 0, 0, 1},
         "more digits than the score's positions"},
        {{"0145", "014", "002", "000", "000", "0161", "055280"}, -1, {0, 0, 0, 0, 0, 0, 1}, "a padded score"},
        {{"0145", "014", "002", "000", "000", "0161", "0"}, -1, {}, "a score of 0 is one digit"},
        {{"0145", "014", "002", "000", "010", "1610", "955280"},
         -1,
         {1, 0, 0, 0, 0, 1, 0},
         "max combo above the judgements"},
        {{"0145", "014", "002", "000", "000", "0151", "955280"},
         -1,
         {1, 0, 0, 1, 1, 1, 0},
         "no bad and no miss, but a max combo short of the other judgements"},
        {{"0145", "014", "002", "000", "000", "0161", "955280"},
         2,
         {0, 0, 1, 0, 0, 0, 0},
         "a doubtful digit"},
    };
    for (const auto& c : cases) {
        Reading r = ReadingOf(c.texts);
        if (c.doubtfulDigitLine >= 0) r.lines[static_cast<size_t>(c.doubtfulDigitLine)].doubtfulDigit = true;
        ChecksStage::CheckReading(r);
        EXPECT_EQ(r.doubtful, c.doubtful) << c.why;
    }
}

TEST(Recognition, MissingLinesAreFoundByTheirGap) {
    // Lines 44 pixels apart; the fourth is missing, so the fifth stands two pitches below the third.
    Words words;
    for (int line : {0, 1, 2, 4, 5, 6, 7})
        words.push_back({{100, 340 - 44 * line, 14, 24}, {118, 340 - 44 * line, 14, 24}});
    EXPECT_EQ(ColumnMendStage::MissingRowsBefore(words), (std::vector<int>{0, 0, 0, 1, 0, 0, 0}));
    Reading r;
    ChecksStage::MarkMissingLines(words, r);
    EXPECT_EQ(r.doubtful, (std::array<bool, 7>{0, 0, 0, 1, 1, 1, 1}));  // every line after the gap
    Words kept = words;
    ColumnMendStage::InsertMissingLines(kept);
    ASSERT_EQ(kept.size(), 8u);
    EXPECT_TRUE(kept[3].empty());
    EXPECT_EQ(kept[4], words[3]);
    // A line found twice (split in two at about the same height) puts the lines from there on in doubt.
    Words doubled;
    for (int line : {0, 1, 2, 3, 4, 5, 6}) doubled.push_back({{100, 340 - 44 * line, 14, 24}});
    doubled.insert(doubled.begin() + 2, Word{{136, 340 - 44 * 1 - 2, 14, 24}});
    Reading d;
    ChecksStage::MarkMissingLines(doubled, d);
    EXPECT_EQ(d.doubtful, (std::array<bool, 7>{0, 0, 1, 1, 1, 1, 1}));
}

TEST(Recognition, DroppedCharacterBesideALinePutsItInDoubt) {
    const Words words{{{118, 300, 14, 24}, {136, 300, 14, 24}}, {{118, 256, 14, 24}, {136, 256, 14, 24}}};
    // The second search also finds a short "1" left of the first line, and the label far left.
    const Words candidates{{{104, 301, 6, 20}, {118, 300, 14, 24}, {136, 300, 14, 24}},
                           {{20, 256, 14, 24}, {118, 256, 14, 24}, {136, 256, 14, 24}}};
    Reading r;
    ChecksStage::MarkDroppedCharacters(words, candidates, r);
    EXPECT_EQ(r.doubtful, (std::array<bool, 7>{1, 0, 0, 0, 0, 0, 0}));
}

TEST(Recognition, ValuesInDoubtAreTakenFromTheSecondReadingLineByLine) {
    Reading first = ReadingOf({"0145", "014", "002", "000", "000", "61", "955280"});
    Reading second = ReadingOf({"0145", "014", "002", "000", "000", "0161", "9552800"});
    for (size_t i = 0; i < 7; ++i) {
        first.lines[i].middle = second.lines[i].middle = 340.0 - 44.0 * static_cast<double>(i);
        first.lines[i].height = second.lines[i].height = 24;
    }
    first.doubtful[5] = true;   // the first lost a 1 in max combo
    second.doubtful[6] = true;  // the second gained a digit in the score
    Reading merged;
    ASSERT_TRUE(MergeStage::MergeReadings(first, second, merged));
    EXPECT_EQ(merged.lines[5].value, 161);
    EXPECT_EQ(merged.lines[6].value, 955280);
    EXPECT_EQ(merged.DoubtfulCount(), 0);
    // Readings that numbered the lines differently are not merged.
    second.lines[3].middle += 44;
    EXPECT_FALSE(MergeStage::MergeReadings(first, second, merged));
}

TEST(Recognition, LinesStandingOnTheGridAloneAreInDoubt) {
    const Words found{{{118, 300, 14, 24}, {136, 300, 14, 24}}, {{136, 256, 14, 24}}};
    Words words = found;
    words[1].insert(words[1].begin(), {118, 256, 14, 24});  // the grid completed line 1
    words.push_back({{136, 212, 14, 24}});                  // and added line 2 alone
    Reading r;
    ChecksStage::MarkGridLines(found, words, r);
    EXPECT_EQ(r.doubtful, (std::array<bool, 7>{0, 0, 1, 0, 0, 0, 0}));
}

// A 23 x 32 digit image: a "1" (a stem and a short flag) or a "7" (a top bar across the cell and
// a leaning stroke), each drawn a little differently by `variant`, as one face on one photo does.
std::vector<float> GlyphImage(char digit, int variant) {
    std::vector<float> image(static_cast<size_t>(ReadStage::NETWORK_INPUTS), 0.f);
    auto set = [&](int x, int y) {
        if (x >= 0 && x < ReadStage::numberWidth && y >= 0 && y < ReadStage::numberHeight)
            image[static_cast<size_t>(y * ReadStage::numberWidth + x)] = 1.f;
    };
    const int shift = variant % 2;  // a pixel's difference in where the box was cut
    for (int y = 2; y < 30; ++y) {
        if (digit == '1') {
            for (int x = 10; x < 14; ++x) set(x + shift, y);
        } else {
            for (int x = 0; x < 4; ++x) set(6 + (y * 10) / 28 + x + shift, y);
        }
    }
    if (digit == '1') {
        for (int k = 0; k < 5; ++k) set(9 - k + shift, 28 - k);  // the flag, down to the left
    } else {
        for (int x = 3; x < 21; ++x)
            for (int y = 27; y < 30; ++y) set(x + shift, y);  // the top bar
    }
    image[static_cast<size_t>(variant * 7 % ReadStage::NETWORK_INPUTS)] = 0.5f;  // noise
    return image;
}

TEST(Recognition, GlyphDrawnLikeAnotherDigitsInstancesPutsItsLineInDoubt) {
    // Perfects 111, greats 17 whose "7" is drawn as the photo's "1"s, goods 77 drawn as 7s.
    Reading r = ReadingOf({"111", "71", "77", "", "", "", ""});
    auto glyphs = [](std::initializer_list<std::pair<char, int>> drawn) {
        std::vector<std::vector<float>> g;
        for (auto [digit, variant] : drawn) g.push_back(GlyphImage(digit, variant));
        return g;
    };
    r.lines[0].glyphs = glyphs({{'1', 0}, {'1', 1}, {'1', 2}});
    r.lines[1].glyphs = glyphs({{'1', 3}, {'1', 4}});
    r.lines[2].glyphs = glyphs({{'7', 5}, {'7', 6}});
    EXPECT_EQ(GlyphAgreementStage::MarkDisagreeingGlyphs(r, RecognitionOptions{}.glyphAgreement), 1);
    EXPECT_EQ(r.doubtful, (std::array<bool, 7>{0, 1, 0, 0, 0, 0, 0}));
    // Drawn as a 7, the same reading stands.
    Reading sure = r;
    sure.doubtful = {};
    sure.lines[1].glyphs[0] = GlyphImage('7', 7);
    EXPECT_EQ(GlyphAgreementStage::MarkDisagreeingGlyphs(sure, RecognitionOptions{}.glyphAgreement), 0);
    // With no digit read twice there is no measure of how alike one face draws a digit.
    Reading single = ReadingOf({"1", "7", "", "", "", "", ""});
    single.lines[0].glyphs = glyphs({{'1', 0}});
    single.lines[1].glyphs = glyphs({{'1', 1}});
    EXPECT_EQ(GlyphAgreementStage::MarkDisagreeingGlyphs(single, RecognitionOptions{}.glyphAgreement), 0);
}

TEST(Recognition, DigitReadOtherwiseWhenMovedByAPixelPutsItsLineInDoubt) {
    // A network that reads a "1" from ink in column 11 and a "7" from ink in columns 10 and 12: a
    // one-pixel stem in column 11 reads 1 where it stands and 7 moved left or right.
    NeuralNet net(ReadStage::NETWORK_INPUTS, 0, 10, 0);
    for (NeuralNetwork::Neuron* n : net.InputLayer)
        for (NeuralNetwork::Synapse* synapse : n->OutputSynapses) synapse->Weight = 0;
    for (int y = 0; y < ReadStage::numberHeight; ++y)
        for (int x : {10, 11, 12})
            net.InputLayer[static_cast<size_t>(y * ReadStage::numberWidth + x)]
                ->OutputSynapses[x == 11 ? 1 : 7]
                ->Weight = 1;
    for (NeuralNetwork::Neuron* n : net.OutputLayer) n->Bias = -2;
    const NeuralNetwork::FlatNet network(net);
    std::vector<float> stem(static_cast<size_t>(ReadStage::NETWORK_INPUTS), 0.f);
    for (int y = 4; y < 28; ++y) stem[static_cast<size_t>(y * ReadStage::numberWidth + 11)] = 1.f;
    EXPECT_EQ(SecondLookStage::ReadMoved(network, stem, 0, 1), 1);
    EXPECT_EQ(SecondLookStage::ReadMoved(network, stem, 1, 0), 7);
    Reading r = ReadingOf({"1", "1", "", "", "", "", ""});
    r.lines[0].glyphs = {stem};
    r.lines[1].glyphs = {stem};
    r.doubtful[1] = true;  // in doubt already: not looked at again
    EXPECT_EQ(SecondLookStage::MarkUnsteadyDigits(network, r, 2), 1);
    EXPECT_EQ(r.doubtful, (std::array<bool, 7>{1, 1, 0, 0, 0, 0, 0}));
    // Two of the four moves read otherwise: not enough when three are asked for.
    Reading three = ReadingOf({"1", "", "", "", "", "", ""});
    three.lines[0].glyphs = {stem};
    EXPECT_EQ(SecondLookStage::MarkUnsteadyDigits(network, three, 3), 0);
}

}  // namespace
}  // namespace steplog

namespace steplog {
namespace {

// A 23 x 32 glyph with ink `level` (on a background of a twentieth of it) in the rectangles'
// frames, each frame three pixels thick: {x0, y0, x1, y1} with its hole inside.
std::vector<float> FramesGlyph(std::initializer_list<std::array<int, 4>> frames, float level) {
    std::vector<float> image(static_cast<size_t>(ReadStage::NETWORK_INPUTS), level / 20);
    for (const auto& f : frames)
        for (int y = f[1]; y <= f[3]; ++y)
            for (int x = f[0]; x <= f[2]; ++x)
                if (x < f[0] + 3 || x > f[2] - 3 || y < f[1] + 3 || y > f[3] - 3)
                    image[static_cast<size_t>(y * ReadStage::numberWidth + x)] = level;
    return image;
}

TEST(Recognition, GlyphWithMoreHolesThanItsDigitPutsItsLineInDoubt) {
    const std::vector<float> zero = FramesGlyph({{4, 2, 18, 29}}, 0.4f);  // a dim one, too
    const std::vector<float> eight = FramesGlyph({{4, 2, 18, 16}, {4, 14, 18, 29}}, 1.f);
    std::vector<float> stem(static_cast<size_t>(ReadStage::NETWORK_INPUTS), 0.f);
    for (int y = 2; y < 30; ++y)
        for (int x = 10; x < 14; ++x) stem[static_cast<size_t>(y * ReadStage::numberWidth + x)] = 1.f;
    std::vector<float> pinhole = FramesGlyph({{8, 10, 14, 16}}, 1.f);  // a hole of one pixel
    struct Case {
        const std::vector<float>* glyph;
        int holes;
    } cases[] = {{&zero, 1}, {&eight, 2}, {&stem, 0}, {&pinhole, 0}};
    for (const Case& c : cases) EXPECT_EQ(DigitHolesStage::CountHoles(*c.glyph, 4), c.holes);
    EXPECT_EQ(DigitHolesStage::CountHoles(pinhole, 1), 1);

    // Perfects 80 whose "0" shows an eight's two holes, greats 88 and goods 10 as drawn, bads 70
    // whose "7" shows a hole but is in doubt already.
    Reading r = ReadingOf({"80", "88", "10", "70", "", "", ""});
    r.lines[0].glyphs = {eight, eight};
    r.lines[1].glyphs = {eight, eight};
    r.lines[2].glyphs = {stem, zero};
    r.lines[3].glyphs = {zero, zero};
    r.doubtful[3] = true;
    EXPECT_EQ(DigitHolesStage::MarkExtraHoles(r, RecognitionOptions{}.holeArea), 1);
    EXPECT_EQ(r.doubtful, (std::array<bool, 7>{1, 0, 0, 1, 0, 0, 0}));
    // Turned off, the look marks nothing.
    Reading off = ReadingOf({"80", "", "", "", "", "", ""});
    off.lines[0].glyphs = {eight, eight};
    EXPECT_EQ(DigitHolesStage::MarkExtraHoles(off, 0), 0);
}

}  // namespace
}  // namespace steplog

namespace steplog {
namespace {

TEST(Recognition, DigitFarNarrowerThanThePhotosOthersPutsItsLineInDoubt) {
    // Greats 17 whose "7" is boxed as narrow as a stem (a flagged 1 read as 7); the other digits,
    // the 1s aside, are about half as wide as tall.
    Reading r = ReadingOf({"205", "17", "36", "", "", "", ""});
    r.lines[0].shapes = {0.52f, 0.5f, 0.55f};
    r.lines[1].shapes = {0.2f, 0.22f};
    r.lines[2].shapes = {0.5f, 0.48f};
    const RecognitionOptions chosen;
    EXPECT_EQ(DigitWidthStage::MarkUnlikelyWidths(r, chosen.narrowDigit, chosen.wideOne), 1);
    EXPECT_EQ(r.doubtful, (std::array<bool, 7>{0, 1, 0, 0, 0, 0, 0}));
    // A 1 as wide as the other digits is in doubt only when that test is on.
    Reading wideOne = ReadingOf({"205", "15", "36", "", "", "", ""});
    wideOne.lines[0].shapes = {0.52f, 0.5f, 0.55f};
    wideOne.lines[1].shapes = {0.5f, 0.5f};
    wideOne.lines[2].shapes = {0.5f, 0.48f};
    EXPECT_EQ(DigitWidthStage::MarkUnlikelyWidths(wideOne, chosen.narrowDigit, 0), 0);
    EXPECT_EQ(DigitWidthStage::MarkUnlikelyWidths(wideOne, chosen.narrowDigit, 0.8), 1);
    // Fewer than four digits other than 1: no usual width to go by.
    Reading few = ReadingOf({"11", "7", "1", "", "", "", ""});
    few.lines[0].shapes = {0.2f, 0.2f};
    few.lines[1].shapes = {0.2f};
    few.lines[2].shapes = {0.2f};
    EXPECT_EQ(DigitWidthStage::MarkUnlikelyWidths(few, chosen.narrowDigit, 0.8), 0);
}

}  // namespace
}  // namespace steplog
