/*
 * Builds a dialog of toggles and turns each flip into an edit of the current profile's mix filter.
 * Build lays out the cells once and ties each toggle to its mix ID; OnOpened fills them from the
 * filter at each opening, because the profile or the played mix may have changed since. A flip
 * edits the filter, raises onMixFilterChanged at once and sets changed_, which OnClosed reads to
 * decide whether to save.
 */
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

// Height of one line of cells. Build uses it for the lines and for the dialog's total height, so
// the two stay in step.
constexpr float kRow = 44;

// The mix's name has the whole cell; a hidden mix says so in a small line under its name.
void ShowState(Toggle& toggle, bool on) {
    if (auto* state = toggle.Object().FindChild("state"))
        if (auto* text = state->GetComponent<Text>()) text->SetText(on ? "Hidden" : "");
    // Both offsets are set in either case, so the cell of a mix that is included again gets its
    // full-height caption back.
    if (auto* caption = toggle.Object().FindChild("caption")) {
        caption->Transform().SetOffsetMin({10, on ? 16.0f : 0.0f});
        caption->Transform().SetOffsetMax({-8, on ? -2.0f : 0.0f});
    }
}

}  // namespace

ExcludedMixesSelectionPanel& ExcludedMixesSelectionPanel::Build(UIObject& root) {
    using namespace AppStyle;
    // Two toggles a line: every mix with charts fits a phone's height.
    const size_t count = Tracklist::MixIDs.size() - Tracklist::FirstChartsMixT;
    // Rounds up, so an odd mix out still gets a line: 7 mixes give (7 + 1) / 2 = 4 lines.
    const size_t lines = (count + 1) / 2;
    PopupPanelGen dialog = ScreenLayout::Dialog(root, "Excluded mixes", "Excluded mixes",
                                                static_cast<float>(lines) * (kRow + kGap) + 56 + 24);
    ExcludedMixesSelectionPanel& p = dialog.AddComponent<ExcludedMixesSelectionPanel>();
    VerticalGroupGen column = dialog.content.MakeVerticalGroup(true, true, true, false);
    column.Spacing(kGap).UpperLeft();
    p.itemsParentTransform = column.obj;
    ExcludedMixesSelectionPanel* self = &p;
    for (size_t first = Tracklist::FirstChartsMixT; first < Tracklist::MixIDs.size(); first += 2) {
        ObjGen line = column("line " + std::to_string(first)).ItemHeight(kRow).ItemFlexHeight(0);
        line.MakeHorizontalGroup(true, true, true, true).Spacing(kGap);
        // The second bound ends an odd last line after one cell.
        for (size_t i = first; i < first + 2 && i < Tracklist::MixIDs.size(); ++i) {
            // An owned copy, since the listener below captures it and runs long after this loop.
            const std::string id(Tracklist::MixIDs[i]);
            ObjGen cell = line(id);
            ToggleItemGen item = cell.MakeToggleItem(id, nullptr, nullptr);
            item.background.Color("#F2F6FA");
            cell("caption", 10, 8, Unset, 0, 0).MakeLabel("normal.18").MiddleLeft().Text(id);
            cell("state", 10, 8, Unset, Unset, 2, 16).MakeLabel("bold.12").MiddleLeft().Text("");
            // The toggle carries its mix as its switcher value (no group: each toggle stands alone).
            cell.AddComponent<ToggleSwitcher>().tagValue = id;
            Toggle* toggle = item.toggleC;
            toggle->onValueChanged.AddListener([self, toggle, id](bool on) {
                ShowState(*toggle, on);
                if (on)
                    self->SetMixExcluded(id);
                else
                    self->SetMixIncluded(id);
            });
        }
    }
    dialog.c->onOpened.AddListener([self] { self->OnOpened(); });
    dialog.c->onClosed.AddListener([self] { self->OnClosed(); });
    return p;
}

void ExcludedMixesSelectionPanel::OnOpened() {
    Profile* profile = Profiles::Current();
    if (!profile || !itemsParentTransform) return;
    const std::string played = profile->mixFilter.mixID();
    for (size_t l = 0; l < itemsParentTransform->ChildCount(); ++l) {
        UIObject& line = *itemsParentTransform->Child(l);
        for (size_t i = 0; i < line.ChildCount(); ++i) {
            UIObject& item = *line.Child(i);
            auto* switcher = item.GetComponent<ToggleSwitcher>();
            Toggle* toggle = item.GetComponent<Toggle>();
            if (!switcher || !toggle) continue;
            // The played mix's cell is hidden rather than removed, so it comes back at the next
            // opening after another mix is chosen.
            item.SetActive(switcher->tagValue != played);
            bool excluded = !profile->mixFilter.MixIsIncluded(switcher->tagValue);
            // Notify::No keeps the listener from Build out of this: filling the toggles would
            // otherwise edit the filter and set changed_ without a tap. The listener's ShowState
            // is skipped with it, hence the direct call below.
            toggle->SetIsOn(excluded, Notify::No);
            ShowState(*toggle, excluded);
        }
    }
}

void ExcludedMixesSelectionPanel::OnClosed() {
    Profile* profile = Profiles::Current();
    // Closing without a flip saves nothing. The flag is cleared here, so the next closing saves
    // only if a toggle was flipped in between.
    if (!profile || !changed_) return;
    changed_ = false;
    profile->SetShouldSave(true);
    SaveProfileChanges(*profile);
}

// The filter is edited before the event is raised, so listeners that read it find the new state.
// Without a current profile nothing changes and changed_ stays as it was.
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
