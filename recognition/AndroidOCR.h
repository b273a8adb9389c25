#pragma once
// Score-screen recognition: turns a photo of the arcade's result screen into a ResultValues record.
// The photo is prepared (turned, cut to the framed central strip, shrunk to 400 pixels, contrasted),
// one box per character is found and grouped into text lines, the score screen's grid of eight
// lines completes the boxes that were missed, and every box is read by the digit network. The
// first seven lines, from the top down, are perfects, greats, goods, bads, misses, max combo and
// score.
//
// Without a usable network file the recognizer still runs but reads nothing: every value is -1,
// and LoadError() tells why.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Task.h"
#include "platform/pictures/Picture.h"
#include "profile/ResultValues.h"
#include "recognition/NeuralNet.h"

namespace steplog {

// A character box in picture coordinates: Y is its lower edge, Y + Height its upper edge.
struct CharBox {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    // "{X=1,Y=2,Width=3,Height=4}"
    std::string ToString() const;
    bool operator==(const CharBox& other) const = default;
};

using Word = std::vector<CharBox>;  // one text line, left to right
using Words = std::vector<Word>;    // lines, the highest first

// How the box search runs. The defaults are the first reading's search; the second reading
// (for photos the first cannot read completely and consistently) changes them.
struct BoxSearchOptions {
    // Boxes sharing at least half of the smaller one's area become their union (an outline the
    // edge map broke into two pieces).
    bool mergeOverlapping = false;
};

using OnResultDelegate = std::function<void(const ResultValues& result)>;

class AndroidOCR {
public:
    static constexpr int numberWidth = 23;  // digit image fed to the network
    static constexpr int numberHeight = 32;
    static constexpr int NETWORK_INPUTS = numberWidth * numberHeight;
    static constexpr const char* NETWORK_FILE = "neuralNetwork.json";

    // Loads "neuralNetwork.json" from the resources folder.
    AndroidOCR();
    // Loads the network from the given file.
    explicit AndroidOCR(const std::filesystem::path& networkFile);
    // Uses a network built elsewhere (tests, the trainer).
    explicit AndroidOCR(NeuralNetwork::NeuralNet net);

    bool HasNetwork() const { return neuralNetwork.has_value(); }
    const std::string& LoadError() const { return loadError_; }

    // --- Recognition
    // The routine the capture panels and the command line run: it prepares `texture` in place (the
    // caller keeps it alive until the task ends and passes a copy of a photo it still shows), reads
    // it, calls `handler` with the values and then waits one frame.
    Task RecognizeWithNeuralNetwork(Picture& texture, OnResultDelegate handler,
                                    bool shouldRotateTexture = true, bool debug = false);
    // Eight numbers, one per line (-1 for a line not found or not readable).
    std::vector<int> RecognizeNumbers(const Words& words, Picture& texture, bool debug);
    // The digit the network reads in one box of a prepared picture; -1 when the box cannot be read.
    int RecognizeDigit(const Picture& prepared, const CharBox& box, Picture& scratch);

    // --- Preparation shared with the network trainer
    // Turns (camera path), cuts the central strip, shrinks it to 400 pixels and contrasts it.
    // False (logged) when the picture is too small to give a strip.
    static bool PrepareTexture(Picture& texture, bool shouldRotateTexture);
    // The first steps of PrepareTexture: turned, cut and shrunk to 400 pixels, not yet contrasted.
    static bool CutStrip(Picture& texture, bool shouldRotateTexture);
    // The boxes and lines of a prepared picture, completed by the grid when 7 lines or fewer were
    // found; added boxes are outlined in red on the picture.
    static Words FindWords(Picture& texture);
    // The 736 network inputs of one box of a prepared picture (23 x 32 gray values, bottom row
    // first); empty when the box cannot be read.
    static std::vector<double> DigitInput(const Picture& prepared, const CharBox& box, Picture& scratch);
    // Decimal digits to a number; -1 for an empty text or one that does not fit 32 bits.
    static int ParseDigits(const std::string& digits);

    // --- Box search and grid
    static Words FindWordsByBlobsSearch(const Picture& texture, bool debug);
    static Words FindWordsByBlobsSearch(const Picture& texture, const BoxSearchOptions& options);
    // Boxes that share at least half of the smaller one's area become their union.
    static void MergeOverlappingRects(std::vector<CharBox>& rects);
    static void RemoveSignificantSizeDeviations(std::vector<CharBox>& rects);
    static void RemoveLoneRects(std::vector<CharBox>& rects);
    static Words GroupRectsToWords(const std::vector<CharBox>& rects);
    static int MaxLettersForWord(int wordN);
    static void FindExtraWordsInGrid(Words& words, Picture& texture);

    ResultValues result_;
    std::optional<NeuralNetwork::NeuralNet> neuralNetwork;
    NeuralNetwork::FlatNet flatNetwork;  // the same network laid out for fast evaluation

private:
    void LoadNetwork(const std::filesystem::path& file);
    std::string loadError_;
};

}  // namespace steplog
