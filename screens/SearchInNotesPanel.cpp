/*
 * Lists the charts whose notes contain the typed text, narrowed by the profile's workout and mix
 * filters. Build connects the switches and the search field to handlers that store a new duration
 * or mode in the profile and end in UpdateCharts, which reads the current state afresh and refills
 * the list. Opening the panel and switching the profile go through OnOpened, which first sets the
 * switches from the profile. UpdateCharts does nothing while the panel is inactive, so OnOpened is
 * what brings a hidden panel up to date.
 */
#include "screens/SearchInNotesPanel.h"

#include <vector>

#include "catalogue/Chart.h"
#include "catalogue/Tracklist.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Text.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/SharedChartProfile.h"
#include "screens/AppStyle.h"
#include "screens/ChartsList.h"
#include "screens/ScreenLayout.h"
#include "selection/ChartsListOrder.h"
#include "selection/WorkoutFilter.h"
#include "ui/Builders.h"
#include "ui/Create.h"
#include "ui/ToggleSwitcherGroup.h"

namespace steplog {

SearchInNotesPanel& SearchInNotesPanel::Build(UIObject& root) {
    using namespace AppStyle;
    PopupPanelGen panel = ScreenLayout::MainScreen(root, "Search in notes screen");
    SearchInNotesPanel& screen = panel.AddComponent<SearchInNotesPanel>();
    ObjGen columnNode = ScreenLayout::MainColumn(panel);
    VerticalGroupGen column = columnNode.MakeVerticalGroup(true, true, true, false);
    column.Spacing(kGap).UpperLeft();

    ObjGen bar = ScreenLayout::Row(column, "Duration & Mode  switch bar", kTouch);
    Create::MakeDurationAndModeSwitchBar(bar, screen.durationSwitcherGroup, screen.modeSwitcherGroup);

    SearchInNotesPanel* self = &screen;
    ObjGen searchRow = ScreenLayout::Row(column, "Search", kTouch);
    // The right margin leaves room for the clear button, which is kTouch wide, and a gap of 4.
    InputFieldGen field = searchRow("field", 0, kTouch + 4, Unset, 0, 0).MakeInputField("normal.18", true);
    field.Hint("Text in your notes");
    field.Get(screen.searchField);
    screen.searchField->SetCharacterLimit(200);
    field.onValueChanged().Do([self](const std::string& v) { self->UpdateSearch(v); });
    TextButtonGen clear = searchRow("clear", Unset, 0, kTouch, 0, 0).MakeTextButton("\u00D7", "bold.22");
    clear.label.Color("#606060");
    clear.onClick().Do([self] {
        // An empty field has nothing to clear, so the list is left alone. Otherwise the explicit
        // UpdateSearch refills it whether or not SetText reports the change itself.
        if (!self->searchField || self->searchField->GetText().empty()) return;
        self->searchField->SetText("");
        self->UpdateSearch("");
    });

    ObjGen listNode = column("Charts list").ItemHeight(100, 1);
    screen.chartsList = &ChartsList::Build(listNode);

    screen.durationSwitcherGroup->onToggleOn.AddListener(
        [self](const std::string& v) { self->SetTrackDuration(v); });
    screen.modeSwitcherGroup->onToggleOn.AddListener([self](const std::string& v) { self->SetChartMode(v); });
    panel.c->onOpened.AddListener([self] {
        self->OnOpened();
        if (self->searchField && Profiles::Current()) self->searchField->ActivateInputField();
    });
    return screen;
}

void SearchInNotesPanel::Awake() {
    subscriptions_.Add(Notifications::onProfileSwitch, [this] { OnOpened(); });
    // The search itself is unchanged here, so the list is refilled without asking for a position
    // reset; a new mix filter does ask for one.
    subscriptions_.Add(Notifications::onChartRecordChanged, [this] { UpdateCharts(false); });
    subscriptions_.Add(Notifications::onMixFilterChanged, [this] { UpdateCharts(true); });
}

void SearchInNotesPanel::OnDestroy() {
    // The callbacks hold this object's pointer, so they must not outlive it.
    subscriptions_.Clear();
}

void SearchInNotesPanel::OnOpened() {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    if (durationSwitcherGroup) durationSwitcherGroup->SwitchTo(profile->workoutFilter.durationID());
    if (modeSwitcherGroup) modeSwitcherGroup->SwitchTo(profile->workoutFilter.modeID());
    UpdateCharts(true);
}

bool SearchInNotesPanel::TrackCondition(const Track& track) {
    Profile* profile = Profiles::Current();
    return profile && profile->workoutFilter.TrackCondition(track);
}

bool SearchInNotesPanel::ChartCondition(const Chart& chart, const std::string& searchText) {
    Profile* profile = Profiles::Current();
    if (!profile || !profile->mixFilter.ChartCondition(chart)) return false;
    const WorkoutFilter& filter = profile->workoutFilter;
    // A negative modeT in the filter lets charts of every mode through.
    if (filter.modeT >= 0 && chart.modeT() != filter.modeT) return false;
    const SharedChartProfile* shared = chart.sharedProfile();
    // An empty text has to be refused here, since find("") succeeds at 0 and would list charts
    // whatever their notes. With the notes "Slow start", "low st" matches and "slow" does not.
    if (!shared || searchText.empty()) return false;
    return shared->notes.find(searchText) != std::string::npos;
}

void SearchInNotesPanel::UpdateCharts(bool resetPosition) {
    Profile* profile = Profiles::Current();
    if (!Object().ActiveInHierarchy() || !chartsList || !profile) return;
    // One copy of the text serves both the search and the empty label, so the two agree. A missing
    // field counts as an empty text.
    std::string text = searchField ? searchField->GetText() : std::string();
    std::vector<Chart*> found =
        Tracklist::Instance().FindCharts([](const Track& t) { return TrackCondition(t); },
                                         [&text](const Chart& c) { return ChartCondition(c, text); });
    std::vector<Chart*> charts, banned;
    ChartsListOrder::SplitBanned(found, charts, banned);
    chartsList->Setup(&profile->workoutFilter);
    chartsList->Setup(std::move(charts), std::move(banned), resetPosition);
    // Set on each refresh, because the reason for an empty list changes with the text.
    if (chartsList->emptyLabel)
        chartsList->emptyLabel->SetText(text.empty() ? "Type a word of your notes"
                                                     : "No notes contain this text");
}

void SearchInNotesPanel::SetTrackDuration(const std::string& value) {
    // Stored before the refresh, because the conditions read the profile's filter and not this
    // argument.
    if (Profile* profile = Profiles::Current()) profile->workoutFilter.SetDurationID(value);
    UpdateCharts(true);
}

void SearchInNotesPanel::SetChartMode(const std::string& value) {
    if (Profile* profile = Profiles::Current()) profile->workoutFilter.SetModeID(value);
    UpdateCharts(true);
}

// The argument goes unused: UpdateCharts reads the text from the field, which must therefore hold
// it already.
void SearchInNotesPanel::UpdateSearch(const std::string&) {
    UpdateCharts(true);
}

}  // namespace steplog
