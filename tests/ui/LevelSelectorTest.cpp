/*
 * Drives the single-level and the level-range selector through the shared UI fixture, checking the
 * texts they show, which step buttons are enabled and which pairs they report. UpdateChartsSlider
 * feeds a selector the shown range plus the nearest level on each side, and does so silently. A
 * tap, a slider move or a direct Change call then reports a LevelPair to the listener, which
 * appends it to the fixture's `selected`. A step thus depends on the last update, so the tests
 * call UpdateChartsSlider before they step.
 */
#include <vector>

#include "tests/ui/UiFixture.h"
#include "ui/LevelBar.h"

namespace steplog {
namespace {

// A simple selector wired by hand to plain widgets.
class SimpleSelectorTest : public UiTest {
protected:
    // Builds the selector from separate widgets and assigns each one to its field by hand, so the
    // buttons and the listener have to be connected here as well. The range fixture gets all of
    // that from its generator.
    void SetUp() override {
        ObjGen node = Root()("selector", 10, 10, Unset, 100, Unset, 60);
        selector = &node.AddComponent<SimpleLevelSelector>();
        selector->chartsLevel_Input =
            node("input", 60, 60, Unset, 0, Unset, 30).MakeInputField("normal.22").c;
        ObjGen slider = node("slider", 60, 60, Unset, 32, Unset, 20);
        slider.MakeImage().Color("#8F8F8F");
        selector->chartsLevel_Slider = &slider.AddComponent<Slider>();
        selector->chartsLevel_Slider->SetMinValue(1);
        selector->chartsLevel_Slider->SetMaxValue(28);
        TextButtonGen dec = node("dec", 0, Unset, 56).MakeTextButton("", ".16");
        TextButtonGen inc = node("inc", Unset, 0, 56).MakeTextButton("", ".16");
        selector->chartsLevelDec_Button = dec.c;
        selector->chartsLevelDec_Label = dec.label.textC;
        selector->chartsLevelInc_Button = inc.c;
        selector->chartsLevelInc_Label = inc.label.textC;
        // The value after the lambda is the argument passed on each click, so the two buttons
        // share one handler shape and differ only in the sign of the step.
        dec.onClick().Do([this](int d) { selector->ChangeLevel(d); }, -1);
        inc.onClick().Do([this](int d) { selector->ChangeLevel(d); }, 1);
        selector->onLevelSelected.AddListener([this](LevelPair p) { selected.push_back(p); });
        h.Frames(1);
    }

    SimpleLevelSelector* selector = nullptr;
    std::vector<LevelPair> selected;
};

// The arguments are the lower end, the upper end, the next level below and the next level above.
// With 12, 12, 11, 13 the selector shows one level and captions the buttons 11 and 13.
TEST_F(SimpleSelectorTest, UpdateShowsTheLevelAndTheNearestLevels) {
    selector->UpdateChartsSlider(12, 12, 11, 13);
    EXPECT_EQ(selector->chartsLevel_Input->GetText(), "Level 12");
    EXPECT_EQ(selector->chartsLevel_Slider->Value(), 12);
    EXPECT_EQ(selector->chartsLevelDec_Label->GetText(), "11");
    EXPECT_EQ(selector->chartsLevelInc_Label->GetText(), "13");
    EXPECT_TRUE(selector->chartsLevelDec_Button->Interactable());
    EXPECT_TRUE(selector->chartsLevelInc_Button->Interactable());
    // Moving the slider to 12 from code must not count as a choice by the user. If it did, each
    // refresh of the display would report a selection back.
    EXPECT_TRUE(selected.empty());
    h.Tap(*h.Root().Find("selector/inc"));
    EXPECT_EQ(selected, std::vector<LevelPair>{LevelPair(13, 13)});

    // Two different ends switch the text to the plural form. kNoLowerLevel disables the lower
    // button and empties its caption instead of showing the marker's value.
    selector->UpdateChartsSlider(3, 5, kNoLowerLevel, 6);
    EXPECT_EQ(selector->chartsLevel_Input->GetText(), "Levels 3 - 5");
    EXPECT_FALSE(selector->chartsLevelDec_Button->Interactable());
    EXPECT_EQ(selector->chartsLevelDec_Label->GetText(), "");
    // Drops the pair left by the tap above, so the check below sees only the two direct calls. A
    // step down with no lower level and a step of 0 both report nothing.
    selected.clear();
    selector->ChangeLevel(-1);
    selector->ChangeLevel(0);
    EXPECT_TRUE(selected.empty());
}

// Uses 14.7 because rounding would give 15 while truncation gives 14. Notify::Yes makes the change
// act like one by the user, unlike the silent one in UpdateChartsSlider.
TEST_F(SimpleSelectorTest, SliderPositionSelectsTheTruncatedLevel) {
    h.Frames(1);
    selector->chartsLevel_Slider->SetValue(14.7f, Notify::Yes);
    EXPECT_EQ(selected, std::vector<LevelPair>{LevelPair(14, 14)});
}

class RangeSelectorTest : public UiTest {
protected:
    void SetUp() override {
        LevelRangeSelectorGen gen = Root()("range", 8, 8, Unset, 100, Unset, 44).MakeLevelRangeSelector();
        gen.onLevelSelected().Do([this](LevelPair p) { selected.push_back(p); });
        selector = gen.c;
        h.Frames(1);
    }
    // The name must match a child of the selector exactly, since the found object is dereferenced
    // without a check.
    void TapButton(const char* name) { h.Tap(*h.Root().Find(std::string("range/") + name)); }

    LevelRangeSelector* selector = nullptr;
    std::vector<LevelPair> selected;
};

// The goal screen's single level and the tracklist's range read alike: one bar, the same step
// buttons ("◀ 9", "11 ▶": arrow outside, level inside), the same level text, 340 units wide.
TEST_F(RangeSelectorTest, BothSelectorsShareOneLook) {
    // Both selectors have side margins of 8, so at this width each gets 324 units, and captions
    // have to fit there at full size.
    h.Resize(340, 736);
    SimpleLevelSelector& simple =
        LevelBar::MakeSimpleSelector(Root()("simple", 8, 8, Unset, 200, Unset, 88), 1, 28);
    h.Frames(1);
    simple.UpdateChartsSlider(10, 10, 9, 11);
    selector->UpdateChartsSlider(10, 10, 9, 11);
    h.Frames(1);
    UIObject& range = *h.Root().FindChild("range");
    UIObject& single = *h.Root().Find("simple/bar");
    const struct {
        UIObject* step;
        bool arrowLeft;  // the arrow on the left of the caption, pointing left
    } outer[] = {
        {range.FindChild("Level from -1"), true},
        {range.FindChild("Level to +1"), false},
        {single.FindChild("Lower level"), true},
        {single.FindChild("Higher level"), false},
    };
    Text& reference = *outer[0].step->FindChild("label")->GetComponent<Text>();
    for (const auto& c : outer) {
        ASSERT_NE(c.step, nullptr);
        SCOPED_TRACE(c.step->Path());
        Rect face = c.step->Transform().WorldRect();
        EXPECT_FLOAT_EQ(face.height, 38);
        EXPECT_FLOAT_EQ(c.step->FindChild("touch area")->Transform().WorldRect().height, 44);
        Text& caption = *c.step->FindChild("label")->GetComponent<Text>();
        Text& arrow = *c.step->FindChild("arrow")->GetComponent<Text>();
        EXPECT_EQ(caption.GetText(), c.arrowLeft ? "9" : "11");
        EXPECT_EQ(caption.FontSize(), reference.FontSize());
        // The rendered size falls below the set size when text is shrunk to fit, so equality means
        // the caption had enough room.
        EXPECT_EQ(caption.RenderedFontSize(), caption.FontSize()) << "the level shrank";
        EXPECT_EQ(caption.GetColor(), reference.GetColor());
        EXPECT_EQ(arrow.GetText(), c.arrowLeft ? "\u25C0" : "\u25B6");
        float arrowX = arrow.Object().Transform().WorldRect().Center().x;
        float captionX = caption.Object().Transform().WorldRect().Center().x;
        // Compares the order of the centres with the expected flag, so one line covers both cases:
        // true for the lower buttons, false for the higher ones.
        EXPECT_EQ(arrowX < captionX, c.arrowLeft);
    }
    Text& rangeText = *selector->chartsLevel_Input->TextComponent();
    Text& singleText = *simple.chartsLevel_Input->TextComponent();
    EXPECT_EQ(rangeText.FontSize(), singleText.FontSize());
    EXPECT_EQ(rangeText.GetColor(), singleText.GetColor());
    EXPECT_EQ(rangeText.RenderedFontSize(), rangeText.FontSize());
    EXPECT_FALSE(selector->chartsLevel_Input->Interactable());
    // The range's narrowing steps: an arrow alone, pointing at the level text.
    EXPECT_EQ(range.Find("Level from +1/arrow")->GetComponent<Text>()->GetText(), "\u25B6");
    EXPECT_EQ(range.Find("Level to -1/arrow")->GetComponent<Text>()->GetText(), "\u25C0");
    EXPECT_FALSE(range.Find("Level from +1/label")->ActiveSelf());
}

TEST_F(RangeSelectorTest, UpdateSetsTextsAndEnabledStates) {
    selector->UpdateChartsSlider(10, 12, 9, kNoHigherLevel);
    EXPECT_EQ(selector->chartsLevel_Input->GetText(), "10 - 12");
    EXPECT_TRUE(selector->levelFrom_Dec_Button->Interactable());
    EXPECT_EQ(selector->levelFrom_Dec_Label->GetText(), "9");
    EXPECT_TRUE(selector->levelFrom_Inc_Button->Interactable());
    EXPECT_TRUE(selector->levelTo_Dec_Button->Interactable());
    EXPECT_FALSE(selector->levelTo_Inc_Button->Interactable());
    EXPECT_EQ(selector->levelTo_Inc_Label->GetText(), "");
    // The inner captions: the levels the narrowing steps lead to.
    EXPECT_EQ(selector->levelFrom_Inc_Label->GetText(), "11");
    EXPECT_EQ(selector->levelTo_Dec_Label->GetText(), "11");
    EXPECT_TRUE(selected.empty());

    // With both ends at 10, either inner step would make the ends cross, so both are disabled and
    // lose their captions.
    selector->UpdateChartsSlider(10, 10, kNoLowerLevel, kNoHigherLevel);
    EXPECT_EQ(selector->chartsLevel_Input->GetText(), "10");
    EXPECT_FALSE(selector->levelFrom_Inc_Button->Interactable());
    EXPECT_FALSE(selector->levelTo_Dec_Button->Interactable());
    EXPECT_EQ(selector->levelFrom_Inc_Label->GetText(), "");
    EXPECT_EQ(selector->levelTo_Dec_Label->GetText(), "");
}

TEST_F(RangeSelectorTest, ButtonsNarrowAndWidenTheRange) {
    // None of these four calls may report: raising the lower end or lowering the upper would cross
    // the ends, there is no level below 10, and 0 is no step.
    selector->UpdateChartsSlider(10, 10, kNoLowerLevel, 14);
    selector->ChangeLowerLevel(1);
    selector->ChangeUpperLevel(-1);
    selector->ChangeLowerLevel(-1);
    selector->ChangeLowerLevel(0);
    EXPECT_TRUE(selected.empty());

    // The outer steps jump to the supplied neighbours, so widening goes from 10 to 8 and not to 9,
    // while the inner steps move by one. A tap also changes the selector's own range, hence the
    // fresh update before the next independent case.
    selector->UpdateChartsSlider(10, 12, 8, 14);
    TapButton("Level to -1");
    EXPECT_EQ(selected.back(), LevelPair(10, 11));
    selector->UpdateChartsSlider(10, 12, 8, 14);
    TapButton("Level from +1");
    EXPECT_EQ(selected.back(), LevelPair(11, 12));
    selector->UpdateChartsSlider(10, 12, 8, 14);
    TapButton("Level from -1");
    EXPECT_EQ(selected.back(), LevelPair(8, 12));
    TapButton("Level to +1");  // the range already became (8, 12)
    EXPECT_EQ(selected.back(), LevelPair(8, 14));
    EXPECT_EQ(selected.size(), 4u);
}

TEST_F(RangeSelectorTest, StepButtonsTakeTapsOverTheRowsWholeHeight) {
    // The faces are 38 units high; their touch areas fill the 44-unit bar.
    UIObject& button = *h.Root().Find("range/Level to -1");
    Rect face = button.Transform().WorldRect();
    Rect area = button.FindChild("touch area")->Transform().WorldRect();
    EXPECT_FLOAT_EQ(area.height, 44);
    EXPECT_FLOAT_EQ(area.width, face.width + 3);  // up to the middle of the gaps
    selector->UpdateChartsSlider(10, 12, 8, 14);
    // World rectangles have y growing upwards, while Tap takes y from the top of the screen, so
    // the point is flipped with the screen height.
    float screenH = h.GetApp().ScreenSizeUnits().y;
    h.Tap(Vec2{face.Center().x, screenH - (face.YMin() - 2)});  // 2 units under the face
    EXPECT_EQ(selected, std::vector<LevelPair>{LevelPair(10, 11)});
}

TEST_F(RangeSelectorTest, AClonedSelectorsButtonsStepTheClone) {
    // As a list item or a template copy would be: the whole selector cloned under another parent.
    UIObject& original = *h.Root().FindChild("range");
    UIObject& copy = original.Clone(&h.Root());
    copy.SetName("copy");
    // Places the copy 156 to 200 units below the top, clear of the original at 100 to 144, so a
    // tap can hit only one of them.
    copy.Transform().SetOffsetMin({8, -200});
    copy.Transform().SetOffsetMax({-8, -156});
    auto* cloned = copy.GetComponent<LevelRangeSelector>();
    ASSERT_NE(cloned, nullptr);
    ASSERT_NE(cloned, selector);
    std::vector<LevelPair> fromClone;
    cloned->onLevelSelected.AddListener([&](LevelPair p) { fromClone.push_back(p); });
    h.Frames(1);
    cloned->UpdateChartsSlider(10, 12, 8, 14);
    // Gives the original a state in which no step is possible, different from the clone's, so the
    // pairs expected below can come only from the clone's own range.
    selector->UpdateChartsSlider(1, 1, kNoLowerLevel, kNoHigherLevel);
    h.Tap(*copy.FindChild("Level to -1"));
    h.Tap(*copy.FindChild("Level from -1"));
    // The second pair keeps the 11 from the first tap, which shows that the clone carries its
    // range from step to step: (10, 12), then (10, 11), then (8, 11).
    EXPECT_EQ(fromClone, (std::vector<LevelPair>{{10, 11}, {8, 11}}));
    EXPECT_TRUE(selected.empty());  // the original was not stepped
    // The original still steps itself.
    selector->UpdateChartsSlider(10, 12, 8, 14);
    TapButton("Level to -1");
    EXPECT_EQ(selected, std::vector<LevelPair>{LevelPair(10, 11)});
    EXPECT_EQ(fromClone.size(), 2u);
}

}  // namespace
}  // namespace steplog
