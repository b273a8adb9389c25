#pragma once
// The eight editable value fields of the capture panels (score, max combo, misses, bads, goods,
// greats, perfects, grade), with the marks of doubtful values: a field the recognizer is not sure
// of is framed in the bad mark's colour with a "?" until the player edits it or taps the "?" to
// confirm it. The perfects cell can be hidden (the profile's recognizePerfects preference).

#include <array>
#include <string>
#include <vector>

#include "profile/ResultValues.h"
#include "ui/ObjGen.h"

namespace steplog {

class InputField;
class Text;

class ScoreFields {
public:
    static constexpr int GRADE = ResultValues::VALUES_COUNT;  // index of the grade field
    static constexpr int FIELDS = GRADE + 1;
    static constexpr float kHeight = 4 * 68 - 8;  // four rows of label and field
    static constexpr const char* kDoubtColor = "#D2553A";

    // Builds the block into `node` (which it fills).
    void Build(ObjGen node);

    // Shows the values (empty for -1; perfects only while their cell is visible) and marks the
    // doubtful ones by name ("perfects", "maxCombo", ...); all other marks are cleared.
    void Show(const ResultValues& values, const std::vector<std::string>& doubtful = {});
    // The field texts as values: -1 where empty or not a number; no date.
    ResultValues Read() const;

    void SetPerfectsVisible(bool visible);
    bool PerfectsVisible() const;
    void SetInteractable(bool on);

    bool IsDoubtful(int index) const { return doubtful_[index]; }
    int DoubtfulCount() const;
    // The player's word on a doubtful value (the "?" badge): the mark goes.
    void Confirm(int index);

    InputField* Field(int index) const { return fields_[index]; }
    UIObject* Root() const { return root_; }
    // Field names, also the objects' names: "score", "maxCombo", ..., "grade".
    static const char* FieldName(int index);

private:
    void SetDoubtful(int index, bool on);

    UIObject* root_ = nullptr;
    UIObject* perfectsCell_ = nullptr;
    std::array<InputField*, FIELDS> fields_{};
    std::array<UIObject*, FIELDS> marks_{};
    std::array<bool, FIELDS> doubtful_{};
};

}  // namespace steplog
