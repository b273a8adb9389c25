#pragma once
// The result dialog: one result of a chart, new or stored. A new result is typed in (or filled by
// a capture panel) and saved with a mark; a stored one is viewed, edited, played again ("Try
// again": a new result with the same conditions, cancelling returns to this one) or deleted.
//
// Layout: the seven values and the grade as a grid of labelled fields, the three marks as large
// buttons with their names, the date, conditions and notes, then the actions at the bottom right
// (delete apart, at the left). Value fields take digits only and say so when something else is
// typed; nothing typed can make a damaged result.
//
// Capture seam: the camera and gallery actions belong to the capture panels. The app's layout adds
// them with AddRecognizeAction (they land in `recognizeButtons`, beside the values, shown only while
// editing); a capture panel submits what it read through UpdateScoresContent and may frame values
// it doubts with SetValueDoubtful. Nothing is stored until the player saves.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "profile/Enums.h"
#include "profile/Forward.h"
#include "profile/Result.h"
#include "profile/ResultValues.h"
#include "screens/PanelComponent.h"
#include "screens/ResultDraft.h"

namespace steplog {

class Button;
class ObjGen;
class InputField;
class Text;
class ToggleSwitcherGroup;
class UIObject;
class UndoBar;

class ScrollView;

class ResultDetailsPanel : public PanelComponent {
    STEPLOG_COMPONENT(ResultDetailsPanel)
public:
    // Value fields in the order of ResultValues (score ... perfects), then the grade.
    static constexpr int kGradeField = ResultValues::VALUES_COUNT;
    static constexpr int kFieldCount = ResultValues::VALUES_COUNT + 1;
    static constexpr int kMaxDigits = 9;  // keeps every value a valid integer
    static constexpr int kMaxGradeLength = 8;

    Ref<InputField> conditionsField;
    Ref<InputField> notesField;
    Ref<Text> prevResultField;
    Ref<UIObject> prevResultBlock;
    Ref<Text> dateLabel;
    std::array<Ref<InputField>, kFieldCount> valueFields{};
    std::array<Ref<UIObject>, kFieldCount> doubtFrames{};
    Ref<UIObject> perfectsRow;
    Ref<ToggleSwitcherGroup> markSelector;
    Ref<Text> messageLabel;
    Ref<UIObject> newButtons;
    Ref<UIObject> viewButtons;
    Ref<UIObject> editButtons;
    Ref<UIObject> recognizeButtons;
    Ref<Button> saveButton;
    Ref<Text> saveButtonLabel;
    // "Result deleted · Undo" after a delete (under the UI root, above everything).
    Ref<UndoBar> undoBar;

    ResultDetailsPanel() = default;
    // A copy shows no result (the new result being typed stays with the original).
    ResultDetailsPanel(const ResultDetailsPanel& other);

    static ResultDetailsPanel& Build(UIObject& root);

    // --- Set-up
    void SetupNew(SharedChartProfile& sharedChartProfile, Result* prevResult, bool returnToPrevResult);
    void SetupExisting(Result& result);
    void UpdateContent();
    void ScrollFormToTop();
    void UpdateScoresContent(const ResultValues& values);
    void SetMark(const std::string& tag);

    // --- Actions
    void CreateNew();
    void CancelNew();
    void CloseExisting();
    void SetEditMode();
    void TryAgain();
    void Delete();
    void FinishEditing();
    void CancelEditing();

    // --- Capture seam
    // A button in the recognize block; returns its object.
    UIObject* AddRecognizeAction(const std::string& caption, std::function<void()> onTap);
    // Frames a value field (index as in ResultValues, or kGradeField) as doubtful, with a "?",
    // until the player edits it.
    void SetValueDoubtful(int index, bool doubtful);
    // Told after the content was shown anew, after a result was stored (a new one saved, or the
    // edits of a stored one finished) and before a stored result is deleted.
    std::function<void()> onContentUpdated;
    std::function<void(Result& result)> onResultStored;
    std::function<void(Result& result)> onResultDeleting;
    // Told when a deleted result came back by Undo (its photo is due again).
    std::function<void(Result& result)> onResultRestored;
    // Asked to add what the capture panels keep with an unsaved result (its photo, its queue
    // entry), and told when that result came back.
    std::function<void(ResultDraft& draft)> onDraftTaken;
    std::function<void(const ResultDraft& draft)> onDraftRestored;

    // --- Unsaved result
    // The new result being typed, as a draft; none when no new result shows or nothing was given.
    std::optional<ResultDraft> Draft() const;
    // Keeps the new result being typed beside the profile (the app pauses or stops); nothing
    // when nothing was given. The draft is removed once the result is saved or dropped.
    void KeepDraft();
    // Fills the new result just set up (SetupNew of the draft's chart) from a kept draft.
    void RestoreDraft(const ResultDraft& draft, const std::filesystem::path& file);

    // --- State
    Result* result() const { return result_; }
    Result* prevResult() const { return prevResult_; }
    bool isExistingResult() const { return isExistingResult_; }
    bool isEditing() const { return isEditing_; }
    ChartProfile* chartProfile() const { return result_ ? result_->chartProfile : nullptr; }
    SharedChartProfile* sharedChartProfile() const;

    // What a value field keeps of typed text: digits only, at most kMaxDigits; `refused` tells
    // whether anything was dropped.
    static std::string AcceptDigits(const std::string& text, bool& refused);
    // What the grade field keeps of typed text: the text without blanks and control characters.
    static std::string AcceptGrade(const std::string& text, bool& refused);

    // The fields in keyboard order: the values, then conditions and notes (hidden ones left out).
    std::vector<InputField*> FieldOrder() const;
    // What Tab moves through in reading order: the value fields, the marks, conditions and notes.
    std::vector<UIObject*> TabOrder() const;
    // Tab, Shift+Tab and Enter move between the fields while editing; Enter in the last one saves.
    // (After the fields' own updates, so that the Enter that ends one field does not reach the next.)
    void LateUpdate() override;

private:
    // The parts of Build, top to bottom.
    void BuildHeader(ObjGen column);
    void BuildValuesGrid(ObjGen column);
    void BuildMarkSelector(ObjGen column);
    void BuildTextFields(ObjGen column);
    void BuildActions(ObjGen actionsArea);
    void ConnectEvents(UIObject& root, PopupPanel& sheet);

    // Takes the fields into the result; false (with the reason shown) when they cannot be stored.
    bool SaveInput();
    void OnFieldEdited(int index, const std::string& text);
    bool AskChartDetailsToSave();
    // Saves a change of `owner`'s results at once, through the chart details when they show it.
    void SaveResultsOf(ChartProfile& owner);
    void UndoDelete(ChartProfile& owner);
    // Removes the draft kept for the new result, if any (it was saved, cancelled or closed).
    void DropDraft();

    Result* result_ = nullptr;
    std::unique_ptr<Result> newResult_;  // the new result until it is saved
    Result* prevResult_ = nullptr;
    bool returnToPrevResult_ = false;
    bool isExistingResult_ = false;
    bool isEditing_ = false;
    ScrollView* formScroll_ = nullptr;  // the form, opened at its top for every result
    Ref<InputField> lastFocused_;       // the field edited last (Enter ends its editing first)
    // The result deleted last, while its delete can be taken back.
    struct Deleted;
    std::shared_ptr<Deleted> deleted_;
    std::filesystem::path draftFile_;  // where the shown new result's draft is kept; "" = nowhere
};

}  // namespace steplog
