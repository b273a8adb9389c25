/*
 * Drives buttons, toggles, sliders, scroll views and text fields through simulated pointer and key
 * input, and checks the state and the events that come out. A test builds its objects under the
 * root of the Harness h, runs a frame before the first input, sends the input through h, and then
 * reads counters or lists filled by listeners. Those listeners refer to locals or fixture members,
 * which have to outlive the input. The effects of Tap, Drag, Key, Type and Wheel are read with no
 * Frames call in between, whereas Down and Up are each followed by one.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Harness.h"
#include "tests/engine/EngineTestSupport.h"

namespace steplog {
namespace {

using test_support::Box;

// The listener keeps a reference to clicks, so the caller's counter has to live as long as the
// button can be tapped. The image sits on the button's own object, where it catches the pointer
// for it.
Button& MakeButton(UIObject& parent, const char* name, Rect r, int& clicks) {
    UIObject& o = Box(parent, name, r);
    auto& image = o.AddComponent<RoundedImage>();
    image.SetUniformRadius(4);
    auto& b = o.AddComponent<Button>();
    b.SetTargetGraphic(&image);
    b.onClick.AddListener([&clicks] { ++clicks; });
    return b;
}

// Google Test builds a new fixture for each test, so objects made under h do not carry over to the
// next one.
class WidgetTest : public ::testing::Test {
protected:
    // Box rectangles count y down from the top of this 800 high screen, while pointer positions
    // count up from the bottom. The button at {100, 100, 120, 44} thus has its centre at x 100 +
    // 60 = 160 and y 800 - 122 = 678.
    Harness h{400, 800};
};

TEST_F(WidgetTest, ButtonClicksOnTapButNotWhenDisabledOrDraggedOff) {
    int clicks = 0;
    Button& b = MakeButton(h.Root(), "ok", {100, 100, 120, 44}, clicks);
    h.Frames(1);
    h.Tap(b.Object());
    EXPECT_EQ(clicks, 1);
    // Press on it, release elsewhere: no click.
    h.Down({160, 678});
    // The frame between Down and Up lets the press be handled on the button before the pointer
    // leaves it.
    h.Frames(1);
    h.Up({10, 10});
    h.Frames(1);
    EXPECT_EQ(clicks, 1);
    b.SetInteractable(false);
    h.Tap(b.Object());
    EXPECT_EQ(clicks, 1);
    // A transparent image still catches taps.
    b.SetInteractable(true);
    b.Object().GetComponent<RoundedImage>()->SetColor({1, 1, 1, 0});
    h.Tap(b.Object());
    EXPECT_EQ(clicks, 2);
}

// The frame has an image but no click handler, so a tap on it goes up to the Tapper of the dialog.
// The event's hovered list still starts at the object that was hit and climbs to the root, which
// is named Canvas.
TEST_F(WidgetTest, TopmostObjectGetsTheTapAndHoveredListsTheAncestors) {
    struct Tapper : Component, PointerClickHandler {
        STEPLOG_COMPONENT(Tapper)
    public:
        std::vector<std::string>* names = nullptr;
        void OnPointerClick(PointerEvent& e) override {
            for (auto* o : e.hovered) names->push_back(o->Name());
        }
    };
    std::vector<std::string> names;
    UIObject& dialog = Box(h.Root(), "dialog", {0, 0, 400, 800});
    dialog.AddComponent<Image>().SetColor({0, 0, 0, 0.8f});
    dialog.AddComponent<Tapper>().names = &names;
    UIObject& frame = Box(dialog, "frame", {50, 300, 300, 200});
    frame.AddComponent<Image>();
    h.Frames(1);
    h.Tap({200, 400});  // on the frame
    EXPECT_EQ(names, (std::vector<std::string>{"frame", "dialog", "Canvas"}));
    names.clear();
    // The frame spans x 50 to 350 and y 300 to 500, so this point misses it and the list starts at
    // the dialog.
    h.Tap({10, 10});  // on the dimming layer
    EXPECT_EQ(names, (std::vector<std::string>{"dialog", "Canvas"}));
}

TEST_F(WidgetTest, ExclusiveGroupKeepsOneOnAndIndependentTogglesDoNot) {
    UIObject& row = Box(h.Root(), "row", {0, 700, 400, 50});
    auto& group = row.AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> events;
    for (int i = 0; i < 3; ++i) {
        UIObject& o = Box(row, "t", {i * 100.0f, 0, 90, 50});
        auto& face = o.AddComponent<RoundedImage>();
        UIObject& mark = o.AddChild("mark");
        auto& check = mark.AddComponent<RoundedImage>();
        auto& t = o.AddComponent<Toggle>();
        t.SetTargetGraphic(&face);
        t.SetCheckMark(&check);
        t.SetGroup(&group);
        // The index is captured by value because the loop variable is gone when the taps arrive. A
        // change is recorded as index and sign, so "2+" means toggle 2 went on.
        t.onValueChanged.AddListener(
            [&events, i](bool on) { events.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(&t);
    }
    h.Frames(1);
    EXPECT_FALSE(group.AnyTogglesOn());
    h.Tap(toggles[0]->Object());
    h.Tap(toggles[2]->Object());
    // The old choice goes off before the new one goes on, hence "0-" ahead of "2+". Listeners can
    // rely on not seeing two toggles of the group on.
    EXPECT_EQ(events, (std::vector<std::string>{"0+", "0-", "2+"}));
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_FALSE(toggles[0]->CheckMark()->Enabled());
    EXPECT_TRUE(toggles[2]->CheckMark()->Enabled());
    // Tapping the one that is on: stays on unless switching off is allowed.
    h.Tap(toggles[2]->Object());
    EXPECT_TRUE(toggles[2]->IsOn());
    group.SetAllowSwitchOff(true);
    h.Tap(toggles[2]->Object());
    EXPECT_FALSE(group.AnyTogglesOn());
    // Setting the state from code raises nothing.
    events.clear();
    toggles[1]->SetIsOn(true);
    EXPECT_TRUE(events.empty());
    // Without a group each toggle is on its own.
    for (auto* t : toggles) t->SetGroup(nullptr);
    h.Tap(toggles[0]->Object());
    EXPECT_TRUE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[1]->IsOn());
}

TEST_F(WidgetTest, BackKeyIsSeenForOneFrame) {
    struct BackWatcher : Component {
        STEPLOG_COMPONENT(BackWatcher)
    public:
        int* count = nullptr;
        void Update() override {
            if (Input::BackKeyDown()) ++*count;
        }
    };
    int count = 0;
    // The pointer is set before the first frame runs, because Update writes through it without a
    // check.
    h.Root().AddChild("w").AddComponent<BackWatcher>().count = &count;
    h.Frames(1);
    h.Key(Key::Escape);
    // Update runs in several frames after the key, and a key state that lasted longer than one
    // would raise count above 1.
    h.Frames(3);
    EXPECT_EQ(count, 1);
    // Escape in a focused text field ends the editing and is not the back key.
    UIObject& o = h.Root().AddChild("field");
    o.AddComponent<Image>();
    auto& text = o.AddChild("text").AddComponent<Text>();
    auto& field = o.AddComponent<InputField>();
    field.SetTextComponent(&text);
    h.Frames(1);
    h.Tap(o);
    ASSERT_TRUE(field.IsFocused());
    h.Key(Key::Escape);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(count, 1);
    // With the focus gone the same key counts as the back key again. There is no Frames call
    // before the check, so Key has to run a frame itself.
    h.Key(Key::Escape);
    EXPECT_EQ(count, 2);
}

TEST_F(WidgetTest, SliderFollowsTapAndDrag) {
    UIObject& s = Box(h.Root(), "slider", {100, 400, 200, 20});
    s.AddComponent<Image>();
    UIObject& fill = s.AddChild("fill");
    auto& slider = s.AddComponent<Slider>();
    slider.SetMinValue(1);
    slider.SetMaxValue(21);
    slider.SetWholeNumbers(true);
    slider.SetFillRect(&fill);
    std::vector<float> values;
    slider.onValueChanged.AddListener([&](float v) { values.push_back(v); });
    h.Frames(1);
    // The slider spans x 100 to 300, so x 200 is halfway and gives 1 + 0.5 * (21 - 1) = 11.
    h.Tap({200, 390});  // middle
    EXPECT_EQ(slider.Value(), 11);
    // The drag ends at (290 - 100) / 200 = 0.95 of the width: 1 + 0.95 * 20 = 20. The fill's
    // anchor is the share of the range, (20 - 1) / 20, not the value over the maximum.
    h.Drag({200, 390}, {290, 390}, 5);
    EXPECT_EQ(slider.Value(), 20);
    EXPECT_FLOAT_EQ(fill.Transform().AnchorMax().x, 19.0f / 20);
    slider.SetValue(3);
    // Setting the value from code calls no listener, so the last recorded value is still that of
    // the drag.
    EXPECT_EQ(values.back(), 20);
}

// A viewport 600 high over 20 button rows of 100 each, so the content is 2000 high and can scroll
// by 1400. All rows add to the same clicks counter.
class ScrollFixture : public WidgetTest {
protected:
    void SetUp() override {
        view = &Box(h.Root(), "view", {0, 100, 400, 600});
        view->AddComponent<Image>();
        view->AddComponent<RectMask>();
        content = &view->AddChild("content");
        RectTransform& t = content->Transform();
        // Anchors and pivot on the top edge make the anchored y zero at the top, and it grows as
        // the content scrolls up to show later rows.
        t.SetAnchorMin({0, 1});
        t.SetAnchorMax({1, 1});
        t.SetPivot({0.5f, 1});
        t.SetOffsetMin({0, -2000});
        t.SetOffsetMax({0, 0});
        for (int i = 0; i < 20; ++i) {
            UIObject& row = content->AddChild("row" + std::to_string(i));
            row.Transform().SetAnchorMin({0, 1});
            row.Transform().SetAnchorMax({1, 1});
            // Offsets are measured from the content's top edge: row 3 runs from -300 down to -400.
            row.Transform().SetOffsetMin({0, -100.0f * (i + 1)});
            row.Transform().SetOffsetMax({0, -100.0f * i});
            auto& b = row.AddComponent<Button>();
            row.AddComponent<Image>();
            b.onClick.AddListener([this] { ++clicks; });
        }
        scroll = &view->AddComponent<ScrollView>();
        scroll->SetContent(content);
        h.Frames(1);
    }
    UIObject* view = nullptr;
    UIObject* content = nullptr;
    ScrollView* scroll = nullptr;
    int clicks = 0;
};

TEST_F(ScrollFixture, DragScrollsWithoutClickingAndSpringsBackAtTheTop) {
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
    // The press lands on a row's button, but once it turns into a drag it must not click on
    // release. The bound of 250 leaves room for part of the 300 units to go into starting the
    // drag.
    h.Drag({200, 600}, {200, 300}, 10);
    EXPECT_EQ(clicks, 0);
    float after = content->Transform().AnchoredPosition().y;
    EXPECT_GT(after, 250);
    h.Frames(30);  // inertia carries it further, then it stops
    EXPECT_GT(content->Transform().AnchoredPosition().y, after);
    h.Frames(300);
    EXPECT_FLOAT_EQ(scroll->Velocity().y, 0);
    // Pulled down past the top: springs back to the top.
    scroll->SetVerticalNormalizedPosition(1);
    h.Drag({200, 200}, {200, 500}, 10);
    EXPECT_LT(content->Transform().AnchoredPosition().y, 0);
    h.Frames(90);
    EXPECT_NEAR(content->Transform().AnchoredPosition().y, 0, 0.05);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
}

TEST_F(ScrollFixture, WheelAndNormalizedPositionAndVisibility) {
    h.Wheel({200, 400}, -2);
    // Two notches down move the content by 80, which is 40 a notch.
    EXPECT_FLOAT_EQ(content->Transform().AnchoredPosition().y, 80);
    // Normalized position 1 is the top and 0 the bottom, where the offset is 2000 - 600 = 1400 and
    // rows 14 to 19 fill the view.
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content->Transform().AnchoredPosition().y, 1400);
    EXPECT_TRUE(IsVisibleOnScreen(*content->FindChild("row19")));
    EXPECT_FALSE(IsVisibleOnScreen(*content->FindChild("row0")));
    // A tap outside the viewport does not reach clipped rows.
    h.Tap({200, 750});
    EXPECT_EQ(clicks, 0);
    // The view's top edge is at y 700. The tap at 750 was over row 13, which is clipped there,
    // while 650 is on row 14, inside the view.
    h.Tap({200, 650});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, InputFieldTypingSelectionAndClipboard) {
    UIObject& o = Box(h.Root(), "field", {50, 500, 300, 40});
    o.AddComponent<RoundedImage>();
    UIObject& textObject = o.AddChild("text");
    textObject.Transform().SetAnchorMin({0, 0});
    textObject.Transform().SetAnchorMax({1, 1});
    textObject.Transform().SetOffsetMin({5, 2});
    textObject.Transform().SetOffsetMax({-5, -2});
    auto& text = textObject.AddComponent<Text>();
    text.SetSupportRichText(false);
    UIObject& ph = o.AddChild("placeholder");
    auto& placeholder = ph.AddComponent<Text>();
    placeholder.SetText("Enter text...");
    auto& field = o.AddComponent<InputField>();
    field.SetTextComponent(&text);
    field.SetPlaceholder(&placeholder);
    std::vector<std::string> changes;
    field.onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    field.SetText("ab");
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(placeholder.Enabled());
    h.Frames(1);
    h.Tap(o);
    ASSERT_TRUE(field.IsFocused());
    // The caret starts behind the existing text. The é takes two bytes in UTF-8, yet Left and
    // Backspace below treat it as one character: Left steps over it and Backspace removes the c.
    h.Type("cé");
    EXPECT_EQ(field.GetText(), "abcé");
    h.Key(Key::Left);
    h.Key(Key::Backspace);
    EXPECT_EQ(field.GetText(), "abé");
    h.Key(Key::Left, true);  // select "b"
    h.Key(Key::C, false, true);
    // End drops the selection first; pasting with "b" still selected would replace it instead of
    // adding a second one.
    h.Key(Key::End);
    h.Key(Key::V, false, true);
    EXPECT_EQ(field.GetText(), "abéb");
    h.Key(Key::A, false, true);
    h.Key(Key::Delete);
    EXPECT_EQ(field.GetText(), "");
    EXPECT_TRUE(placeholder.Enabled());
    EXPECT_EQ(changes.back(), "");
    h.Key(Key::Enter);
    EXPECT_FALSE(field.IsFocused());
    // Multi-line: Enter adds a line, Up goes to the line above.
    field.SetLineType(InputField::LineType::MultiLineNewline);
    h.Tap(o);
    h.Type("ab");
    h.Key(Key::Enter);
    h.Type("cd");
    EXPECT_EQ(field.GetText(), "ab\ncd");
    // The caret moves from behind "cd" to the same column of the first line, position 2, just
    // before the line break.
    h.Key(Key::Up);
    EXPECT_EQ(field.CaretPosition(), 2u);
    h.Key(Key::Home);
    EXPECT_EQ(field.CaretPosition(), 0u);
    // Editing is ended first, so that a focused field afterwards could come only from the tap.
    field.DeactivateInputField();
    field.SetInteractable(false);
    h.Tap(o);
    EXPECT_FALSE(field.IsFocused());
}

}  // namespace
}  // namespace steplog
