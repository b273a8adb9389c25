/*
 * Builds the sliding menu and keeps it in step with the app: which entries are shown, which one is
 * highlighted and what the header labels say. The popup panel's opened and closed events lead to
 * OnOpen and OnClose, and both move the frame through Slide. A tap runs the entry's own action
 * first and then, for an entry with a tag, goes through OnItemSelected to PanelRoot, which
 * switches the screen. Profile and mix filter notifications rerun the same refresh that Build does
 * once at its end. The lists items and available_ are matched by index, so they must be filled
 * together.
 */
#include "shell/SideBar.h"

#include <algorithm>

#include "platform/engine/App.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Text.h"
#include "platform/engine/Tween.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "shell/PanelRoot.h"
#include "ui/Builders.h"

namespace steplog {

// --- Menu item

void SideBarMenuItem::SetActive(bool active) {
    // A new item counts as inactive, so SetActive(false) on it changes nothing: its first colour
    // and the hidden highlight have to come from Build.
    if (active == active_) return;
    active_ = active;
    if (label) label->SetColor(*ParseHtmlColor(active ? "#FFFFFF" : "#B0B0B0"));
    if (selection) selection->SetActive(active);
}

void SideBarMenuItem::OnTap() {
    onSelected.Invoke();
    if (!itemTag.empty() && parent) parent->OnItemSelected(itemTag);
}

// --- Side bar

namespace {

ObjGen Row(ObjGen column, std::string name, float height) {
    return column(std::move(name)).ItemHeight(height).ItemFlexHeight(0);
}

}  // namespace

SideBar& SideBar::Build(UIObject& root, const std::vector<SideBarEntry>& entries) {
    using namespace AppStyle;
    ObjGen node = ObjGen(root)("Side bar", Pos::Full());
    // This image is the dimming layer. Slide finds it with GetComponent on the bar's own object,
    // so the image and the SideBar component must stay on the same node.
    node.MakeImage().Color(kSideBarDim);
    PopupPanelGen panel = node.MakePopupPanel(true);
    // The panel therefore never hides the object itself; the end of the closing slide does it in
    // Slide.
    panel.c->disableOnClose = false;  // the frame slides out first
    SideBar& bar = node.AddComponent<SideBar>();

    ObjGen frame = node("frame", 0, Unset, kSideBarWidth, 0, 0);
    frame.MakeImage().Color(kSideBar);
    bar.frame = frame.obj;

    // The entries scroll where the window is too low for all of them (360 x 640).
    ObjGen menu = frame("menu", 0, 0, Unset, 12, 12);
    menu.AddComp<RectMask>();
    menu.MakeImage().A(0);  // catches the drags over gaps between rows
    ScrollView& scroll = menu.AddComponent<ScrollView>();
    ObjGen columnNode = menu("column", 0, 0, Unset, 0, Unset, 0);
    VerticalGroupGen column = columnNode.MakeVerticalGroup(true, true, true, false);
    column.UpperLeft().Fit();
    scroll.SetContent(columnNode.obj);
    scroll.SetViewport(menu.obj);

    // The three labels fill the row from the top: 4 to 44, 46 to 70 and 72 to 96, which leaves 8
    // of the 104 free below. A taller label needs a taller row.
    ObjGen header = Row(column, "header", 104);
    header("profile", 16, 16, Unset, 4, Unset, 40).MakeLabel("bold.24").MiddleLeft().Get(bar.profileLabel);
    header("mix", 16, 16, Unset, 46, Unset, 24)
        .MakeLabel("normal.16")
        .MiddleLeft()
        .Color(kSecondaryOnDark)
        .Get(bar.mixLabel);
    header("excluded mixes", 16, 16, Unset, 72, Unset, 24)
        .MakeLabel("normal.16")
        .MiddleLeft()
        .Color(kSecondaryOnDark)
        .Get(bar.excludedMixesLabel);
    // The line is 1 high with 4 above and 4 below it, hence the row height of 9.
    Row(column, "line", 9)("line", 16, 16, Unset, 4, Unset, 1).MakeImage().Color("#3A3F48");

    for (const SideBarEntry& entry : entries) {
        ObjGen row = Row(column, entry.caption, kSideBarEntryHeight);
        ButtonGen button = row.MakeInvisibleButton();
        SideBarMenuItem& item = row.AddComponent<SideBarMenuItem>();
        item.parent = &bar;
        item.itemTag = entry.itemTag;
        ObjGen selection = row("selection", 8, 8, Unset, 2, 2);
        selection.MakeRoundedRectR(6).Color(kSelection);
        selection("accent", 0, Unset, 4, 10, 10).MakeRoundedRectR(2).Color("#C3E9FF");
        // Must be hidden here, because SetActive(false) returns early on an item that was never
        // active.
        selection.Active(false);
        item.selection = selection.obj;
        row("label", 24, 16, Unset, 0, 0)
            .MakeLabel("normal.18")
            .MiddleLeft()
            .Text(entry.caption)
            .Color(kSecondaryOnDark)
            .Get(item.label);
        // An empty std::function throws when called, so an entry without an action gets no
        // listener.
        if (entry.action) item.onSelected.AddListener(entry.action);
        SideBarMenuItem* itemPtr = &item;
        button.c->onClick.AddListener([itemPtr] { itemPtr->OnTap(); });
        bar.items.push_back(&item);
        // Pushed for every entry, even when the function is empty, so that index i means the same
        // entry in both lists.
        bar.available_.push_back(entry.available);
    }

    // The reference is bound to the component and not to a local of Build, so it stays valid after
    // the return for as long as the component lives.
    panel.c->onOpened.AddListener([&bar] { bar.OnOpen(); });
    panel.c->onClosed.AddListener([&bar] { bar.OnClose(); });
    // Fills the labels and the entries' visibility now, without waiting for the first
    // notification.
    bar.OnProfileSwitch();
    return bar;
}

// A changed mix filter runs the whole profile refresh, since the mix labels are read from the
// current profile's filter.
void SideBar::Awake() {
    subscriptions_.Add(Notifications::onProfileSwitch, [this] { OnProfileSwitch(); });
    subscriptions_.Add(Notifications::onMixFilterChanged, [this] { OnProfileSwitch(); });
}

// A running slide holds plain pointers to the frame's transform, the dim image and this object, so
// it has to be stopped before they go.
void SideBar::OnDestroy() {
    subscriptions_.Clear();
    Tweens::KillAll(&Object());
}

void SideBar::ShowAvailableEntries() {
    for (size_t i = 0; i < items.size(); ++i) {
        // The tests run left to right: an index past the list or an empty function means shown,
        // and only a set function is called. The answer is asked for again at each open and each
        // refresh, so it may change over time.
        bool shown = i >= available_.size() || !available_[i] || available_[i]();
        items[i]->Object().SetActive(shown);
    }
}

// Visibility is updated before the profile is checked, so it is right even with no current
// profile; the highlight and the labels then keep what they had.
void SideBar::OnProfileSwitch() {
    ShowAvailableEntries();
    Profile* profile = Profiles::Current();
    if (!profile) return;
    // Entries without a screen are never the active one (an empty stored name marks none).
    for (SideBarMenuItem* item : items)
        item->SetActive(!item->itemTag.empty() && item->itemTag == profile->currentScreenName);
    if (profileLabel)
        profileLabel->SetText(AppText("<color=yellow><size=24>{0}</size></color>", profile->name()));
    if (mixLabel) mixLabel->SetText(AppText("Playing <color=white>{0}</color>", profile->mixFilter.mixID()));
    if (excludedMixesLabel) {
        std::string excluded = profile->mixFilter.ExcludedMixesTextList();
        excludedMixesLabel->SetText(excluded.empty()
                                        ? std::string("No mixes excluded")
                                        : AppText("Excluded <color=#B0B040>{0}</color>", excluded));
    }
}

void SideBar::Slide(float fromX, float toX, bool hideAtEnd) {
    if (!frame) return;
    // Stops an earlier slide first. If a closing slide went on after a reopening, both would move
    // the frame and the old one would hide the bar at its end.
    Tweens::KillAll(&Object());
    RectTransform* tf = &frame->Transform();
    Image* dim = Object().GetComponent<Image>();
    // At least 1, because the dimming below divides by it and a frame not yet laid out may have no
    // width.
    float width = std::max(1.0f, tf->Size().x);
    // The screen dims as the frame comes in (fully dimmed at x = 0) and clears as it goes.
    auto place = [tf, dim, width](float x) {
        Vec2 p = tf->AnchoredPosition();
        tf->SetAnchoredPosition({x, p.y});
        if (dim) {
            Color c = dim->GetColor();
            // With a width of 300, x = -300 gives 0, x = -150 gives half of kDimAlpha (0.25) and x
            // = 0 gives all of it (0.5). The clamp holds the factor in range if x leaves that
            // span.
            c.a = kDimAlpha * std::clamp(1.0f + x / width, 0.0f, 1.0f);
            dim->SetColor(c);
        }
    };
    // Puts the frame at its start at once, so that it is not drawn at its old place before the
    // first step.
    place(fromX);
    UIObject* object = &Object();
    // The callbacks copy what they use, since they run after Slide has returned.
    Tweens::Start(
        object, kSlideSeconds, Ease::InSine, [place, fromX, toX](float t) { place(Lerp(fromX, toX, t)); },
        [object, hideAtEnd] {
            // The slide's last step lands in a frame of its own: draw it (a still window would
            // otherwise keep showing the step before).
            App::RequestFrame();
            if (hideAtEnd) object->SetActive(false);
        });
}

void SideBar::OnOpen() {
    ShowAvailableEntries();
    // The screen may have been switched without the menu (start-up's "--screen", a script, a
    // restored profile): the entry of the screen shown is the active one (a stored name that no
    // screen has shows the tracklist, and marks it).
    PanelRoot* root = PanelRoot::Instance();
    // Compares screens and not names, so the highlight follows what is really shown even when the
    // profile's stored name differs.
    if (root && root->currentScreen) {
        for (SideBarMenuItem* item : items)
            item->SetActive(!item->itemTag.empty() && root->FindScreen(item->itemTag) == root->currentScreen);
    } else if (Profile* profile = Profiles::Current()) {
        // With no current screen the stored name decides; with no profile either, the highlights
        // stay as they are.
        for (SideBarMenuItem* item : items)
            item->SetActive(!item->itemTag.empty() && item->itemTag == profile->currentScreenName);
    }
    float width = frame ? frame->Transform().Size().x : AppStyle::kSideBarWidth;
    Slide(-width, 0, false);
}

// Starts from where the frame is now, so closing during the opening slide does not jump: a frame
// at -100 goes on from -100 to -width. The time is kSlideSeconds even for such a shorter way.
void SideBar::OnClose() {
    float width = frame ? frame->Transform().Size().x : AppStyle::kSideBarWidth;
    float x = frame ? frame->Transform().AnchoredPosition().x : 0;
    Slide(x, -width, true);
}

// Moves the highlight first, then switches the screen and asks for the menu to be hidden. Without
// a PanelRoot only the highlight changes.
void SideBar::OnItemSelected(const std::string& itemTag) {
    for (SideBarMenuItem* item : items) item->SetActive(!item->itemTag.empty() && item->itemTag == itemTag);
    if (PanelRoot* root = PanelRoot::Instance()) {
        root->SwitchToScreen(itemTag);
        root->HideModeSelectionPanel();
    }
}

// This and the two methods below only pass the request on, and do nothing while there is no
// PanelRoot. Unlike OnItemSelected they do not ask for the menu to be hidden.
void SideBar::ShowMixSelection() {
    if (PanelRoot* root = PanelRoot::Instance()) root->OpenMixSelectionPanel();
}

void SideBar::ShowExcludedMixesSelection() {
    if (PanelRoot* root = PanelRoot::Instance()) root->OpenExcludedMixesSelectionPanel();
}

void SideBar::ShowPreferences() {
    if (PanelRoot* root = PanelRoot::Instance()) root->OpenPreferencesPanel();
}

}  // namespace steplog
