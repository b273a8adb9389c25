/*
 * Builds a help dialog whose text sits in a scrolling page above a fixed Close button. The
 * positions are plain numbers counted from the top of the page: an intro, six equal rows from a
 * small table, then a closing paragraph. The page height is added up by hand from the same
 * numbers, so a change to the rows must be made in both places.
 */
#include "shell/AttitudeTutorialPanel.h"

#include "platform/engine/RectMask.h"
#include "platform/engine/ScrollView.h"

#include "screens/AppStyle.h"
#include "screens/ScreenLayout.h"
#include "screens/WorkoutControls.h"
#include "ui/Builders.h"

namespace steplog {

PopupPanel& AttitudeTutorialPanel::Build(UIObject& root) {
    using namespace AppStyle;
    PopupPanelGen dialog = ScreenLayout::Dialog(root, "Attitude tutorial", "Attitudes", 576);
    // Identifies the dialog by a tag apart from its title.
    dialog.c->panelTag = "attitudeTutorial";
    // The page scrolls above the Close button where the window is too low for all of it.
    constexpr float kPageHeight = 52 + 6 * 46 + 4 + 116;
    // The bottom inset of kTouch + 8 leaves room for the Close button, which is kTouch high, and a
    // gap of 8.
    ObjGen page = dialog.content("page", 0, 0, Unset, 0, kTouch + 8);
    page.AddComp<RectMask>();
    page.MakeImage().A(0);  // catches the drags
    ScrollView& scroll = page.AddComponent<ScrollView>();
    // The text body has the full fixed height, while the page around it takes whatever the window
    // leaves. The difference is what can be scrolled, and the mask cuts off the rest.
    ObjGen body = page("text", 0, 0, Unset, 0, Unset, kPageHeight);
    scroll.SetContent(body.obj);
    scroll.SetViewport(page.obj);
    const struct {
        Attitude level;
        const char* text;
    } kLevels[] = {
        {Attitude::L0, "Easy: I pass it without thinking."},
        {Attitude::L1, "Comfortable: a sure pass, a warm-up."},
        {Attitude::L2, "Fair: I pass it, with a few misses."},
        {Attitude::L3, "Demanding: I pass it when I am fresh."},
        {Attitude::L4, "Hard: I pass it now and then."},
        {Attitude::L5, "Too hard for now: I fail it most times."},
    };
    body("intro", 0, 0, Unset, 0, Unset, 44)
        .MakeLabel("normal.16")
        .UpperLeft()
        .Color(kTextOnLight)
        .Text("An attitude is how hard a chart feels to you, whatever its level. Give each chart one:");
    // With these values row i starts at 52 + 46 * i: L0 at 52, L5 at 282, ending at 322. The
    // closing paragraph starts at 52 + 276 + 4 = 332 and, being 116 high, ends at 448, which is
    // exactly kPageHeight.
    constexpr float kFirstRow = 52, kRowStep = 46, kRowHeight = 40;
    for (int i = 0; i < 6; ++i) {
        // The level's name serves as the object's name and, further down, as the text on the chip,
        // so both come from EnumName.
        ObjGen row = body(std::string(EnumName(kLevels[i].level)), 0, 0, Unset, kFirstRow + i * kRowStep,
                          Unset, kRowHeight);
        row.MakeRoundedRectR(6).Color("#F2F6FA");
        ObjGen chip = row("chip", 0, Unset, 48, 0, 0);
        chip.MakeRoundedRectFree(6, 1, 6, 1).Color(WorkoutControls::AttitudeColor(kLevels[i].level));
        chip("level", Pos::Full())
            .MakeLabel("bold.20")
            .MiddleCenter()
            .Color("#FFFFFF")
            .Text(std::string(EnumName(kLevels[i].level)));
        row("text", 58, 6, Unset, 0, 0)
            .MakeLabel("normal.16")
            .MiddleLeft()
            .Color(kTextOnLight)
            .Text(kLevels[i].text);
    }
    body("workout", 0, 0, Unset, kFirstRow + 6 * kRowStep + 4, Unset, 116)
        .MakeLabel("normal.16")
        .UpperLeft()
        .Color(kTextOnLight)
        .Text(
            "\"Unsorted\" lists the charts of one level that have no attitude yet: pick an attitude and "
            "\"Set\" gives it to every chart listed. L0 to L5 list the charts of that attitude at "
            "every level, so you can practise the ones that feel harder than their level.");
    PopupPanel* panel = dialog.c;
    TextButtonGen close =
        dialog.content("Close", Unset, 0, 110, Unset, 0, kTouch).MakeTextButton("Close", "bold.18");
    close.image.Color(kPrimaryButton);
    // Captures the panel pointer by value, since the `dialog` builder is a local that is gone when
    // the button is pressed.
    close.onClick().Do([panel] { panel->Close(); });
    return *panel;
}

}  // namespace steplog
