#pragma once
// Small measures of boxes shared by the stages.

#include <cmath>
#include <vector>

#include "recognition/CharBox.h"

namespace steplog::boxmath {

inline double CentreX(const CharBox& r) {
    return r.X + r.Width * 0.5;
}
inline double CentreY(const CharBox& r) {
    return r.Y + r.Height * 0.5;
}

// Double to int for the grid's coordinates: truncation, with not-a-number and out-of-range values
// clamped so that no conversion is undefined.
inline int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 1e9) return 1000000000;
    if (v <= -1e9) return -1000000000;
    return static_cast<int>(v);
}
// Nearest integer, halves to even.
inline int RoundToInt(double v) {
    if (std::isnan(v)) return 0;
    return TruncToInt(std::nearbyint(v));
}

// Insertion sort: the reading-order comparison is not transitive for boxes that overlap in odd
// ways, which std::sort does not allow; this sort stays defined (and stable) for any comparison.
template <class Less>
void SafeSort(std::vector<CharBox>& rects, Less less) {
    for (size_t i = 1; i < rects.size(); ++i) {
        CharBox key = rects[i];
        size_t j = i;
        while (j > 0 && less(key, rects[j - 1])) {
            rects[j] = rects[j - 1];
            --j;
        }
        rects[j] = key;
    }
}

// Reading order: a box wholly above another comes first, boxes beside each other left to right.
inline bool ReadingOrder(const CharBox& a, const CharBox& b) {
    if (a.Y + a.Height < b.Y) return false;  // a lies wholly below b: it comes after b
    if (b.Y + b.Height < a.Y) return true;   // a lies wholly above b: it comes first
    return a.X < b.X;
}

}  // namespace steplog::boxmath
