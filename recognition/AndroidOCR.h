#pragma once
// Score-screen recognition: turns a photo of the arcade's result screen into a ResultValues record.
// The photo is prepared (turned, cut to the framed central strip, shrunk to 400 pixels, contrasted),
// one box per character is found and grouped into text lines, the score screen's grid of eight
// lines completes the boxes that were missed, and every box is read by the digit network. The
// first seven lines, from the top down, are perfects, greats, goods, bads, misses, max combo and
// score. Checks put values in doubt, and a second reading, prepared and searched differently,
// reads a photo the first leaves values in doubt on.
//
// Each step is a stage of its own (Stage.h); the list of stages is in AndroidOCR.cpp. The
// methods here are the first reading's entry points and what the capture panels, the command
// line and the trainer use.
//
// Without a usable network file the recognizer still runs but reads nothing: every value is -1,
// and LoadError() tells why.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Task.h"
#include "platform/pictures/Picture.h"
#include "profile/ResultValues.h"
#include "recognition/BoxSearchStage.h"
#include "recognition/CharBox.h"
#include "recognition/ChecksStage.h"
#include "recognition/ColumnMendStage.h"
#include "recognition/DigitHolesStage.h"
#include "recognition/DigitWidthStage.h"
#include "recognition/GlyphAgreementStage.h"
#include "recognition/GridFillStage.h"
#include "recognition/MergeStage.h"
#include "recognition/NeuralNet.h"
#include "recognition/PrepareStage.h"
#include "recognition/ReadStage.h"
#include "recognition/Reading.h"
#include "recognition/SecondLookStage.h"
#include "recognition/SecondReadingStage.h"

namespace steplog {

using OnResultDelegate = std::function<void(const ResultValues& result)>;

class AndroidOCR {
public:
    static constexpr int numberWidth = ReadStage::numberWidth;  // digit image fed to the network
    static constexpr int numberHeight = ReadStage::numberHeight;
    static constexpr int NETWORK_INPUTS = ReadStage::NETWORK_INPUTS;
    static constexpr const char* NETWORK_FILE = "neuralNetwork.json";
    // The longer side a photo needs for recognition: readers of photo files may decode larger
    // JPEGs at a reduced scale down to this (LoadPicture's minLongSide). Chosen among 600, 800,
    // 1000 and 1400 on held-out photos of the generator from 2560x1440 to 4000x3000
    // (bench/recognition/RESULTS.md).
    static constexpr int PHOTO_LONG_SIDE = 1400;

    // Loads "neuralNetwork.json" from the resources folder.
    AndroidOCR();
    // Loads the network from the given file.
    explicit AndroidOCR(const std::filesystem::path& networkFile);
    // Uses a network built elsewhere (tests, the trainer).
    explicit AndroidOCR(NeuralNetwork::NeuralNet net);

    bool HasNetwork() const { return !flatNetwork.empty(); }
    const std::string& LoadError() const { return loadError_; }

    // --- Recognition
    // The routine the capture panels and the command line run: it prepares `texture` in place (the
    // caller keeps it alive until the task ends and passes a copy of a photo it still shows), reads
    // it, calls `handler` with the values and then waits one frame.
    Task RecognizeWithNeuralNetwork(Picture& texture, OnResultDelegate handler,
                                    bool shouldRotateTexture = true, bool debug = false);
    // The same for a strip already cut from its photo (CutStrip); an empty picture stands for a
    // photo that gives no strip.
    Task RecognizeStrip(Picture& strip, OnResultDelegate handler, bool debug = false);
    // Eight numbers, one per line of `words` (-1 for a line not found or not readable).
    std::vector<int> RecognizeNumbers(const Words& words, Picture& texture, bool debug);
    // The digit the network reads in one box of a prepared picture; -1 when the box cannot be read.
    // With `margin`, also how far the best output is ahead of the runner-up.
    int RecognizeDigit(const Picture& prepared, const CharBox& box, Picture& scratch,
                       double* margin = nullptr);
    // The first seven lines of `words` read digit by digit, with the checks on the values alone.
    Reading ReadLines(const Words& words, Picture& texture, bool debug);

    // --- What the last recognition found besides the values
    // The values (ResultValues indices) that failed a check or hold a doubtful digit.
    const std::array<bool, ResultValues::VALUES_COUNT>& Doubtful() const { return doubtful_; }
    // Their names as "recognize --json" writes them ("perfects", ..., "maxCombo", "score").
    std::vector<std::string> DoubtfulNames() const;
    static const char* ValueName(int resultValuesIndex);
    bool SecondReadingRan() const { return secondReadingRan_; }
    bool SecondReadingUsed() const { return secondReadingUsed_; }

    // --- Preparation shared with the command line and the network trainer (PrepareStage)
    // Turns (camera path), cuts the central strip, shrinks it to 400 pixels and contrasts it.
    // False (logged) when the picture is too small to give a strip.
    static bool PrepareTexture(Picture& texture, bool shouldRotateTexture);
    static bool CutStrip(Picture& texture, bool shouldRotateTexture) {
        return PrepareStage::CutStrip(texture, shouldRotateTexture);
    }
    static bool CutStrip(PicturePart& part, bool shouldRotateTexture) {
        return PrepareStage::CutStrip(part, shouldRotateTexture);
    }
    // The cut strip straight from a photo file, without the photo held whole (PrepareStage).
    static std::optional<Picture> DecodeStrip(std::string_view bytes, bool shouldRotateTexture) {
        return PrepareStage::DecodeStrip(bytes, PHOTO_LONG_SIDE, shouldRotateTexture);
    }
    static std::optional<Picture> LoadStrip(const std::filesystem::path& path, bool shouldRotateTexture) {
        return PrepareStage::LoadStrip(path, PHOTO_LONG_SIDE, shouldRotateTexture);
    }
    static PictureRegion StripRegion(int width, int height, bool shouldRotateTexture) {
        return PrepareStage::StripRegion(width, height, shouldRotateTexture);
    }
    // The first reading's boxes and lines of a prepared picture, completed by the grid when 7
    // lines or fewer were found; added boxes are outlined in red on the picture.
    static Words FindWords(Picture& texture);
    static std::vector<double> DigitInput(const Picture& prepared, const CharBox& box, Picture& scratch) {
        return ReadStage::DigitInput(prepared, box, scratch);
    }
    static int ParseDigits(const std::string& digits) { return ReadStage::ParseDigits(digits); }

    // --- The first reading's box search and grid (BoxSearchStage, GridFillStage)
    static Words FindWordsByBlobsSearch(const Picture& texture, bool debug);
    static void RemoveSignificantSizeDeviations(std::vector<CharBox>& rects) {
        BoxSearchStage::RemoveSignificantSizeDeviations(rects);
    }
    static void RemoveLoneRects(std::vector<CharBox>& rects) { BoxSearchStage::RemoveLoneRects(rects); }
    static Words GroupRectsToWords(const std::vector<CharBox>& rects) {
        return BoxSearchStage::GroupRectsToWords(rects);
    }
    static int MaxLettersForWord(int wordN) { return LinePositions(wordN); }
    static void FindExtraWordsInGrid(Words& words, Picture& texture) {
        GridFillStage::Fill(words, texture, false);
    }

    // The choices that the score screen does not fix (the defaults are those chosen).
    RecognitionOptions options;
    // The linked network when one was handed over (tests, the trainer); a network read from its
    // file exists only in the flat form that recognition evaluates.
    std::optional<NeuralNetwork::NeuralNet> neuralNetwork;
    NeuralNetwork::FlatNet flatNetwork;

private:
    ResultValues result_;
    // Cuts the strip first (turned when *cutTurned) unless `texture` is one already.
    Task Recognize(Picture& texture, OnResultDelegate handler, std::optional<bool> cutTurned, bool debug);
    void LoadNetwork(const std::filesystem::path& file);
    std::string loadError_;
    std::array<bool, ResultValues::VALUES_COUNT> doubtful_{};
    bool secondReadingRan_ = false;
    bool secondReadingUsed_ = false;
};

}  // namespace steplog
