/*
 * Compares each digit's box shape with the median shape of the photo's digits other than 1, and
 * puts a line in doubt when a 1 is too wide or another digit too narrow for it.
 */
#include "recognition/DigitWidthStage.h"

#include <algorithm>
#include <vector>

#include "platform/base/Log.h"

namespace steplog {

void DigitWidthStage::Run(Pass& pass) const {
    const int marked = MarkUnlikelyWidths(pass.reading, pass.options.narrowDigit, pass.options.wideOne);
    if (marked > 0) LogInfo("OCR digit widths: {0} values in doubt; {1}", marked, pass.reading.ToString());
}

int DigitWidthStage::MarkUnlikelyWidths(Reading& reading, double narrow, double wide) {
    if (narrow <= 0 && wide <= 0) return 0;
    // Pooled over all lines, those already in doubt included, since a single line may hold too few
    // digits for a median.
    std::vector<float> others;
    for (const LineReading& line : reading.lines)
        for (size_t k = 0; k < line.digits.size() && k < line.shapes.size(); ++k)
            if (line.digits[k] != '1') others.push_back(line.shapes[k]);
    if (others.size() < 4) return 0;
    const auto middle = others.begin() + static_cast<std::ptrdiff_t>(others.size() / 2);
    std::nth_element(others.begin(), middle, others.end());
    const double usual = *middle;
    if (usual <= 0) return 0;
    int marked = 0;
    for (size_t i = 0; i < reading.lines.size(); ++i) {
        const LineReading& line = reading.lines[i];
        if (reading.doubtful[i]) continue;
        for (size_t k = 0; k < line.digits.size() && k < line.shapes.size(); ++k) {
            const double share = line.shapes[k] / usual;
            const bool one = line.digits[k] == '1';
            // With a usual shape of 0.6 and narrow at 0.5, a 7 of shape 0.2 has a share of 0.33
            // and is marked.
            if ((!one && narrow > 0 && share < narrow) || (one && wide > 0 && share > wide)) {
                reading.doubtful[i] = true;
                ++marked;
                break;
            }
        }
    }
    return marked;
}

}  // namespace steplog
