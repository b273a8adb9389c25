/*
 * Builds the attitude screen once and then keeps it in step with the current profile's attitude
 * filter. Build wires the controls to handlers that edit that filter or the attitude to give, and
 * UpdateCharts then refreshes the list, the texts and the set button from the result. The filter
 * belongs to the profile and is only pointed to here: UpdateProfile binds it, and the handlers
 * that edit it return early while it is null. UpdateCharts does nothing while the screen is
 * hidden, so OnOpened binds the filter again if the profile changed and refreshes the list.
 */
#include "screens/AttitudeWorkoutPanel.h"

#include <vector>

#include "catalogue/Chart.h"
#include "platform/engine/Button.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Text.h"
#include "profile/ChartProfile.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/SharedChartProfile.h"
#include "screens/AppMessages.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "screens/ChartsList.h"
#include "screens/ScreenLayout.h"
#include "screens/WorkoutControls.h"
#include "selection/AttitudeFilter.h"
#include "ui/Builders.h"
#include "ui/Create.h"
#include "ui/LevelBar.h"
#include "ui/PopupPanelStack.h"
#include "ui/ToggleSwitcherGroup.h"

namespace steplog {
namespace {

constexpr int kTopLevel = 24;  // stands for 24 and above
// Limit on the upper end of the range after a step. The top range is 24 to 30, so stepping down
// from it tests 30 - 1 = 29, which just passes; a smaller limit would leave the stepper stuck at
// 24.
constexpr int kMaxLevel = 29;

// A row of the six attitude toggles L0 ... L5, one switcher group; with `unsorted`, the group also
// has "Unsorted" (value "Undefined"), built into `unsorted` (seven in one row would leave targets
// under 44 units at 340). The faces lie 3 units inside the 44-unit row and take taps over the
// whole row height and up to the middle of the gaps.
ToggleSwitcherGroup* MakeAttitudeRow(ObjGen node, UIObject* unsorted) {
    node("background", 1, 1, Unset, 0.5, 0.5).MakeRoundedRectR(4, 1).Color("#8F8F8F");
    ObjGen rowNode = node("toggles", 3, 3, Unset, 3, 3);
    rowNode.MakeHorizontalGroup(true, true, true, true).Spacing(2);
    ToggleSwitcherGroupGen row = rowNode.MakeToggleSwitcherGroup(true);
    ToggleSwitcherGroup* group = row.toggleSwitcherGroupC;
    std::vector<Attitude> values;
    if (unsorted) values.push_back(Attitude::Undefined);
    for (int i = static_cast<int>(Attitude::L0); i <= static_cast<int>(Attitude::L5); ++i)
        values.push_back(static_cast<Attitude>(i));
    for (size_t i = 0; i < values.size(); ++i) {
        Attitude a = values[i];
        // With "Unsorted" at index 0, L0 is at index 1, so that is where the row's left end falls.
        bool first = i == (unsorted ? 1 : 0), last = i + 1 == values.size();
        row.Add(std::string(EnumName(a)), [&](ToggleItemGen& item) {
            // The outer edges of the row get an inset of 6 and the edges between neighbours 1;
            // "Unsorted" stands alone, so it gets 6 on both sides.
            float l = first || a == Attitude::Undefined ? 6 : 1, r = last || a == Attitude::Undefined ? 6 : 1;
            item.background.Free(l, r, l, r);
            item.checkmark.Free(l, r, l, r);
            item("label", 0, 0, Unset, 0, 6)
                .MakeLabel(a == Attitude::Undefined ? "normal.16" : "bold.18")
                .MiddleCenter()
                .Color(AppStyle::kTextOnLight)
                .Text(a == Attitude::Undefined ? "Unsorted" : std::string(EnumName(a)));
            item("strip", 6, 6, Unset, Unset, 4, 4)
                .MakeRoundedRectR(2)
                .Color(WorkoutControls::AttitudeColor(a));
            // The 1 is half of the group's spacing of 2, and the 3 is the row's inset above and
            // below, so a 38-unit face takes taps over 44 units. Change these together with the
            // layout above.
            AddTouchArea(item, a == Attitude::Undefined ? 0 : 1, 3);
            if (a == Attitude::Undefined) item.obj->SetParent(unsorted);
        });
    }
    row.SwitchOff(!unsorted);
    // With no toggle on, the chooser's value is "Undefined", which OnSortingAttitudeChanged takes
    // as nothing chosen and so disables the set button.
    if (!unsorted) group->noSelectionTagValue = "Undefined";
    return group;
}

}  // namespace

AttitudeWorkoutPanel& AttitudeWorkoutPanel::Build(UIObject& root) {
    using namespace AppStyle;
    PopupPanelGen panel = ScreenLayout::MainScreen(root, "Attitude workout screen");
    AttitudeWorkoutPanel& screen = panel.AddComponent<AttitudeWorkoutPanel>();
    ObjGen columnNode = ScreenLayout::MainColumn(panel);
    VerticalGroupGen column = columnNode.MakeVerticalGroup(true, true, true, false);
    column.Spacing(kGap).UpperLeft();

    ObjGen bar = ScreenLayout::Row(column, "Duration & Mode  switch bar", kTouch);
    Create::MakeDurationAndModeSwitchBar(bar, screen.durationSwitcherGroup, screen.modeSwitcherGroup);

    // The six attitudes; below them "Unsorted" and, in unsorted mode, its level (stepped one at a
    // time, 24 stands for 24 and above) and the help page.
    ObjGen attitudes = ScreenLayout::Row(column, "Attitude switch bar", kTouch);
    ObjGen unsortedRow = ScreenLayout::Row(column, "Unsorted row", kTouch);
    ObjGen unsorted = unsortedRow("Unsorted", 0, Unset, 112, 0, 0);
    unsorted("background", 1, 1, Unset, 0.5, 0.5).MakeRoundedRectR(4, 1).Color("#8F8F8F");
    ObjGen unsortedToggle = unsorted("toggle", 3, 3, Unset, 3, 3);
    // Both rows feed one switcher group, so "Unsorted" and L0 to L5 are alternatives of a single
    // choice.
    screen.attitudeSwitcherGroup = MakeAttitudeRow(attitudes, unsortedToggle.obj);
    ObjGen levelBar = unsortedRow("Unsorted charts level bar", 120, 0, Unset, 0, 0);
    levelBar("background", 1, 1, Unset, 0, 0).MakeRoundedRectR(4, 1).Color("#8F8F8F");
    // The handlers below run long after this call has returned, so they capture this pointer by
    // value; it must stay valid for as long as they can be called.
    AttitudeWorkoutPanel* self = &screen;
    TextButtonGen minus = levelBar("minus", 3, Unset, 48, 3, 3).MakeTextButton("-", "bold.22");
    minus.image.Free(4, 1, 4, 1);
    minus.onClick().Do([self] { self->ChangeUnsortedLevel(-1); });
    AddTouchArea(minus, 0, 3);
    // The level on a white face, as the level selectors show theirs.
    screen.unsortedChartsLevelInputField = &LevelBar::MakeLevelText(levelBar, 54, 102);
    // Shown only until the first UpdateCharts writes the filter's own level; it matches the
    // starting level that OnOpened gives a new filter.
    screen.unsortedChartsLevelInputField->SetText("15");
    TextButtonGen plus = levelBar("plus", Unset, 52, 48, 3, 3).MakeTextButton("+", "bold.22");
    plus.image.Free(1, 4, 1, 4);
    plus.onClick().Do([self] { self->ChangeUnsortedLevel(1); });
    AddTouchArea(plus, 0, 3);
    TextButtonGen help = levelBar("help", Unset, 3, 46, 3, 3).MakeTextButton("?", "bold.22");
    help.onClick().Do([self] {
        if (PopupPanel* p = self->panel()) p->OpenPanel("attitudeTutorial");
    });
    AddTouchArea(help, 0, 3);
    screen.unsortedChartsLevelBar = levelBar.obj;

    // The attitude to give every listed chart (below), and the button that gives it (beside the
    // caption: six toggles and the button in one row would leave the toggles under 44 units).
    ObjGen setCaption = ScreenLayout::Row(column, "Attitude set caption", kTouch);
    setCaption("caption", 0, 100, Unset, 0, 0)
        .MakeLabel("normal.14")
        .ShrinkTo(12)
        .MiddleLeft()
        .Color(kSecondaryOnDark)
        .Text("Give every chart listed the attitude:");
    TextButtonGen set = setCaption("Set", Unset, 0, 92, 0, 0).MakeTextButton("Set all", "bold.18");
    set.image.Color(kPrimaryButton);
    set.Get(screen.attitudeSetButton);
    set.Get(screen.attitudeSetLabel);
    set.onClick().Do([self] { self->OnSetAttitudeClicked(); });
    ObjGen setRow = ScreenLayout::Row(column, "Attitude set bar", kTouch);
    ObjGen chooser = setRow("Attitude to set", 0, 0, Unset, 0, 0);
    screen.attitudeToSetSwitcherGroup = MakeAttitudeRow(chooser, nullptr);

    ScreenLayout::Row(column, "Status", 20)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(kSecondaryOnDark)
        .Get(screen.chartsLevelStatusText);

    ObjGen listNode = column("Charts list").ItemHeight(100, 1);
    screen.chartsList = &ChartsList::Build(listNode);
    // The empty state's way on: the next level in unsorted mode, the unsorted charts in sorted mode.
    screen.chartsList->emptyAction = [self] {
        // These cases must stay the same as those that pick the button's text in UpdateCharts, or
        // the button would do something other than it says. At level 20 it steps to 21; at 24
        // there is no next level, so it steps back to 23.
        if (!self->filter_) return;
        if (self->filter_->attitude != Attitude::Undefined) {
            // The toggle is moved as well as the filter, so the row shows the mode that the list
            // is in.
            if (self->attitudeSwitcherGroup) self->attitudeSwitcherGroup->SwitchTo("Undefined");
            self->SetAttitudeType("Undefined");
        } else if (self->filter_->levels.from < kTopLevel) {
            self->ChangeUnsortedLevel(1);
        } else {
            self->ChangeUnsortedLevel(-1);
        }
    };

    screen.durationSwitcherGroup->onToggleOn.AddListener(
        [self](const std::string& v) { self->SetTrackDuration(v); });
    screen.modeSwitcherGroup->onToggleOn.AddListener([self](const std::string& v) { self->SetChartMode(v); });
    screen.attitudeSwitcherGroup->onToggleOn.AddListener(
        [self](const std::string& v) { self->SetAttitudeType(v); });
    screen.attitudeToSetSwitcherGroup->onToggleOn.AddListener([self](const std::string& v) {
        self->OnSortingAttitudeChanged(EnumFromName<Attitude>(v).value_or(Attitude::Undefined));
    });
    panel.c->onOpened.AddListener([self] { self->OnOpened(); });
    return screen;
}

void AttitudeWorkoutPanel::Awake() {
    subscriptions_.Add(Notifications::onProfileSwitch, [this] {
        // A hidden screen skips the switch; OnOpened later notices it by comparing the filter's
        // address with that of the current profile's filter.
        if (!Object().ActiveInHierarchy()) return;
        UpdateProfile();
        UpdateCharts(true);
    });
    // A changed record refreshes the rows without resetting the list's position, while a new
    // profile or mix filter resets it.
    subscriptions_.Add(Notifications::onChartRecordChanged, [this] { UpdateCharts(false); });
    subscriptions_.Add(Notifications::onMixFilterChanged, [this] { UpdateCharts(true); });
}

void AttitudeWorkoutPanel::OnDestroy() {
    // The subscribed handlers capture this component, so they have to be dropped before it goes
    // away.
    subscriptions_.Clear();
}

bool AttitudeWorkoutPanel::IsShown() const {
    // The filter is part of the test because UpdateCharts reads through it right after this check.
    return Object().ActiveInHierarchy() && filter_;
}

void AttitudeWorkoutPanel::OnOpened() {
    if (!Profiles::Current()) return;
    // After this line the filter is bound, since a current profile exists; the level check below
    // relies on that.
    if (!filter_ || filter_ != &Profiles::Current()->attitudeFilter) UpdateProfile();
    // A starting level of 0 or less means that no level has been set yet. Storing 15 also keeps
    // the help page from opening again the next time with this filter.
    if (filter_->levels.from <= 0) {
        filter_->levels = RangeInt(15, 15);
        if (PopupPanel* p = panel()) p->OpenPanel("attitudeTutorial");
    }
    UpdateCharts(true);
}

void AttitudeWorkoutPanel::UpdateProfile() {
    Profile* profile = Profiles::Current();
    // Nothing is done when the filter is already bound, so the controls are only set again for a
    // different profile.
    if (!profile || filter_ == &profile->attitudeFilter) return;
    filter_ = &profile->attitudeFilter;
    if (durationSwitcherGroup) durationSwitcherGroup->SwitchTo(filter_->durationID());
    if (modeSwitcherGroup) modeSwitcherGroup->SwitchTo(filter_->modeID());
    if (attitudeSwitcherGroup) attitudeSwitcherGroup->SwitchTo(std::string(EnumName(filter_->attitude)));
    // Hands the list its new filter but does not refresh it; the callers follow up with
    // UpdateCharts(true).
    if (chartsList) chartsList->Setup(filter_);
    if (unsortedChartsLevelBar) unsortedChartsLevelBar->SetActive(filter_->attitude == Attitude::Undefined);
}

void AttitudeWorkoutPanel::UpdateCharts(bool resetPosition) {
    if (!IsShown()) return;
    // The list is refreshed first because the count, the empty state and the set button below are
    // all taken from its new content.
    if (chartsList) chartsList->UpdateContent(resetPosition);
    if (unsortedChartsLevelInputField) {
        // Only the lower end is shown, so the range 24 to 30 reads as 24.
        int from = filter_->levels.from;
        unsortedChartsLevelInputField->SetText(std::to_string(from));
    }
    size_t listed = chartsList ? chartsList->charts().size() : 0;
    if (chartsLevelStatusText) {
        if (filter_->attitude == Attitude::Undefined)
            chartsLevelStatusText->SetText(listed == 0 ? std::string("No unsorted charts left")
                                                       : AppText("{0} charts with no attitude", listed));
        else
            chartsLevelStatusText->SetText(
                AppText("{0} charts felt as {1}, at every level", listed, EnumName(filter_->attitude)));
    }
    if (chartsList && chartsList->Count() == 0) {
        bool unsorted = filter_->attitude == Attitude::Undefined;
        if (chartsList->emptyLabel)
            chartsList->emptyLabel->SetText(
                unsorted ? std::string("Every chart here has an attitude")
                         : AppText("No chart felt as {0} yet", EnumName(filter_->attitude)));
        if (chartsList->emptyButtonLabel)
            chartsList->emptyButtonLabel->SetText(!unsorted                          ? "Show unsorted charts"
                                                  : filter_->levels.from < kTopLevel ? "Next level"
                                                                                     : "Previous level");
    }
    // Passes the unchanged choice again so that the button follows the new list, for example going
    // inactive when the list has become empty.
    OnSortingAttitudeChanged(attitudeToSet_);
}

// Serves both as the chooser's handler and as the refresh at the end of UpdateCharts. The label
// depends on the choice alone, but the button also needs listed charts: L2 with an empty list
// reads "Set L2" and cannot be pressed.
void AttitudeWorkoutPanel::OnSortingAttitudeChanged(Attitude value) {
    attitudeToSet_ = value;
    bool any = chartsList && !chartsList->charts().empty();
    if (attitudeSetButton) attitudeSetButton->SetInteractable(value != Attitude::Undefined && any);
    if (attitudeSetLabel)
        attitudeSetLabel->SetText(value == Attitude::Undefined ? std::string("Set all")
                                                               : AppText("Set {0}", EnumName(value)));
}

void AttitudeWorkoutPanel::SetAttitudeType(const std::string& value) {
    if (!filter_) return;
    // A name that is no attitude falls back to unsorted mode.
    filter_->attitude = EnumFromName<Attitude>(value).value_or(Attitude::Undefined);
    if (unsortedChartsLevelBar) unsortedChartsLevelBar->SetActive(filter_->attitude == Attitude::Undefined);
    UpdateCharts(true);
}

void AttitudeWorkoutPanel::SetTrackDuration(const std::string& value) {
    if (!filter_) return;
    filter_->SetDurationID(value);
    UpdateCharts(true);
}

void AttitudeWorkoutPanel::SetChartMode(const std::string& value) {
    if (!filter_) return;
    filter_->SetModeID(value);
    UpdateCharts(true);
}

void AttitudeWorkoutPanel::ChangeUnsortedLevel(int delta) {
    if (!filter_) return;
    // Both ends are tested before anything changes, so a refused step leaves the range as it was.
    // From 24 to 30, a step up fails on 31; from 1 to 1, a step down fails on 0.
    if (filter_->levels.from + delta < 1 || filter_->levels.to + delta > kMaxLevel) return;
    int from = filter_->levels.from + delta;
    // Every level but the top one is a range of a single level: from 23 a step up gives 24 to 30,
    // and a step down from there gives 23 to 23.
    filter_->levels = RangeInt(from, from == kTopLevel ? 30 : from);
    UpdateCharts(true);
}

void AttitudeWorkoutPanel::ChangeLevelTo(int value) {
    if (!filter_) return;
    filter_->levels = RangeInt(value, value);
    UpdateCharts(true);
}

void AttitudeWorkoutPanel::OnSetAttitudeClicked() {
    Profile* profile = Profiles::Current();
    if (!profile || !filter_ || !chartsList || attitudeToSet_ == Attitude::Undefined) return;
    // A local copy, because UpdateCharts refreshes the list below while the final message still
    // needs the number of charts that were changed.
    std::vector<Chart*> charts = chartsList->charts();
    for (Chart* chart : charts) {
        SharedChartProfile& shared = *profile->GetOrCreateProfile(*chart).sharedChartProfile();
        shared.SetAttitude(attitudeToSet_);
        shared.ParseNotesTags();
        // Each chart is marked as changed before the single save after the loop, so one save
        // covers the whole list.
        shared.SetChangedDetails(true);
    }
    SaveProfileChanges(*profile);
    UpdateCharts(true);
    // Has to come after UpdateCharts, which writes its own status text and would replace this
    // message.
    if (chartsLevelStatusText)
        chartsLevelStatusText->SetText(AppText("You\u2019ve set attitude for {0} charts", charts.size()));
}

}  // namespace steplog
