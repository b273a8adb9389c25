// Text fields: the caret stays in view, the selection lies under the glyphs, word-wise editing.

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Harness.h"
#include "tests/engine/EngineTestSupport.h"

namespace steplog {
namespace {

using test_support::Box;

// Plain pointers to components on objects under the harness's root, so a Field must not be used
// after its Harness is gone.
struct Field {
    InputField* field = nullptr;
    Text* text = nullptr;
};

// Builds the field by hand: a background, a text child inset by 5 at the sides and 2 above and
// below, and the input component on the parent. A 200 x 40 field thus leaves 190 x 36 for the
// text, and the tests measure the caret against that inner rectangle.
Field MakeField(UIObject& root, Rect r, InputField::LineType type) {
    UIObject& o = Box(root, "field", r);
    o.AddComponent<RoundedImage>();
    UIObject& textObject = o.AddChild("text");
    // Anchors from 0 to 1 stretch the text with its parent, which turns the offsets into margins;
    // the upper pair is negative because it points inwards.
    textObject.Transform().SetAnchorMin({0, 0});
    textObject.Transform().SetAnchorMax({1, 1});
    textObject.Transform().SetOffsetMin({5, 2});
    textObject.Transform().SetOffsetMax({-5, -2});
    Field f;
    f.text = &textObject.AddComponent<Text>();
    f.text->SetSupportRichText(false);
    f.text->SetFontSize(18);
    f.text->SetColor(Color::Black());
    f.text->SetAlignment(type == InputField::LineType::SingleLine ? TextAnchor::MiddleLeft
                                                                  : TextAnchor::UpperLeft);
    f.field = &o.AddComponent<InputField>();
    // The field edits and scrolls this text, so the two must be joined before the first frame or
    // key press.
    f.field->SetTextComponent(f.text);
    f.field->SetLineType(type);
    return f;
}

// The caret's foot point and height, in the text's rectangle (lower-left origin).
TextCaretInfo CaretOf(const Field& f) {
    // Positions are matched by byte index, not by character count. The first one at or after the
    // caret is taken, and a caret beyond them all uses the last, so the list must not be empty.
    for (const TextCaretInfo& c : f.text->CaretPositions())
        if (c.byteIndex >= f.field->CaretPosition()) return c;
    return f.text->CaretPositions().back();
}

TEST(InputFieldView, SingleLineScrollsSidewaysToKeepTheCaretInView) {
    Harness h(400, 300);
    Field f = MakeField(h.Root(), {20, 100, 200, 40}, InputField::LineType::SingleLine);
    h.Frames(1);
    h.Tap(f.field->Object());
    h.Type("A long entry that is much wider than its field");
    h.Frames(1);
    float width = f.text->Transform().LocalRect().width;
    // One line only, the caret inside the field at its right end.
    for (const TextCaretInfo& c : f.text->CaretPositions()) EXPECT_EQ(c.line, 0);
    TextCaretInfo end = CaretOf(f);
    // The position already includes the scrolling: unscrolled, the end of this long entry would
    // lie beyond the width. It must be in the right fifth but not outside.
    EXPECT_GT(end.position.x, width * 0.8f);
    EXPECT_LE(end.position.x, width);
    EXPECT_GT(f.text->ScrollOffset().x, 0);
    // Home brings the start back.
    h.Key(Key::Home);
    h.Frames(1);
    EXPECT_NEAR(CaretOf(f).position.x, 0, 2.5f);
    // Ending the edit shows the start again.
    h.Key(Key::End);
    h.Frames(1);
    f.field->DeactivateInputField();
    // Checked without another frame, so ending the edit has to reset the scroll at once.
    EXPECT_EQ(f.text->ScrollOffset().x, 0);
}

TEST(InputFieldView, MultiLineFollowsTheCaretPastTheLastVisibleLine) {
    Harness h(400, 300);
    Field f = MakeField(h.Root(), {20, 100, 300, 72}, InputField::LineType::MultiLineNewline);
    h.Frames(1);
    h.Tap(f.field->Object());
    // Six lines with five Enter presses between them, so the caret ends on line index 5. The text
    // area is 72 - 4 = 68 high, less than six lines at size 18 need (108), so the view has to
    // scroll.
    for (int i = 1; i <= 6; ++i) {
        h.Type("line " + std::to_string(i));
        if (i < 6) h.Key(Key::Enter);
    }
    h.Frames(1);
    float height = f.text->Transform().LocalRect().height;
    TextCaretInfo c = CaretOf(f);
    EXPECT_EQ(c.line, 5);
    // The caret must be inside at its foot and at its top; half a unit is allowed for rounding.
    EXPECT_GE(c.position.y, -0.5f);
    EXPECT_LE(c.position.y + c.height, height + 0.5f);
    // Back to the first line: the view follows up.
    for (int i = 0; i < 5; ++i) h.Key(Key::Up);
    h.Frames(1);
    c = CaretOf(f);
    EXPECT_EQ(c.line, 0);
    EXPECT_LE(c.position.y + c.height, height + 0.5f);
    EXPECT_EQ(f.text->ScrollOffset().y, 0);
}

TEST(InputFieldView, SelectionLiesUnderTheGlyphs) {
    Harness h(400, 300);
    Field f = MakeField(h.Root(), {20, 100, 200, 40}, InputField::LineType::SingleLine);
    f.field->SetSelectionColor(ParseHtmlColor("#B5D2F6").value());
    f.field->SetText("MMMM");
    h.Frames(1);
    h.Tap(f.field->Object());
    // The last argument is Ctrl and the one before it Shift, so this selects the whole text.
    h.Key(Key::A, false, true);
    h.Frames(1);
    UIObject* selection = f.field->Object().FindChild("Selection");
    ASSERT_NE(selection, nullptr);
    // Siblings are drawn in order, so the lower index puts the selection behind the text.
    EXPECT_LT(selection->SiblingIndex(), f.text->Object().SiblingIndex());
    // Inside the selected glyphs the darkest pixel is still the text's own black.
    PixelImage frame = h.Capture();
    int darkest = 255;
    // Image rows count from the top while the layout counts from the bottom: the field spans 100
    // to 140 upwards, which is rows 160 to 199 of 300. The columns start at 25, the field's left
    // edge plus the margin.
    for (int y = 300 - 140; y < 300 - 100; ++y)
        for (int x = 25; x < 80; ++x) darkest = std::min<int>(darkest, frame.Pixel(x, y)[0]);
    // A selection painted over the text would cover its black with the light colour, and no pixel
    // this dark would be left among the glyphs.
    EXPECT_LT(darkest, 40);
}

TEST(InputFieldView, KeysAndTextOfOneFrameApplyInTheirOrder) {
    Harness h(400, 300);
    Field f = MakeField(h.Root(), {20, 100, 300, 72}, InputField::LineType::MultiLineNewline);
    h.Frames(1);
    h.Tap(f.field->Object());
    // The injected input waits for the next frame, so the three events arrive together. If keys
    // were handled ahead of text, the line break would come first and the words would run
    // together.
    h.GetApp().InjectText("third");
    h.GetApp().InjectKey(static_cast<int>(Key::Enter));
    h.GetApp().InjectText("fourth");
    h.Frames(1);
    EXPECT_EQ(f.field->GetText(), "third\nfourth");
}

TEST(InputFieldView, CtrlMovesAndDeletesByWords) {
    Harness h(400, 300);
    Field f = MakeField(h.Root(), {20, 100, 300, 40}, InputField::LineType::SingleLine);
    f.field->SetText("one two,  three");
    h.Frames(1);
    h.Tap(f.field->Object());  // caret at the end
    // Byte offsets in "one two,  three": the words start at 0, 4 and 10 and end at 3, 7 and 15.
    // Moving left stops at word starts and moving right at word ends, with punctuation and spaces
    // skipped on the way.
    const struct {
        Key key;
        bool shift;
        size_t caret;
        const char* why;
    } steps[] = {
        {Key::Left, false, 10, "to the start of 'three'"},
        {Key::Left, false, 4, "over ',  ' to the start of 'two'"},
        {Key::Left, false, 0, "to the start"},
        {Key::Left, false, 0, "stays at the start"},
        {Key::Right, false, 3, "to the end of 'one'"},
        {Key::Right, true, 7, "selecting to the end of 'two'"},
    };
    for (auto& s : steps) {
        h.Key(s.key, s.shift, true);
        EXPECT_EQ(f.field->CaretPosition(), s.caret) << s.why;
    }
    // The last step held Shift, so the selection runs from the previous caret at 3 to 7 and
    // includes the leading space.
    EXPECT_EQ(f.field->SelectedText(), " two");
    // End without Shift drops the selection; otherwise the next Backspace would remove " two"
    // instead of a word.
    h.Key(Key::End);
    h.Key(Key::Backspace, false, true);
    EXPECT_EQ(f.field->GetText(), "one two,  ");
    // Deletes from 10 back to 4, taking the comma and both spaces along with "two", just as the
    // second step to the left did.
    h.Key(Key::Backspace, false, true);
    EXPECT_EQ(f.field->GetText(), "one ");
    h.Key(Key::Home);
    // Forward deletion stops at the end of the word, offset 3, so the space behind "one" remains.
    h.Key(Key::Delete, false, true);
    EXPECT_EQ(f.field->GetText(), " ");
}

}  // namespace
}  // namespace steplog
