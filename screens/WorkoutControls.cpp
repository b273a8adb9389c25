/*
 * Builds practice controls out of the generic UI builders and picks the colours for attitude
 * levels. The functions keep no state: a control is put together under the given node and returned
 * by reference. For the level selector, the parts made here are stored in the fields of a
 * SimpleLevelSelector component, which handles the steps from then on.
 */
#include "screens/WorkoutControls.h"

#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"
#include "screens/AppStyle.h"
#include "ui/Builders.h"
#include "ui/LevelSelectors.h"

namespace steplog {
namespace WorkoutControls {

Button& MakeStepButton(ObjGen node, std::string name, std::string caption, bool atRight) {
    // The button holds on to one edge at distance 0, and the opposite side is left Unset so that
    // the width of 56 decides. Just one arm runs, so name is moved once.
    ObjGen place = atRight ? node(std::move(name), Unset, 0, 56, 0, Unset, AppStyle::kTouch)
                           : node(std::move(name), 0, Unset, 56, 0, Unset, AppStyle::kTouch);
    TextButtonGen button = place.MakeTextButton(std::move(caption), "bold.18");
    button.label.Color("#606060");
    return *button.c;
}

SimpleLevelSelector& MakeSimpleLevelSelector(ObjGen node) {
    using namespace AppStyle;
    SimpleLevelSelector& selector = node.AddComponent<SimpleLevelSelector>();
    ObjGen bar = node("bar", 0, 0, Unset, 0, Unset, kTouch);
    bar("background", 1, 1, Unset, 0, 0).MakeRoundedRectR(4, 1).Color("#8F8F8F");

    // The step buttons jump to the nearest level that has charts and show it.
    TextButtonGen dec = bar("Lower level", 3, Unset, 72, 3, 3).MakeTextButton("", "bold.18");
    dec.image.Free(4, 1, 4, 1);
    // Keeps 26 free at the left for the arrow, which starts at 6 and is 20 wide. The other button
    // mirrors this.
    dec.label.Place(26, 4);
    dec.label.MiddleLeft().Color("#606060");
    ObjGen decNode = dec;
    decNode("arrow", 6, Unset, 20, Unset, 1).MakeLabel(".16", false).Text("<").Color("#A0A0A0");
    TextButtonGen inc = bar("Higher level", Unset, 3, 72, 3, 3).MakeTextButton("", "bold.18");
    inc.image.Free(1, 4, 1, 4);
    inc.label.Place(4, 26);
    inc.label.MiddleRight().Color("#606060");
    ObjGen incNode = inc;
    incNode("arrow", Unset, 6, 20, Unset, 1).MakeLabel(".16", false).Text(">").Color("#A0A0A0");
    // The click handlers outlive this call, so they hold the component's address.
    SimpleLevelSelector* self = &selector;
    dec.onClick().Do([self] { self->ChangeLevel(-1); });
    inc.onClick().Do([self] { self->ChangeLevel(1); });
    selector.chartsLevelDec_Button = dec.c;
    selector.chartsLevelDec_Label = dec.label.textC;
    selector.chartsLevelInc_Button = inc.c;
    selector.chartsLevelInc_Label = inc.label.textC;

    // The side buttons end at 3 + 72 = 75, so insets of 76 leave a gap of 1. The field displays
    // the level and cannot be typed into.
    InputFieldGen level = bar("Level text", 76, 76, Unset, 3, 3).MakeInputField("bold.22", false);
    level.Interactable(false).Value("Level");
    level.text.MiddleCenter();
    selector.chartsLevel_Input = level.c;

    // Any level directly: a slider over the whole scale under the bar.
    ObjGen track = node("slider", 12, 12, Unset, kTouch + 4, Unset, 24);
    track.MakeImage().A(0);
    Slider& slider = track.obj->AddComponent<Slider>();
    // 10 above, 4 for the line and 10 below fill the strip's 24, so the line is centred.
    track("line", 0, 0, Unset, 10, Unset, 4).MakeRoundedRectR(2).Color("#8F8F8F");
    // Inset by half of the 20 wide handle, so that the handle does not stick out at either end of
    // the scale.
    ObjGen handleArea = track("handle area", 10, 10, Unset, 0, 0);
    ObjGen handle = handleArea("handle", Unset, Unset, 20, Unset, Unset, 20);
    handle.MakeRoundedRectR(10).Color("#C3E9FF");
    slider.SetHandleRect(handle.obj);
    // With whole numbers on, the slider stops at the levels kMinLevel to kMaxLevel and at nothing
    // between them.
    slider.SetMinValue(static_cast<float>(kMinLevel));
    slider.SetMaxValue(static_cast<float>(kMaxLevel));
    slider.SetWholeNumbers(true);
    selector.chartsLevel_Slider = &slider;
    return selector;
}

}  // namespace WorkoutControls
}  // namespace steplog

namespace steplog::WorkoutControls {

// The strings are literals, so the pointer stays valid and the caller must not free it.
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
        // Leaves the switch for the grey below, which also serves a value outside the enum.
        // Without a default case the compiler can warn when a new level has no colour.
        case Attitude::Undefined:
            break;
    }
    return "#6A6F78";
}

}  // namespace steplog::WorkoutControls
