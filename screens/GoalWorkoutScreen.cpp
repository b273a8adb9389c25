/*
 * Connects the goal filter of the current profile with the controls that edit it and the list that
 * shows its charts. Build creates the widgets and their listeners, and UpdateProfile points
 * filter_ at the profile's own filter, which the screen does not own. Each control then writes its
 * setting into that filter and calls UpdateCharts, which refreshes the list first and the texts
 * and level selector after it. Notifications about records and mixes lead to the same refresh,
 * which does nothing while the screen is hidden.
 */
#include "screens/GoalWorkoutScreen.h"

#include <climits>
#include <vector>

#include "platform/engine/Text.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/AppNavigation.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "screens/ChartsList.h"
#include "screens/ScreenLayout.h"
#include "screens/TagsPopup.h"
#include "screens/WorkoutControls.h"
#include "selection/GoalFilter.h"
#include "ui/Builders.h"
#include "ui/Create.h"
#include "ui/LevelSelectors.h"
#include "ui/ToggleSwitcherGroup.h"

namespace steplog {

GoalWorkoutScreen& GoalWorkoutScreen::Build(UIObject& root) {
    using namespace AppStyle;
    PopupPanelGen panel = ScreenLayout::MainScreen(root, "Goal workout screen");
    GoalWorkoutScreen& screen = panel.AddComponent<GoalWorkoutScreen>();
    ObjGen columnNode = ScreenLayout::MainColumn(panel);
    VerticalGroupGen column = columnNode.MakeVerticalGroup(true, true, true, false);
    column.Spacing(kGap).UpperLeft();

    ObjGen bar = ScreenLayout::Row(column, "Duration & Mode  switch bar", kTouch);
    Create::MakeDurationAndModeSwitchBar(bar, screen.durationSwitcherGroup, screen.modeSwitcherGroup);

    ObjGen levels = ScreenLayout::Row(column, "Level selector", 2 * kTouch);
    screen.levelSelector = &WorkoutControls::MakeSimpleLevelSelector(levels);

    // The goal and its progress on one button; the list of goals opens from it.
    ObjGen goal = ScreenLayout::Row(column, "Goal", 60);
    TextButtonGen goalButton = goal.MakeTextButton("", "bold.18");
    goalButton.label.Place(12, 36, Unset, 4, 4);
    goalButton.label.MiddleLeft().Color(kTextOnLight);
    goalButton.Get(screen.goalDescription);
    ObjGen goalButtonNode = goalButton;
    goalButtonNode("choose", Unset, 8, 24, Unset, 1).MakeLabel(".16", false).Text("v").Color("#A0A0A0");

    ObjGen listNode = column("Charts list").ItemHeight(100, 1);
    screen.chartsList = &ChartsList::Build(listNode);

    GoalWorkoutScreen* self = &screen;
    screen.durationSwitcherGroup->onToggleOn.AddListener(
        [self](const std::string& v) { self->SetTrackDuration(v); });
    screen.modeSwitcherGroup->onToggleOn.AddListener([self](const std::string& v) { self->SetChartMode(v); });
    screen.levelSelector->onLevelSelected.AddListener(
        [self](LevelPair p) { self->ChangeLevelTo(p.Item1, p.Item2); });
    goalButton.onClick().Do([self] { self->ShowGoalsPopup(); });
    // The empty state's way on: the nearest level with charts still open.
    screen.chartsList->emptyAction = [self] {
        // The button can exist before UpdateProfile has set a filter.
        if (!self->filter_) return;
        // INT_MAX and INT_MIN mean that no such level exists. The higher level is preferred: with
        // 14 above and 11 below it goes to 14, with only 11 below it goes to 11, and with neither
        // next is 0 and the level stays.
        int next = self->filter_->closestHigher != INT_MAX  ? self->filter_->closestHigher
                   : self->filter_->closestLower != INT_MIN ? self->filter_->closestLower
                                                            : 0;
        if (next > 0) self->ChangeLevelTo(next, next);
    };
    // Each opening reads the profile afresh, which makes up for switches and changes that were
    // passed over while the screen was hidden.
    panel.c->onOpened.AddListener([self] {
        if (Profiles::Current()) self->UpdateProfile();
    });
    return screen;
}

void GoalWorkoutScreen::Awake() {
    subscriptions_.Add(Notifications::onProfileSwitch, [this] {
        if (Object().ActiveInHierarchy()) UpdateProfile();
    });
    // A changed record passes false, so the list is not sent back to its start while the player
    // works through it; a new mix filter can replace the whole content and passes true.
    subscriptions_.Add(Notifications::onChartRecordChanged, [this] { UpdateCharts(false); });
    subscriptions_.Add(Notifications::onMixFilterChanged, [this] { UpdateCharts(true); });
}

void GoalWorkoutScreen::OnDestroy() {
    subscriptions_.Clear();
}

// Both parts matter: the object may be active before a filter is set, and UpdateCharts reads the
// filter without a further check.
bool GoalWorkoutScreen::IsShown() const {
    return Object().ActiveInHierarchy() && filter_;
}

// Three forms. A goal that cannot be achieved has no progress, so it gives the charts in the level
// range out of the tracklist's count. Otherwise 7 of 20 adds "13 left", while 20 of 20, or 0 of 0
// for an empty range, drops that part.
std::string GoalWorkoutScreen::GoalDescriptionText(const GoalFilter& filter) {
    std::string_view goal = filter.goalDescription();
    int done = filter.goalAchievedCount;
    int total = filter.totalCountInLevelRange;
    if (!filter.goalIsAchievable())
        return AppText("{0}\n<size=12>{1} chart(s) of {2}</size>", goal, total, filter.totalCountInTracklist);
    if (done < total)
        return AppText("{0}\n<size=12>{1} / {2} done, {3} left</size>", goal, done, total, total - done);
    return AppText("{0}\n<size=12>{1} / {2} done</size>", goal, done, total);
}

void GoalWorkoutScreen::UpdateProfile() {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    filter_ = &profile->goalFilter;
    if (chartsList) chartsList->Setup(filter_);
    // A start level of 0 or less marks a filter without a usable level. It gets defaults, level 10
    // alone in Standard and Single, before the switches below are set, so that they show these
    // values.
    if (filter_->levels.from <= 0) {
        filter_->SetDurationID("Standard");
        filter_->SetModeID("Single");
        filter_->levels = RangeInt(10, 10);
    }
    if (durationSwitcherGroup) durationSwitcherGroup->SwitchTo(filter_->durationID());
    if (modeSwitcherGroup) modeSwitcherGroup->SwitchTo(filter_->modeID());
    UpdateCharts(true);
}

void GoalWorkoutScreen::UpdateCharts(bool resetPosition) {
    if (!IsShown()) return;
    if (chartsList) {
        // The list is updated before anything below reads the filter's counts and nearest levels,
        // so the texts, button and selector describe the same pass as the list.
        chartsList->UpdateContent(resetPosition);
        // Tells the two reasons for an empty list apart: charts exist in the range and the goal
        // can be reached, so they are done, or there was nothing to show in the first place.
        bool done = filter_->goalIsAchievable() && filter_->totalCountInLevelRange > 0;
        bool another = filter_->closestHigher != INT_MAX || filter_->closestLower != INT_MIN;
        if (chartsList->emptyLabel)
            chartsList->emptyLabel->SetText(done ? "Goal reached for every chart here"
                                                 : "No charts match these settings");
        // Follows the same preference as emptyAction in Build, so the label names the direction
        // the tap will take.
        if (chartsList->emptyButtonLabel)
            chartsList->emptyButtonLabel->SetText(filter_->closestHigher != INT_MAX ? "Next open level"
                                                                                    : "Previous open level");
        // The button needs both an empty list and another level to go to; otherwise a tap would
        // have no effect or no purpose.
        if (chartsList->emptyButton) chartsList->emptyButton->SetActive(chartsList->Count() == 0 && another);
    }
    if (goalDescription) goalDescription->SetText(GoalDescriptionText(*filter_));
    if (levelSelector)
        levelSelector->UpdateChartsSlider(filter_->levels.from, filter_->levels.to, filter_->closestLower,
                                          filter_->closestHigher);
}

// Replaces the whole range, so equal arguments select a single level. As in the two setters below,
// a call before the first UpdateProfile is ignored.
void GoalWorkoutScreen::ChangeLevelTo(int from, int to) {
    if (!filter_) return;
    filter_->levels = RangeInt(from, to);
    UpdateCharts(true);
}

void GoalWorkoutScreen::SetTrackDuration(const std::string& value) {
    if (!filter_) return;
    filter_->SetDurationID(value);
    UpdateCharts(true);
}

void GoalWorkoutScreen::SetChartMode(const std::string& value) {
    if (!filter_) return;
    filter_->SetModeID(value);
    UpdateCharts(true);
}

void GoalWorkoutScreen::ShowGoalsPopup() {
    AppNavigation* root = AppNavigation::Current();
    if (!root || !root->SharedTagsPopup() || !filter_) return;
    TagsPopup& popup = *root->SharedTagsPopup();
    std::vector<TagsPopup::Item> items;
    for (int i = 0; i < GoalFilter::GOALS_COUNT; ++i) {
        auto goal = static_cast<GoalFilter::Goal>(i);
        // The goal's name doubles as the value handed back on selection, and GoalFromName turns it
        // into a goal again; names must therefore be unique and convert both ways.
        items.push_back({std::string(GoalFilter::GoalName(goal)),
                         std::string(GoalFilter::goalDescriptions[static_cast<size_t>(i)]),
                         goal == filter_->goal});
    }
    popup.SetupItems(items, "");
    if (popup.titleLabel) popup.titleLabel->SetText("Goal");
    // The popup is shared between screens, so it is moved behind no sibling before it is shown.
    popup.Object().SetAsLastSibling();
    GoalWorkoutScreen* self = this;
    popup.ShowToSelect(
        [self](const std::string& value) {
            if (!self->filter_) return;
            // A value that matches no goal falls back to GetS instead of leaving the optional
            // empty.
            self->filter_->goal = GoalFilter::GoalFromName(value).value_or(GoalFilter::Goal::GetS);
            self->UpdateCharts(true);
        },
        false);
}

}  // namespace steplog
