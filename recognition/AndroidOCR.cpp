/*
 * Reads the seven values of a score screen from a photo: a centred strip is cut out and filtered,
 * boxes around characters are grouped into lines, and a neural network names the digit in each
 * box. Checks within and across lines then mark values as doubtful. If any is in doubt, the
 * untouched colour strip is prepared and searched in another way, and the second reading or a
 * merge of both can replace the first. Lines are numbered from perfects (0) to score (6), and -1
 * stands for an unknown value. The latest run's outcome stays in result_ and doubtful_.
 */
#include "recognition/AndroidOCR.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "recognition/TextureTools.h"

namespace steplog {

AndroidOCR::AndroidOCR() : AndroidOCR(ResourcesDirectory() / NETWORK_FILE) {}

AndroidOCR::AndroidOCR(const std::filesystem::path& networkFile) {
    LoadNetwork(networkFile);
}

// flatNetwork is built from neuralNetwork, so neuralNetwork has to be declared before it: members
// are initialised in the order of their declaration, whatever the order here.
AndroidOCR::AndroidOCR(NeuralNetwork::NeuralNet net)
    : neuralNetwork(std::move(net)), flatNetwork(*neuralNetwork) {}

// A failure does not throw: it is logged, its reason stays in loadError_ and flatNetwork is not
// assigned, so the object can still be used but reads nothing.
void AndroidOCR::LoadNetwork(const std::filesystem::path& file) {
    LogInfo("OCR Loading neural network");
    auto fail = [&](std::string why) {
        loadError_ = fmt::format("the digit network \"{}\" cannot be used: {}", file.string(), why);
        LogError("OCR: {0}; recognition reads no values", loadError_);
    };
    auto text = ReadFile(file, 64u * 1024 * 1024);
    if (!text) return fail("the file cannot be read");
    std::string why;
    auto backup = NeuralNetwork::JsonNetBackup::Read(*text, &why);
    if (!backup) return fail(why);
    // Read can return a network and still give a reason against it; such a network is refused as
    // well.
    if (!why.empty()) return fail(why);
    if (!backup->CanCreate(&why)) return fail(why);
    // DigitInput builds exactly NETWORK_INPUTS values, and the index of the strongest output is
    // taken as the digit itself, so a network of another shape could not be used even if it loads.
    if (backup->InputSize != NETWORK_INPUTS || backup->OutputSize != 10)
        return fail(fmt::format("it has {} inputs and {} outputs, not {} and 10", backup->InputSize,
                                backup->OutputSize, NETWORK_INPUTS));
    // Recognition only evaluates: the flat form is built straight from the file.
    flatNetwork = NeuralNetwork::FlatNet(std::move(*backup));
}

// Gives -1 for anything that is not a plain number within int. Ten digits are at most
// 9,999,999,999, which long long holds, so the range can be tested at the end: "2147483647" passes
// and "2147483648" gives -1. Leading zeros count towards the ten digits but not the value, so
// "0012" gives 12.
int AndroidOCR::ParseDigits(const std::string& digits) {
    if (digits.empty() || digits.size() > 10) return -1;
    long long v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v > 2147483647LL ? -1 : static_cast<int>(v);
}

bool AndroidOCR::PrepareTexture(Picture& texture, bool shouldRotateTexture) {
    if (!CutStrip(texture, shouldRotateTexture)) return false;
    TextureTools::SmoothBrightnessCutoff(texture, 140);
    TextureTools::Blur(texture, 2);
    TextureTools::AdaptiveContrasting(texture, 2);
    return true;
}

namespace {

// The strip in the turned picture: its left and bottom edges and its size.
struct StripRect {
    int left = 0, bottom = 0, width = 0, height = 0;
};

// The strip is centred, takes 90 % of the height and is 3:7 in shape. A 4000x3000 picture that is
// to be turned counts as 3000 wide and 4000 high: height 3600, width 3600 * 3 / 7 = 1542, left
// 729, bottom 200. In a narrow picture left becomes negative, which the callers test for.
StripRect StripOf(int pictureWidth, int pictureHeight, bool shouldRotateTexture) {
    const int w = shouldRotateTexture ? pictureHeight : pictureWidth;
    const int h = shouldRotateTexture ? pictureWidth : pictureHeight;
    StripRect r;
    r.height = static_cast<int>(std::nearbyint(static_cast<float>(h) * 0.9f));
    r.width = r.height * 3 / 7;
    r.left = static_cast<int>(std::nearbyint(static_cast<float>(w - r.width) * 0.5f));
    r.bottom = static_cast<int>(std::nearbyint(static_cast<float>(h - r.height) * 0.5f));
    return r;
}

}  // namespace

bool AndroidOCR::CutStrip(Picture& texture, bool shouldRotateTexture) {
    // The strip is cut from the turned picture and shrunk; reading only the pixels the shrinking
    // needs gives the same picture as turning, cutting and scaling the whole photo.
    const StripRect r = StripOf(texture.width(), texture.height(), shouldRotateTexture);
    // A strip wider than the picture shows as a negative left edge: 300x1000 gives a strip 385
    // wide and left -42. The picture is refused before it is touched.
    if (r.width < 2 || r.height < 2 || r.left < 0) {
        LogError("OCR: a {0}x{1} picture is too small or too narrow for the strip",
                 shouldRotateTexture ? texture.height() : texture.width(),
                 shouldRotateTexture ? texture.width() : texture.height());
        return false;
    }
    return TextureTools::CutAndScale(texture, shouldRotateTexture, r.left, r.bottom, r.width, r.height, 400);
}

// The strip is worked out from the full picture's size, not the part's, so that a part gives the
// same strip as the whole photo; only the corner is then moved into the part's own coordinates.
bool AndroidOCR::CutStrip(PicturePart& part, bool shouldRotateTexture) {
    const StripRect r = StripOf(part.fullWidth, part.fullHeight, shouldRotateTexture);
    if (r.width < 2 || r.height < 2 || r.left < 0) {
        LogError("OCR: a {0}x{1} picture is too small or too narrow for the strip",
                 shouldRotateTexture ? part.fullHeight : part.fullWidth,
                 shouldRotateTexture ? part.fullWidth : part.fullHeight);
        return false;
    }
    // The same rectangle in the turned part: turned part pixel (X', Y') is part pixel
    // (partWidth - 1 - Y', X'), and part pixel (x, y) is picture pixel (x + x0, y + y0).
    const PictureRegion& in = part.region;
    // For the turned 4000x3000 picture StripRegion gives x 200 to 3800 and y 729 to 2271. A part
    // of just that region has left 729 - 729 = 0 and bottom 200 - (4000 - 3800) = 0, so the strip
    // fills it.
    const int left = shouldRotateTexture ? r.left - in.y0 : r.left - in.x0;
    const int bottom = shouldRotateTexture ? r.bottom - (part.fullWidth - in.x1) : r.bottom - in.y0;
    return TextureTools::CutAndScale(part.picture, shouldRotateTexture, left, bottom, r.width, r.height, 400);
}

// The part of the unturned picture that CutStrip needs, with x1 and y1 just past its last pixels.
// Where no strip fits, the whole picture is returned, and CutStrip then refuses it with its error
// line.
PictureRegion AndroidOCR::StripRegion(int width, int height, bool shouldRotateTexture) {
    const StripRect r = StripOf(width, height, shouldRotateTexture);
    if (r.width < 2 || r.height < 2 || r.left < 0) return {0, 0, width, height};
    // Turned pixel (X, Y) is picture pixel (width - 1 - Y, X).
    if (shouldRotateTexture) return {width - r.bottom - r.height, r.left, width - r.bottom, r.left + r.width};
    return {r.left, r.bottom, r.left + r.width, r.bottom + r.height};
}

Words AndroidOCR::FindWords(Picture& texture) {
    Words words = FindWordsByBlobsSearch(texture, false);
    // The grid also runs when exactly seven lines were found; only eight or more leave it out.
    if (words.size() <= 7) FindExtraWordsInGrid(words, texture);
    return words;
}

Words AndroidOCR::FindWords(Picture& texture, const BoxSearchOptions& options) {
    Words words = FindWordsByBlobsSearch(texture, options);
    if (words.size() <= 7) FindExtraWordsInGrid(words, texture, options);
    // Alignment comes last so that it also sees the boxes the grid added.
    if (options.alignToColumn) AlignToColumn(words, texture);
    return words;
}

// Built once, on first use, and shared by two callers: the second reading searches with it, and
// the first uses it on its own picture to look for characters it dropped.
const BoxSearchOptions& AndroidOCR::SecondReadingSearch() {
    static const BoxSearchOptions options = [] {
        BoxSearchOptions o;
        o.mergeOverlapping = true;
        o.minHeightDivisor = 30;
        o.maxWidthDivisor = 2;
        o.splitWide = true;
        o.narrowColumnFromLines = true;
        o.joinSplitPieces = true;
        o.keepAlignedSingles = true;
        o.alignToColumn = true;
        o.maxWidthFactor = 1.6;
        return o;
    }();
    return options;
}

void AndroidOCR::PrepareSecondReading(Picture& strip) {
    // The stretch has to come first: the cutoff works with a fixed 140, so the levels must already
    // be spread over 0 to 255 when it runs.
    StretchLargestChannel(strip);
    TextureTools::SmoothBrightnessCutoff(strip, 140);
    TextureTools::Blur(strip, 2);
    TextureTools::AdaptiveContrasting(strip, 2);
}

void AndroidOCR::StretchLargestChannel(Picture& strip) {
    auto& px = strip.Pixels32();
    if (px.empty()) return;
    std::array<int, 256> histogram{};
    for (Rgba8& p : px) {
        // The largest channel keeps a coloured character as bright as a white one: (200, 40, 40)
        // becomes grey 200.
        const uint8_t m = std::max({p.r, p.g, p.b});
        p = {m, m, m, p.a};
        ++histogram[m];
    }
    // The background is most of the strip, the characters a small part of it: the median level
    // stands for the background and the level that only the brightest 2 % exceed for the
    // characters.
    auto level = [&](double fraction) {
        const auto wanted = static_cast<long>(fraction * static_cast<double>(px.size()));
        long seen = 0;
        for (int v = 0; v < 256; ++v) {
            seen += histogram[static_cast<size_t>(v)];
            if (seen > wanted) return v;
        }
        return 255;
    };
    // With a median of 40 and a bright level of 200, 40 and below become 0, 120 becomes 80 * 255 /
    // 160 = 127, and 200 and above 255. The least distance of 16 avoids a division by zero on an
    // even strip and limits how far faint noise is amplified.
    const int lo = level(0.5), hi = std::max(level(0.98), lo + 16);
    std::array<uint8_t, 256> stretched{};
    for (int v = 0; v < 256; ++v)
        stretched[static_cast<size_t>(v)] =
            static_cast<uint8_t>(std::clamp((v - lo) * 255 / (hi - lo), 0, 255));
    for (Rgba8& p : px) {
        // The first pass made the three channels equal, so red alone gives the level.
        const uint8_t e = stretched[p.r];
        p = {e, e, e, p.a};
    }
}

// Turns one box into the network's input values; an empty vector means it could not be read. The
// scratch picture is resized and written in full here, so it can be passed from box to box without
// clearing.
std::vector<double> AndroidOCR::DigitInput(const Picture& prepared, const CharBox& box, Picture& scratch) {
    CharBox b = box;
    // A margin of one pixel is added on all four sides or on none: a 10x20 box at (5, 5) becomes
    // 12x22 at (4, 4), while one touching the picture's edge stays as it is, since growing it
    // would leave the picture.
    if (b.X > 0 && b.Y > 0 && b.X + b.Width < prepared.width() && b.Y + b.Height < prepared.height())
        b = {b.X - 1, b.Y - 1, b.Width + 2, b.Height + 2};
    if (b.Width < 1 || b.Height < 2 || !prepared.ContainsBlock(b.X, b.Y, b.Width, b.Height)) {
        LogError("OCR: box {0} cannot be read from the {1}x{2} picture", b.ToString(), prepared.width(),
                 prepared.height());
        return {};
    }
    int imageWidth = b.Width, offset = 0;
    const float ratio = static_cast<float>(b.Width) / static_cast<float>(b.Height);
    // A box much narrower than the input shape, such as a "1", is centred on black instead of
    // being stretched to full width, which would distort it. For an input of 20x30, taken as an
    // example, a 6x30 box has ratio 0.2, below 0.5, so the image becomes 20 wide with the box at
    // offset 7. Wider boxes are simply scaled.
    if (static_cast<float>(numberWidth) * 0.75f / static_cast<float>(numberHeight) > ratio) {
        const float fw = static_cast<float>(b.Height * numberWidth) / static_cast<float>(numberHeight);
        imageWidth = static_cast<int>(fw);
        offset = static_cast<int>(fw - static_cast<float>(b.Width)) / 2;
    }
    scratch.Resize(imageWidth, b.Height);
    const Rgba8 black{0, 0, 0, 255};
    for (int y = 0; y < b.Height; ++y) {
        for (int x = 0; x < imageWidth; ++x) {
            const int sx = x - offset;
            scratch.SetPixel32(x, y,
                               sx >= 0 && sx < b.Width ? prepared.GetPixel32(b.X + sx, b.Y + y) : black);
        }
    }
    if (!TextureTools::BilinearThreadedScale(scratch, numberWidth, numberHeight)) return {};
    std::vector<double> input(static_cast<size_t>(NETWORK_INPUTS));
    const auto& px = scratch.Pixels32();
    // The pixels are read without a bounds check, so NETWORK_INPUTS must not exceed numberWidth
    // times numberHeight.
    for (size_t i = 0; i < input.size(); ++i) {
        const Color c = ToColor(px[i]);
        input[i] = static_cast<double>(0.299f * c.r + 0.587f * c.g + 0.114f * c.b);
    }
    return input;
}

// Gives the index of the strongest output, the lower digit on a tie, or -1 when there is no
// network or the box cannot be read. The margin is written only on success, so the caller sets it
// beforehand.
int AndroidOCR::RecognizeDigit(const Picture& prepared, const CharBox& box, Picture& scratch,
                               double* margin) {
    if (!HasNetwork()) return -1;
    const std::vector<double> input = DigitInput(prepared, box, scratch);
    if (input.empty()) return -1;
    const std::vector<double> outputs = flatNetwork.Compute(input);
    int best = 0;
    for (size_t i = 1; i < outputs.size(); ++i)
        if (outputs[i] > outputs[static_cast<size_t>(best)]) best = static_cast<int>(i);
    // The margin is the lead over the second strongest output: 0.9 against 0.3 gives 0.6. Outputs
    // below zero count as 0 for the runner-up.
    if (margin) {
        double runnerUp = 0;
        for (size_t i = 0; i < outputs.size(); ++i)
            if (static_cast<int>(i) != best) runnerUp = std::max(runnerUp, outputs[i]);
        *margin = outputs[static_cast<size_t>(best)] - runnerUp;
    }
    return best;
}

std::string Reading::ToString() const {
    // The lines as read, a doubtful one marked with a question mark.
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text +=
            " " + (lines[i].digits.empty() ? std::string("-") : lines[i].digits) + (doubtful[i] ? "?" : "");
    return text;
}

int Reading::DoubtfulCount() const {
    return static_cast<int>(std::count(doubtful.begin(), doubtful.end(), true));
}

// Reads the boxes of each line into digits, a value and a position, then runs the checks. A line
// with no boxes gets the value -1 and is therefore doubtful.
Reading AndroidOCR::ReadLines(const Words& words, Picture& texture, bool debug) {
    Picture scratch;
    Reading reading;
    // Up to eight lines are counted although only Reading::LINES are read, so the count can show
    // that one too many was found.
    for (size_t i = 0; i < std::min<size_t>(words.size(), 8); ++i) reading.linesFound += !words[i].empty();
    const size_t lines = std::min<size_t>(words.size(), Reading::LINES);
    for (size_t i = 0; i < lines; ++i) {
        const Word& word = words[i];
        LineReading& line = reading.lines[i];
        bool readable = true;
        for (const CharBox& box : word) {
            double margin = 0;
            const int digit = RecognizeDigit(texture, box, scratch, &margin);
            if (digit < 0) {
                // One unreadable box makes the whole value unknown, because dropping a digit would
                // give a plausible but wrong number: 4, unreadable, 2 keeps the digits "42" for
                // the log but the value -1.
                readable = false;
            } else {
                line.digits += static_cast<char>('0' + digit);
                line.doubtfulDigit = line.doubtfulDigit || margin < DOUBTFUL_MARGIN;
                line.leastMargin = std::min(line.leastMargin, margin);
            }
        }
        line.value = readable ? ParseDigits(line.digits) : -1;
        if (!word.empty()) {
            double heights = 0;
            for (const CharBox& box : word) heights += box.Height;
            line.middle = LineMiddle(word);
            line.height = heights / static_cast<double>(word.size());
        }
        if (debug)
            for (const CharBox& box : word)
                TextureTools::DrawRect(texture, box.X, box.Y, box.Width, box.Height, Color(0, 1, 0, 1));
    }
    CheckReading(reading);
    return reading;
}

// Sets every doubt mark afresh from the values, so marks from other checks must be added after it;
// those checks only ever add.
void AndroidOCR::CheckReading(Reading& reading) {
    auto& d = reading.doubtful;
    for (int i = 0; i < Reading::LINES; ++i) {
        const LineReading& line = reading.lines[static_cast<size_t>(i)];
        d[static_cast<size_t>(i)] = line.value < 0 || line.doubtfulDigit ||
                                    static_cast<int>(line.digits.size()) > MaxLettersForWord(i);
    }
    const LineReading& score = reading.lines[6];
    // A score of a single "0" is valid, but a longer one starting with 0 points to a misread
    // digit.
    if (score.digits.size() > 1 && score.digits[0] == '0') d[6] = true;
    long long judgements = 0;
    bool allKnown = true;
    for (int i = 0; i < 5; ++i) {
        judgements += reading.lines[static_cast<size_t>(i)].value;
        allKnown = allKnown && reading.lines[static_cast<size_t>(i)].value >= 0;
    }
    // The combo cannot exceed the sum of the five judgements: 300, 20, 5, 0 and 3 give 328, so a
    // combo of 400 puts both itself and the perfects in doubt. One unknown judgement makes the sum
    // meaningless, and the test is left out.
    if (allKnown && reading.lines[5].value > judgements) d[5] = d[0] = true;
}

// Takes the better of two readings line by line. Returns false, with merged untouched, when their
// lines do not correspond.
bool AndroidOCR::MergeReadings(const Reading& first, const Reading& second, Reading& merged) {
    // Both readings cut the same strip, so a line found by both stands at the same height in
    // both; one line found in other places means the two numbered the lines differently.
    for (int i = 0; i < Reading::LINES; ++i) {
        const LineReading& a = first.lines[static_cast<size_t>(i)];
        const LineReading& b = second.lines[static_cast<size_t>(i)];
        // A line that one reading lacks has no position to compare and does not speak against the
        // match.
        if (a.middle < 0 || b.middle < 0) continue;
        // With line heights of 20 and 24 the middles may lie up to 12 pixels apart.
        if (std::fabs(a.middle - b.middle) > 0.5 * std::max(a.height, b.height)) return false;
    }
    merged = first;
    // A value in doubt in both keeps the first's, unless the first could not read it at all.
    // Two sure readings that disagree put the value in doubt, and the one whose least sure digit
    // is surer stands.
    std::array<bool, Reading::LINES> disagree{};
    for (int i = 0; i < Reading::LINES; ++i) {
        const size_t k = static_cast<size_t>(i);
        const LineReading& a = first.lines[k];
        const LineReading& b = second.lines[k];
        if (first.doubtful[k] && (!second.doubtful[k] || (a.value < 0 && b.value >= 0))) {
            merged.lines[k] = b;
        } else if (!first.doubtful[k] && !second.doubtful[k] && a.value != b.value && b.value >= 0) {
            disagree[k] = true;
            if (b.leastMargin > a.leastMargin) merged.lines[k] = b;
        }
    }
    // CheckReading overwrites the marks, including those the grid, gap and column checks gave the
    // first reading, so they are saved here and added again below.
    const std::array<bool, Reading::LINES> before = merged.doubtful;
    CheckReading(merged);
    // A value stays in doubt where neither reading was sure of it; the checks across lines are
    // made again on the merged values.
    for (int i = 0; i < Reading::LINES; ++i) {
        const size_t k = static_cast<size_t>(i);
        // A doubt of the first reading is dropped only where the second was sure; the checks
        // across lines can still bring it back.
        const bool taken = first.doubtful[k] && !second.doubtful[k];  // a value both doubt stays in doubt
        merged.doubtful[k] = merged.doubtful[k] || (before[k] && !taken) || disagree[k];
    }
    return true;
}

// For each line, estimates how many rows are missing between it and the line before. Middles fall
// from line to line: 300, 260, 180, 140 give gaps 40, 80, 40, a pitch of 40, and one missing row
// before the third line.
std::vector<int> AndroidOCR::MissingRowsBefore(const Words& words) {
    std::vector<int> missing(words.size(), 0);
    std::vector<double> middles;
    for (const Word& word : words) middles.push_back(word.empty() ? 0 : LineMiddle(word));
    std::vector<double> gaps;
    for (size_t i = 1; i < words.size(); ++i)
        if (!words[i].empty() && !words[i - 1].empty()) gaps.push_back(middles[i - 1] - middles[i]);
    // A single gap has nothing to be compared with, so no row is reported missing.
    if (gaps.size() < 2) return missing;
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double pitch = sorted[(sorted.size() - 1) / 2];  // the lower median: most gaps are one row
    if (!(pitch > 0)) return missing;
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i].empty() || words[i - 1].empty()) continue;
        const double rows = (middles[i - 1] - middles[i]) / pitch;
        // The limit of 1.6 allows for uneven spacing: 1.55 rows count as neighbours, while 1.7
        // rounds to 2 and gives one missing row.
        if (rows > 1.6) missing[i] = static_cast<int>(std::lround(rows)) - 1;
    }
    return missing;
}

void AndroidOCR::MarkMissingLines(const Words& words, Reading& reading) {
    const std::vector<int> missing = MissingRowsBefore(words);
    bool shifted = false;
    for (size_t i = 0; i < std::min<size_t>(missing.size(), Reading::LINES); ++i) {
        // A missing row moves every later line into the wrong place, so all lines from the first
        // gap on are doubtful, not just the one after it.
        shifted = shifted || missing[i] > 0;
        if (shifted) reading.doubtful[i] = true;
    }
}

// Puts empty lines where rows are missing, so that later lines return to their own numbers. It has
// to run before ReadLines, which goes by position; an inserted line reads as -1.
void AndroidOCR::InsertMissingLines(Words& words) {
    const std::vector<int> missing = MissingRowsBefore(words);
    Words out;
    for (size_t i = 0; i < words.size(); ++i) {
        for (int k = 0; k < missing[i] && out.size() < 8; ++k) out.emplace_back();
        out.push_back(words[i]);
    }
    words = std::move(out);
}

void AndroidOCR::MarkGridLines(const Words& found, const Words& words, Reading& reading) {
    // The grid places a box where it expects a character and outlines it in the picture read;
    // a line the search found none of stands on the grid's guess alone.
    std::vector<CharBox> all;
    for (const Word& word : found) all.insert(all.end(), word.begin(), word.end());
    const size_t lines = std::min<size_t>(words.size(), Reading::LINES);
    for (size_t i = 0; i < lines; ++i) {
        int added = 0;
        // A box that equals none of the searched ones came from the grid, so the found lines must
        // be copied before the grid runs.
        for (const CharBox& r : words[i]) added += std::find(all.begin(), all.end(), r) == all.end();
        // A line with at least one searched box is not marked here.
        if (added > 0 && added == static_cast<int>(words[i].size())) reading.doubtful[i] = true;
    }
}

// Marks lines next to which, or between whose boxes, the more generous search sees a character
// that the line does not contain. The candidates must come from the same picture, as positions are
// compared directly.
void AndroidOCR::MarkDroppedCharacters(const Words& words, const Words& candidates, Reading& reading) {
    std::vector<int> widths;
    for (const Word& word : words)
        for (const CharBox& r : word) widths.push_back(r.Width);
    if (widths.empty()) return;
    std::sort(widths.begin(), widths.end());
    // The reach beyond either end of a line is 1.3 times the median box width: with boxes 20 wide,
    // 26 pixels.
    const double advance = 1.3 * widths[widths.size() / 2];
    const size_t lines = std::min<size_t>(words.size(), Reading::LINES);
    for (size_t i = 0; i < lines; ++i) {
        const Word& word = words[i];
        if (word.empty()) continue;
        int y0 = word[0].Y, y1 = word[0].Y + word[0].Height, x0 = word[0].X, x1 = word[0].X + word[0].Width;
        for (const CharBox& r : word) {
            y0 = std::min(y0, r.Y);
            y1 = std::max(y1, r.Y + r.Height);
            x0 = std::min(x0, r.X);
            x1 = std::max(x1, r.X + r.Width);
        }
        for (const Word& other : candidates) {
            for (const CharBox& c : other) {
                const double cx = c.X + c.Width * 0.5, cy = c.Y + c.Height * 0.5;
                // Only candidates whose centre lies within the line's height and no further out
                // than one character's reach can belong to it.
                if (!(cy > y0 && cy < y1) || cx < x0 - advance || cx > x1 + advance) continue;
                bool covered = false;
                for (const CharBox& r : word) {
                    const double rx = r.X + r.Width * 0.5;
                    // Either centre inside the other's width counts as the same character, so a
                    // box cut wider or narrower by one search is not taken for a dropped one.
                    covered = covered || (cx > r.X && cx < r.X + r.Width) || (rx > c.X && rx < c.X + c.Width);
                }
                if (!covered) reading.doubtful[i] = true;
            }
        }
        // A box the grid placed half a character off the one the search finds there reads a
        // piece of two characters.
        for (const CharBox& r : word) {
            const double rx0 = r.X, rx1 = r.X + r.Width, ry = r.Y + r.Height * 0.5;
            for (const Word& other : candidates) {
                for (const CharBox& c : other) {
                    const double overlap = std::min(rx1, c.X + c.Width * 1.0) - std::max(rx0, c.X * 1.0);
                    // Boxes that share less than half of the narrower one's width are neighbours,
                    // not the same column.
                    if (overlap < 0.5 * std::min(r.Width, c.Width)) continue;
                    const double dy = std::fabs(c.Y + c.Height * 0.5 - ry);
                    // For two boxes 40 high, centres 10 pixels apart or less show the same
                    // character and 30 or more another line; only offsets in between make the line
                    // doubtful.
                    if (dy > 0.25 * r.Height && dy < 0.75 * (r.Height + c.Height) * 0.5)
                        reading.doubtful[i] = true;
                }
            }
        }
    }
}

// Indexed by the constants of ResultValues, not by line number; an index out of range gives an
// empty string, never null.
const char* AndroidOCR::ValueName(int index) {
    static const char* names[ResultValues::VALUES_COUNT] = {"score", "maxCombo", "misses",  "bads",
                                                            "goods", "greats",   "perfects"};
    return index >= 0 && index < ResultValues::VALUES_COUNT ? names[index] : "";
}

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
    return Recognize(texture, std::move(handler), shouldRotateTexture, debug);
}

// The picture is already the strip, so nothing is cut; it is still filtered in place.
Task AndroidOCR::RecognizeStrip(Picture& strip, OnResultDelegate handler, bool debug) {
    return Recognize(strip, std::move(handler), std::nullopt, debug);
}

// Runs the readings, picks one and passes its values to the handler. The handler is called even
// when nothing could be read. The picture is held by reference and changed, so it has to live
// until then.
Task AndroidOCR::Recognize(Picture& texture, OnResultDelegate handler, std::optional<bool> cutTurned,
                           bool debug) {
    LogInfo("OCR Recognize start, Texture size {0}x{1}", texture.width(), texture.height());
    Reading reading;
    // Starting with every value in doubt means that a missing network or a strip that cannot be
    // cut ends with all values doubtful.
    reading.doubtful.fill(true);
    secondReadingRan_ = secondReadingUsed_ = false;
    if (!HasNetwork()) {
        LogError("OCR: no digit network; every value stays unknown");
    } else if (cutTurned ? CutStrip(texture, *cutTurned) : !texture.empty()) {
        Picture strip = texture;  // the colour strip, kept for a second reading
        TextureTools::SmoothBrightnessCutoff(texture, 140);
        TextureTools::Blur(texture, 2);
        TextureTools::AdaptiveContrasting(texture, 2);
        Words words = FindWordsByBlobsSearch(texture, false);
        // The second reading's search on the same picture, before the grid outlines any box,
        // shows characters that the first reading's filters dropped.
        const Words candidates = FindWordsByBlobsSearch(texture, SecondReadingSearch());
        // Kept apart from words, which the grid may add to, so that MarkGridLines can tell the two
        // kinds of boxes apart.
        const Words found = words;
        if (words.size() <= 7) FindExtraWordsInGrid(words, texture);
        reading = ReadLines(words, texture, debug);
        // These checks follow ReadLines because it resets the marks; each needs only the boxes,
        // the picture or the lines, and adds to what is there.
        MarkGridLines(found, words, reading);
        MarkDroppedCharacters(words, candidates, reading);
        MarkMissingLines(words, reading);
        MarkColumnFaults(words, texture, reading);
        LogInfo("OCR first reading{0}", reading.ToString());
        // A photo the first reading reads completely and consistently keeps its answer; otherwise
        // a second reading, prepared and searched differently, replaces it when it leaves fewer
        // values in doubt.
        if (reading.DoubtfulCount() > 0) {
            secondReadingRan_ = true;
            PrepareSecondReading(strip);
            Words secondWords = FindWords(strip, SecondReadingSearch());
            // Here the gaps are filled before reading, where the first reading only marks the
            // lines after them; the merge can then compare the lines by height.
            InsertMissingLines(secondWords);
            Reading second = ReadLines(secondWords, strip, debug);
            MarkColumnFaults(secondWords, strip, second);
            LogInfo("OCR second reading{0}", second.ToString());
            // The second reading replaces the first when it leaves fewer values in doubt than the
            // first and than the first with its values in doubt taken from the second (possible
            // where both found the lines in the same places); otherwise that merge does, when it
            // leaves fewer in doubt than the first.
            Reading merged;
            const bool aligned = MergeReadings(reading, second, merged);
            if (second.DoubtfulCount() < reading.DoubtfulCount() &&
                (!aligned || second.DoubtfulCount() < merged.DoubtfulCount())) {
                // With 3 doubts in the first reading, 1 in the second and 2 in the merge, the
                // second is taken; with 2 in the second and 1 in the merge, the merge is.
                reading = second;
                // The caller's picture becomes the one these values were read from.
                texture = std::move(strip);
                secondReadingUsed_ = true;
            } else if (aligned && merged.DoubtfulCount() <= reading.DoubtfulCount()) {
                // On equal counts the merge is taken too, as it can hold the surer of two values
                // that disagree. The picture stays that of the first reading.
                reading = merged;
                secondReadingUsed_ = true;
            }
        }
        LogInfo("OCR read{3}; {0} lines{1}; {2} values in doubt", reading.linesFound,
                !secondReadingRan_   ? ""
                : secondReadingUsed_ ? " in a second reading"
                                     : " (a second reading did not help)",
                reading.DoubtfulCount(), reading.ToString());
    }
    // Translates line numbers, from the top of the score screen, into positions in the result
    // array.
    const int order[Reading::LINES] = {ResultValues::PERFECTS, ResultValues::GREATS, ResultValues::GOODS,
                                       ResultValues::BADS,     ResultValues::MISSES, ResultValues::MAX_COMBO,
                                       ResultValues::SCORE};
    for (int i = 0; i < Reading::LINES; ++i) {
        result_.array[static_cast<size_t>(order[i])] = reading.lines[static_cast<size_t>(i)].value;
        doubtful_[static_cast<size_t>(order[i])] = reading.doubtful[static_cast<size_t>(i)];
    }
    if (handler) handler(result_);
    // The values have been delivered by now; this wait also makes the function a coroutine, which
    // is why it returns a Task without a return statement.
    co_await NextFrame{};
}

}  // namespace steplog
