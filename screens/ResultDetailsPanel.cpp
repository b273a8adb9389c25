/*
 * Runs the dialog in which one result is entered, viewed and edited. SetupNew or SetupExisting
 * chooses the result and the state, UpdateContent copies the result into the controls, and
 * SaveInput copies the controls back. The flags isExistingResult_ and isEditing_ decide which
 * buttons show and what closing does, so the moment they change relative to UpdateContent and
 * Close matters. A new result belongs to the panel until CreateNew moves it into its chart
 * profile; a draft file and a kept delete allow unsaved or deleted results to come back. Callbacks
 * let the capture code take part in these steps.
 */
#include "screens/ResultDetailsPanel.h"

#include <algorithm>
#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "platform/base/DateTime.h"

#include "platform/engine/Button.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputField.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/RoundedImage.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Text.h"
#include "platform/engine/Toggle.h"
#include "profile/ChartProfile.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/SharedChartProfile.h"
#include "profile/TrackProfile.h"
#include "screens/AppColors.h"
#include "screens/AppMessages.h"
#include "screens/AppNavigation.h"
#include "screens/AppStyle.h"
#include "screens/ChartDetailsPanel2.h"
#include "screens/ResultItem.h"
#include "screens/ScreenLayout.h"
#include "screens/UndoBar.h"
#include "ui/Builders.h"
#include "ui/PopupPanelStack.h"
#include "ui/ToggleSwitcher.h"
#include "ui/ToggleSwitcherGroup.h"

namespace steplog {
namespace {

constexpr float kFieldHeight = 44;
// The caption's band of 18 and the field of 44 make 62; ValueCell places the field 18 below the
// top to match.
constexpr float kCellHeight = 18 + kFieldHeight;

struct FieldSpec {
    int index;
    const char* caption;
    const char* hint;
};

// A labelled field in a row of the values grid.
InputField* ValueCell(ObjGen row, const FieldSpec& spec, float weight, Ref<UIObject>& doubtFrame) {
    ObjGen cell = row(spec.caption).ItemFlexWidth(weight);
    cell("caption", 2, 0, Unset, 0, Unset, 16)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Text(spec.caption)
        .Color(AppStyle::kSecondaryOnLight);
    InputFieldGen field =
        cell("field", 0, 0, Unset, 18, Unset, kFieldHeight).MakeInputField("bold.22", "normal.16", false);
    field.Hint(spec.hint);
    ScreenLayout::TintField(field);
    // Reaches one unit beyond the field on each side, so half of the border of 2 lies outside it.
    ObjGen doubt = field("doubt", -1, -1, Unset, -1, -1);
    doubt.MakeRoundedRectR(5).Border(2).Color("#D2553A");
    doubt("mark", Unset, 4, 14, 2, Unset, 18).MakeLabel("bold.16").MiddleCenter().Text("?").Color("#D2553A");
    doubt.Active(false);
    doubtFrame = doubt.obj;
    return field.c;
}

// A field being edited has its light face; a stored result reads as plain values on the sheet
// (not as greyed-out controls).
void SetFieldEditable(InputField* field, bool editable) {
    if (!field) return;
    field->SetInteractable(editable);
    ColorBlock colors = field->Colors();
    // White as the disabled colour keeps a locked field from being greyed; the face colour below
    // tells the two states apart.
    colors.disabledColor = Color::White();
    field->SetColors(colors);
    if (auto* face = field->Object().GetComponent<RoundedImage>())
        face->SetColor(*ParseHtmlColor(editable ? "#EEF2F7" : "#F7F8FA"));
}

// `width` is the button's width where the row has room; `minWidth` (its caption with a little
// padding) what it keeps in a narrow window, the row sharing out what is left.
TextButtonGen ActionButton(ObjGen parent, const char* name, const char* caption, float width,
                           const char* color, const char* style = "normal.18", float minWidth = 0) {
    ObjGen node = parent(name).ItemWidth(width);
    if (minWidth > 0) node.le->SetMinWidth(minWidth);
    TextButtonGen b = node.MakeTextButton(caption, style);
    b.image.Color(color);
    return b;
}

}  // namespace

// Takes over the references to the built controls. The result shown, the unsaved result with its
// single owner, the editing flags and a kept delete are left out, so a copy shares no unfinished
// work.
ResultDetailsPanel::ResultDetailsPanel(const ResultDetailsPanel& other)
    : PanelComponent(other),
      conditionsField(other.conditionsField),
      notesField(other.notesField),
      prevResultField(other.prevResultField),
      prevResultBlock(other.prevResultBlock),
      dateLabel(other.dateLabel),
      valueFields(other.valueFields),
      doubtFrames(other.doubtFrames),
      perfectsRow(other.perfectsRow),
      markSelector(other.markSelector),
      messageLabel(other.messageLabel),
      newButtons(other.newButtons),
      viewButtons(other.viewButtons),
      editButtons(other.editButtons),
      recognizeButtons(other.recognizeButtons),
      saveButton(other.saveButton),
      saveButtonLabel(other.saveButtonLabel),
      undoBar(other.undoBar) {}

// A deleted result kept while its delete can be taken back: the result itself, its places in the
// lists and its record.
struct ResultDetailsPanel::Deleted {
    ChartProfile* owner = nullptr;
    ChartProfile::TakenResult taken;
};

SharedChartProfile* ResultDetailsPanel::sharedChartProfile() const {
    ChartProfile* cp = chartProfile();
    return cp ? cp->sharedChartProfile() : nullptr;
}

// Keeps the digits up to kMaxDigits and reports in `refused` whether anything was left out: "12a4"
// becomes "124" and is refused, an empty text stays empty and is not.
std::string ResultDetailsPanel::AcceptDigits(const std::string& text, bool& refused) {
    refused = false;
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9' && out.size() < static_cast<size_t>(kMaxDigits))
            out += c;
        else
            refused = true;
    }
    return out;
}

// Tests one character at a time, so it filters what is typed but does not judge the grade as a
// whole; SaveInput checks the complete text.
std::string ResultDetailsPanel::AcceptGrade(const std::string& text, bool& refused) {
    refused = false;
    std::string out;
    for (char c : text) {
        if (ResultValues::IsValidGrade(std::string_view(&c, 1)))
            out += c;
        else
            refused = true;
    }
    return out;
}

// The order of the calls is the order of the rows. ConnectEvents comes last because it adds
// listeners to fields and a mark selector that the earlier calls create.
ResultDetailsPanel& ResultDetailsPanel::Build(UIObject& root) {
    PopupPanelGen sheet = ScreenLayout::Sheet(root, "Result details", 24);
    ResultDetailsPanel& panel = sheet.AddComponent<ResultDetailsPanel>();
    // The form scrolls on short screens; the actions stay at the bottom.
    ObjGen view = sheet.content("form", 0, 0, Unset, 0, AppStyle::kPrimaryActionHeight + 24);
    ScreenLayout::ScrollList list = ScreenLayout::MakeScrollList(view, AppStyle::kGap);
    panel.formScroll_ = list.scroll;
    VerticalGroupGen column = list.content;
    column.Padding(12, 12, 12, 12);
    panel.BuildHeader(column);
    panel.BuildValuesGrid(column);
    panel.BuildMarkSelector(column);
    panel.BuildTextFields(column);
    // The form leaves kPrimaryActionHeight + 24 free at the bottom: the buttons, 12 below them and
    // 12 above.
    panel.BuildActions(sheet.content("actions", 12, 12, Unset, Unset, 12, AppStyle::kPrimaryActionHeight));
    panel.ConnectEvents(root, *sheet.c);
    return panel;
}

// The title with the result's date, and the previous result of the chart.
void ResultDetailsPanel::BuildHeader(ObjGen column) {
    using namespace AppStyle;
    ObjGen header = ScreenLayout::Row(column, "header", 28);
    header("title", 0, 120, Unset, 0, 0).MakeLabel("bold.20").MiddleLeft().Text("Result").Color(kTextOnLight);
    header("date", Unset, 0, 150, 0, 0)
        .MakeLabel("normal.14")
        .MiddleRight()
        .Color(kSecondaryOnLight)
        .Get(dateLabel);

    ObjGen prev = ScreenLayout::Row(column, "previous", 36);
    prev("caption", 0, 0, Unset, 0, Unset, 14)
        .MakeLabel("normal.12")
        .MiddleLeft()
        .Text("Previous result")
        .Color(kSecondaryOnLight);
    prev("text", 0, 0, Unset, 14, 0)
        .MakeLabel("normal.16")
        .MiddleLeft()
        .Color(kTextOnLight)
        .Get(prevResultField);
    prevResultBlock = prev.obj;
}

// The values in rows of fields (score and grade; combo, misses, bads; goods, greats; perfects),
// the photo actions, and the line for a refused value.
void ResultDetailsPanel::BuildValuesGrid(ObjGen column) {
    using namespace AppStyle;
    // The index of a spec is also its place in valueFields and doubtFrames, so a field and its
    // frame are found together. The grade is text and stands apart from the counted values, under
    // kGradeField.
    const FieldSpec score{ResultValues::SCORE, "Score", "score"};
    const FieldSpec grade{kGradeField, "Grade", "grade"};
    const FieldSpec combo{ResultValues::MAX_COMBO, "Max combo", "combo"};
    const FieldSpec misses{ResultValues::MISSES, "Misses", "miss"};
    const FieldSpec bads{ResultValues::BADS, "Bads", "bad"};
    const FieldSpec goods{ResultValues::GOODS, "Goods", "good"};
    const FieldSpec greats{ResultValues::GREATS, "Greats", "great"};
    const FieldSpec perfects{ResultValues::PERFECTS, "Perfects", "perfect"};
    auto gridRow = [&](const char* name) {
        ObjGen row = ScreenLayout::Row(column, name, kCellHeight);
        row.MakeHorizontalGroup(true, true, true, true).Spacing(kGap);
        return row;
    };
    auto cell = [&](ObjGen row, const FieldSpec& spec, float weight) {
        valueFields[static_cast<size_t>(spec.index)] =
            ValueCell(row, spec, weight, doubtFrames[static_cast<size_t>(spec.index)]);
    };
    ObjGen row1 = gridRow("score row");
    cell(row1, score, 2);
    cell(row1, grade, 1);
    ObjGen row2 = gridRow("combo row");
    cell(row2, combo, 1);
    cell(row2, misses, 1);
    cell(row2, bads, 1);
    ObjGen row3 = gridRow("judgement row");
    cell(row3, goods, 1);
    cell(row3, greats, 1);
    // An empty third column keeps goods and greats in line with the combo row. The perfects row
    // does the same with a spacer of weight 2, which leaves its field one part of three.
    row3("space").ItemFlexWidth(1);
    ObjGen row4 = gridRow("perfects row");
    cell(row4, perfects, 1);
    row4("space").ItemFlexWidth(2);
    perfectsRow = row4.obj;
    // Camera and Gallery side by side in a row of their own, 44 high, their captions at one size
    // (squeezed beside the values, "Camera" came out smaller than "Gallery").
    ObjGen recognize = ScreenLayout::Row(column, "recognize", kTouch);
    recognize.MakeHorizontalGroup(true, true, true, true).Spacing(kGap);
    // Empty at first: AddRecognizeAction puts in the buttons, and UpdateContent hides the row
    // while it has none.
    recognizeButtons = recognize.obj;

    ObjGen message = ScreenLayout::Row(column, "message", 18);
    message.MakeLabel("normal.14").MiddleLeft().Color("#B03A1E").Text("").Get(messageLabel);
}

// The three marks, Bad, Fair and Good, as one row of toggles.
void ResultDetailsPanel::BuildMarkSelector(ObjGen column) {
    using namespace AppStyle;
    ObjGen marks = ScreenLayout::Row(column, "marks", 52);
    marks.MakeHorizontalGroup(true, true, true, true).Spacing(kGap);
    ToggleSwitcherGroupGen markGroup = marks.MakeToggleSwitcherGroup(true);
    // Allows no mark to be chosen. The group then reports "None", the tag UpdateContent selects
    // for a result without a mark.
    markGroup.SwitchOff(true);
    markGroup.toggleSwitcherGroupC->noSelectionTagValue = "None";
    markSelector = markGroup.toggleSwitcherGroupC;
    // The tag has to be the name of the enum value, since SaveInput turns it back with
    // EnumFromName. The caption may differ, as "Fair" does for Avg.
    struct MarkSpec {
        ResultMark mark;
        const char* tag;
        const char* caption;
    };
    const MarkSpec kMarks[] = {{ResultMark::Bad, "Bad", "Bad"},
                               {ResultMark::Avg, "Avg", "Fair"},
                               {ResultMark::Good, "Good", "Good"}};
    for (const MarkSpec& m : kMarks) {
        markGroup.Add(m.tag, [&](ToggleItemGen& item) {
            Color color = AppColors::Mark(m.mark);
            item.background.Free(8, 8, 8, 8);
            item.checkmark.Free(8, 8, 8, 8);
            item.background.imageC->SetColor(AppColors::ResultBackground(m.mark));
            item.checkmark.imageC->SetColor(color);
            ColorBlock colors = item.toggleC->Colors();
            colors.disabledColor = Color::White();            // a stored result's mark keeps its colours
            colors.selectedColor = {0.84f, 0.84f, 0.84f, 1};  // keyboard focus, seen on every mark colour
            item.toggleC->SetColors(colors);
            item("frame", Pos::Full()).MakeRoundedRectR(8).Border(2).imageC->SetColor(color);
            item("label", Pos::Full())
                .MakeLabel("bold.18")
                .MiddleCenter()
                .Text(m.caption)
                .Color(kTextOnLight);
        });
    }
}

// The conditions and notes fields.
void ResultDetailsPanel::BuildTextFields(ObjGen column) {
    using namespace AppStyle;
    auto textField = [&](const char* name, const char* caption, const char* hint, Ref<InputField>& out) {
        ObjGen row = ScreenLayout::Row(column, name, 18 + kFieldHeight);
        row("caption", 2, 0, Unset, 0, Unset, 16)
            .MakeLabel("normal.14")
            .MiddleLeft()
            .Text(caption)
            .Color(kSecondaryOnLight);
        InputFieldGen f = row("field", 0, 0, Unset, 18, Unset, kFieldHeight)
                              .MakeInputField("normal.18", "normal.16", false);
        f.Hint(hint);
        ScreenLayout::TintField(f);
        out = f.c;
    };
    textField("conditions", "Conditions", "speed, modifiers, machine", conditionsField);
    textField("notes", "Notes", "anything to remember", notesField);
    // Long enough for any remark, short enough to stay a line of the results list.
    conditionsField->SetCharacterLimit(200);
    notesField->SetCharacterLimit(1000);
}

// The buttons of the three states: a new result (Cancel, Save), a stored one (Delete, Edit, Try
// again, Close) and one being edited (Cancel, Finish).
void ResultDetailsPanel::BuildActions(ObjGen actionsArea) {
    using namespace AppStyle;
    // --- Actions
    auto block = [&](const char* name) {
        // The three blocks fill the same area. UpdateContent shows one at a time: new, stored and
        // viewed, or stored and edited.
        ObjGen b = actionsArea(name, Pos::Full());
        b.MakeHorizontalGroup(true, true, false, true).Spacing(kGap).MidR();
        return b;
    };
    ResultDetailsPanel* self = this;
    ObjGen newBlock = block("new");
    ActionButton(newBlock, "Cancel", "Cancel", 100, kQuietButton).onClick().Do([self] { self->CancelNew(); });
    TextButtonGen save = ActionButton(newBlock, "Save", "Select mark", 150, kPrimaryButton, "bold.18");
    save.Get(saveButton).Get(saveButtonLabel);
    save.onClick().Do([self] { self->CreateNew(); });
    newButtons = newBlock.obj;

    ObjGen viewBlock = block("view");
    // Four buttons in a row: at 340 units they come down to their captions' widths.
    ActionButton(viewBlock, "Delete", "Delete", 84, "#FFE3DC", "normal.18", 70).onClick().Do([self] {
        self->Delete();
    });
    viewBlock("space").ItemFlexWidth(1);
    ActionButton(viewBlock, "Edit", "Edit", 70, kQuietButton, "normal.18", 52).onClick().Do([self] {
        self->SetEditMode();
    });
    ActionButton(viewBlock, "Try again", "Try again", 104, kQuietButton, "normal.18", 92)
        .onClick()
        .Do([self] { self->TryAgain(); });
    ActionButton(viewBlock, "Close", "Close", 76, kPrimaryButton, "bold.18", 66).onClick().Do([self] {
        self->CloseExisting();
    });
    // The spare width goes to the spacer, not to the buttons. Their widths add up to 334 and their
    // minimum widths to 280, both without the gaps, so in a narrow window they can give up 54
    // together.
    viewBlock.obj->GetComponent<HorizontalLayoutGroup>()->SetChildForceExpandWidth(false);
    viewButtons = viewBlock.obj;

    ObjGen editBlock = block("edit");
    ActionButton(editBlock, "Cancel", "Cancel", 100, kQuietButton).onClick().Do([self] {
        self->CancelEditing();
    });
    ActionButton(editBlock, "Finish", "Finish", 120, kPrimaryButton, "bold.18").onClick().Do([self] {
        self->FinishEditing();
    });
    editButtons = editBlock.obj;
}

// The marks, the fields' edits, the undo bar and the sheet's closing.
void ResultDetailsPanel::ConnectEvents(UIObject& root, PopupPanel& sheet) {
    ResultDetailsPanel* self = this;
    markSelector->onToggleOn.AddListener([self](const std::string& tag) { self->SetMark(tag); });
    for (int i = 0; i < kFieldCount; ++i) {
        InputField* field = valueFields[static_cast<size_t>(i)];
        if (!field) continue;
        if (i == kGradeField) field->SetCharacterLimit(kMaxGradeLength);
        field->onValueChanged.AddListener(
            [self, i](const std::string& text) { self->OnFieldEdited(i, text); });
    }
    // Built under the root and not in the sheet, because it shows after Delete has closed the
    // sheet.
    undoBar = &UndoBar::Build(root);
    // Closing by the back key or a tap outside counts as cancel (new) or close (stored).
    sheet.mayBeClosed = true;
    // Runs when a button closes the sheet, too. CreateNew and Delete close while isExistingResult_
    // is false, so this saves only for a stored result that was shown; those two save by
    // themselves afterwards.
    sheet.onClosed.AddListener([self] {
        if (self->isExistingResult_ && self->result_) {
            self->AskChartDetailsToSave();
            Notifications::onChartRecordChanged.Raise();
        }
        // A new result saved or dropped leaves no draft behind.
        self->DropDraft();
    });
}

// --- Keyboard

std::vector<InputField*> ResultDetailsPanel::FieldOrder() const {
    // Follows the screen, not the value indexes. Fields in a hidden row, such as perfects, are
    // skipped, or the focus would go to a field the player cannot see.
    std::vector<InputField*> order;
    const int values[] = {ResultValues::SCORE,  kGradeField,           ResultValues::MAX_COMBO,
                          ResultValues::MISSES, ResultValues::BADS,    ResultValues::GOODS,
                          ResultValues::GREATS, ResultValues::PERFECTS};
    for (int i : values)
        if (InputField* f = valueFields[static_cast<size_t>(i)]; f && f->Object().ActiveInHierarchy())
            order.push_back(f);
    for (InputField* f : {conditionsField, notesField})
        if (f && f->Object().ActiveInHierarchy()) order.push_back(f);
    return order;
}

// Puts the marks in before the conditions, where they stand on the screen. Toggles that are hidden
// or locked are left out.
std::vector<UIObject*> ResultDetailsPanel::TabOrder() const {
    std::vector<UIObject*> order;
    for (InputField* f : FieldOrder()) {
        if (f == conditionsField && markSelector)
            for (ToggleSwitcher* s : markSelector->Switchers())
                if (Toggle* t = s->toggle(); t && t->Object().ActiveInHierarchy() && t->IsInteractable())
                    order.push_back(&t->Object());
        order.push_back(&f->Object());
    }
    return order;
}

void ResultDetailsPanel::LateUpdate() {
    // Keys count only while a result is edited in an open panel that is on top; a popup opened
    // over this one keeps Tab and Enter for itself.
    if (!isEditing_ || !result_) return;
    PopupPanel* p = panel();
    if (!p || !p->IsOpen()) return;
    if (auto* stack = PopupPanelStack::Instance(); stack && stack->topPanel() != p) return;
    for (const KeyEvent& key : Input::KeyEvents()) {
        if (key.key != Key::Tab && key.key != Key::Enter) continue;
        if (key.key == Key::Enter) {
            // Enter goes from field to field (a focused mark takes it itself).
            if (UIObject* sel = EventSystem::Current().Selected(); sel && sel->GetComponent<Toggle>()) return;
            std::vector<InputField*> order = FieldOrder();
            // The field being edited; after Enter it has just ended its editing, so the last focused one.
            auto it = std::find(order.begin(), order.end(), lastFocused_);
            if (it == order.end()) continue;
            if (it + 1 == order.end()) {
                // Enter in the last field completes the input. A new result is saved only when the
                // Save button is enabled, which takes a mark; otherwise nothing is saved.
                lastFocused_ = nullptr;
                if (!isExistingResult_ && saveButton && saveButton->Interactable())
                    CreateNew();
                else if (isExistingResult_)
                    FinishEditing();
                return;
            }
            (*it)->DeactivateInputField();
            (*(it + 1))->ActivateInputField();
            lastFocused_ = *(it + 1);
            return;
        }
        std::vector<UIObject*> order = TabOrder();
        UIObject* selected = EventSystem::Current().Selected();
        auto it = std::find(order.begin(), order.end(), selected);
        // When the selected object is not in the order, the field focused last gives the place to
        // go on from.
        if (it == order.end() && lastFocused_)
            it = std::find(order.begin(), order.end(), &lastFocused_->Object());
        if (it == order.end()) continue;
        // Wraps at both ends: Tab on the last goes to the first, Shift+Tab on the first goes to
        // the last.
        UIObject* next = key.mods.shift ? (it == order.begin() ? order.back() : *(it - 1))
                                        : (it + 1 == order.end() ? order.front() : *(it + 1));
        if (lastFocused_) lastFocused_->DeactivateInputField();
        lastFocused_ = nullptr;
        if (InputField* field = next->GetComponent<InputField>()) {
            field->ActivateInputField();
            lastFocused_ = field;
        } else {
            EventSystem::Current().SetSelected(next);
        }
        return;
    }
    // Reached only in frames where no key moved the focus or ended the loop. The field is
    // remembered because it may have lost its focus by the time the next Enter is handled here.
    for (InputField* f : FieldOrder())
        if (f->IsFocused()) lastFocused_ = f;
}

// --- Set-up

void ResultDetailsPanel::SetupNew(SharedChartProfile& shared, Result* prevResult, bool returnToPrevResult) {
    // `prevResult` may be null. It supplies the conditions, and with `returnToPrevResult`
    // CancelNew goes back to it. Without a profile nothing changes.
    Profile* profile = Profiles::Current();
    if (!profile) return;
    // Removes the file of an earlier draft, so RestoreDraft has to come after this method, when it
    // names its own file.
    DropDraft();
    prevResult_ = prevResult;
    returnToPrevResult_ = returnToPrevResult;
    // A chart the current mix does not give is looked up in the mix named by lastChangedFromMixT,
    // so it can still get a result.
    Chart* chart = shared.currentMixChart();
    if (!chart && shared.sharedChart())
        chart = shared.sharedChart()->FindChartInMix(shared.lastChangedFromMixT);
    if (!chart) return;
    ChartProfile& chartProfile = profile->GetOrCreateProfile(*chart);
    // Owned by the panel and not yet added to the profile's results, so cancelling only has to
    // free it.
    newResult_ = std::make_unique<Result>(chartProfile);
    newResult_->SetConditions(prevResult ? prevResult->conditions() : std::string());
    newResult_->SetDate(DateTime::Now());
    result_ = newResult_.get();
    // Set before UpdateContent, which reads both flags for the buttons and fields and whose final
    // callback asks for them as well.
    isExistingResult_ = false;
    isEditing_ = true;
    UpdateContent();
    ScrollFormToTop();  // the values first, wherever the last result's form was left
}

// The panel keeps only a pointer, so the result must belong to its profile. It must not be the
// unsaved newResult_, which is freed here first.
void ResultDetailsPanel::SetupExisting(Result& result) {
    DropDraft();
    newResult_.reset();
    result_ = &result;
    prevResult_ = nullptr;
    returnToPrevResult_ = false;
    isExistingResult_ = true;
    isEditing_ = false;
    UpdateContent();
    ScrollFormToTop();
}

void ResultDetailsPanel::ScrollFormToTop() {
    if (!formScroll_) return;
    // Stopped first, or a scroll still gliding could carry the form away again; position 1 is the
    // top.
    formScroll_->StopMovement();
    formScroll_->SetVerticalNormalizedPosition(1);
}

void ResultDetailsPanel::UpdateContent() {
    // Overwrites typed text that has not been saved, which is what CancelEditing relies on. Code
    // that puts other values into the fields, as RestoreDraft does, has to do it afterwards.
    if (!result_) return;
    if (newButtons) newButtons->SetActive(!isExistingResult_);
    if (viewButtons) viewButtons->SetActive(isExistingResult_ && !isEditing_);
    if (editButtons) editButtons->SetActive(isExistingResult_ && isEditing_);
    if (recognizeButtons) recognizeButtons->SetActive(isEditing_ && recognizeButtons->ChildCount() > 0);
    if (conditionsField) conditionsField->SetText(result_->conditions());
    if (notesField) notesField->SetText(result_->notes());
    if (dateLabel) dateLabel->SetText(FormatDateMinutes(result_->date()));
    if (messageLabel) messageLabel->SetText("");
    UpdateScoresContent(result_->values());
    for (InputField* f : {conditionsField, notesField}) SetFieldEditable(f, isEditing_);
    for (InputField* f : valueFields) SetFieldEditable(f, isEditing_);
    if (markSelector) markSelector->SetInteractable(isEditing_);
    std::string prev = ResultItem::ResultDescr(prevResult_);
    if (prevResultField) prevResultField->SetText(prev);
    if (prevResultBlock) prevResultBlock->SetActive(!prev.empty());
    std::string mark(EnumName(result_->mark()));
    if (markSelector)
        markSelector->SwitchTo(result_->mark() == ResultMark::None ? std::string("None") : mark);
    // Called directly as well, so that the Save button is right even when the selector raises no
    // event for this switch.
    SetMark(mark);
    // Comes last because the listener may fill the fields itself: ResultCapture puts in the values
    // of a waiting photo here, and any earlier they would be overwritten.
    if (onContentUpdated) onContentUpdated();
}

// Leaves conditions, notes and mark alone, so a photo's reading can go through here without
// touching them. The doubt frames are hidden because they belonged to the former values.
void ResultDetailsPanel::UpdateScoresContent(const ResultValues& values) {
    for (int i = 0; i < ResultValues::VALUES_COUNT; ++i)
        if (InputField* f = valueFields[static_cast<size_t>(i)]) f->SetText(values.indexedValueToText(i));
    if (InputField* f = valueFields[kGradeField]) f->SetText(values.gradeText);
    for (UIObject* doubt : doubtFrames)
        if (doubt) doubt->SetActive(false);
    // A count that is given shows its row even when the profile does not ask for perfects to be
    // recognized.
    if (perfectsRow) {
        Profile* profile = Profiles::Current();
        perfectsRow->SetActive(!values.perfectsText().empty() || (profile && profile->recognizePerfects));
    }
    if (values.date && result_) {
        result_->SetDate(*values.date);
        if (dateLabel) dateLabel->SetText(FormatDateMinutes(result_->date()));
    }
}

// Takes toggle tags and enum names alike. Anything but the three marks, "None" included, gives
// "Select mark" and disables Save, since a new result needs a mark.
void ResultDetailsPanel::SetMark(const std::string& tag) {
    const char* caption = tag == "Bad"    ? "\u2611  Bad"
                          : tag == "Avg"  ? "\u2611  Fair"
                          : tag == "Good" ? "\u2611  Good"
                                          : "Select mark";
    if (saveButtonLabel) saveButtonLabel->SetText(caption);
    bool marked = tag == "Bad" || tag == "Avg" || tag == "Good";
    if (saveButton) saveButton->SetInteractable(marked);
}

void ResultDetailsPanel::OnFieldEdited(int index, const std::string& text) {
    InputField* field = valueFields[static_cast<size_t>(index)];
    // An edit settles the doubt about a value, whether or not its text is accepted.
    if (UIObject* doubt = doubtFrames[static_cast<size_t>(index)]) doubt->SetActive(false);
    if (!field) return;
    bool refused = false;
    if (index == kGradeField) {
        // The field is rewritten only when something was refused. Should that raise this handler
        // again, the accepted text passes and the nesting ends. The message is set afterwards, so
        // such an inner call cannot clear it.
        std::string accepted = AcceptGrade(text, refused);
        if (refused) field->SetText(accepted);
        if (messageLabel)
            messageLabel->SetText(refused ? std::string("Grade: ") + ResultValues::kGradeRule : "");
        return;
    }
    std::string accepted = AcceptDigits(text, refused);
    if (refused) {
        field->SetText(accepted);
        // A kept text of full length gets the message about length. "12a" leaves "12", which is
        // shorter, and gets the one about digits.
        if (messageLabel)
            messageLabel->SetText(accepted.size() >= static_cast<size_t>(kMaxDigits)
                                      ? "Values have at most 9 digits"
                                      : "Values are whole numbers: only the digits 0 to 9");
    } else if (messageLabel) {
        messageLabel->SetText("");
    }
}

void ResultDetailsPanel::SetValueDoubtful(int index, bool doubtful) {
    if (index < 0 || index >= kFieldCount) return;
    if (UIObject* doubt = doubtFrames[static_cast<size_t>(index)]) doubt->SetActive(doubtful);
}

// Returns null when the row was not built. With a result shown, UpdateContent has to run again,
// because the row was hidden while it had no buttons.
UIObject* ResultDetailsPanel::AddRecognizeAction(const std::string& caption, std::function<void()> onTap) {
    if (!recognizeButtons) return nullptr;
    ObjGen node = ObjGen(*recognizeButtons)(caption);
    TextButtonGen button = node.MakeTextButton(caption, "normal.16");
    button.image.Color(AppStyle::kQuietButton);
    button.onClick().Do(std::move(onTap));
    if (result_) UpdateContent();
    return node.obj;
}

// The grade is checked before anything is written, so after false this call has left the result as
// it was. True does not promise a mark: a new result can still lack one, and CreateNew checks that
// itself.
bool ResultDetailsPanel::SaveInput() {
    if (!result_) return false;
    std::string grade = valueFields[kGradeField] ? valueFields[kGradeField]->GetText() : std::string();
    if (!ResultValues::IsValidGrade(grade)) {
        // Filled by other means than typing (a capture panel): refused as typing refuses it.
        if (messageLabel) messageLabel->SetText(std::string("Grade: ") + ResultValues::kGradeRule);
        return false;
    }
    std::string tag = markSelector ? markSelector->value() : std::string();
    ResultMark mark = EnumFromName<ResultMark>(tag).value_or(ResultMark::None);
    // A stored result always keeps a mark.
    if (mark != ResultMark::None || !isExistingResult_) result_->SetMark(mark);
    if (conditionsField) result_->SetConditions(conditionsField->GetText());
    if (notesField) result_->SetNotes(notesField->GetText());
    // The digits are filtered again because a text can be set without typing; what is left out
    // here is not reported. A field that was not built counts as empty.
    std::array<std::string, ResultValues::VALUES_COUNT> texts;
    for (int i = 0; i < ResultValues::VALUES_COUNT; ++i)
        if (InputField* f = valueFields[static_cast<size_t>(i)]) {
            bool refused = false;
            texts[static_cast<size_t>(i)] = AcceptDigits(f->GetText(), refused);
        }
    result_->SetValues(ResultValues(texts, grade));
    return true;
}

// --- Unsaved result

std::optional<ResultDraft> ResultDetailsPanel::Draft() const {
    // Only an unsaved new result has a draft. Nullopt also stands for a dialog in which the player
    // has given nothing worth keeping.
    if (!result_ || isExistingResult_ || !newResult_) return std::nullopt;
    ResultDraft draft;
    bool given = false;
    for (size_t i = 0; i < draft.fields.size(); ++i) {
        if (InputField* f = valueFields[i]) draft.fields[i] = f->GetText();
        if (UIObject* doubt = doubtFrames[i]) draft.doubtful[i] = doubt->ActiveSelf();
        given = given || !draft.fields[i].empty();
    }
    draft.mark = markSelector ? markSelector->value() : std::string();
    // No choice is kept as an empty mark, so that the test below does not take "None" for input.
    if (!EnumFromName<ResultMark>(draft.mark) || draft.mark == "None") draft.mark.clear();
    draft.conditions = conditionsField ? conditionsField->GetText() : result_->conditions();
    draft.notes = notesField ? notesField->GetText() : std::string();
    // Asked before the decision below, since a photo alone makes the draft worth keeping.
    // ResultCapture adds it here and may have to wait for its cut.
    if (onDraftTaken) onDraftTaken(draft);
    // The conditions alone are no input: they were copied from the chart's last result.
    given = given || !draft.mark.empty() || !draft.notes.empty() ||
            draft.conditions != result_->conditions() || (draft.photo && !draft.photo->empty());
    if (!given) return std::nullopt;
    const ChartProfile& owner = *result_->chartProfile;
    draft.track = owner.track().ID;
    draft.mix = std::string(owner.chart().mixID());
    draft.chart = owner.chart().text;
    draft.date = result_->date();
    return draft;
}

// draftFile_ is set only after a successful write; saving or closing later removes the file it
// names.
void ResultDetailsPanel::KeepDraft() {
    Profile* profile = Profiles::Current();
    std::optional<ResultDraft> draft = Draft();
    if (!profile || !draft) return;
    std::filesystem::path file = ResultDraft::FileFor(profile->storageDir(), profile->name());
    if (draft->Write(file)) draftFile_ = file;
}

// Has to follow SetupNew: unless a new result is shown it returns at once. Keeping the file's name
// lets a later save or close remove the draft, which stays on disk until then.
void ResultDetailsPanel::RestoreDraft(const ResultDraft& draft, const std::filesystem::path& file) {
    if (!result_ || isExistingResult_) return;
    draftFile_ = file;
    // These four go into the result because UpdateContent shows them from there. The score texts
    // go into the fields after it, since it fills those with the result's own values.
    result_->SetDate(draft.date);
    result_->SetConditions(draft.conditions);
    result_->SetNotes(draft.notes);
    result_->SetMark(EnumFromName<ResultMark>(draft.mark).value_or(ResultMark::None));
    UpdateContent();
    for (size_t i = 0; i < draft.fields.size(); ++i) {
        if (InputField* f = valueFields[i]) f->SetText(draft.fields[i]);
        SetValueDoubtful(static_cast<int>(i), draft.doubtful[i]);
    }
    // A perfects count given shows its row whatever the preference says.
    if (perfectsRow && !draft.fields[ResultValues::PERFECTS].empty()) perfectsRow->SetActive(true);
    if (onDraftRestored) onDraftRestored(draft);
    // Set last, because UpdateContent and edits of the fields clear this line.
    if (messageLabel) messageLabel->SetText("Not saved yet: kept when the app last closed");
}

// Does nothing without a draft file, so set-up and closing can call it each time.
void ResultDetailsPanel::DropDraft() {
    if (draftFile_.empty()) return;
    ResultDraft::Remove(draftFile_);
    draftFile_.clear();
}

// --- Actions

bool ResultDetailsPanel::AskChartDetailsToSave() {
    AppNavigation* root = AppNavigation::Current();
    return root && root->ChartResultsPanel() && root->ChartResultsPanel()->SaveIfNeeded();
}

void ResultDetailsPanel::SaveResultsOf(ChartProfile& owner) {
    // The chart details save what changed since they showed the chart; a result of a chart they
    // do not show is flagged and saved here.
    AppNavigation* root = AppNavigation::Current();
    ChartDetailsPanel2* details = root ? root->ChartResultsPanel() : nullptr;
    // The shared profiles are compared, not the chart profiles, so details that reach the same one
    // through another chart profile still do the saving.
    if (details && details->chartProfile &&
        details->chartProfile->sharedChartProfile() == owner.sharedChartProfile()) {
        details->SaveIfNeeded();
        return;
    }
    // Flagged before the save, so that it finds the results marked as changed.
    owner.SetChangedResults(true);
    Profile* profile = owner.sharedChartProfile()->trackProfile()->profile();
    if (profile) SaveProfileChanges(*profile);
    Notifications::onChartRecordChanged.Raise();
}

void ResultDetailsPanel::CreateNew() {
    // Stops with the dialog still open when the grade is refused or no mark is chosen, so the
    // player can correct the input.
    if (!newResult_ || isExistingResult_) return;
    if (!SaveInput()) return;
    if (result_->mark() == ResultMark::None) return;
    // Read before the move below, which leaves newResult_ empty.
    ChartProfile* owner = newResult_->chartProfile;
    Result& stored = owner->AddResult(std::move(newResult_));
    // A result on a locked chart counts as having unlocked it.
    if (owner->chart().isLocked()) owner->SetUnlocked(true);
    result_ = &stored;
    // Told when the result is already in its profile, at its final address; ResultCapture writes
    // the pending photo for it now.
    if (onResultStored) onResultStored(stored);
    // Closed while isExistingResult_ is still false, so the close listener drops the draft but
    // does not save. SaveResultsOf does that once at the end.
    if (PopupPanel* p = panel(); p && p->IsOpen()) p->Close();
    isExistingResult_ = true;
    isEditing_ = false;
    // Saved by the chart details when they show its chart, else here (a photo logged from the
    // review queue is a result of any chart).
    SaveResultsOf(*owner);
}

void ResultDetailsPanel::CancelNew() {
    // A result begun with TryAgain gives way to the stored one it came from, and the dialog stays
    // open.
    if (prevResult_ && returnToPrevResult_) {
        SetupExisting(*prevResult_);
        return;
    }
    // Freed and forgotten before closing, so the close listener finds no result.
    newResult_.reset();
    result_ = nullptr;
    if (PopupPanel* p = panel(); p && p->IsOpen()) p->Close();
}

void ResultDetailsPanel::CloseExisting() {
    if (PopupPanel* p = panel(); p && p->IsOpen()) p->Close();
}

void ResultDetailsPanel::SetEditMode() {
    isEditing_ = true;
    UpdateContent();
}

void ResultDetailsPanel::TryAgain() {
    // The shown result becomes the previous one: its conditions are taken over, and CancelNew
    // returns to it.
    SharedChartProfile* shared = sharedChartProfile();
    if (!shared || !result_) return;
    SetupNew(*shared, result_, true);
}

void ResultDetailsPanel::Delete() {
    if (!isExistingResult_ || !result_) return;
    // An earlier delete can no longer be taken back.
    if (undoBar) undoBar->Dismiss();
    ChartProfile* owner = result_->chartProfile;
    // Comes before the result leaves its lists, while the listener can still read it;
    // ResultCapture keeps the photo's bytes here.
    if (onResultDeleting) onResultDeleting(*result_);
    auto deleted = std::make_shared<Deleted>();
    deleted->owner = owner;
    deleted->taken = owner->TakeResult(*result_);
    // Cleared before closing, or the close listener would still see a stored result and ask for a
    // save.
    result_ = nullptr;
    isExistingResult_ = false;
    if (PopupPanel* p = panel(); p && p->IsOpen()) p->Close();
    SaveResultsOf(*owner);
    // With nothing to put back, or no bar to offer it, the delete is final.
    if (!deleted->taken.result || !undoBar) return;
    deleted_ = deleted;
    // The bar's second callback holds a weak pointer, so it does not keep the result alive. It
    // compares before clearing: when a later delete has replaced deleted_, that one stays.
    std::weak_ptr<Deleted> weak = deleted;
    undoBar->Show(
        "Result deleted", [this, owner] { UndoDelete(*owner); },
        [this, weak] {
            if (deleted_ == weak.lock()) deleted_.reset();
        });
}

void ResultDetailsPanel::UndoDelete(ChartProfile& owner) {
    if (!deleted_ || deleted_->owner != &owner || !deleted_->taken.result) return;
    // Moved out of the member first, so that a second undo finds nothing to put back.
    std::shared_ptr<Deleted> deleted = std::move(deleted_);
    Result& result = owner.PutBack(std::move(deleted->taken));
    if (onResultRestored) onResultRestored(result);
    SaveResultsOf(owner);
}

void ResultDetailsPanel::FinishEditing() {
    if (!result_) return;
    // The record's text before and after SaveInput decides about saving; when both are equal,
    // nothing is written.
    std::string before = isExistingResult_ ? ResultRecordText(*result_) : std::string();
    if (!SaveInput()) return;
    // Told even when the record stays the same, because a photo may have been added or replaced.
    if (onResultStored && isExistingResult_) onResultStored(*result_);
    isEditing_ = false;
    UpdateContent();
    // Stored at once, as a new result's Save is.
    if (isExistingResult_ && ResultRecordText(*result_) != before) SaveResultsOf(*result_->chartProfile);
}

void ResultDetailsPanel::CancelEditing() {
    // Typed text lives only in the fields until SaveInput, so refilling them from the result
    // discards it. The content callback then sees that editing has ended, and ResultCapture lets
    // go of a pending photo.
    isEditing_ = false;
    UpdateContent();
}

}  // namespace steplog
