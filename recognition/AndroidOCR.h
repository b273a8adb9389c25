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

#include <array>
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

// The mean vertical centre of a line's boxes (not for an empty line).
double LineMiddle(const Word& word);

// How the box search runs. The defaults are the first reading's search; the second reading
// (for photos the first cannot read completely and consistently) changes them.
struct BoxSearchOptions {
    // Boxes sharing at least half of the smaller one's area become their union (an outline the
    // edge map broke into two pieces).
    bool mergeOverlapping = false;
    // The blob size filter: heights from picture height / minHeightDivisor, widths up to picture
    // width / maxWidthDivisor.
    int minHeightDivisor = 20;
    int maxWidthDivisor = 6;
    // Boxes about two or three characters wide (neighbours whose outlines touch) are cut into
    // that many equal boxes before the size filters.
    bool splitWide = false;
    // The grid step takes a border column of narrow characters only (dropped as too narrow) as a
    // column of one line, whose pitch comes from the lines, instead of leaving the lines as found.
    bool narrowColumnFromLines = false;
    // Pieces of one character that the edge map split across its height (a thin stem whose edges
    // fade) are joined when together they make a box of the characters' size.
    bool joinSplitPieces = false;
    // A lone character box (a count whose padding zeros are too dim to be found) is kept when it
    // stands at the column's aligned edge, between the lines found above and below it.
    bool keepAlignedSingles = false;
    // Lines are mended to the column: boxes added where a line falls short of the column's
    // aligned edge or has a character's gap inside, a box past the edge taken out.
    bool alignToColumn = false;
    // The widest box kept, in median widths: a face's round 0 can be far wider than its 1.
    double maxWidthFactor = 1.2;
};

// The column the lines stand in, fitted to lines of two boxes or more: the aligned edge as a
// straight line over the height, and the characters' size and advance.
struct ColumnFit {
    bool rightAligned = true;
    double edgeAt0 = 0, edgeSlope = 0;  // the edge's x at height 0, and its change per pixel of height
    double width = 0, height = 0, advance = 0;
    bool Fit(const Words& words);  // false when fewer than three lines can be fitted
    double EdgeAt(double y) const;
    // How far the line reaches past the edge (negative: falls short of it).
    double Overhang(const Word& word) const;
    // Neighbours a character's width or more apart.
    bool HasGap(const Word& word) const;
};

// The digits read on one line and how sure the network was of them.
struct LineReading {
    std::string digits;          // as read, leading zeros included; empty when the line is missing
    int value = -1;              // the number, -1 when not read
    bool doubtfulDigit = false;  // some digit's output was not clearly ahead of the runner-up
    double leastMargin = 1;      // the smallest lead of a digit's output over its runner-up
    double middle = -1;          // the boxes' mean vertical centre in the strip; -1 when missing
    double height = 0;           // the boxes' mean height
};

// One reading of the seven values, in line order (perfects, greats, goods, bads, misses, max
// combo, score), with the values that failed a consistency check or hold a doubtful digit.
struct Reading {
    static constexpr int LINES = 7;
    std::array<LineReading, LINES> lines;
    std::array<bool, LINES> doubtful{};
    int linesFound = 0;  // lines the box search and the grid gave (up to eight)
    int DoubtfulCount() const;
    std::string ToString() const;
};

using OnResultDelegate = std::function<void(const ResultValues& result)>;

class AndroidOCR {
public:
    static constexpr int numberWidth = 23;  // digit image fed to the network
    static constexpr int numberHeight = 32;
    static constexpr int NETWORK_INPUTS = numberWidth * numberHeight;
    static constexpr const char* NETWORK_FILE = "neuralNetwork.json";
    // The longer side a photo needs for recognition: the strip, 0.9 of it, is then more than
    // twice the 400 pixels it is shrunk to. Readers of photo files may decode larger JPEGs at a
    // reduced scale down to this (LoadPicture's minLongSide).
    static constexpr int PHOTO_LONG_SIDE = 1000;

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
    // Eight numbers, one per line (-1 for a line not found or not readable).
    // The digit the network reads in one box of a prepared picture; -1 when the box cannot be read.
    // With `margin`, also how far the best output is ahead of the runner-up.
    int RecognizeDigit(const Picture& prepared, const CharBox& box, Picture& scratch,
                       double* margin = nullptr);
    // The first seven lines of `words` read digit by digit, checked (see CheckReading).
    Reading ReadLines(const Words& words, Picture& texture, bool debug);
    // Marks the values that fail a check: not read; more digits than the line's positions; a
    // score with a leading zero (the score is not padded); a max combo above the sum of the five
    // judgements (max combo and perfects, whose lost digit most often causes it); a doubtful digit.
    static void CheckReading(Reading& reading);
    // Lines whose boxes the grid added (none of them found by the search) are in doubt.
    static void MarkGridLines(const Words& found, const Words& words, Reading& reading);
    // Lines that fall short of the column's edge (right-aligned), reach past it, or have a gap.
    static void MarkColumnFaults(const Words& words, const Picture& texture, Reading& reading);
    static void AlignToColumn(Words& words, const Picture& texture);
    // The first reading with each value in doubt taken from the second reading, when the two
    // found the lines in the same places; false when they did not.
    static bool MergeReadings(const Reading& first, const Reading& second, Reading& merged);
    // A line of `words` next to which (within a character's advance) or inside which the
    // `candidates` hold a character-sized box that no box of the line covers: the first reading's
    // size filters dropped a character there (a "1" shorter than they allow, two digits whose
    // outlines touch), and the line's value is in doubt.
    // How many rows are missing before each line of `words` (0 for the first): a line that stands
    // about two or more row pitches below the one above has lines missing between them.
    static std::vector<int> MissingRowsBefore(const Words& words);
    // Lines after a missing one moved up into its place: their values are in doubt.
    static void MarkMissingLines(const Words& words, Reading& reading);
    // Empty lines where rows are missing, so that the lines below keep their places (second reading).
    static void InsertMissingLines(Words& words);
    static void MarkDroppedCharacters(const Words& words, const Words& candidates, Reading& reading);
    // A digit is doubtful when its output leads the runner-up by less than this (0.5 read more
    // values right than 0.3 on the generator's held-out photos and on the validation photos).
    static constexpr double DOUBTFUL_MARGIN = 0.5;

    // --- What the last recognition found besides the values
    // The values (ResultValues indices) that failed a check or hold a doubtful digit.
    const std::array<bool, ResultValues::VALUES_COUNT>& Doubtful() const { return doubtful_; }
    // Their names as "recognize --json" writes them ("perfects", ..., "maxCombo", "score").
    std::vector<std::string> DoubtfulNames() const;
    static const char* ValueName(int resultValuesIndex);
    bool SecondReadingRan() const { return secondReadingRan_; }
    bool SecondReadingUsed() const { return secondReadingUsed_; }

    // --- Preparation shared with the network trainer
    // Turns (camera path), cuts the central strip, shrinks it to 400 pixels and contrasts it.
    // False (logged) when the picture is too small to give a strip.
    static bool PrepareTexture(Picture& texture, bool shouldRotateTexture);
    // The first steps of PrepareTexture: turned, cut and shrunk to 400 pixels, not yet contrasted.
    static bool CutStrip(Picture& texture, bool shouldRotateTexture);
    // The part of a width x height picture that CutStrip reads (the whole picture when it cuts no
    // strip), for a reader of photo files that decodes only that part (LoadPicture's region).
    static PictureRegion StripRegion(int width, int height, bool shouldRotateTexture);
    // CutStrip for a part of a photo that holds that region (LoadPicturePart): the same strip as
    // from the whole photo, left in part.picture.
    static bool CutStrip(PicturePart& part, bool shouldRotateTexture);
    // The second reading's preparation of a cut strip: the brightness as the largest channel (a
    // saturated blue or red digit is as bright as a white one), its levels stretched from the
    // strip's background to its brightest characters, then the first reading's cut-off, blur and
    // contrast.
    static void PrepareSecondReading(Picture& strip);
    // Its first step: gray from the largest channel, stretched from the background to the
    // brightest characters.
    static void StretchLargestChannel(Picture& strip);
    static const BoxSearchOptions& SecondReadingSearch();
    // The boxes and lines of a prepared picture with the given search, completed by the grid.
    static Words FindWords(Picture& texture, const BoxSearchOptions& options);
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
    static void JoinSplitPieces(std::vector<CharBox>& rects, std::vector<CharBox> pieces);
    // Cuts boxes whose width is a whole multiple (2 or 3) of the median width of the boxes as tall
    // as the median height into that many equal boxes.
    static void SplitWideRects(std::vector<CharBox>& rects);
    // Boxes wider than maxWidthFactor times the median width, narrower than a quarter of it, or
    // off the median height by more than a fifth go.
    static void RemoveSignificantSizeDeviations(std::vector<CharBox>& rects, double maxWidthFactor = 1.2);
    static void RemoveLoneRects(std::vector<CharBox>& rects);
    static void RestoreAlignedSingles(std::vector<CharBox>& rects, const std::vector<CharBox>& lone);
    static Words GroupRectsToWords(const std::vector<CharBox>& rects);
    static int MaxLettersForWord(int wordN);
    static void FindExtraWordsInGrid(Words& words, Picture& texture);
    static void FindExtraWordsInGrid(Words& words, Picture& texture, const BoxSearchOptions& options);

    ResultValues result_;
    // The linked network when one was handed over (tests, the trainer); a network read from its
    // file exists only in the flat form that recognition evaluates.
    std::optional<NeuralNetwork::NeuralNet> neuralNetwork;
    NeuralNetwork::FlatNet flatNetwork;

private:
    // Cuts the strip first (turned when *cutTurned) unless `texture` is one already.
    Task Recognize(Picture& texture, OnResultDelegate handler, std::optional<bool> cutTurned, bool debug);
    void LoadNetwork(const std::filesystem::path& file);
    std::string loadError_;
    std::array<bool, ResultValues::VALUES_COUNT> doubtful_{};
    bool secondReadingRan_ = false;
    bool secondReadingUsed_ = false;
};

}  // namespace steplog
