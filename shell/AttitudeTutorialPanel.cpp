#include "shell/AttitudeTutorialPanel.h"

#include "screens/AppStyle.h"
#include "screens/ScreenLayout.h"
#include "ui/Builders.h"

namespace steplog {

PopupPanel& AttitudeTutorialPanel::Build(UIObject& root) {
    using namespace AppStyle;
    PopupPanelGen dialog = ScreenLayout::Dialog(root, "Attitude tutorial", "Attitudes", 560);
    ObjGen body = dialog.content;
    const struct {
        const char* level;
        const char* text;
    } kLevels[] = {
        {"L0", "Easy: I pass it without thinking."},   {"L1", "Comfortable: a good warm-up."},
        {"L2", "Fair: I pass it, with a few misses."}, {"L3", "Demanding: I pass it when I am fresh."},
        {"L4", "Hard: I pass it now and then."},       {"L5", "Too hard for now: I fail it most times."},
    };
    body("intro", 0, 0, Unset, 0, Unset, 84)
        .MakeLabel("normal.16")
        .UpperLeft()
        .Color(kTextOnLight)
        .Text(
            "An attitude says how hard a chart feels to you, whatever its level. Sort the charts of a "
            "level into L0 to L5, and practise the ones that feel harder than their level.");
    for (int i = 0; i < 6; ++i) {
        ObjGen row = body(kLevels[i].level, 0, 0, Unset, 92 + i * 56, Unset, 48);
        row.MakeRoundedRectR(6).Color("#F2F6FA");
        row("level", 8, Unset, 44, 0, 0)
            .MakeLabel("bold.20")
            .MiddleCenter()
            .Color(kTextOnLight)
            .Text(kLevels[i].level);
        row("text", 60, 8, Unset, 0, 0)
            .MakeLabel("normal.16")
            .MiddleLeft()
            .Color(kTextOnLight)
            .Text(kLevels[i].text);
    }
    PopupPanel* panel = dialog.c;
    TextButtonGen close = body("Close", Unset, 0, 110, Unset, 0, kTouch).MakeTextButton("Close", "bold.18");
    close.image.Color(kPrimaryButton);
    close.onClick().Do([panel] { panel->Close(); });
    return *panel;
}

}  // namespace steplog
