#include "screens/ExcludedMixesSelectionPanel.h"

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
#include "ui/ToggleSwitcher.h"

namespace steplog {

namespace {

constexpr float kRow = 44;

void ShowState(Toggle& toggle, bool on) {
    if (auto* state = toggle.Object().FindChild("state"))
        if (auto* text = state->GetComponent<Text>()) text->SetText(on ? "Hidden" : "Shown");
}

}  // namespace

ExcludedMixesSelectionPanel& ExcludedMixesSelectionPanel::Build(UIObject& root) {
    using namespace AppStyle;
    const size_t count = Tracklist::MixIDs.size() - Tracklist::FirstChartsMixT;
    PopupPanelGen dialog = ScreenLayout::Dialog(root, "Excluded mixes", "Excluded mixes",
                                                static_cast<float>(count) * (kRow + 4) + 56 + 24);
    ExcludedMixesSelectionPanel& p = dialog.AddComponent<ExcludedMixesSelectionPanel>();
    VerticalGroupGen column = dialog.content.MakeVerticalGroup(true, true, true, false);
    column.Spacing(4).UpperLeft();
    p.itemsParentTransform = column.obj;
    ExcludedMixesSelectionPanel* self = &p;
    for (size_t i = Tracklist::FirstChartsMixT; i < Tracklist::MixIDs.size(); ++i) {
        const std::string id(Tracklist::MixIDs[i]);
        ObjGen row = column(id).ItemHeight(kRow).ItemFlexHeight(0);
        ToggleItemGen item = row.MakeToggleItem(id, nullptr, nullptr);
        item.background.Color("#F2F6FA");
        row("caption", 12, 96, Unset, 0, 0).MakeLabel("normal.18").MiddleLeft().Text(id);
        row("state", Unset, 12, 80, 0, 0).MakeLabel("bold.16").MiddleRight().Text("Shown");
        // The toggle carries its mix as its switcher value (no group: each toggle stands alone).
        row.AddComponent<ToggleSwitcher>().tagValue = id;
        Toggle* toggle = item.toggleC;
        toggle->onValueChanged.AddListener([self, toggle, id](bool on) {
            ShowState(*toggle, on);
            if (on)
                self->SetMixExcluded(id);
            else
                self->SetMixIncluded(id);
        });
    }
    dialog.c->onOpened.AddListener([self] { self->OnOpened(); });
    dialog.c->onClosed.AddListener([self] { self->OnClosed(); });
    return p;
}

void ExcludedMixesSelectionPanel::RemapReferences(const CloneMap& map) {
    map.Remap(itemsParentTransform);
}

void ExcludedMixesSelectionPanel::OnOpened() {
    Profile* profile = Profiles::Current();
    if (!profile || !itemsParentTransform) return;
    const std::string played = profile->mixFilter.mixID();
    for (size_t i = 0; i < itemsParentTransform->ChildCount(); ++i) {
        UIObject& item = *itemsParentTransform->Child(i);
        auto* switcher = item.GetComponent<ToggleSwitcher>();
        Toggle* toggle = item.GetComponent<Toggle>();
        if (!switcher || !toggle) continue;
        item.SetActive(switcher->tagValue != played);
        bool excluded = !profile->mixFilter.MixIsIncluded(switcher->tagValue);
        toggle->SetIsOn(excluded, Notify::No);
        ShowState(*toggle, excluded);
    }
}

void ExcludedMixesSelectionPanel::OnClosed() {
    Profile* profile = Profiles::Current();
    if (!profile || !changed_) return;
    changed_ = false;
    profile->SetShouldSave(true);
    SaveProfileChanges(*profile);
}

void ExcludedMixesSelectionPanel::SetMixExcluded(const std::string& id) {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    profile->mixFilter.ExcludeMix(id);
    changed_ = true;
    Notifications::onMixFilterChanged.Raise();
}

void ExcludedMixesSelectionPanel::SetMixIncluded(const std::string& id) {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    profile->mixFilter.IncludeMix(id);
    changed_ = true;
    Notifications::onMixFilterChanged.Raise();
}

}  // namespace steplog
