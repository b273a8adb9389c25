#include "screens/ChartNotesEditingPanel.h"

#include "catalogue/Chart.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Text.h"
#include "profile/ChartProfile.h"
#include "profile/SharedChartProfile.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "screens/BriefChartInfo.h"
#include "screens/ScreenLayout.h"
#include "ui/Builders.h"

namespace steplog {

ChartNotesEditingPanel& ChartNotesEditingPanel::Build(UIObject& root) {
    using namespace AppStyle;
    PopupPanelGen dialog = ScreenLayout::Dialog(root, "Chart notes", "Notes and level", 498);
    ChartNotesEditingPanel& panel = dialog.AddComponent<ChartNotesEditingPanel>();
    ObjGen body = dialog.content;
    ObjGen info = body("brief info", 0, 0, Unset, 0, Unset, 24);
    BriefChartInfo& brief = info.AddComponent<BriefChartInfo>();
    info.MakeLabel("bold.18").ShrinkTo(12).MiddleLeft().Color(kTextOnLight).Get(brief.trackAndLevel);
    panel.briefInfo = &brief;

    body("notes caption", 0, 0, Unset, 32, Unset, 18)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Text("Notes (#word makes a tag)")
        .Color(kSecondaryOnLight);
    InputFieldGen notes = body("notes", 0, 0, Unset, 52, Unset, 112).MakeInputField("normal.16", false);
    notes.Hint("What to watch for");
    notes.c->SetLineType(InputField::LineType::MultiLineNewline);
    notes.c->SetCharacterLimit(4000);
    notes.text.UpperLeft();
    notes.placeholder.UpperLeft();
    ScreenLayout::TintField(notes);
    panel.notes = notes.c;

    // The attitude: "Not set" beside the caption, the six levels in a row of their own (seven in
    // one row leave targets under 44 units at 340).
    body("attitude caption", 0, 120, Unset, 185, Unset, 18)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Text("How hard it feels")
        .Color(kSecondaryOnLight);
    ObjGen unset = body("attitude unset", Unset, 0, 110, 172, Unset, kTouch);
    ObjGen attitudes = body("attitude", 0, 0, Unset, 220, Unset, kTouch);
    attitudes.MakeHorizontalGroup(true, true, true, true).Spacing(4);
    ToggleSwitcherGroupGen group = attitudes.MakeToggleSwitcherGroup(true);
    panel.attitudeToggleGroup = group.toggleSwitcherGroupC;
    const char* captions[] = {"Not set", "L0", "L1", "L2", "L3", "L4", "L5"};
    for (size_t i = 0; i < 7; ++i) {
        group.Add(std::string(EnumNames<Attitude>::names[i]), [&](ToggleItemGen& item) {
            item.background.Color("#EEF1F5");
            item("label", Pos::Full())
                .MakeLabel(i == 0 ? "normal.16" : "bold.16")
                .MiddleCenter()
                .Text(captions[i]);
            if (i == 0) item.obj->SetParent(unset.obj);
        });
    }

    body("level caption", 0, 0, Unset, 274, Unset, 18)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Text("Level as it feels to you")
        .Color(kSecondaryOnLight);
    ObjGen levelRow = body("level", 0, 0, Unset, 294, Unset, kTouch);
    TextButtonGen minus = levelRow("minus", 0, Unset, kTouch + 12, 0, 0).MakeTextButton("\u2212", "bold.22");
    minus.image.Color(kQuietButton);
    TextButtonGen plus = levelRow("plus", Unset, 0, kTouch + 12, 0, 0).MakeTextButton("+", "bold.22");
    plus.image.Color(kQuietButton);
    levelRow("status", kTouch + 20, kTouch + 20, Unset, 0, 0)
        .MakeLabel("bold.22")
        .MiddleCenter()
        .Color(kTextOnLight)
        .Get(panel.estimationStatus);

    TextButtonGen done = body("Done", Unset, 0, 110, Unset, 0, kTouch).MakeTextButton("Done", "bold.18");
    done.image.Color(kPrimaryButton);

    ChartNotesEditingPanel* self = &panel;
    panel.attitudeToggleGroup->onToggleOn.AddListener(
        [self](const std::string& v) { self->OnAttitudeChanged(v); });
    minus.onClick().Do([self] { self->OnEstimatedLevelChange(-1); });
    plus.onClick().Do([self] { self->OnEstimatedLevelChange(1); });
    done.onClick().Do([self] {
        if (PopupPanel* p = self->panel()) p->Close();
    });
    dialog.c->onClosed.AddListener([self] { self->OnClosed(); });
    return panel;
}

void ChartNotesEditingPanel::Setup(Chart& shownChart, ChartProfile& profile) {
    chart = &shownChart;
    chartProfile = &profile;
    SharedChartProfile& shared = *profile.sharedChartProfile();
    if (attitudeToggleGroup) attitudeToggleGroup->SwitchTo(std::string(EnumName(shared.attitude())));
    if (briefInfo) briefInfo->Setup(shownChart);
    if (notes) notes->SetText(shared.notes);
    estimatedLevel = shared.estimatedLevel > 0 ? shared.estimatedLevel : shownChart.indicatedLevel;
    UpdateEstimatedLevelText();
}

void ChartNotesEditingPanel::OnAttitudeChanged(const std::string& value) {
    if (!chartProfile) return;
    chartProfile->sharedChartProfile()->SetAttitude(
        EnumFromName<Attitude>(value).value_or(Attitude::Undefined));
}

// Moves the dialog's working value only; the profile gets it on closing.
void ChartNotesEditingPanel::OnEstimatedLevelChange(int delta) {
    estimatedLevel += delta;
    UpdateEstimatedLevelText();
}

// The indicated level is added in brackets when the chart's printed level differs from it. With
// tag S, printed level 17 and indicated level 17 the base is "S-17"; an estimate of 18 adds a red
// rising arrow and 18, one of 16 a blue falling arrow and 16, and 17 leaves the base alone.
std::string ChartNotesEditingPanel::EstimatedLevelText(const Chart& chart, int estimate) {
    std::string levelText = chart.levelText.value_or("");
    std::string base = levelText == std::to_string(chart.indicatedLevel)
                           ? AppText("{0}-{1}", chart.tag, levelText)
                           : AppText("{0}-{1} ({2})", chart.tag, levelText, chart.indicatedLevel);
    if (estimate > chart.indicatedLevel)
        return AppText("{0}  <color=red>\u2197  {1}</color>", base, estimate);
    if (estimate < chart.indicatedLevel)
        return AppText("{0}  <color=blue>\u2198  {1}</color>", base, estimate);
    return base;
}

void ChartNotesEditingPanel::UpdateEstimatedLevelText() {
    if (estimationStatus && chart) estimationStatus->SetText(EstimatedLevelText(*chart, estimatedLevel));
}

void ChartNotesEditingPanel::OnClosed() {
    if (!chartProfile || !chart) return;
    SharedChartProfile& shared = *chartProfile->sharedChartProfile();
    if (notes) shared.notes = notes->GetText();
    shared.estimatedLevel =
        estimatedLevel == chart->indicatedLevel ? SharedChartProfile::NO_ESTIMATION : estimatedLevel;
}

}  // namespace steplog
