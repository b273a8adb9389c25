#include "ui/LevelBar.h"

#include "platform/engine/InputField.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"
#include "ui/ButtonGen.h"
#include "ui/Create.h"
#include "ui/ImageGen.h"
#include "ui/InputFieldGen.h"
#include "ui/LevelSelectors.h"
#include "ui/TextGen.h"

namespace steplog::LevelBar {

namespace {
constexpr const char* kBarColor = "#8F8F8F";
constexpr const char* kArrowColor = "#606060";    // 6.3:1 on white
constexpr const char* kCaptionColor = "#323232";  // the level, as dark as the level text
constexpr const char* kLeftArrow = "\u25C0";
constexpr const char* kRightArrow = "\u25B6";
constexpr float kOuterRadius = 4, kInnerRadius = 1;
}  // namespace

void MakeBackground(ObjGen bar) {
    bar("background", 1, 1, Unset, 0, 0).MakeRoundedRectR(kOuterRadius, 1).Color(kBarColor);
}

Step MakeStep(ObjGen bar, std::string name, Side side, float offset, float width, bool caption) {
    const bool left = side == Side::Left;
    ObjGen place = left ? bar(std::move(name), offset, Unset, width, kInset, kInset)
                        : bar(std::move(name), Unset, offset, width, kInset, kInset);
    TextButtonGen button = place.MakeTextButton("", "bold.18");
    // Rounded where the face meets the bar's rounded ends.
    const bool atEnd = caption;
    const float outer = atEnd ? kOuterRadius : kInnerRadius;
    if (left)
        button.image.Free(outer, kInnerRadius, outer, kInnerRadius);
    else
        button.image.Free(kInnerRadius, outer, kInnerRadius, outer);
    ObjGen face = button;
    // An outer step points away from the middle, an inner one towards it.
    const bool pointsLeft = caption ? left : !left;
    const char* arrow = pointsLeft ? kLeftArrow : kRightArrow;
    Step step{button.c, nullptr};
    if (caption) {
        ObjGen arrowNode = left ? face("arrow", 8, Unset, 16, 0, 0) : face("arrow", Unset, 8, 16, 0, 0);
        arrowNode.MakeLabel("bold.14", false).MiddleCenter().Text(arrow).Color(kArrowColor);
        button.label.Place(left ? 26 : 4, left ? 4 : 26);
        button.label.Align(left ? TextAnchor::MiddleLeft : TextAnchor::MiddleRight).Color(kCaptionColor);
        button.label.textC->SetResizeTextMinSize(14);
        step.caption = button.label.textC;
    } else {
        face("arrow", Pos::Full()).MakeLabel("bold.14", false).MiddleCenter().Text(arrow).Color(kArrowColor);
        // The caption stays (the selector keeps it current) but is not shown: the arrow says it.
        button.label.Active(false);
    }
    // Taps over the whole bar height and up to the middle of the gaps.
    AddTouchArea(button, kGap / 2, kInset);
    return step;
}

InputField& MakeLevelText(ObjGen bar, float left, float right) {
    InputFieldGen level =
        bar("Level text", left, right, Unset, kInset, kInset).MakeInputField("bold.22", false);
    level.Interactable(false).Value("Level");
    // Read-only, yet on the white face with dark text (the disabled grey left it at 3.5:1).
    ColorBlock colors = level.c->Colors();
    colors.disabledColor = Color::White();
    level.c->SetColors(colors);
    level.text.MiddleCenter().Color(kCaptionColor);
    level.text.textC->SetResizeTextMinSize(14);
    if (auto* face = level.obj->GetComponent<RoundedImage>()) face->SetRadii({1, 1, 1, 1});
    return *level.c;
}

SimpleLevelSelector& MakeSimpleSelector(ObjGen node, int minLevel, int maxLevel) {
    SimpleLevelSelector& selector = node.AddComponent<SimpleLevelSelector>();
    // "◀ 9 | Level 10 | 11 ▶", as the range selector: the steps jump to the nearest level that has
    // charts and show it.
    ObjGen bar = node("bar", 0, 0, Unset, 0, Unset, kHeight);
    MakeBackground(bar);
    Step dec = MakeStep(bar, "Lower level", Side::Left, kInset, kOuterStep, true);
    Step inc = MakeStep(bar, "Higher level", Side::Right, kInset, kOuterStep, true);
    SimpleLevelSelector* self = &selector;
    dec.button->onClick.AddListener([self] { self->ChangeLevel(-1); });
    inc.button->onClick.AddListener([self] { self->ChangeLevel(1); });
    selector.chartsLevelDec_Button = dec.button;
    selector.chartsLevelDec_Label = dec.caption;
    selector.chartsLevelInc_Button = inc.button;
    selector.chartsLevelInc_Label = inc.caption;
    const float text = kInset + kOuterStep + kGap;
    selector.chartsLevel_Input = &MakeLevelText(bar, text, text);

    // Any level directly: a slider over the whole scale under the bar, 44 units high to the touch.
    ObjGen track = node("slider", 12, 12, Unset, kHeight, Unset, kHeight);
    track.MakeImage().A(0);
    Slider& slider = track.obj->AddComponent<Slider>();
    track("line", 0, 0, Unset, 20, Unset, 4).MakeRoundedRectR(2).Color(kBarColor);
    ObjGen handleArea = track("handle area", 10, 10, Unset, 12, 12);
    ObjGen handle = handleArea("handle", Unset, Unset, 20, Unset, Unset, 20);
    handle.MakeRoundedRectR(10).Color("#C3E9FF");
    slider.SetHandleRect(handle.obj);
    slider.SetMinValue(static_cast<float>(minLevel));
    slider.SetMaxValue(static_cast<float>(maxLevel));
    slider.SetWholeNumbers(true);
    selector.chartsLevel_Slider = &slider;
    return selector;
}

}  // namespace steplog::LevelBar
