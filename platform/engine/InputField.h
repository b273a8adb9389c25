#pragma once
// A text entry field: the typed text is shown by the text widget (a Text child), the placeholder
// widget (another Text) while the text is empty. A tap focuses it (caret, platform text input and
// IME start); typing, Backspace/Delete, arrows, Home/End, Shift+arrows (selection), Ctrl+A/C/X/V
// (select all, clipboard) edit it; Enter ends single-line editing (new line in multi-line mode);
// Escape or a tap elsewhere ends editing. UTF-8 throughout; the caret moves by code points.
// onValueChanged is raised for every edit by the user with the new text; SetText raises nothing.
// onEndEdit is raised when editing ends.

#include <string>

#include "platform/engine/Selectable.h"
#include "platform/engine/UIEvent.h"

namespace steplog {

class Text;
class Graphic;

class InputField : public Selectable,
                   public PointerClickHandler,
                   public SelectHandler,
                   public DeselectHandler {
    STEPLOG_COMPONENT(InputField)
public:
    enum class LineType { SingleLine, MultiLineNewline };

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    // Sets the text (and the text widget's text) without raising onValueChanged.
    void SetText(std::string text);
    Text* TextComponent() const { return textComponent_; }
    void SetTextComponent(Text* text);
    Graphic* Placeholder() const { return placeholder_; }
    void SetPlaceholder(Graphic* placeholder);
    LineType GetLineType() const { return lineType_; }
    // A single line scrolls sideways to keep the caret in view, several lines scroll up and down.
    void SetLineType(LineType type);
    int CharacterLimit() const { return characterLimit_; }  // 0 = no limit (code points)
    void SetCharacterLimit(int limit) { characterLimit_ = limit; }
    // A masked field (a password) shows '*' for its text and does not copy or cut it.
    bool IsMasked() const { return masked_; }
    void SetMasked(bool masked) {
        masked_ = masked;
        UpdateVisuals();
    }
    Color CaretColor() const { return caretColor_; }
    void SetCaretColor(Color color) { caretColor_ = color; }
    Color SelectionColor() const { return selectionColor_; }
    void SetSelectionColor(Color color) { selectionColor_ = color; }

    bool IsFocused() const { return focused_; }
    void ActivateInputField();    // focus (as a tap does)
    void DeactivateInputField();  // end editing
    // Caret and selection as byte offsets into the text (anchor == caret: no selection).
    size_t CaretPosition() const { return caret_; }
    size_t SelectionAnchor() const { return anchor_; }
    void SetSelection(size_t anchor, size_t caret);
    std::string SelectedText() const;

    void OnPointerClick(PointerEvent& e) override;
    void OnPointerDown(PointerEvent& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void HandleKey(const struct KeyEvent& key);
    void Insert(const std::string& utf8);
    void DeleteSelection();
    void Changed();
    void UpdateVisuals();
    void ApplyLineType();
    void KeepCaretInView();

    std::string text_;
    Ref<Text> textComponent_ = nullptr;
    Ref<Graphic> placeholder_ = nullptr;
    LineType lineType_ = LineType::SingleLine;
    int characterLimit_ = 0;
    bool masked_ = false;
    Color caretColor_{0.2f, 0.2f, 0.2f, 1};
    Color selectionColor_{0.66f, 0.81f, 1.0f, 0.75f};
    bool focused_ = false;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    float blinkTime_ = 0;
    std::string composition_;
    uint64_t caretObjectId_ = 0;  // child object drawing the caret
    struct ViewKey {
        size_t caret = 0, anchor = 0, length = 0;
        Vec2 size;
        bool operator==(const ViewKey& o) const {
            return caret == o.caret && anchor == o.anchor && length == o.length && size.x == o.size.x &&
                   size.y == o.size.y;
        }
    };
    ViewKey lastView_;  // what the caret was last kept in view for
};

}  // namespace steplog
