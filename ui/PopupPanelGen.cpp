#include "ui/PopupPanelGen.h"

#include "ui/ButtonGen.h"
#include "ui/Create.h"
#include "ui/ImageGen.h"
#include "ui/InputFieldGen.h"
#include "ui/LevelBar.h"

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

LevelRangeSelectorGen::LevelRangeSelectorGen(const ObjGen& objGen) : ObjGen(objGen) {
    using namespace LevelBar;
    c = &obj->AddComponent<LevelRangeSelector>();
    // "◀ 9 | ▶ | 10 - 12 | ◀ | 13 ▶": the outer steps jump to the next level with charts, the
    // inner ones narrow the range.
    MakeBackground(*this);
    const float inner = kInset + kOuterStep + kGap;
    Step fromDec = MakeStep(*this, "Level from -1", Side::Left, kInset, kOuterStep, true);
    Step fromInc = MakeStep(*this, "Level from +1", Side::Left, inner, kInnerStep, false);
    Step toDec = MakeStep(*this, "Level to -1", Side::Right, inner, kInnerStep, false);
    Step toInc = MakeStep(*this, "Level to +1", Side::Right, kInset, kOuterStep, true);
    // Bound to the selector, so that a selector cloned from a template or a list item steps itself.
    using Selector = LevelRangeSelector;
    LevelRangeSelector* selector = c;
    fromDec.button->onClick.AddListener<Selector>(selector, [](Selector& s) { s.ChangeLowerLevel(-1); });
    fromInc.button->onClick.AddListener<Selector>(selector, [](Selector& s) { s.ChangeLowerLevel(1); });
    toDec.button->onClick.AddListener<Selector>(selector, [](Selector& s) { s.ChangeUpperLevel(-1); });
    toInc.button->onClick.AddListener<Selector>(selector, [](Selector& s) { s.ChangeUpperLevel(1); });
    c->levelFrom_Dec_Button = fromDec.button;
    c->levelFrom_Dec_Label = fromDec.caption;
    c->levelFrom_Inc_Button = fromInc.button;
    c->levelTo_Dec_Button = toDec.button;
    c->levelTo_Inc_Button = toInc.button;
    c->levelTo_Inc_Label = toInc.caption;
    c->levelFrom_Inc_Label = fromInc.button->Object().FindChild("label")->GetComponent<Text>();
    c->levelTo_Dec_Label = toDec.button->Object().FindChild("label")->GetComponent<Text>();
    const float text = inner + kInnerStep + kGap;
    c->chartsLevel_Input = &MakeLevelText(*this, text, text);
}

LevelRangeSelectorGen ObjGen::MakeLevelRangeSelector() {
    return LevelRangeSelectorGen(*this);
}

}  // namespace steplog
