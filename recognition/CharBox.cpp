/*
 * Gives a box its text form, a line of boxes its mean centre, and a score line its number of
 * positions.
 */
#include "recognition/CharBox.h"

#include <fmt/format.h>

namespace steplog {

std::string CharBox::ToString() const {
    return fmt::format("{{X={},Y={},Width={},Height={}}}", X, Y, Width, Height);
}

double LineMiddle(const Word& word) {
    double sum = 0;
    for (const CharBox& r : word) sum += r.Y + r.Height * 0.5;
    // An empty word would give not-a-number.
    return sum / static_cast<double>(word.size());
}

int LinePositions(int line) {
    static const int positions[] = {4, 3, 3, 3, 3, 4, 8, 7};
    return line >= 0 && line < 8 ? positions[line] : 3;
}

}  // namespace steplog
