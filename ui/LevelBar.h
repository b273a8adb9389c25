#pragma once
// The one look of the level selectors (the single level of the goal screen, the range of the
// tracklist): a 44-unit bar in the switch bars' grey whose segments are white faces 3 units inside
// it, a step button at each end ("◀ 9", "11 ▶": the arrow outside, the level it leads to inside,
// bold), the level text in the middle (bold 22), and for a range the two narrowing steps (an arrow
// pointing inward) beside the text. Every button takes taps over the whole bar height.
//
// The selectors' behaviour is in LevelSelectors.h.

#include <string>

#include "ui/ObjGen.h"

namespace steplog {

class Button;
class InputField;
class SimpleLevelSelector;
class Text;

namespace LevelBar {

inline constexpr float kHeight = 44;
inline constexpr float kInset = 3;       // faces inside the bar
inline constexpr float kOuterStep = 68;  // "◀ 9" with room for "◀ 28"
inline constexpr float kInnerStep = 44;  // an arrow alone
inline constexpr float kGap = 3;         // between faces, the bar showing through

enum class Side { Left, Right };

struct Step {
    Button* button = nullptr;
    Text* caption = nullptr;  // the level the step leads to; none on an arrow-only step
};

// The grey bar under the faces, filling `bar`.
void MakeBackground(ObjGen bar);
// A step button at `offset` units from the bar's `side` edge. With `caption`, an outer step: the
// arrow points away from the middle, the caption beside it; without, an inner step: an arrow
// pointing to the middle (the level text).
Step MakeStep(ObjGen bar, std::string name, Side side, float offset, float width, bool caption);
// The read-only level text between `left` and `right` units from the bar's edges.
InputField& MakeLevelText(ObjGen bar, float left, float right);
// A SimpleLevelSelector filling `node` (88 units high: the bar, then the slider over
// minLevel ... maxLevel, 44 each). The range selector is ObjGen::MakeLevelRangeSelector.
SimpleLevelSelector& MakeSimpleSelector(ObjGen node, int minLevel, int maxLevel);

}  // namespace LevelBar
}  // namespace steplog
