/*
 * Holds the digit network's several forms to one another: the net of linked neurons, its JSON
 * backup, the flat copy used for computing, and the binary cache. A random net is exported to a
 * backup, written as text, read back by the one-pass reader or through the value tree, and rebuilt
 * as a net or as a flat copy. Results are mostly compared with exact equality, so a change that
 * merely reorders additions can fail here. Training draws on one random generator shared by the
 * class, so the test that learns seeds it first. The last tests write real files and load them
 * through the recognizer.
 */
#include "recognition/NeuralNet.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "recognition/AndroidOCR.h"
#include "recognition/NetworkCache.h"

namespace steplog::NeuralNetwork {
namespace {

// The true value at -50 is about 2e-22, which a double can hold, so expecting exactly 0.0 requires
// a cut-off for far inputs and not just the formula.
TEST(Sigmoid, SaturatesAndCentres) {
    EXPECT_EQ(Sigmoid::Output(10000), 1.0);
    EXPECT_EQ(Sigmoid::Output(-50), 0.0);
    EXPECT_EQ(Sigmoid::Output(0), 0.5);
    // The argument is the sigmoid's output s, not its input: s * (1 - s) gives 0.5 * 0.5 = 0.25.
    // Taken as an input, 0.5 would give about 0.235.
    EXPECT_EQ(Sigmoid::Derivative(0.5), 0.25);
}

TEST(NeuralNet, FileFormOrdersWeightsBySourceNeuron) {
    NeuralNet net(2, 2, 1, 1);
    const JsonNetBackup b(net);
    // Two inputs to two hidden neurons make 4 weights, and two hidden neurons to one output make 2
    // more.
    EXPECT_EQ(b.FlatWeightsArray.size(), 6u);
    // Input neurons store a bias too: 2 + 2 + 1 = 5. Leaving them out would shift every later bias
    // in the file.
    EXPECT_EQ(b.FlatBiasesArray.size(), 5u);
    EXPECT_EQ(b.HiddenSize, 2);
    // Entries 0 and 1 leave the same input and end in different hidden neurons, so the target
    // index runs fastest. Swapping the two loops would keep the sizes right and still scramble the
    // network.
    EXPECT_EQ(b.FlatWeightsArray[0], net.HiddenLayers[0][0]->InputSynapses[0]->Weight);
    EXPECT_EQ(b.FlatWeightsArray[1], net.HiddenLayers[0][1]->InputSynapses[0]->Weight);
    EXPECT_EQ(b.FlatBiasesArray[4], net.OutputLayer[0]->Bias);
}

TEST(NeuralNet, FileFormRoundTripComputesTheSame) {
    for (int hiddenLayers : {0, 1, 2}) {
        NeuralNet net(5, 4, 3, hiddenLayers);
        const JsonNetBackup b(net);
        EXPECT_EQ(b.FlatWeightsArray.size(), b.RequiredWeights()) << hiddenLayers;
        // Without hidden layers the inputs join the outputs directly, so there are 5 * 3 = 15
        // weights and the hidden size of 4 plays no part.
        if (hiddenLayers == 0) {
            EXPECT_EQ(b.FlatWeightsArray.size(), 15u);
        }
        // Through the JSON text too, as the packaged file is read.
        auto parsed = ReadJson(WriteJson(b.JSaved()));
        ASSERT_TRUE(parsed);
        std::string why;
        auto fromFile = JsonNetBackup::FromJson(*parsed.value, &why);
        ASSERT_TRUE(fromFile);
        EXPECT_TRUE(why.empty()) << why;
        auto copy = fromFile->CreateNeuralNet();
        ASSERT_TRUE(copy);
        // Exporting the copy again checks the order of loading as well as the values, and shows
        // that the JSON text keeps each weight exactly.
        EXPECT_EQ(JsonNetBackup(*copy).FlatWeightsArray, b.FlatWeightsArray);
        const std::vector<double> input{0.1, -0.4, 0.9, 0.0, 1.0};
        EXPECT_EQ(copy->Compute(input), net.Compute(input)) << hiddenLayers;
    }
}

// Floating-point addition depends on its order, so the flat form has to add its terms in an order
// that gives the same bits as the linked net. A faster loop that regroups the sums would fail
// here.
TEST(NeuralNet, FlatCopyComputesExactlyTheSame) {
    for (int hiddenLayers : {0, 1, 2}) {
        NeuralNet net(30, 7, 10, hiddenLayers);
        const FlatNet flat(net);
        std::vector<double> input(30);
        for (size_t i = 0; i < input.size(); ++i) input[i] = std::sin(static_cast<double>(i)) * 0.7 + 0.3;
        EXPECT_EQ(flat.Compute(input), net.Compute(input)) << hiddenLayers;
        // Mostly zero inputs, as a digit image on black gives, and all zero.
        for (size_t i = 0; i < input.size(); ++i) input[i] = i % 3 == 0 ? input[i] : 0.0;
        EXPECT_EQ(flat.Compute(input), net.Compute(input)) << hiddenLayers;
        std::fill(input.begin(), input.end(), 0.0);
        EXPECT_EQ(flat.Compute(input), net.Compute(input)) << hiddenLayers;
    }
    // A weight that is not finite turns a zero input into not-a-number, in both forms.
    NeuralNet net(4, 3, 2, 1);
    // The infinite weight belongs to input 2, which is 0.0 below, and zero times infinity is not a
    // number. A shortcut that skips zero inputs must therefore not be taken when a weight is not
    // finite.
    net.HiddenLayers[0][1]->InputSynapses[2]->Weight = std::numeric_limits<double>::infinity();
    const FlatNet flat(net);
    const std::vector<double> input{0.5, 0.25, 0.0, 1.0};
    const std::vector<double> a = flat.Compute(input), b = net.Compute(input);
    ASSERT_EQ(a.size(), b.size());
    for (size_t j = 0; j < a.size(); ++j) {
        // Not-a-number never equals itself, so comparing the vectors as above would fail even when
        // both forms agree. The one spoilt hidden neuron feeds both outputs, so each must be
        // checked.
        EXPECT_TRUE(std::isnan(b[j]));
        EXPECT_TRUE(std::isnan(a[j]));
    }
}

TEST(NeuralNet, FlatFormStraightFromTheFileComputesExactlyTheSame) {
    for (int hiddenLayers : {0, 1, 2}) {
        NeuralNet net(30, 7, 10, hiddenLayers);
        JsonNetBackup b(net);
        b.FlatWeightsArray.push_back(9);  // extra values at the end are ignored
        b.FlatBiasesArray.push_back(9);
        const FlatNet flat(b);
        ASSERT_FALSE(flat.empty());
        std::vector<double> input(30);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = i % 4 == 0 ? 0.0 : std::cos(static_cast<double>(i));
        EXPECT_EQ(flat.Compute(input), b.CreateNeuralNet()->Compute(input)) << hiddenLayers;
    }
    // This shape needs 3 * 2 + 2 * 2 = 10 weights and gets 9. The flat form reports that by being
    // empty, where CreateNeuralNet returns null.
    NeuralNet net(3, 2, 2, 1);
    JsonNetBackup shortWeights(net);
    shortWeights.FlatWeightsArray.pop_back();
    EXPECT_TRUE(FlatNet(shortWeights).empty());
}

// The file's text, read in one pass for the usual shape and through the value tree otherwise,
// gives what the value tree gives.
TEST(NeuralNet, FileTextReadsAsTheValueTreeReadsIt) {
    NeuralNet net(3, 2, 2, 1);
    const JsonNetBackup b(net);
    const std::string usual = WriteJson(b.JSaved(), JsonStyle::Compact);
    // Runs from the weights key to the closing brace. The variants below rely on the biases being
    // written after the weights, and on the brace being the last character.
    const std::string weights = usual.substr(usual.find("\"FlatWeightsArray\""));
    const std::string sizes = R"("InputSize": 3, "HiddenSize": 2, "OutputSize": 2, "NumHiddenLayers": 1)";
    const std::string variants[] = {
        usual,
        WriteJson(b.JSaved(), JsonStyle::Indented),
        "\xEF\xBB\xBF // the digit network\n{" + sizes + ", " + weights,    // mark, comment
        "{" + weights.substr(0, weights.size() - 1) + ", " + sizes + ",}",  // sizes last, trailing comma
        "{\"Note\": {\"by\": [\"trainer\", true, null]}, " + sizes + ", " + weights,      // another key
        "{\"InputSize\": 3.9, " + sizes.substr(sizes.find("\"Hidden")) + ", " + weights,  // truncated
    };
    for (const std::string& text : variants) {
        std::string why, whyTree;
        auto read = JsonNetBackup::Read(text, &why);
        auto parsed = ReadJson(text);
        ASSERT_TRUE(parsed) << text;
        auto tree = JsonNetBackup::FromJson(*parsed.value, &whyTree);
        ASSERT_TRUE(read && tree) << text;
        // The reasons must match too, so both readers have to agree on what they report and not
        // only on the values.
        EXPECT_EQ(why, whyTree);
        EXPECT_EQ(read->InputSize, tree->InputSize);
        EXPECT_EQ(read->HiddenSize, tree->HiddenSize);
        EXPECT_EQ(read->NumHiddenLayers, tree->NumHiddenLayers);
        EXPECT_EQ(read->FlatWeightsArray, b.FlatWeightsArray) << text;
        EXPECT_EQ(read->FlatBiasesArray, b.FlatBiasesArray) << text;
    }
    // Numbers in every form, each read as the value tree reads it, to the bit.
    for (const char* number : {"0",
                               "-0",
                               "-0.0",
                               "0.0",
                               "7",
                               "-12.5",
                               "0.1",
                               "0.30000000000000004",
                               "1e5",
                               "1.5E-3",
                               "-2.5e+2",
                               "123456789012345678",
                               "9007199254740993",
                               "9007199254740992",
                               "0.0358672",
                               "-0.871927",
                               "3.14159265358979323846",
                               "1e-320",
                               "1e400",
                               "0.00000000000000000000001",
                               "12345678901234567890.5"}) {
        // One weight is far too few for these sizes, yet reading succeeds: lengths are checked
        // only when a network is built from the backup.
        const std::string text =
            "{" + sizes + R"(, "FlatWeightsArray": [)" + number + R"(], "FlatBiasesArray": [1]})";
        auto read = JsonNetBackup::Read(text);
        auto tree = JsonNetBackup::FromJson(*ReadJson(text).value);
        ASSERT_TRUE(read && tree) << number;
        ASSERT_EQ(read->FlatWeightsArray.size(), 1u) << number;
        // Compared as bits because 0.0 == -0.0 holds, which would hide a lost sign. The bits also
        // show a last-place rounding difference, as for 9007199254740993, which lies halfway
        // between two doubles.
        EXPECT_EQ(std::bit_cast<uint64_t>(read->FlatWeightsArray[0]),
                  std::bit_cast<uint64_t>(tree->FlatWeightsArray[0]))
            << number;
    }
    // The packaged network, as the app reads it.
    std::ifstream packaged(std::filesystem::path(STEPLOG_RESOURCES_DIR) / "neuralNetwork.json");
    if (packaged) {
        const std::string text((std::istreambuf_iterator<char>(packaged)), std::istreambuf_iterator<char>());
        auto read = JsonNetBackup::Read(text);
        auto tree = JsonNetBackup::FromJson(*ReadJson(text).value);
        ASSERT_TRUE(read && tree);
        EXPECT_EQ(read->FlatWeightsArray, tree->FlatWeightsArray);
        EXPECT_EQ(read->FlatBiasesArray, tree->FlatBiasesArray);
    }
    // Duplicate keys: the first counts, as the value tree finds it.
    auto twice = JsonNetBackup::Read("{\"InputSize\": 5, \"InputSize\": 6, " + usual.substr(1));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->InputSize, 5);
    // A key missing, an item that is not a number (read as 0), not JSON, not an object.
    std::string why;
    auto missing = JsonNetBackup::Read("{" + weights, &why);
    // A missing key still gives a backup, with the reason filled in, so a non-empty reason alone
    // does not mean that reading failed.
    ASSERT_TRUE(missing);
    EXPECT_NE(why.find("InputSize"), std::string::npos) << why;
    why.clear();
    auto text = JsonNetBackup::Read(
        "{" + sizes + R"(, "FlatWeightsArray": [1, "x", 2], "FlatBiasesArray": []})", &why);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->FlatWeightsArray, (std::vector<double>{1, 0, 2}));
    for (const std::string& bad : {usual.substr(0, usual.size() - 1), std::string("[1, 2]"),
                                   std::string("{\"InputSize\": 01}"), std::string()}) {
        why.clear();
        // Here the result is null as well as the reason being set. "[1, 2]" is valid JSON but no
        // object, and 01 breaks JSON's rule against leading zeros.
        EXPECT_FALSE(JsonNetBackup::Read(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(NeuralNet, ShortOrMissingFileFormIsRefused) {
    NeuralNet net(3, 2, 2, 1);
    JsonNetBackup b(net);
    {
        JsonNetBackup shortWeights = b;
        shortWeights.FlatWeightsArray.pop_back();
        LogCapture log;
        EXPECT_FALSE(shortWeights.CreateNeuralNet());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "FlatWeightsArray"));
    }
    {
        JsonNetBackup shortBiases = b;
        // Seven biases are needed, 3 + 2 + 2, so three cover the input neurons only.
        shortBiases.FlatBiasesArray.resize(3);
        LogCapture log;
        EXPECT_FALSE(shortBiases.CreateNeuralNet());
    }
    {
        JsonNetBackup extra = b;  // extra values at the end are ignored
        extra.FlatWeightsArray.push_back(5);
        EXPECT_TRUE(extra.CreateNeuralNet());
    }
    Json j = b.JSaved();
    j.Remove("HiddenSize");
    std::string why;
    auto partial = JsonNetBackup::FromJson(j, &why);
    EXPECT_NE(why.find("HiddenSize"), std::string::npos);
    EXPECT_FALSE(JsonNetBackup::FromJson(Json(3), &why));
}

TEST(NeuralNet, ErrorIsZeroWhenTargetsEqualOutputs) {
    NeuralNet net(2, 3, 2, 1);
    const auto out = net.Compute({0.3, 0.7});
    // The error is measured against the outputs left by the last Compute, so that call has to come
    // first.
    EXPECT_EQ(net.CalculateError(out), 0.0);
    // One output is off by 0.5 and the other by nothing. Squaring the difference, or averaging
    // over the two outputs, would give 0.25 and fail; 0.49 leaves room for rounding.
    EXPECT_GT(net.CalculateError({out[0] + 0.5, out[1]}), 0.49);
}

TEST(NeuralNet, LearnsExclusiveOrUntilTheErrorIsSmall) {
    // Seeded before the net is built, so that the run repeats whatever other tests have drawn from
    // the shared generator.
    NeuralNet::Random().seed(5);
    NeuralNet net(2, 4, 1, 1);
    const std::vector<DataSet> data{{{0, 0}, {0}}, {{0, 1}, {1}}, {{1, 0}, {1}}, {{1, 1}, {0}}};
    NeuralNet::MinimumErrorTraining training(net, data, 0.1);
    LogCapture log;
    // Control comes back at the measured epochs only: after epoch 0, then after every tenth.
    ASSERT_TRUE(training.Step());
    EXPECT_EQ(training.Epoch(), 1);
    ASSERT_TRUE(training.Step());
    EXPECT_EQ(training.Epoch(), 11);
    int steps = 0;
    // The limit ends the loop after roughly 20,000 epochs if learning stalls, and the error check
    // below then fails instead of the test hanging.
    while (training.Step() && steps < 2000) {
        ++steps;
        EXPECT_EQ(training.Epoch() % 10, 1);
    }
    EXPECT_LE(training.Error(), 0.1);
    EXPECT_TRUE(log.Contains("Error "));
    // Within 0.3 of targets 0 and 1 means below 0.3 or above 0.7, so each answer falls clearly on
    // its own side of one half.
    for (const auto& d : data) EXPECT_NEAR(net.Compute(d.Values)[0], d.Targets[0], 0.3);
    // Fixed epochs keep improving the same network.
    net.Train(data, 200);
    for (const auto& d : data) EXPECT_NEAR(net.Compute(d.Values)[0], d.Targets[0], 0.3);
}

}  // namespace
}  // namespace steplog::NeuralNetwork

namespace steplog::NeuralNetwork {
namespace {

// The binary form beside a network file is used only for the very text it was made from; a
// changed, cut or foreign file leaves the JSON text to be read.
TEST(NetworkCache, IsUsedOnlyForTheTextItWasMadeFrom) {
    NeuralNet net(30, 7, 10, 1);
    JsonNetBackup b(net);
    const std::string text = WriteJson(b.JSaved());
    const std::string cache = WriteCache(b, text);
    auto back = ReadCache(cache, text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FlatWeightsArray, b.FlatWeightsArray);
    EXPECT_EQ(back->FlatBiasesArray, b.FlatBiasesArray);
    EXPECT_EQ(std::tie(back->InputSize, back->HiddenSize, back->OutputSize, back->NumHiddenLayers),
              std::tie(b.InputSize, b.HiddenSize, b.OutputSize, b.NumHiddenLayers));
    std::string changed = text;
    // Picks whichever digit differs from the one there, so the text surely changes while its
    // length stays the same. A check of the length alone would let it through.
    changed[changed.size() / 2] = changed[changed.size() / 2] == '1' ? '2' : '1';
    std::string hugeLengths = cache;
    // Tied to the header's layout: the 16 bytes from offset 48 must be the stored lengths, so
    // moving those fields means moving this offset. With all bits set, a length times the size of
    // an item can wrap round, which the bounds check has to withstand.
    std::memset(hugeLengths.data() + 48, 0xff, 16);
    const struct {
        std::string cache, text;
        const char* why;
    } refused[] = {
        {cache, changed, "another text of the same length"},
        {cache, text + " ", "a longer text"},
        {cache.substr(0, cache.size() - 1), text, "cut short"},
        {cache.substr(0, 10), text, "no whole header"},
        {"", text, "empty"},
        {hugeLengths, text, "lengths beyond the file"},
        {"X" + cache.substr(1), text, "not a binary form"},
    };
    for (const auto& r : refused) EXPECT_FALSE(ReadCache(r.cache, r.text)) << r.why;
}

// The recognizer reads the binary form beside its network file when it was made from that file,
// and the file itself otherwise.
TEST(NetworkCache, RecognizerReadsItBesideAMatchingFileOnly) {
    // The process number keeps test runs going on at the same time out of each other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("steplog-network-cache-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    NeuralNet fromText(736, 8, 10, 1), other(736, 8, 10, 1);
    const std::string text = WriteJson(JsonNetBackup(fromText).JSaved());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the recognizer opens it.
    std::ofstream(dir / "net.json", std::ios::binary) << text;
    // A binary form that names this text but holds another network shows which one was read.
    std::ofstream(dir / "net.bin", std::ios::binary) << WriteCache(JsonNetBackup(other), text);
    std::vector<double> input(736);
    for (size_t i = 0; i < input.size(); ++i) input[i] = std::sin(static_cast<double>(i));
    steplog::AndroidOCR cached(dir / "net.json");
    ASSERT_TRUE(cached.HasNetwork()) << cached.LoadError();
    // Matches the other network, which exists only in net.bin, so the JSON text cannot have been
    // the source.
    EXPECT_EQ(cached.flatNetwork.Compute(input), FlatNet(other).Compute(input));
    // The file changed since (a retrained network copied over it): the binary form is stale.
    std::ofstream(dir / "net.json", std::ios::binary) << text << "\n";
    steplog::AndroidOCR stale(dir / "net.json");
    ASSERT_TRUE(stale.HasNetwork()) << stale.LoadError();
    EXPECT_EQ(stale.flatNetwork.Compute(input), FlatNet(fromText).Compute(input));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace steplog::NeuralNetwork
