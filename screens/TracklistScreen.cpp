/*
 * Builds the filter block and the charts list, and keeps both in step with the current profile's
 * workout filter. Controls write to filter_, which points into the profile, and then call
 * UpdateCharts, which refreshes the list, its empty button and the level slider. Notifications are
 * acted on only while the screen is shown. Opening the panel runs UpdateProfile, which takes the
 * filter anew and so catches up on whatever was passed over while hidden.
 */
#include "screens/TracklistScreen.h"

#include <climits>

#include "platform/engine/Text.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/Tag.h"
#include "screens/AppNavigation.h"
#include "screens/AppStyle.h"
#include "screens/ChartsList.h"
#include "screens/ScreenLayout.h"
#include "selection/WorkoutFilter.h"
#include "ui/Builders.h"

namespace steplog {

TracklistScreen& TracklistScreen::Build(UIObject& root) {
    using namespace AppStyle;
    PopupPanelGen panel = ScreenLayout::MainScreen(root, "Tracklist screen");
    TracklistScreen& screen = panel.AddComponent<TracklistScreen>();
    ObjGen columnNode = ScreenLayout::MainColumn(panel);
    VerticalGroupGen column = columnNode.MakeVerticalGroup(true, true, true, false);
    column.Spacing(kGap).UpperLeft();

    ObjGen bar = ScreenLayout::Row(column, "Duration & Mode  switch bar", kTouch);
    Create::MakeDurationAndModeSwitchBar(bar, screen.durationSwitcherGroup, screen.modeSwitcherGroup);

    ObjGen range = ScreenLayout::Row(column, "Level range selector", kTouch);
    screen.levelSelector = range.MakeLevelRangeSelector().c;

    // The row starts hidden; OnMixFilterChanged shows it when the profile allows tags.
    ObjGen tags = ScreenLayout::Row(column, "Tag selection", kTouch);
    TextButtonGen tagButton = tags.MakeTextButton("Any tag", "normal.18");
    tagButton.Get(screen.tagSelectionLabel);
    tags.Active(false);
    screen.tagSelection_Block = tags.obj;

    ObjGen listNode = column("Charts list").ItemHeight(100, 1);
    screen.chartsList = &ChartsList::Build(listNode);

    TracklistScreen* self = &screen;
    screen.durationSwitcherGroup->onToggleOn.AddListener(
        [self](const std::string& v) { self->SetTrackDuration(v); });
    screen.modeSwitcherGroup->onToggleOn.AddListener([self](const std::string& v) { self->SetChartMode(v); });
    screen.levelSelector->onLevelSelected.AddListener(
        [self](LevelPair p) { self->ChangeLevelTo(p.Item1, p.Item2); });
    tagButton.onClick().Do([self] { self->ShowTagsPopup(); });
    screen.chartsList->emptyAction = [self] { self->WidenLevelRange(); };
    panel.c->onOpened.AddListener([self] {
        if (Profiles::Current()) self->UpdateProfile();
    });
    return screen;
}

// A changed record passes false so that the list is not sent back to its start, while a new mix
// filter resets the position. The handlers capture this, so they must be removed in OnDestroy
// before the screen is gone.
void TracklistScreen::Awake() {
    subscriptions_.Add(Notifications::onProfileSwitch, [this] {
        if (IsShown()) UpdateProfile();
    });
    subscriptions_.Add(Notifications::onChartRecordChanged, [this] {
        if (IsShown()) UpdateCharts(false);
    });
    subscriptions_.Add(Notifications::onMixFilterChanged, [this] {
        if (IsShown()) OnMixFilterChanged();
    });
}

void TracklistScreen::OnDestroy() {
    subscriptions_.Clear();
}

// filter_ is null until UpdateProfile has first found a profile, so an active screen without one
// does not count as shown.
bool TracklistScreen::IsShown() const {
    return Object().ActiveInHierarchy() && filter_;
}

void TracklistScreen::UpdateProfile() {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    filter_ = &profile->workoutFilter;
    if (chartsList) chartsList->Setup(filter_);
    // A lower level of 0 or below marks a filter with no range chosen yet. It gets its defaults
    // before the switchers read the IDs, so they show Standard and Single at once.
    if (filter_->levels.from <= 0) {
        filter_->SetDurationID("Standard");
        filter_->SetModeID("Single");
        filter_->levels = RangeInt(10, 10);
    }
    if (durationSwitcherGroup) durationSwitcherGroup->SwitchTo(filter_->durationID());
    if (modeSwitcherGroup) modeSwitcherGroup->SwitchTo(filter_->modeID());
    OnMixFilterChanged();
}

void TracklistScreen::OnMixFilterChanged() {
    Profile* profile = Profiles::Current();
    if (!profile) return;
    if (tagSelection_Block) tagSelection_Block->SetActive(profile->allowTags);
    UpdateTagLabel();
    UpdateCharts(true);
}

// Only the first required tag is named, even when the filter holds more.
void TracklistScreen::UpdateTagLabel() {
    if (!tagSelectionLabel || !filter_) return;
    const auto& tags = filter_->requiredTags();
    tagSelectionLabel->SetText(tags.empty() ? std::string("Tag: any") : "Tag: " + tags.front()->descr);
}

// The list is refreshed before closestLower and closestHigher are read, so the button and slider
// use the values that stand after the refresh. INT_MIN and INT_MAX mean that side has no nearest
// level. With neither side known the empty button stays hidden, since widening would leave the
// range as it is.
void TracklistScreen::UpdateCharts(bool resetPosition) {
    if (!filter_) return;
    if (chartsList) {
        chartsList->UpdateContent(resetPosition);
        if (chartsList->emptyButton)
            chartsList->emptyButton->SetActive(
                chartsList->Count() == 0 &&
                (filter_->closestLower != INT_MIN || filter_->closestHigher != INT_MAX));
    }
    if (levelSelector)
        levelSelector->UpdateChartsSlider(filter_->levels.from, filter_->levels.to, filter_->closestLower,
                                          filter_->closestHigher);
}

void TracklistScreen::ChangeLevelTo(int from, int to) {
    if (!filter_) return;
    filter_->levels = RangeInt(from, to);
    UpdateCharts(true);
}

// A side without a nearest level keeps its present end: with levels 10 to 10, closestLower 8 and
// closestHigher INT_MAX, the range becomes 8 to 10.
void TracklistScreen::WidenLevelRange() {
    if (!filter_) return;
    int from = filter_->closestLower != INT_MIN ? filter_->closestLower : filter_->levels.from;
    int to = filter_->closestHigher != INT_MAX ? filter_->closestHigher : filter_->levels.to;
    ChangeLevelTo(from, to);
}

void TracklistScreen::SetTrackDuration(const std::string& value) {
    if (!filter_) return;
    filter_->SetDurationID(value);
    UpdateCharts(true);
}

void TracklistScreen::SetChartMode(const std::string& value) {
    if (!filter_) return;
    filter_->SetModeID(value);
    UpdateCharts(true);
}

// The callback gets no tag and writes none. It rereads filter_, so the choice must be stored there
// before it runs.
void TracklistScreen::ShowTagsPopup() {
    TracklistScreen* self = this;
    if (AppNavigation* root = AppNavigation::Current())
        root->ShowTagsPopup([self] {
            self->UpdateTagLabel();
            self->UpdateCharts(true);
        });
}

}  // namespace steplog
