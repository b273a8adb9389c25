/*
 * Loads the digit network, then takes a photo, or a strip already cut from one, through a fixed
 * list of stages that share one Pass. Recognize lends the caller's picture to the Pass, runs the
 * stages and copies the seven line values and their doubt flags into members, so accessors such as
 * DoubtfulNames describe the latest recognition. The network must be in place first: without it
 * the stages are skipped, yet results are still published and the handler still called. The
 * smaller methods run single steps of the first reading outside that list.
 */
#include "recognition/AndroidOCR.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "recognition/NetworkCache.h"
#include "recognition/Stage.h"
#include "recognition/TextureTools.h"

namespace steplog {

AndroidOCR::AndroidOCR() : AndroidOCR(ResourcesDirectory() / NETWORK_FILE) {}

AndroidOCR::AndroidOCR(const std::filesystem::path& networkFile) {
    LoadNetwork(networkFile);
}

// The flat form is built from the linked member, not from `net`, which has been moved from by
// then. This relies on neuralNetwork being declared before flatNetwork in the class, since members
// are initialised in declaration order.
AndroidOCR::AndroidOCR(NeuralNetwork::NeuralNet net)
    : neuralNetwork(std::move(net)), flatNetwork(*neuralNetwork) {}

// Every failure returns before flatNetwork is assigned, so it stays empty and HasNetwork() is
// false; loadError_ keeps the reason.
void AndroidOCR::LoadNetwork(const std::filesystem::path& file) {
    LogInfo("OCR Loading neural network");
    auto fail = [&](std::string why) {
        loadError_ = fmt::format("the digit network \"{}\" cannot be used: {}", file.string(), why);
        LogError("OCR: {0}; recognition reads no values", loadError_);
    };
    std::string why;
    // The binary form made from this very file at build time, when there is one; else the text.
    std::optional<NeuralNetwork::JsonNetBackup> backup = NeuralNetwork::LoadCache(file);
    if (!backup) {
        auto text = ReadFile(file, 64u * 1024 * 1024);
        if (!text) return fail("the file cannot be read");
        backup = NeuralNetwork::JsonNetBackup::Read(*text, &why);
        if (!backup) return fail(why);
        // Read can return a network and still report a problem in `why`; that counts as a failure
        // too.
        if (!why.empty()) return fail(why);
    }
    // From here on, a network from the cache and one parsed from the text pass the same checks.
    if (!backup->CanCreate(&why)) return fail(why);
    if (backup->InputSize != NETWORK_INPUTS || backup->OutputSize != 10)
        return fail(fmt::format("it has {} inputs and {} outputs, not {} and 10", backup->InputSize,
                                backup->OutputSize, NETWORK_INPUTS));
    // Recognition only evaluates: the flat form is built straight from the file.
    flatNetwork = NeuralNetwork::FlatNet(std::move(*backup));
}

namespace {

// The stages of a recognition, in order: the first reading, then the second reading (its own
// stages are listed in SecondReadingStage.cpp), the choice of the values that stand, and three looks
// at the digits that stand: each read again from its image moved by a pixel, all compared with
// each other, and their widths against the photo's usual digit.
const PrepareStage PREPARE(PrepareStage::Kind::First);
// The second reading's search on the first reading's picture shows the checks characters that
// the first reading's filters dropped.
const BoxSearchStage BOX_SEARCH(BoxSearchOptions{}, BoxSearchStage::Wide());
const GridFillStage GRID_FILL(false);
const ReadStage READ;
const ChecksStage CHECKS(ChecksStage::Kind::First);
const SecondReadingStage SECOND_READING;
const MergeStage MERGE;
const SecondLookStage SECOND_LOOK;
const GlyphAgreementStage GLYPH_AGREEMENT;
const DigitWidthStage DIGIT_WIDTH;
const DigitHolesStage DIGIT_HOLES;
// The order here is the order of running. The stage objects are const and shared by all
// recognizers, so whatever changes during a recognition belongs in the Pass.
const Stage* const STAGES[] = {&PREPARE,         &BOX_SEARCH,     &GRID_FILL,  &READ,
                               &CHECKS,          &SECOND_READING, &MERGE,      &SECOND_LOOK,
                               &GLYPH_AGREEMENT, &DIGIT_WIDTH,    &DIGIT_HOLES};

}  // namespace

bool AndroidOCR::PrepareTexture(Picture& texture, bool shouldRotateTexture) {
    if (!PrepareStage::CutStrip(texture, shouldRotateTexture)) return false;
    PrepareStage::Contrast(texture);
    return true;
}

Words AndroidOCR::FindWordsByBlobsSearch(const Picture& texture, bool /*debug*/) {
    return BoxSearchStage::Search(texture, BoxSearchOptions{});
}

Words AndroidOCR::FindWords(Picture& texture) {
    Words words = FindWordsByBlobsSearch(texture, false);
    // The grid has eight lines, so it can only help when at most seven were found. It may insert
    // boxes into `words` and draws their outlines on the picture, which is why `texture` is not
    // const.
    if (words.size() <= 7) FindExtraWordsInGrid(words, texture);
    return words;
}

int AndroidOCR::RecognizeDigit(const Picture& prepared, const CharBox& box, Picture& scratch,
                               double* margin) {
    return ReadStage::RecognizeDigit(flatNetwork, prepared, box, scratch, margin);
}

Reading AndroidOCR::ReadLines(const Words& words, Picture& texture, bool debug) {
    Reading reading = ReadStage::ReadLines(flatNetwork, words, texture, debug, options);
    ChecksStage::CheckReading(reading);
    return reading;
}

// One unreadable box makes its whole line -1, so a number with a missing digit is never returned.
// Only the first seven lines are read and the rest is padded: three lines give three numbers and
// five times -1.
std::vector<int> AndroidOCR::RecognizeNumbers(const Words& words, Picture& texture, bool debug) {
    Picture scratch;
    std::vector<int> numbers;
    for (size_t i = 0; i < std::min<size_t>(words.size(), 7); ++i) {
        std::string digits;
        bool readable = true;
        for (const CharBox& box : words[i]) {
            const int digit = RecognizeDigit(texture, box, scratch);
            if (digit < 0)
                readable = false;
            else
                digits += static_cast<char>('0' + digit);
        }
        numbers.push_back(readable ? ParseDigits(digits) : -1);
        // The outlines are drawn after the line's digits were read, so they cannot disturb that
        // line's own reading.
        if (debug)
            for (const CharBox& box : words[i])
                TextureTools::DrawRect(texture, box.X, box.Y, box.Width, box.Height, Color(0, 1, 0, 1));
    }
    while (numbers.size() < 8) numbers.push_back(-1);
    return numbers;
}

const char* AndroidOCR::ValueName(int index) {
    static const char* names[ResultValues::VALUES_COUNT] = {"score", "maxCombo", "misses",  "bads",
                                                            "goods", "greats",   "perfects"};
    return index >= 0 && index < ResultValues::VALUES_COUNT ? names[index] : "";
}

// Before the first recognition no flag is set and the list is empty; after one without a network
// it holds all seven names.
std::vector<std::string> AndroidOCR::DoubtfulNames() const {
    // In the order of the score screen's lines, as the values are listed.
    static const int order[] = {ResultValues::PERFECTS, ResultValues::GREATS, ResultValues::GOODS,
                                ResultValues::BADS,     ResultValues::MISSES, ResultValues::MAX_COMBO,
                                ResultValues::SCORE};
    std::vector<std::string> names;
    for (int index : order)
        if (doubtful_[static_cast<size_t>(index)]) names.emplace_back(ValueName(index));
    return names;
}

Task AndroidOCR::RecognizeWithNeuralNetwork(Picture& texture, OnResultDelegate handler,
                                            bool shouldRotateTexture, bool debug) {
    // The bool becomes an engaged optional: false still means "cut, without turning", while the
    // nullopt passed by RecognizeStrip means "do not cut".
    return Recognize(texture, std::move(handler), shouldRotateTexture, debug);
}

Task AndroidOCR::RecognizeStrip(Picture& strip, OnResultDelegate handler, bool debug) {
    return Recognize(strip, std::move(handler), std::nullopt, debug);
}

Task AndroidOCR::Recognize(Picture& texture, OnResultDelegate handler, std::optional<bool> cutTurned,
                           bool debug) {
    LogInfo("OCR Recognize start, Texture size {0}x{1}", texture.width(), texture.height());
    Pass pass;
    pass.network = &flatNetwork;
    pass.debug = debug;
    pass.options = options;
    pass.cutTurned = cutTurned;
    // Doubt is the starting state, so a pass that runs no stages reports every value as doubtful.
    pass.reading.doubtful.fill(true);
    if (!HasNetwork()) {
        LogError("OCR: no digit network; every value stays unknown");
    } else {
        // The picture is moved, not copied, and handed back after the stages; the caller then
        // holds it as the stages left it. RunStages is a plain call, so the coroutine does not
        // suspend in between.
        pass.picture = std::move(texture);
        RunStages(STAGES, pass);
        texture = std::move(pass.picture);
        if (!pass.stopped)
            LogInfo("OCR read{3}; {0} lines{1}; {2} values in doubt", pass.reading.linesFound,
                    !pass.second      ? ""
                    : pass.secondUsed ? " in a second reading"
                                      : " (a second reading did not help)",
                    pass.reading.DoubtfulCount(), pass.reading.ToString());
    }
    // Set on every path, so flags from an earlier recognition do not linger.
    secondReadingRan_ = pass.second != nullptr;
    secondReadingUsed_ = pass.secondUsed;
    const Reading& reading = pass.reading;
    const int order[Reading::LINES] = {ResultValues::PERFECTS, ResultValues::GREATS, ResultValues::GOODS,
                                       ResultValues::BADS,     ResultValues::MISSES, ResultValues::MAX_COMBO,
                                       ResultValues::SCORE};
    for (int i = 0; i < Reading::LINES; ++i) {
        result_.array[static_cast<size_t>(order[i])] = reading.lines[static_cast<size_t>(i)].value;
        doubtful_[static_cast<size_t>(order[i])] = reading.doubtful[static_cast<size_t>(i)];
    }
    // Called last, so a handler may already ask for the doubtful names and second reading flags.
    // It receives a reference to result_, which the next recognition overwrites.
    if (handler) handler(result_);
    co_await NextFrame{};
}

}  // namespace steplog
