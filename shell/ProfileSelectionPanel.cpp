/*
 * Lists the profiles in a fixed set of rows and lets the player switch, add, export or import one.
 * Build makes the rows once; OnOpened then fills, hides and rewires them from the sorted list,
 * both at opening and whenever the list changes. Switching goes through PanelRoot, and the profile
 * switch event closes this dialog whoever caused the switch. Naming a new profile and handling
 * files are passed on to their own panels.
 */
#include "shell/ProfileSelectionPanel.h"

#include <algorithm>

#include "platform/engine/Button.h"
#include "platform/engine/Text.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/AppStyle.h"
#include "screens/ScreenLayout.h"
#include "shell/PanelRoot.h"
#include "shell/ProfileFilePanel.h"
#include "shell/ProfileNameInputPanel.h"
#include "ui/Builders.h"

namespace steplog {

ProfileSelectionPanel& ProfileSelectionPanel::Build(UIObject& root) {
    using namespace AppStyle;
    constexpr float kSlotHeight = 48;
    // Room for all the slots plus two rows, "New profile" and the file buttons, each 48 + 4 units.
    // This is the largest size; OnOpened shrinks the frame to the rows in use.
    float contentHeight = (kSlots + 2) * (kSlotHeight + 4);
    PopupPanelGen dialog =
        ScreenLayout::Dialog(root, "Profile selection", "Profiles", contentHeight + 56 + 12);
    ProfileSelectionPanel& panel = dialog.AddComponent<ProfileSelectionPanel>();
    VerticalGroupGen column = dialog.content.MakeVerticalGroup(true, true, true, false);
    column.Spacing(4).UpperLeft();
    for (int i = 0; i < kSlots; ++i) {
        ObjGen slot =
            column(std::string("Profile ") + std::to_string(i + 1)).ItemHeight(kSlotHeight).ItemFlexHeight(0);
        TextButtonGen button = slot.MakeTextButton("", "bold.18");
        button.image.Color("#F2F6FA");
        button.label.MiddleLeft().Place(16, 16, Unset, 0, 0);
        panel.profileSlots.push_back(slot.obj);
    }
    ObjGen add = column("New profile").ItemHeight(kSlotHeight).ItemFlexHeight(0);
    TextButtonGen addButton = add.MakeTextButton("+  New profile", "normal.18");
    addButton.image.Color(kPrimaryButton);
    ProfileSelectionPanel* self = &panel;
    addButton.onClick().Do([self] { self->ShowNewProfileDialog(); });
    panel.newProfile_Button = add.obj;
    // The current profile as a file, and a profile from a file (shell/ProfileFilePanel.h).
    ObjGen files = column("Profile file").ItemHeight(kSlotHeight).ItemFlexHeight(0);
    HorizontalGroupGen fileActions = files.MakeHorizontalGroup(true, true, true, true);
    fileActions.Spacing(AppStyle::kGap);
    for (bool isExport : {true, false}) {
        TextButtonGen button =
            fileActions(isExport ? "Export" : "Import")
                .MakeTextButton(isExport ? "Export profile" : "Import profile", "normal.16");
        button.image.Color(kQuietButton);
        // The file panel is looked up at the tap, so it does not matter which of the two dialogs
        // is built first. The flag is captured by value, as the loop variable is gone by then.
        button.onClick().Do([isExport] {
            PanelRoot* app = PanelRoot::Instance();
            if (!app || !app->profileFilePanel) return;
            if (isExport)
                app->profileFilePanel->ExportCurrentProfile();
            else
                app->profileFilePanel->StartImport();
        });
    }
    panel.profileFile_Row = files.obj;
    dialog.c->onOpened.AddListener([self] { self->OnOpened(); });
    return panel;
}

// A list change refreshes the rows even if the dialog is already open, which also replaces the
// profile pointers held by the row buttons.
void ProfileSelectionPanel::Awake() {
    subscriptions_.Add(Notifications::onProfileListUpdated, [this] { OnOpened(); });
    subscriptions_.Add(Notifications::onProfileSwitch, [this] {
        if (PopupPanel* p = panel(); p && p->IsOpen()) p->Close();
    });
}

// The subscribed functions hold `this`, so they must be removed before the panel is gone.
void ProfileSelectionPanel::OnDestroy() {
    subscriptions_.Clear();
}

void ProfileSelectionPanel::OnOpened() {
    std::vector<Profile*> list = Profiles::Instance().GetSortedList();
    Profile* current = Profiles::Current();
    // Rows follow the order of the sorted list; slots past its end are hidden, and profiles beyond
    // the last slot get no row.
    for (size_t i = 0; i < profileSlots.size(); ++i) {
        UIObject* slot = profileSlots[i];
        bool shown = i < list.size();
        slot->SetActive(shown);
        if (!shown) continue;
        Profile* profile = list[i];
        if (auto* label = slot->FindDescendant("label")) {
            if (auto* text = label->GetComponent<Text>()) text->SetText(profile->name());
        }
        if (auto* button = slot->GetComponent<Button>()) {
            // Rows are reused, so the old action has to go first; otherwise one tap would also
            // switch to the profile this row showed before.
            button->onClick.RemoveAllListeners();
            ProfileSelectionPanel* self = this;
            button->onClick.AddListener([self, profile] { self->SwitchToProfile(*profile); });
            // The current profile's row stays visible but cannot be tapped, since switching to it
            // would change nothing.
            button->SetInteractable(profile != current);
        }
    }
    // With every slot taken the add row disappears, because another profile could not be listed.
    bool canAdd = list.size() < profileSlots.size();
    if (newProfile_Button) newProfile_Button->SetActive(canAdd);
    // The frame is as tall as the rows it shows.
    if (UIObject* frame = Object().FindChild("frame")) {
        // Profile rows, the add row if shown, and the file row. Two profiles with a slot still
        // free give 2 + 1 + 1 = 4 rows and a height of 56 + 12 + 4 * 52 = 276. The 52 is the slot
        // height plus spacing from Build and must follow it.
        size_t rows = std::min(list.size(), profileSlots.size()) + (canAdd ? 1 : 0) + 1;
        frame->Transform().SetSizeWithCurrentAnchors(Axis::Vertical, 56 + 12 + static_cast<float>(rows) * 52);
    }
}

void ProfileSelectionPanel::SwitchToProfile(Profile& profile) {
    if (PanelRoot* root = PanelRoot::Instance()) root->SwitchProfile(profile);
    // The switch event may have closed the dialog already, hence the test for being open.
    if (PopupPanel* p = panel(); p && p->IsOpen()) p->Close();
}

void ProfileSelectionPanel::ShowNewProfileDialog() {
    PanelRoot* root = PanelRoot::Instance();
    if (!root || !root->profileNameInputPanel) return;
    // Set before opening because the name dialog keeps this state: after a mandatory use it would
    // otherwise still lack its Cancel button.
    root->profileNameInputPanel->SetInputIsMandatory(false);
    PanelRoot::OpenInFront(root->profileNameInputPanel->panel());
}

}  // namespace steplog
