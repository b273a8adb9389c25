/*
 * Builds a dialog of five toggle rows and keeps them in step with the current profile. Opening
 * copies the profile's values into the toggles without notifying their listeners. A tap goes the
 * other way: one listener rewrites the row's state word, another calls a handler that stores the
 * value in the profile and marks it for saving. The write itself is left to the closing step.
 * Profiles::Current() is asked anew on each event, so no profile pointer is kept between events,
 * and without a profile nothing happens.
 */
#include "shell/Preferences.h"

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
namespace {

// Also enters the dialog height in Build, so the rows and the frame change together.
constexpr float kSwitchRowHeight = 68;

// A switch row: the whole row is the toggle; its state word follows it.
Toggle* SwitchRow(ObjGen column, const char* name, const char* caption, const char* details) {
    ObjGen row = column(name).ItemHeight(kSwitchRowHeight).ItemFlexHeight(0);
    ToggleItemGen item = row.MakeToggleItem(name, nullptr, nullptr);
    item.background.Color("#F2F6FA");
    // The state word takes the room of "Off" and no more: the longest caption keeps its size at 340.
    row("caption", 12, 52, Unset, 6, Unset, 26).MakeLabel("normal.18").MiddleLeft().Text(caption);
    // Up to two lines, never below 11 units: a narrow screen wraps the line instead of shrinking it.
    Text* detailsLabel = nullptr;
    row("details", 12, 52, Unset, Unset, 4, 30)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Text(details)
        .Color(AppStyle::kSecondaryOnLight)
        .Get(detailsLabel);
    detailsLabel->SetResizeTextMinSize(11);
    Text* state = nullptr;
    row("state", Unset, 12, 36, 0, 0).MakeLabel("bold.16").MiddleRight().Text("Off").Get(state);
    Toggle* toggle = item.toggleC;
    // Covers changes that notify. SetQuietly suppresses the notification and has to write the same
    // two words itself.
    auto follow = [state](bool on) { state->SetText(on ? "On" : "Off"); };
    toggle->onValueChanged.AddListener(follow);
    return toggle;
}

// Sets a toggle from stored data. With a normal notification, merely opening the dialog would run
// the handlers below, marking the profile for saving and raising filter changes nobody made.
void SetQuietly(Toggle* toggle, bool on) {
    if (!toggle) return;
    toggle->SetIsOn(on, Notify::No);
    // The label is found by the child name given in SwitchRow; renaming it there would leave a
    // stale word here, without any error.
    if (auto* state = toggle->Object().FindChild("state"))
        if (auto* text = state->GetComponent<Text>()) text->SetText(on ? "On" : "Off");
}

}  // namespace

Preferences& Preferences::Build(UIObject& root) {
    // Five rows of 68 + 4 units take 360, and 56 + 12 more bring the dialog to 428. A sixth switch
    // needs the factor 5 raised as well.
    PopupPanelGen dialog =
        ScreenLayout::Dialog(root, "Preferences", "Preferences", 5 * (kSwitchRowHeight + 4) + 56 + 12);
    Preferences& p = dialog.AddComponent<Preferences>();
    VerticalGroupGen column = dialog.content.MakeVerticalGroup(true, true, true, false);
    column.Spacing(4).UpperLeft();
    p.useEstimations_Toggle = SwitchRow(column, "useEstimations", "Use my level estimates",
                                        "Filters compare my estimate, not the level shown");
    p.usePriorities_Toggle =
        SwitchRow(column, "usePriorities", "Use priorities", "The random pick favours high priorities");
    p.copyConditionsToNewResult_Toggle = SwitchRow(column, "copyConditions", "Copy conditions",
                                                   "A new result starts with the last conditions");
    p.allowTags_Toggle = SwitchRow(column, "allowTags", "Tags", "Show the tag choice on the tracklist");
    p.recognizePerfects_Toggle = SwitchRow(column, "recognizePerfects", "Read perfects",
                                           "Perfects are read from photos and typed in their own field");

    // These listeners come on top of the one each row got in SwitchRow. They hold a plain pointer,
    // so the panel must live as long as its toggles and dialog can raise events.
    Preferences* self = &p;
    p.useEstimations_Toggle->onValueChanged.AddListener([self](bool v) { self->ToggleUseEstimations(v); });
    p.usePriorities_Toggle->onValueChanged.AddListener([self](bool v) { self->ToggleUsePriorities(v); });
    p.copyConditionsToNewResult_Toggle->onValueChanged.AddListener(
        [self](bool v) { self->ToggleCopyConditionsToNewResult(v); });
    p.allowTags_Toggle->onValueChanged.AddListener([self](bool v) { self->ToggleAllowTags(v); });
    p.recognizePerfects_Toggle->onValueChanged.AddListener(
        [self](bool v) { self->ToggleRecognizePerfects(v); });
    dialog.c->onOpened.AddListener([self] { self->OnOpened(); });
    dialog.c->onClosed.AddListener([self] { self->OnClosed(); });
    return p;
}

// Runs at each opening because the current profile, or its values, may differ from last time.
// Without a profile the switches keep what they showed before.
void Preferences::OnOpened() {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    SetQuietly(useEstimations_Toggle, profile->mixFilter.useChartLevelEstimations);
    SetQuietly(usePriorities_Toggle, profile->mixFilter.useChartPriorities);
    SetQuietly(copyConditionsToNewResult_Toggle, profile->copyConditionsToNewResult);
    SetQuietly(allowTags_Toggle, profile->allowTags);
    SetQuietly(recognizePerfects_Toggle, profile->recognizePerfects);
}

// The handlers below only change the profile in memory and mark it, so several taps in one visit
// lead to one save call here.
void Preferences::OnClosed() {
    if (Profile* profile = Profiles::Current()) SaveProfileChanges(*profile);
}

// The value is stored before the event is raised, so a listener that refilters at once reads the
// new setting and not the old one.
void Preferences::ToggleUseEstimations(bool value) {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    profile->mixFilter.useChartLevelEstimations = value;
    profile->SetShouldSave(true);
    Notifications::onMixFilterChanged.Raise();
}

void Preferences::ToggleUsePriorities(bool value) {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    profile->mixFilter.useChartPriorities = value;
    profile->SetShouldSave(true);
    Notifications::onMixFilterChanged.Raise();
}

// Raises no filter event, unlike the handlers above: the flag lies outside mixFilter and concerns
// how a new result starts.
void Preferences::ToggleCopyConditionsToNewResult(bool value) {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    profile->copyConditionsToNewResult = value;
    profile->SetShouldSave(true);
}

// The flag is not part of mixFilter either, yet the filter event is raised, because the tag choice
// on the tracklist depends on it.
void Preferences::ToggleAllowTags(bool value) {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    profile->allowTags = value;
    profile->SetShouldSave(true);
    Notifications::onMixFilterChanged.Raise();
}

void Preferences::ToggleRecognizePerfects(bool value) {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    profile->recognizePerfects = value;
    profile->SetShouldSave(true);
}

}  // namespace steplog
