/*
 * Builds the grid of editable result fields and moves values between it and ResultValues. Names,
 * labels, input fields and doubt marks share one index, the ResultValues index with the grade as
 * an extra entry. Build must run first, as Show, Read and SetInteractable use the field pointers
 * unchecked. Show fills the texts and marks the doubtful ones; an edit or a tap on the badge takes
 * a mark away, and Read collects whatever the fields then hold.
 */
#include "capture/panels/ScoreFields.h"

#include "capture/CaptureRecognizer.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Text.h"
#include "ui/Builders.h"

namespace steplog {

namespace {

const char* kNames[ScoreFields::FIELDS] = {"score", "maxCombo", "misses",   "bads",
                                           "goods", "greats",   "perfects", "grade"};
const char* kLabels[ScoreFields::FIELDS] = {"Score", "Max combo", "Misses",   "Bads",
                                            "Goods", "Greats",    "Perfects", "Grade"};
// Two cells per row: score and grade, max combo and misses, bads and goods, greats and perfects.
const int kLayout[4][2] = {{ResultValues::SCORE, ScoreFields::GRADE},
                           {ResultValues::MAX_COMBO, ResultValues::MISSES},
                           {ResultValues::BADS, ResultValues::GOODS},
                           {ResultValues::GREATS, ResultValues::PERFECTS}};

}  // namespace

// An index outside the table gives an empty string.
const char* ScoreFields::FieldName(int index) {
    return index >= 0 && index < FIELDS ? kNames[index] : "";
}

// The listeners capture this object's address, so it must not be moved or copied elsewhere after
// building.
void ScoreFields::Build(ObjGen node) {
    root_ = node.obj;
    for (int row = 0; row < 4; ++row) {
        // Rows are 60 high at steps of 68, leaving 8 between them: row 3 runs from 204 to 264.
        ObjGen line = node(std::string("row") + std::to_string(row), 0, 0, Unset, row * 68.0, Unset, 60);
        for (int col = 0; col < 2; ++col) {
            const int index = kLayout[row][col];
            ObjGen cell = line.AddObj(index == ResultValues::PERFECTS ? "perfectsRow"
                                                                      : std::string(kNames[index]) + "Cell");
            // Each cell takes half the row, less 4 on its inner side, which makes a gap of 8
            // between the two.
            cell.tf->SetAnchorMin({col * 0.5f, 0});
            cell.tf->SetAnchorMax({col * 0.5f + 0.5f, 1});
            cell.tf->SetOffsetMin({col == 0 ? 0.0f : 4.0f, 0});
            cell.tf->SetOffsetMax({col == 0 ? -4.0f : 0.0f, 0});
            if (index == ResultValues::PERFECTS) perfectsCell_ = cell.obj;
            cell("label", 2, 0, Unset, 0, Unset, 16)
                .MakeLabel("normal.14.#B0B0B0")
                .Text(kLabels[index])
                .MiddleLeft();
            InputFieldGen field =
                cell(kNames[index], 0, 0, Unset, 16, 0).MakeInputField("bold.22", "normal.18.i.#32323260");
            field.Hint(index == GRADE ? "" : "-");
            fields_[index] = field.c;
            // The doubt mark: a frame in the bad mark's colour and a "?" badge that confirms.
            ObjGen mark = field("doubt", -2, -2, Unset, -2, -2);
            mark.MakeRoundedRectR(6).Border(3).Color(kDoubtColor);
            marks_[index] = mark.obj;
            mark("badge", Unset, 4, 32, 6, 6)
                .MakeTextButton("?", "bold.18.#FFFFFF")
                ._image([](ProceduralImageGen& image) { image.Uniform(6).Color(kDoubtColor); })
                .onClick()
                .Do([this, index] { Confirm(index); });
            mark.Active(false);
            // A value changed by hand counts as checked, so its mark goes.
            field.onValueChanged().Do([this, index](const std::string&) { SetDoubtful(index, false); });
        }
    }
}

// Old marks are cleared along with the texts, and new ones set only once all texts are in, so a
// change notice from filling a field cannot wipe a fresh mark.
void ScoreFields::Show(const ResultValues& values, const std::vector<std::string>& doubtful) {
    for (int i = 0; i < ResultValues::VALUES_COUNT; ++i) {
        std::string text = values.indexedValueToText(i);
        if (i == ResultValues::PERFECTS && !PerfectsVisible()) text.clear();
        fields_[i]->SetText(text);
        SetDoubtful(i, false);
    }
    fields_[GRADE]->SetText(values.gradeText);
    SetDoubtful(GRADE, false);
    for (const std::string& name : doubtful) {
        int index = CaptureRecognizer::ValueIndexOfName(name);
        // A name that belongs to no field is passed over.
        if (index < 0) continue;
        // A mark on the hidden cell could not be seen or confirmed, yet would still be counted by
        // DoubtfulCount.
        if (index == ResultValues::PERFECTS && !PerfectsVisible()) continue;
        SetDoubtful(index, true);
    }
}

// Reads the texts as they stand, doubtful ones included; a mark does not hold a value back.
ResultValues ScoreFields::Read() const {
    std::array<std::string, ResultValues::VALUES_COUNT> texts;
    for (int i = 0; i < ResultValues::VALUES_COUNT; ++i) texts[i] = fields_[i]->GetText();
    return ResultValues(texts, fields_[GRADE]->GetText());
}

void ScoreFields::SetPerfectsVisible(bool visible) {
    if (perfectsCell_) perfectsCell_->SetActive(visible);
}

// False before Build as well, when there is no cell yet.
bool ScoreFields::PerfectsVisible() const {
    return perfectsCell_ && perfectsCell_->ActiveSelf();
}

void ScoreFields::SetInteractable(bool on) {
    for (InputField* f : fields_) f->SetInteractable(on);
}

int ScoreFields::DoubtfulCount() const {
    int n = 0;
    for (bool d : doubtful_) n += d;
    return n;
}

void ScoreFields::Confirm(int index) {
    SetDoubtful(index, false);
}

// The flag is set even when no mark exists, and the mark is switched only when its state differs.
void ScoreFields::SetDoubtful(int index, bool on) {
    doubtful_[index] = on;
    if (marks_[index] && marks_[index]->ActiveSelf() != on) marks_[index]->SetActive(on);
}

}  // namespace steplog
