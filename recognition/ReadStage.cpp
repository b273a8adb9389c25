/*
 * Turns the boxes of each line into digits and the digits into a number. ReadLines takes the boxes
 * in order; for each one RecognizeDigit has DigitInput cut and scale the pixels, then runs the
 * network and picks the strongest output. ParseDigits makes the line's value from the collected
 * digits, with -1 standing for a line without a usable number. One scratch picture is reused for
 * all boxes, and the prepared picture itself is changed only by the debug outlines.
 */
#include "recognition/ReadStage.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "recognition/TextureTools.h"

namespace steplog {

void ReadStage::Run(Pass& pass) const {
    pass.reading = ReadLines(*pass.network, pass.words, pass.picture, pass.debug, pass.options);
}

// Ten digits are enough for 2147483647 and cannot overflow the long long; a larger value such as
// 4294967296 gives -1. The length limit counts leading zeros too.
int ReadStage::ParseDigits(const std::string& digits) {
    if (digits.empty() || digits.size() > 10) return -1;
    long long v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v > 2147483647LL ? -1 : static_cast<int>(v);
}

std::vector<double> ReadStage::DigitInput(const Picture& prepared, const CharBox& box, Picture& scratch) {
    CharBox b = box;
    // Adds a one-pixel border, but only where all four sides have room: X 5 and width 10 become 4
    // and 12. A box touching an edge stays as it is.
    if (b.X > 0 && b.Y > 0 && b.X + b.Width < prepared.width() && b.Y + b.Height < prepared.height())
        b = {b.X - 1, b.Y - 1, b.Width + 2, b.Height + 2};
    if (b.Width < 1 || b.Height < 2 || !prepared.ContainsBlock(b.X, b.Y, b.Width, b.Height)) {
        LogError("OCR: box {0} cannot be read from the {1}x{2} picture", b.ToString(), prepared.width(),
                 prepared.height());
        return {};
    }
    int imageWidth = b.Width, offset = 0;
    const float ratio = static_cast<float>(b.Width) / static_cast<float>(b.Height);
    // A narrow glyph is padded at the sides instead of being stretched to the full input width. If
    // numberWidth equalled numberHeight, a 10x40 box (ratio 0.25, below 0.75) would become 40 wide
    // with the glyph starting at column 15.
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
    // The loop below indexes the scaled pixels up to NETWORK_INPUTS, so numberWidth times
    // numberHeight must not be smaller.
    std::vector<double> input(static_cast<size_t>(NETWORK_INPUTS));
    const auto& px = scratch.Pixels32();
    for (size_t i = 0; i < input.size(); ++i) {
        const Color c = ToColor(px[i]);
        input[i] = static_cast<double>(0.299f * c.r + 0.587f * c.g + 0.114f * c.b);
    }
    return input;
}

// Gives the index of the largest output, the lower one on a tie, or -1 when the network is empty
// or the box gives no input. On -1, margin and image are left untouched.
int ReadStage::RecognizeDigit(const NeuralNetwork::FlatNet& network, const Picture& prepared,
                              const CharBox& box, Picture& scratch, double* margin,
                              std::vector<double>* image) {
    if (network.empty()) return -1;
    std::vector<double> input = DigitInput(prepared, box, scratch);
    if (input.empty()) return -1;
    const std::vector<double> outputs = network.Compute(input);
    int best = 0;
    for (size_t i = 1; i < outputs.size(); ++i)
        if (outputs[i] > outputs[static_cast<size_t>(best)]) best = static_cast<int>(i);
    if (margin) {
        // Outputs of 0.9 and 0.7 at the top give a margin of 0.2; a small margin means the network
        // hardly told two digits apart.
        double runnerUp = 0;
        for (size_t i = 0; i < outputs.size(); ++i)
            if (static_cast<int>(i) != best) runnerUp = std::max(runnerUp, outputs[i]);
        *margin = outputs[static_cast<size_t>(best)] - runnerUp;
    }
    if (image) *image = std::move(input);
    return best;
}

Reading ReadStage::ReadLines(const NeuralNetwork::FlatNet& network, const Words& words, Picture& texture,
                             bool debug, const RecognitionOptions& options) {
    Picture scratch;
    Reading reading;
    for (size_t i = 0; i < std::min<size_t>(words.size(), 8); ++i) reading.linesFound += !words[i].empty();
    const size_t lines = std::min<size_t>(words.size(), Reading::LINES);
    for (size_t i = 0; i < lines; ++i) {
        const Word& word = words[i];
        LineReading& line = reading.lines[i];
        bool readable = true;
        for (const CharBox& box : word) {
            double margin = 0;
            std::vector<double> input;
            const int digit = RecognizeDigit(network, texture, box, scratch, &margin, &input);
            if (digit < 0) {
                // The other boxes are still read, so digits and glyphs hold what was recognized
                // although the value becomes -1.
                readable = false;
            } else {
                line.digits += static_cast<char>('0' + digit);
                line.glyphs.emplace_back(input.begin(), input.end());
                line.shapes.push_back(static_cast<float>(box.Width) /
                                      static_cast<float>(std::max(1, box.Height)));
                line.doubtfulDigit = line.doubtfulDigit || margin < options.doubtfulMargin;
                // The least sure digit speaks for the whole line; MergeReadings compares this
                // margin when two sure readings disagree.
                line.leastMargin = std::min(line.leastMargin, margin);
            }
        }
        line.value = readable ? ParseDigits(line.digits) : -1;
        // An empty line keeps its initial middle and height. MergeReadings uses both to tell
        // whether two readings found a line in the same place, allowing half the larger mean
        // height.
        if (!word.empty()) {
            double heights = 0;
            for (const CharBox& box : word) heights += box.Height;
            line.middle = LineMiddle(word);
            line.height = heights / static_cast<double>(word.size());
        }
        // Drawn only after the whole line is read, so that an outline does not get into the pixels
        // cut for a neighbouring box of that line.
        if (debug)
            for (const CharBox& box : word)
                TextureTools::DrawRect(texture, box.X, box.Y, box.Width, box.Height, Color(0, 1, 0, 1));
    }
    return reading;
}

}  // namespace steplog
