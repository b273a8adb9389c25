#pragma once
// Controls shared by the practice screens: the one-level selector (the nearest lower level with
// charts at the left, the level in the middle, the nearest higher level at the right, a slider over
// every level under them) and the numbered stepper of the attitude workout.

#include <string>

#include "ui/ObjGen.h"

namespace steplog {

class SimpleLevelSelector;
class Button;
class Text;

namespace WorkoutControls {

inline constexpr int kMinLevel = 1;
inline constexpr int kMaxLevel = 28;

// A SimpleLevelSelector filling `node` (88 units high: the bar, then the slider, 44 each).
SimpleLevelSelector& MakeSimpleLevelSelector(ObjGen node);

// A step button of `caption` at the given side of `node`, 56 wide.
Button& MakeStepButton(ObjGen node, std::string name, std::string caption, bool atRight);

}  // namespace WorkoutControls
}  // namespace steplog

#include "profile/Enums.h"

namespace steplog::WorkoutControls {

// The colour of an attitude level (L0 green through L5 deep red; Undefined grey), dark enough for
// white text on it.
const char* AttitudeColor(Attitude attitude);

}  // namespace steplog::WorkoutControls
