/*
 * Tests how firmly the network holds to its sure digits by reading their stored images again, each
 * shifted by one pixel. MarkUnsteadyDigits compares the answers of ReadMoved with the digit as
 * read and sets doubt flags only; digits and values stay. It needs the glyphs, so it must follow
 * the stage that stores them.
 */
#include "recognition/SecondLookStage.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "recognition/ReadStage.h"

namespace steplog {

void SecondLookStage::Run(Pass& pass) const {
    if (pass.options.secondLookVotes <= 0 || !pass.network) return;
    const int marked = MarkUnsteadyDigits(*pass.network, pass.reading, pass.options.secondLookVotes);
    if (marked > 0) LogInfo("OCR second look: {0} lines in doubt;{1}", marked, pass.reading.ToString());
}

int SecondLookStage::ReadMoved(const NeuralNetwork::FlatNet& network, const std::vector<float>& image, int dx,
                               int dy) {
    constexpr int W = ReadStage::numberWidth, H = ReadStage::numberHeight;
    std::vector<double> moved(static_cast<size_t>(W * H), 0.0);
    for (int y = 0; y < H; ++y) {
        // Target row y takes source row y - dy; with dy = 1, row 0 would need row -1 and stays
        // black.
        const int sy = y - dy;
        if (sy < 0 || sy >= H) continue;
        for (int x = 0; x < W; ++x) {
            const int sx = x - dx;
            if (sx >= 0 && sx < W)
                moved[static_cast<size_t>(y * W + x)] = image[static_cast<size_t>(sy * W + sx)];
        }
    }
    const std::vector<double> outputs = network.Compute(moved);
    // Equal outputs give the lower digit.
    return static_cast<int>(std::max_element(outputs.begin(), outputs.end()) - outputs.begin());
}

int SecondLookStage::MarkUnsteadyDigits(const NeuralNetwork::FlatNet& network, Reading& reading, int votes) {
    constexpr int MOVES[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    int marked = 0;
    for (size_t i = 0; i < reading.lines.size(); ++i) {
        const LineReading& line = reading.lines[i];
        // Glyph k is checked against digit k, so a line with unequal counts is skipped.
        if (reading.doubtful[i] || line.glyphs.size() != line.digits.size()) continue;
        for (size_t k = 0; k < line.glyphs.size() && !reading.doubtful[i]; ++k) {
            if (line.glyphs[k].size() != static_cast<size_t>(ReadStage::NETWORK_INPUTS)) continue;
            int otherwise = 0, left = 4;
            // Until the votes are reached, or can no longer be.
            for (const auto& move : MOVES) {
                // With votes = 2, three agreeing shifts leave 0 + 1 < 2, so the fourth is not run.
                if (otherwise >= votes || otherwise + left < votes) break;
                otherwise += ReadMoved(network, line.glyphs[k], move[0], move[1]) != line.digits[k] - '0';
                --left;
            }
            if (otherwise >= votes) {
                reading.doubtful[i] = true;
                ++marked;
            }
        }
    }
    return marked;
}

}  // namespace steplog
