/*
 * Builds the bar across the top of the screen and keeps its profile name and error banner up to
 * date. Taps are passed to PanelRoot, which is looked up at each tap, so the bar can be built
 * before it exists. Errors come in two ways, from OnProfileSwitch when a profile was not loaded
 * and from other code through the AppMessages::showError hook, and both end in ShowError.
 * BuildLook draws the same picture without the component, the subscription or the hook.
 */
#include "shell/TopBar.h"

#include "platform/engine/Button.h"
#include "platform/engine/Text.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/AppMessages.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "shell/PanelRoot.h"
#include "ui/Builders.h"

namespace steplog {
namespace {

// Three bars of the menu glyph, drawn as shapes so no font needs the symbol.
void MenuGlyph(ObjGen button) {
    ObjGen glyph = button("glyph", Unset, Unset, 22, Unset, Unset, 16);
    // The tops are 0, 7 and 14; the last bar is 2 high and so ends exactly at the glyph's 16.
    for (int i = 0; i < 3; ++i)
        glyph(std::string("bar") + char('0' + i), 0, 0, Unset, i * 7, Unset, 2)
            .MakeRoundedRectR(1)
            .Color(AppStyle::kTextOnDark);
}

// A die showing five: a rounded square with five dots.
void DieGlyph(ObjGen button) {
    ObjGen die = button("die", Unset, Unset, 26, Unset, Unset, 26);
    die.MakeRoundedRectR(6).Color(AppStyle::kTextOnDark);
    // Left and top of each dot. A dot is 4 wide, so 5 and 17 leave 5 to either edge of the 26 wide
    // die, and 11 is the exact middle (11 + 4 + 11).
    const float dots[5][2] = {{5, 5}, {17, 5}, {11, 11}, {5, 17}, {17, 17}};
    // The dots take the bar's background colour, so they look like holes in the die.
    for (int i = 0; i < 5; ++i)
        die(std::string("dot") + char('0' + i), dots[i][0], Unset, 4, dots[i][1], Unset, 4)
            .MakeRoundedRectR(2)
            .Color(AppStyle::kTopBar);
}

}  // namespace

// The positions and sizes repeat those in Build. Change both together, or the bar jumps when the
// real one takes over.
void TopBar::BuildLook(UIObject& root, const std::string& profileName) {
    using namespace AppStyle;
    ObjGen node = ObjGen(root)("Top bar", 0, 0, Unset, 0, Unset, kTopBarHeight);
    node("background", Pos::Full()).MakeImage().Color(kTopBar);
    MenuGlyph(node("Menu button", 4, Unset, kTouch, 4, Unset, kTouch));
    node("Profile name", 4 + kTouch + 4, 4 + kTouch + 8, Unset, 4, Unset, kTouch)("label", 4, 0, Unset, 0, 0)
        .MakeLabel("bold.18")
        .MiddleLeft()
        .Color(kTextOnDark)
        .Text(profileName);
    DieGlyph(node("Random pick", Unset, 4, kTouch, 4, Unset, kTouch));
}

TopBar& TopBar::Build(UIObject& root) {
    using namespace AppStyle;
    ObjGen node = ObjGen(root)("Top bar", 0, 0, Unset, 0, Unset, kTopBarHeight);
    TopBar& bar = node.AddComponent<TopBar>();
    node("background", Pos::Full()).MakeImage().Color(kTopBar);

    ButtonGen menu = node("Menu button", 4, Unset, kTouch, 4, Unset, kTouch).MakeInvisibleButton();
    MenuGlyph(menu);
    menu.Get(bar.menuButton).onClick().Do([] {
        if (PanelRoot* r = PanelRoot::Instance()) r->ShowModeSelectionPanel();
    });

    // The left inset is the menu button's margin of 4, its width and a gap of 4; the right one is
    // the die's margin of 4, its width and a gap of 8.
    ButtonGen name =
        node("Profile name", 4 + kTouch + 4, 4 + kTouch + 8, Unset, 4, Unset, kTouch).MakeInvisibleButton();
    name("label", 4, 0, Unset, 0, 0)
        .MakeLabel("bold.18")
        .MiddleLeft()
        .Color(kTextOnDark)
        .Text("")
        .Get(bar.profileNameLabel);
    name.onClick().Do([] {
        if (PanelRoot* r = PanelRoot::Instance()) r->ShowProfileSelectionPanel();
    });

    ButtonGen pick = node("Random pick", Unset, 4, kTouch, 4, Unset, kTouch).MakeInvisibleButton();
    DieGlyph(pick);
    pick.Get(bar.pickRandomButton).onClick().Do([] {
        if (PanelRoot* r = PanelRoot::Instance()) r->PickAndShowRandomChart();
    });

    // Its top is the bar's height, so it hangs just below the bar, outside the bar's own
    // rectangle.
    ObjGen banner = node("Error banner", 0, 0, Unset, kTopBarHeight, Unset, 36);
    banner.MakeImage().Color(kErrorBanner);
    ButtonGen bannerButton = banner.MakeInvisibleButton();
    banner("label", kMargin + 4, kMargin, Unset, 0, 0)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(kTextOnLight)
        .Get(bar.errorLabel);
    UIObject* bannerObj = banner.obj;
    // A tap only hides the object; the next non-empty ShowError brings it back.
    bannerButton.onClick().Do([bannerObj] { bannerObj->SetActive(false); });
    banner.Active(false);
    bar.errorBanner = banner.obj;

    TopBar* self = &bar;
    // The hook is global and holds a plain pointer to this bar, which is why OnDestroy has to
    // reset it. The bar built last gets the messages.
    AppMessages::showError = [self](const std::string& message) { self->ShowError(message); };
    // Shows the name now, and also the error if the profile current at this point was not loaded.
    bar.OnProfileSwitch();
    return bar;
}

void TopBar::Awake() {
    subscriptions_.Add(Notifications::onProfileSwitch, [this] { OnProfileSwitch(); });
}

void TopBar::OnDestroy() {
    subscriptions_.Clear();
    AppMessages::showError = nullptr;
}

// A switch replaces whatever the banner showed: with a loaded profile, or with none, an earlier
// error such as a failed save is cleared.
void TopBar::OnProfileSwitch() {
    Profile* profile = Profiles::Current();
    if (profileNameLabel) profileNameLabel->SetText(profile ? profile->name() : std::string());
    if (profile && !profile->isLoaded())
        ShowError(
            AppText("Profile \"{0}\" could not be read; its files are kept as they are and nothing is saved",
                    profile->name()));
    else
        ShowError("");
}

void TopBar::ShowError(const std::string& message) {
    if (errorLabel) errorLabel->SetText(message);
    if (errorBanner) {
        errorBanner->SetActive(!message.empty());
        // Raised to the end of the bar's children so that none of them covers it.
        if (!message.empty()) errorBanner->SetAsLastSibling();
    }
}

}  // namespace steplog
