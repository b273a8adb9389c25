/*
 * Shows one chart in a sheet and writes the player's edits into its profile. Build creates the
 * widgets and connects their events to the panel; Setup binds a chart and takes the snapshot that
 * later saves are measured against. The priority and unlock handlers change the profile in memory
 * only. SaveIfNeeded, run when the sheet is restored or closed, compares with the snapshot, saves
 * and notifies listeners. Handlers that need the profile do nothing until Setup has bound one.
 */
#include "screens/ChartDetailsPanel2.h"

#include <algorithm>
#include <cmath>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "platform/base/DateTime.h"
#include "platform/engine/Text.h"
#include "platform/engine/Toggle.h"
#include "profile/ChartProfile.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "screens/AppMessages.h"
#include "screens/AppNavigation.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "screens/BriefChartInfo.h"
#include "screens/ChartNote.h"
#include "screens/ChartPrioritySelector.h"
#include "screens/ChartResultsList.h"
#include "screens/ScreenLayout.h"
#include "selection/Randomizer.h"
#include "ui/Builders.h"
#include "ui/Create.h"

namespace steplog {
namespace {

// Rounds to two decimals before formatting: 1.256 becomes 125.6, then 126, and reads "×1.26".
std::string Factor(double value) {
    double rounded = std::round(value * 100) / 100;
    std::string text = AppText("{0}", rounded);
    return "\u00D7" + text;
}

}  // namespace

// Each part is added only when it has something to tell: a rate of exactly 1 changes nothing in
// the draw and is left out.
std::string ChartDetailsPanel2::RandomReason(const Chart& chart) {
    DateTime now = DateTime::Now();
    SharedChartProfile* shared = chart.sharedProfile();
    std::string text = "Picked: ";
    if (std::optional<DateTime> played = chart.lastTimePlayed()) {
        // A clock set back makes the last play look later than now: it counts as today.
        int64_t days = std::max<int64_t>(0, (now.TotalSeconds() - played->TotalSeconds()) / 86400);
        // Whole days of 86400 seconds, rounded down: 277200 seconds, or 3 days and 5 hours, give
        // 3, and a play less than 24 hours ago gives 0.
        text += days == 1 ? std::string("1 day unplayed") : AppText("{0} days unplayed", days);
    } else {
        text += "never played";
    }
    double priorityRate = Randomizer::PrioritySpanRate(shared);
    if (shared && priorityRate != 1)
        text += AppText(" \u00B7 {0} {1}", EnumName(shared->priority()), Factor(priorityRate));
    if (shared && !shared->allResults().empty()) {
        std::string marks;
        size_t n = shared->allResults().size();
        // Reads the results from the end of the list backwards, three at most: with five results,
        // the indices are 4, 3 and 2.
        for (size_t i = 0; i < 3 && i < n; ++i) {
            if (!marks.empty()) marks += ", ";
            marks += std::string(EnumName(shared->allResults()[n - 1 - i]->mark()));
        }
        double marksRate = Randomizer::ResultsSpanRate(shared);
        text += AppText(" \u00B7 last {0}", marks);
        if (marksRate != 1) text += " " + Factor(marksRate);
    }
    double roll = Randomizer::SpanRollModifier(chart, now);
    // Only a modifier that lowers the chance is mentioned.
    if (roll < 1) text += AppText(" \u00B7 rolled lately {0}", Factor(roll));
    return text;
}

ChartDetailsPanel2& ChartDetailsPanel2::Build(UIObject& root) {
    using namespace AppStyle;
    PopupPanelGen sheet = ScreenLayout::Sheet(root, "Chart details", 32);
    ChartDetailsPanel2& panel = sheet.AddComponent<ChartDetailsPanel2>();
    // The bottom margin leaves room for the "Add result" button, which is anchored to the sheet
    // below the column and so keeps its place.
    ObjGen columnNode = sheet.content("column", 12, 12, Unset, 12, 12 + kPrimaryActionHeight + kGap);
    VerticalGroupGen column = columnNode.MakeVerticalGroup(true, true, true, false);
    column.Spacing(kGap).UpperLeft();

    panel.briefInfo =
        &BriefChartInfo::Build(ScreenLayout::Row(column, "brief info", BriefChartInfo::kHeight), 2);

    ObjGen reason = ScreenLayout::Row(column, "random reason", 20);
    reason.MakeLabel("normal.14").MiddleLeft().Color("#6A5A20").Get(panel.randomReasonLabel);
    // Hidden by default; Setup shows it for a randomly picked chart.
    reason.Active(false);

    ObjGen notesList = column("catalogue notes");
    notesList.MakeVerticalGroup(true, true, true, false).Spacing(4);
    ObjGen noteRow = notesList("note");
    ChartNote::Build(noteRow);
    // This row is the sample for the items list, not a note itself, so it stays inactive.
    noteRow.Active(false);
    ItemsList* notes = &notesList.AddComponent<ItemsList>();
    notes->content = notesList.obj;
    notes->sampleItem = noteRow.obj;
    panel.tracklistNotesList = notes;

    ObjGen lock = ScreenLayout::Row(column, "lock", kTouch);
    lock.MakeRoundedRectR(6).Color("#F4F0E2");
    // The locked and unlocked texts share one rectangle, and UpdateUnlockState decides which is
    // visible. Their right margin of 150 clears the toggle, which takes 4 + 140.
    ObjGen locked = lock("locked", 12, 150, Unset, 0, 0);
    locked.MakeLabel("normal.14").MiddleLeft().Color(kTextOnLight).Get(panel.unlockCondition);
    panel.chartLockedPanel = locked.obj;
    ObjGen unlocked = lock("unlocked", 12, 150, Unset, 0, 0);
    unlocked.MakeLabel("normal.14").MiddleLeft().Color(kTextOnLight).Text("Unlocked on your machine");
    panel.chartUnlockedPanel = unlocked.obj;
    ObjGen unlockToggle = lock("unlock toggle", Unset, 4, 140, 4, 4);
    ToggleItemGen toggle = unlockToggle.MakeToggleItem("unlocked", nullptr, nullptr);
    unlockToggle("label", 4, 4, Unset, 0, 0).MakeLabel("normal.14").MiddleCenter().Text("I unlocked it");
    panel.unlockedToggle = toggle.toggleC;

    panel.prioritySelector = &ChartPrioritySelector::Build(ScreenLayout::Row(column, "priority", kTouch + 4));

    ObjGen notesRow = ScreenLayout::Row(column, "notes", kTouch);
    notesRow.MakeRoundedRectR(6).Color("#F2F6FA");
    notesRow("text", 12, 72, Unset, 0, 0)
        .MakeLabel(".16.i")
        .MiddleLeft()
        .Color(kTextOnLight)
        .Get(panel.notes);
    TextButtonGen edit = notesRow("edit", Unset, 4, 60, 4, 4).MakeTextButton("Edit", "normal.16");
    edit.image.Color(kQuietButton);
    AddTouchArea(edit, 0, 4);  // over the row's whole height

    ObjGen results = column("results").ItemHeight(80, 1);
    panel.resultsList = &ChartResultsList::Build(results);

    ObjGen add = sheet.content("Add result", 12, 12, Unset, Unset, 12, kPrimaryActionHeight);
    TextButtonGen addButton = add.MakeTextButton("Add result", "bold.18");
    addButton.image.Color(kPrimaryButton);

    // The listeners keep a plain pointer to the panel, so they must not be raised after it is
    // gone.
    ChartDetailsPanel2* self = &panel;
    panel.prioritySelector->toggle->onToggleOn.AddListener(
        [self](const std::string& v) { self->OnPriorityChanged(v); });
    panel.unlockedToggle->onValueChanged.AddListener([self](bool on) { self->OnUnlocked(on); });
    edit.onClick().Do([self] { self->ShowChartNotesEditingPanel(); });
    addButton.onClick().Do([self] {
        if (self->resultsList) self->resultsList->OnAddNewResult();
    });
    sheet.c->onRestored.AddListener([self] { self->OnRestored(); });
    sheet.c->onClosed.AddListener([self] { self->OnClose(); });
    return panel;
}

// Without a current profile nothing is bound or changed. `chart` and `chartProfile` are kept as
// plain pointers, so both objects must outlive their use by the panel.
void ChartDetailsPanel2::Setup(Chart& shownChart, bool randomized) {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    chart = &shownChart;
    chartProfile = &profile->GetOrCreateProfile(shownChart);
    SharedChartProfile& shared = *chartProfile->sharedChartProfile();
    // Taken before the panel changes anything, so that later edits show up as differences.
    snapshot_.Take(*chartProfile);
    if (randomReasonLabel) {
        randomReasonLabel->Object().SetActive(randomized);
        if (randomized) randomReasonLabel->SetText(RandomReason(shownChart));
    }
    // Must come after RandomReason: the reason would otherwise be worked out from this roll
    // instead of the one before it.
    if (randomized) shared.lastTimeRolled = DateTime::Now();
    if (prioritySelector) prioritySelector->SwitchTo(shared.priority());
    if (briefInfo) briefInfo->Setup(shownChart);
    UpdateUnlockState();
    if (resultsList) resultsList->Setup(*chartProfile);
    ShowNotes(shared);
    if (tracklistNotesList && shownChart.shared)
        tracklistNotesList->SetupItems<ChartNote, SharedChart::Note>(
            shownChart.shared->notes, false,
            [](ChartNote& note, const SharedChart::Note& data) { note.Setup(data); });
}

void ChartDetailsPanel2::ShowNotes(const SharedChartProfile& shared) {
    // Empty notes show a hint at half opacity (hex 80 is 128 of 255). The hint goes to the label
    // only and never into the profile.
    if (notes)
        notes->SetText(shared.notes.empty() ? std::string("<color=#32323280>Notes, attitude, level</color>")
                                            : shared.notes);
}

void ChartDetailsPanel2::OnPriorityChanged(const std::string& value) {
    if (!chartProfile) return;
    chartProfile->sharedChartProfile()->SetPriority(ChartPrioritySelector::PriorityOf(value));
}

void ChartDetailsPanel2::OnUnlocked(bool on) {
    if (!chartProfile) return;
    chartProfile->SetUnlockedQuietly(on);
    UpdateUnlockState();
}

// Derives the whole lock row from the chart and profile, so it can be called after any change. The
// row appears for charts locked on the arcade, even once the player has unlocked them; otherwise
// the toggle could not be switched back.
void ChartDetailsPanel2::UpdateUnlockState() {
    if (!chart) return;
    bool locked = chart->isLocked();
    bool lockedOnArcade = chart->isLockedOnArcade();
    bool unlockedByPlayer = lockedOnArcade && chartProfile && chartProfile->unlocked();
    if (chartLockedPanel) chartLockedPanel->SetActive(locked);
    if (unlockCondition) unlockCondition->SetText(chart->unlockCondition.value_or(""));
    if (chartUnlockedPanel) chartUnlockedPanel->SetActive(unlockedByPlayer);
    // Set without notifying: this follows the profile, and raising the event would call
    // OnUnlocked, which calls this method again.
    if (unlockedToggle) unlockedToggle->SetIsOn(chartProfile && chartProfile->unlocked(), Notify::No);
    // The row has no member of its own; it is reached as the parent of the locked text.
    if (UIObject* row = chartLockedPanel ? chartLockedPanel->Parent() : nullptr)
        row->SetActive(lockedOnArcade);
}

void ChartDetailsPanel2::ShowChartNotesEditingPanel() {
    if (!chart || !chartProfile) return;
    if (AppNavigation* root = AppNavigation::Current())
        root->ShowChartNotesEditingPanel(*chart, *chartProfile, {});
}

// Runs when a dialog above has closed, such as the notes editor, so what that dialog may have
// changed is shown again.
void ChartDetailsPanel2::OnRestored() {
    if (!chart || !chartProfile) return;
    SharedChartProfile& shared = *chartProfile->sharedChartProfile();
    if (briefInfo) briefInfo->Setup(*chart);
    UpdateUnlockState();
    ShowNotes(shared);
    // Parsed before saving, so that whatever the tags change in the profile is part of the same
    // comparison and save.
    shared.ParseNotesTags();
    SaveIfNeeded();
}

void ChartDetailsPanel2::OnClose() {
    SaveIfNeeded();
}

bool ChartDetailsPanel2::SaveIfNeeded() {
    if (!chartProfile) return false;
    // Closing without a change ends here, with no save and no refresh of the lists.
    if (!snapshot_.FlagChanges()) return false;
    // Saving comes before the notification. True is returned even if there is no current profile
    // to save.
    if (Profile* profile = Profiles::Current()) SaveProfileChanges(*profile);
    Notifications::onChartRecordChanged.Raise();
    return true;
}

}  // namespace steplog
