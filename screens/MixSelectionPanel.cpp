/*
 * Lets the player choose the played mix and the offline setting, both kept in the current
 * profile's mix filter. Build makes the buttons and the toggle once, and OnOpened brings their
 * colours and texts in line with the filter at each opening. Choosing a mix closes the dialog and
 * saves the profile, while the offline toggle leaves the dialog open; both raise
 * onMixFilterChanged after their edit.
 */
#include "screens/MixSelectionPanel.h"

#include "catalogue/Tracklist.h"
#include "platform/engine/Text.h"
#include "platform/engine/Toggle.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/AppMessages.h"
#include "screens/AppStyle.h"
#include "screens/ScreenLayout.h"
#include "ui/Builders.h"

namespace steplog {

std::vector<std::string> MixSelectionPanel::SelectableMixes() {
    std::vector<std::string> mixes;
    for (size_t i = Tracklist::FirstSelectableMixT; i < Tracklist::MixIDs.size(); ++i)
        mixes.emplace_back(Tracklist::MixIDs[i]);
    return mixes;
}

MixSelectionPanel& MixSelectionPanel::Build(UIObject& root) {
    using namespace AppStyle;
    const std::vector<std::string> mixes = SelectableMixes();
    // Rounds up for two buttons a row: 5 mixes give (5 + 1) / 2 = 3 rows.
    const float rows = static_cast<float>((mixes.size() + 1) / 2);
    PopupPanelGen dialog = ScreenLayout::Dialog(root, "Mix selection", "Mix", rows * (56 + kGap) + 64 + 56);
    MixSelectionPanel& p = dialog.AddComponent<MixSelectionPanel>();
    VerticalGroupGen column = dialog.content.MakeVerticalGroup(true, true, true, false);
    column.Spacing(kGap).UpperLeft();
    MixSelectionPanel* self = &p;
    for (size_t i = 0; i < mixes.size(); i += 2) {
        ObjGen line = ScreenLayout::Row(column, "mixes " + std::to_string(i / 2), 56);
        line.MakeHorizontalGroup(true, true, true, true).Spacing(kGap);
        for (size_t j = i; j < i + 2 && j < mixes.size(); ++j) {
            const std::string id = mixes[j];
            // The cell is named by its mix ID, and OnOpened compares that name with the played mix
            // to find the current button.
            ObjGen cell = line(id);
            TextButtonGen b = cell.MakeTextButton(id, "bold.22");
            b.image.Color(kQuietButton);
            b.onClick().Do([self, id] { self->SwitchMix(id); });
            p.mixButtons.push_back(cell.obj);
        }
    }
    ObjGen row = ScreenLayout::Row(column, "offline", 60);
    ToggleItemGen item = row.MakeToggleItem("offline", nullptr, nullptr);
    item.background.Color("#F2F6FA");
    row("caption", 12, 64, Unset, 6, Unset, 26).MakeLabel("normal.18").MiddleLeft().Text("Offline machine");
    row("details", 12, 64, Unset, Unset, 6, 20)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Text("Hide charts that must be unlocked")
        .Color(kSecondaryOnLight);
    // Get fills this pointer before the listener below captures it by value; captured any earlier
    // it would still be null.
    Text* state = nullptr;
    row("state", Unset, 12, 48, 0, 0).MakeLabel("bold.16").MiddleRight().Text("Off").Get(state);
    p.offlineToggle = item.toggleC;
    p.offlineToggle->onValueChanged.AddListener([self, state](bool on) {
        state->SetText(on ? "On" : "Off");
        self->SetOfflineMode(on);
    });
    dialog.c->onOpened.AddListener([self] { self->OnOpened(); });
    return p;
}

void MixSelectionPanel::OnOpened() {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    const std::string played = profile->mixFilter.mixID();
    for (UIObject* b : mixButtons) {
        bool current = b->Name() == played;
        if (auto* image = b->GetComponent<RoundedImage>())
            image->SetColor(ObjGen::ParseColor(current ? AppStyle::kPrimaryButton : AppStyle::kQuietButton));
    }
    if (offlineToggle) {
        // Set without notifying, so that opening the dialog does not raise a filter change. The
        // listener that writes "On" or "Off" stays silent too, which is why the text is set by
        // hand.
        offlineToggle->SetIsOn(profile->mixFilter.isOffline, Notify::No);
        if (auto* state = offlineToggle->Object().FindChild("state"))
            if (auto* text = state->GetComponent<Text>())
                text->SetText(profile->mixFilter.isOffline ? "On" : "Off");
    }
}

// The new mix is set, then included, since it may have been excluded while another was played and
// its toggle is hidden in the excluded mixes dialog from now on. Saving and the event come last,
// so both work with the finished filter.
void MixSelectionPanel::SwitchMix(const std::string& id) {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    profile->mixFilter.SetMixID(id);
    // The panel is optional here: without one the switch still goes through.
    if (panel()) panel()->Close();
    profile->mixFilter.IncludeMix(id);
    // The played mix is a setting of the profile: keep it for the next start.
    profile->SetShouldSave(true);
    SaveProfileChanges(*profile);
    Notifications::onMixFilterChanged.Raise();
}

// Runs from the toggle's listener. The event follows the edit so that listeners see the new
// setting; without a current profile the call has no effect.
void MixSelectionPanel::SetOfflineMode(bool offline) {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    profile->mixFilter.isOffline = offline;
    Notifications::onMixFilterChanged.Raise();
}

}  // namespace steplog
