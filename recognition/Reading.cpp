/*
 * Sums up a reading as log text and as a count of doubtful values, both taking doubt from the
 * per-line flags alone.
 */
#include "recognition/Reading.h"

#include <algorithm>

namespace steplog {

std::string Reading::ToString() const {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text +=
            " " + (lines[i].digits.empty() ? std::string("-") : lines[i].digits) + (doubtful[i] ? "?" : "");
    return text;
}

int Reading::DoubtfulCount() const {
    return static_cast<int>(std::count(doubtful.begin(), doubtful.end(), true));
}

}  // namespace steplog
