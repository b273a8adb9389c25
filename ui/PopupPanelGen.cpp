#include "ui/PopupPanelGen.h"

#include "ui/ButtonGen.h"
#include "ui/Create.h"
#include "ui/ImageGen.h"
#include "ui/InputFieldGen.h"

namespace steplog {

PopupPanelGen::PopupPanelGen(const ObjGen& objGen) : ObjGen(objGen) {
    c = &obj->AddComponent<PopupPanel>();
}

PopupPanelGen::PopupPanelGen(PopupPanel& panel) : ObjGen(panel.Object()), c(&panel) {}

PopupPanelGen ObjGen::MakePopupPanel(bool mayBeClosed) {
    PopupPanelGen panel(*this);
    panel.c->mayBeClosed = mayBeClosed;
    return panel;
}

PopupPanelGen ObjGen::MakeDialogPanel(bool mayBeClosed, bool makeBackground) {
    Place(Pos::Full());
    // The dimming layer also receives the taps that close the dialog.
    if (makeBackground) MakeImage().Color("#000000D0");
    return MakePopupPanel(mayBeClosed);
}

namespace {

struct StepButton {
    const char* name;
    double left, right;  // horizontal placement (one of them set)
    const char* caption;
    float tl, tr, bl, br;
    double captionLeft, captionRight;
    TextAnchor captionAlign;
    const char* arrow;
    bool arrowAtRight;
};

constexpr StepButton kStepButtons[] = {
    {"Level from -1", 3, Unset, "0", 24, 4, 24, 4, 0, 24, TextAnchor::MiddleRight, "\u25C0", true},
    {"Level from +1", 62, Unset, "99", 4, 24, 4, 24, 24, 0, TextAnchor::MiddleLeft, "\u25B6", false},
    {"Level to -1", Unset, 62, "0", 24, 4, 24, 4, 0, 24, TextAnchor::MiddleRight, "\u25C0", true},
    {"Level to +1", Unset, 3, "99", 4, 24, 4, 24, 24, 0, TextAnchor::MiddleLeft, "\u25B6", false},
};

}  // namespace

LevelRangeSelectorGen::LevelRangeSelectorGen(const ObjGen& objGen) : ObjGen(objGen) {
    c = &obj->AddComponent<LevelRangeSelector>();
    (*this)("background", 1, 1, Unset, 0, 0).MakeRoundedRectR(4, 1).Color("#8F8F8F");
    LevelRangeSelector* selector = c;
    Button* buttons[4] = {};
    Text* captions[4] = {};
    for (int i = 0; i < 4; ++i) {
        const StepButton& spec = kStepButtons[i];
        TextButtonGen button =
            (*this)(spec.name, spec.left, spec.right, 56, 3, 3).MakeTextButton(spec.caption, ".16");
        button.image.Free(spec.tl, spec.tr, spec.bl, spec.br);
        button.label.Place(spec.captionLeft, spec.captionRight);
        button.label.Align(spec.captionAlign).Color("#606060");
        ObjGen arrowNode = spec.arrowAtRight ? ObjGen(button)("directionLabel", Unset, 0, 28, Unset, 1)
                                             : ObjGen(button)("directionLabel", 0, Unset, 28, Unset, 1);
        // #767676 on the white face: 4.5:1, readable beside the caption (#C0C0C0 was 1.8:1).
        arrowNode.MakeLabel(".12", true).Text(spec.arrow).Color("#767676");
        AddTouchArea(button, 1, 3);  // 44 units high in the 44-unit row
        buttons[i] = button.c;
        captions[i] = button.label.textC;
    }
    // Bound to the selector, so that a selector cloned from a template or a list item steps itself.
    using Selector = LevelRangeSelector;
    buttons[0]->onClick.AddListener<Selector>(selector, [](Selector& s) { s.ChangeLowerLevel(-1); });
    buttons[1]->onClick.AddListener<Selector>(selector, [](Selector& s) { s.ChangeLowerLevel(1); });
    buttons[2]->onClick.AddListener<Selector>(selector, [](Selector& s) { s.ChangeUpperLevel(-1); });
    buttons[3]->onClick.AddListener<Selector>(selector, [](Selector& s) { s.ChangeUpperLevel(1); });
    c->levelFrom_Dec_Button = buttons[0];
    c->levelFrom_Dec_Label = captions[0];
    c->levelFrom_Inc_Button = buttons[1];
    c->levelTo_Dec_Button = buttons[2];
    c->levelTo_Inc_Button = buttons[3];
    c->levelTo_Inc_Label = captions[3];
    c->levelFrom_Inc_Label = captions[1];
    c->levelTo_Dec_Label = captions[2];

    // The level text fills the height between the buttons on a white face: a read-only field drawn
    // in the disabled grey (#858585) left dark text at 3.5:1, squeezed into 19 units.
    InputFieldGen level = (*this)("Level text", 124, 124, Unset, 3, 3).MakeInputField("normal.22", false);
    level.Interactable(false).Value("Level");
    ColorBlock colors = level.c->Colors();
    colors.disabledColor = Color::White();
    level.c->SetColors(colors);
    level.text.MiddleCenter();
    c->chartsLevel_Input = level.c;
}

LevelRangeSelectorGen ObjGen::MakeLevelRangeSelector() {
    return LevelRangeSelectorGen(*this);
}

}  // namespace steplog
