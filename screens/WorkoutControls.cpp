/*
 * Small builders that fix the size, side and style of shared controls, plus the mapping from an
 * attitude to its colour.
 */
#include "screens/WorkoutControls.h"

#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"
#include "screens/AppStyle.h"
#include "ui/Builders.h"
#include "ui/LevelBar.h"
#include "ui/LevelSelectors.h"

namespace steplog {
namespace WorkoutControls {

Button& MakeStepButton(ObjGen node, std::string name, std::string caption, bool atRight) {
    // The first two numbers are the left and right insets. Leaving one Unset pins the button to
    // the other side at its full 56 width.
    ObjGen place = atRight ? node(std::move(name), Unset, 0, 56, 0, Unset, AppStyle::kTouch)
                           : node(std::move(name), 0, Unset, 56, 0, Unset, AppStyle::kTouch);
    TextButtonGen button = place.MakeTextButton(std::move(caption), "bold.18");
    button.label.Color("#606060");
    return *button.c;
}

SimpleLevelSelector& MakeSimpleLevelSelector(ObjGen node) {
    // The slider's ends are fixed at levels 1 and 28.
    return LevelBar::MakeSimpleSelector(node, kMinLevel, kMaxLevel);
}

}  // namespace WorkoutControls
}  // namespace steplog

namespace steplog::WorkoutControls {

// Returns string literals, which the caller must not free. Undefined, like a value outside the
// enum, falls through to the grey at the end.
const char* AttitudeColor(Attitude attitude) {
    switch (attitude) {
        case Attitude::L0:
            return "#2E7D3A";
        case Attitude::L1:
            return "#5B7F1F";
        case Attitude::L2:
            return "#8A6D00";
        case Attitude::L3:
            return "#B35A00";
        case Attitude::L4:
            return "#C0392B";
        case Attitude::L5:
            return "#8E2453";
        case Attitude::Undefined:
            break;
    }
    return "#6A6F78";
}

}  // namespace steplog::WorkoutControls
