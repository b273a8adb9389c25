#pragma once
// The boxes the recognizer finds on a prepared strip and the text lines they make.

#include <string>
#include <vector>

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

// The character positions of a line of the score screen: 4, 3, 3, 3, 3, 4, 8, 7 from the top
// (perfects, greats, goods, bads, misses, max combo, score, kcal), 3 for any other.
int LinePositions(int line);

}  // namespace steplog
