#pragma once
// What one reading of a strip gives: the digits of each line, how sure the network was of them,
// and which values are in doubt.

#include <array>
#include <string>
#include <vector>

namespace steplog {

// The digits read on one line and how sure the network was of them.
struct LineReading {
    std::string digits;          // as read, leading zeros included; empty when the line is missing
    int value = -1;              // the number, -1 when not read
    bool doubtfulDigit = false;  // some digit's output was not clearly ahead of the runner-up
    double leastMargin = 1;      // the smallest lead of a digit's output over its runner-up
    double middle = -1;          // the boxes' mean vertical centre in the strip; -1 when missing
    double height = 0;           // the boxes' mean height
    // Each digit's image as the network saw it (23 x 32 gray values, bottom row first), in the
    // order of `digits`; for comparing the glyphs of one photo with each other.
    std::vector<std::vector<float>> glyphs;
    // Each digit's box, its width over its height, in the order of `digits`.
    std::vector<float> shapes;
};

// One reading of the seven values, in line order (perfects, greats, goods, bads, misses, max
// combo, score), with the values that failed a consistency check or hold a doubtful digit.
struct Reading {
    static constexpr int LINES = 7;
    std::array<LineReading, LINES> lines;
    std::array<bool, LINES> doubtful{};
    int linesFound = 0;  // lines the box search and the grid gave (up to eight)
    int DoubtfulCount() const;
    // The lines as read, a doubtful one marked with a question mark: " 0482 050 011 00 07? ..."
    std::string ToString() const;
};

}  // namespace steplog
