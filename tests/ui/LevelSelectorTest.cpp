/*
 * Drives two level selectors, a simple one and one for a range, through the same cycle.
 * UpdateChartsSlider puts in the current levels and their nearest neighbours and refreshes texts
 * and enabled states without raising an event. Taps, slider moves and the Change calls then step
 * from that state and report a LevelPair through onLevelSelected, which both fixtures collect in
 * selected. An empty selected therefore shows that a step was refused or that an update stayed
 * silent.
 */
#include <vector>

#include "tests/ui/UiFixture.h"

namespace steplog {
namespace {

// A simple selector wired by hand to plain widgets.
class SimpleSelectorTest : public UiTest {
protected:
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
        dec.onClick().Do([this](int d) { selector->ChangeLevel(d); }, -1);
        inc.onClick().Do([this](int d) { selector->ChangeLevel(d); }, 1);
        selector->onLevelSelected.AddListener([this](LevelPair p) { selected.push_back(p); });
        h.Frames(1);
    }

    SimpleLevelSelector* selector = nullptr;
    std::vector<LevelPair> selected;
};

TEST_F(SimpleSelectorTest, UpdateShowsTheLevelAndTheNearestLevels) {
    // The arguments are the lower and upper level, then the nearest level below and above them.
    selector->UpdateChartsSlider(12, 12, 11, 13);
    EXPECT_EQ(selector->chartsLevel_Input->GetText(), "Level 12");
    EXPECT_EQ(selector->chartsLevel_Slider->Value(), 12);
    EXPECT_EQ(selector->chartsLevelDec_Label->GetText(), "11");
    EXPECT_EQ(selector->chartsLevelInc_Label->GetText(), "13");
    EXPECT_TRUE(selector->chartsLevelDec_Button->Interactable());
    EXPECT_TRUE(selector->chartsLevelInc_Button->Interactable());
    // The slider now stands at 12, yet nothing was reported: an update must not come back as a
    // selection.
    EXPECT_TRUE(selected.empty());
    h.Tap(*h.Root().Find("selector/inc"));
    EXPECT_EQ(selected, std::vector<LevelPair>{LevelPair(13, 13)});

    selector->UpdateChartsSlider(3, 5, kNoLowerLevel, 6);
    EXPECT_EQ(selector->chartsLevel_Input->GetText(), "Levels 3 - 5");
    EXPECT_FALSE(selector->chartsLevelDec_Button->Interactable());
    EXPECT_EQ(selector->chartsLevelDec_Label->GetText(), "");
    selected.clear();
    // With kNoLowerLevel there is nothing to step down to, and a step of 0 changes nothing, so
    // neither call reports.
    selector->ChangeLevel(-1);
    selector->ChangeLevel(0);
    EXPECT_TRUE(selected.empty());
}

TEST_F(SimpleSelectorTest, SliderPositionSelectsTheTruncatedLevel) {
    h.Frames(1);
    // 14.7 would round to 15, so 14 proves that the fraction is cut off. SetUp attaches no
    // listener to the slider; the selector follows it by itself.
    selector->chartsLevel_Slider->SetValue(14.7f, Notify::Yes);
    EXPECT_EQ(selected, std::vector<LevelPair>{LevelPair(14, 14)});
}

// Builds the selector through its generator, which wires the step buttons itself; the fixture only
// adds the listener.
class RangeSelectorTest : public UiTest {
protected:
    void SetUp() override {
        LevelRangeSelectorGen gen = Root()("range", 8, 8, Unset, 100, Unset, 44).MakeLevelRangeSelector();
        gen.onLevelSelected().Do([this](LevelPair p) { selected.push_back(p); });
        selector = gen.c;
        h.Frames(1);
    }
    void TapButton(const char* name) { h.Tap(*h.Root().Find(std::string("range/") + name)); }

    LevelRangeSelector* selector = nullptr;
    std::vector<LevelPair> selected;
};

TEST_F(RangeSelectorTest, LayoutFollowsTheBarDesign) {
    UIObject& range = *h.Root().FindChild("range");
    const char* names[] = {"background",  "Level from -1", "Level from +1",
                           "Level to -1", "Level to +1",   "Level text"};
    ASSERT_EQ(range.ChildCount(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(range.Child(i)->Name(), names[i]);
    Rect bar = range.Transform().WorldRect();
    EXPECT_EQ(range.FindChild("Level from -1")->Transform().WorldRect(), Rect(bar.x + 3, bar.y + 3, 56, 38));
    EXPECT_EQ(range.FindChild("Level to +1")->Transform().WorldRect().XMax(), bar.XMax() - 3);
    // With an outer button 56 wide, 62 = 3 + 56 + 3: the gap between the two buttons equals the
    // one to the bar's edge. The faces keep 3 units above and below too, 44 - 3 - 3 = 38.
    EXPECT_EQ(range.FindChild("Level to -1")->Transform().WorldRect().XMax(), bar.XMax() - 62);
    Rect text = range.FindChild("Level text")->Transform().WorldRect();
    EXPECT_EQ(text.x, bar.x + 124);
    EXPECT_EQ(text.YMax(), bar.YMax() - 3);
    EXPECT_EQ(text.y, bar.y + 3);
    EXPECT_FALSE(selector->chartsLevel_Input->Interactable());
    EXPECT_EQ(selector->chartsLevel_Input->GetText(), "Level");

    UIObject& lowerDec = *range.FindChild("Level from -1");
    auto* face = lowerDec.GetComponent<RoundedImage>();
    EXPECT_EQ(face->Radii(), (CornerRadii{24, 4, 24, 4}));
    auto* caption = lowerDec.FindChild("label")->GetComponent<Text>();
    EXPECT_EQ(caption, selector->levelFrom_Dec_Label);
    EXPECT_EQ(caption->GetText(), "0");
    EXPECT_EQ(caption->Alignment(), TextAnchor::MiddleRight);
    EXPECT_EQ(ToColor32(caption->GetColor()), Color32(0x60, 0x60, 0x60, 255));
    auto* arrow = lowerDec.FindChild("directionLabel")->GetComponent<Text>();
    EXPECT_EQ(arrow->GetText(), "\u25C0");
    EXPECT_EQ(lowerDec.FindChild("directionLabel")->Transform().WorldRect().XMax(), bar.x + 3 + 56);
    EXPECT_EQ(ToColor32(arrow->GetColor()), Color32(0x76, 0x76, 0x76, 255));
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

    // A range of one level can't be narrowed: moving either end inwards would cross the other, so
    // both inner buttons go off and their captions are emptied.
    selector->UpdateChartsSlider(10, 10, kNoLowerLevel, kNoHigherLevel);
    EXPECT_EQ(selector->chartsLevel_Input->GetText(), "10");
    EXPECT_FALSE(selector->levelFrom_Inc_Button->Interactable());
    EXPECT_FALSE(selector->levelTo_Dec_Button->Interactable());
    EXPECT_EQ(selector->levelFrom_Inc_Label->GetText(), "");
    EXPECT_EQ(selector->levelTo_Dec_Label->GetText(), "");
}

TEST_F(RangeSelectorTest, ButtonsNarrowAndWidenTheRange) {
    selector->UpdateChartsSlider(10, 10, kNoLowerLevel, 14);
    // All four calls are refused: the first two would cross the ends of 10 - 10, the third has no
    // lower level to go to and the last is no step.
    selector->ChangeLowerLevel(1);
    selector->ChangeUpperLevel(-1);
    selector->ChangeLowerLevel(-1);
    selector->ChangeLowerLevel(0);
    EXPECT_TRUE(selected.empty());

    selector->UpdateChartsSlider(10, 12, 8, 14);
    TapButton("Level to -1");
    EXPECT_EQ(selected.back(), LevelPair(10, 11));
    // Restores 10 - 12, because the tap before has changed the selector's own range.
    selector->UpdateChartsSlider(10, 12, 8, 14);
    TapButton("Level from +1");
    EXPECT_EQ(selected.back(), LevelPair(11, 12));
    selector->UpdateChartsSlider(10, 12, 8, 14);
    // One step down leads to the nearest lower level given in the update, 8, not to 9.
    TapButton("Level from -1");
    EXPECT_EQ(selected.back(), LevelPair(8, 12));
    TapButton("Level to +1");  // the range already became (8, 12)
    EXPECT_EQ(selected.back(), LevelPair(8, 14));
    EXPECT_EQ(selected.size(), 4u);
}

TEST_F(RangeSelectorTest, StepButtonsTakeTapsOverTheRowsWholeHeight) {
    // The faces are 38 units high; their touch areas fill the 44-unit row.
    UIObject& button = *h.Root().Find("range/Level to -1");
    Rect face = button.Transform().WorldRect();
    Rect area = button.FindChild("touch area")->Transform().WorldRect();
    EXPECT_FLOAT_EQ(area.height, 44);
    EXPECT_FLOAT_EQ(area.width, face.width + 2);
    selector->UpdateChartsSlider(10, 12, 8, 14);
    float screenH = h.GetApp().ScreenSizeUnits().y;
    // Tap positions count down from the top of the screen, world positions up from the bottom,
    // hence the subtraction. The row lies 100 to 144 units from the top and its face 103 to 141,
    // so this tap lands at 143, on the touch area only.
    h.Tap(Vec2{face.Center().x, screenH - (face.YMin() - 2)});  // 2 units under the face
    EXPECT_EQ(selected, std::vector<LevelPair>{LevelPair(10, 11)});
}

TEST_F(RangeSelectorTest, AClonedSelectorsButtonsStepTheClone) {
    // As a list item or a template copy would be: the whole selector cloned under another parent.
    UIObject& original = *h.Root().FindChild("range");
    UIObject& copy = original.Clone(&h.Root());
    copy.SetName("copy");
    // Puts the copy 156 to 200 units from the top, clear of the original at 100 to 144, so that a
    // tap can reach only one of them.
    copy.Transform().SetOffsetMin({8, -200});
    copy.Transform().SetOffsetMax({-8, -156});
    auto* cloned = copy.GetComponent<LevelRangeSelector>();
    ASSERT_NE(cloned, nullptr);
    ASSERT_NE(cloned, selector);
    std::vector<LevelPair> fromClone;
    cloned->onLevelSelected.AddListener([&](LevelPair p) { fromClone.push_back(p); });
    h.Frames(1);
    cloned->UpdateChartsSlider(10, 12, 8, 14);
    // The original gets a range it can't step from. Were the copy's buttons still wired to it, the
    // taps would be lost and fromClone would stay empty.
    selector->UpdateChartsSlider(1, 1, kNoLowerLevel, kNoHigherLevel);
    h.Tap(*copy.FindChild("Level to -1"));
    h.Tap(*copy.FindChild("Level from -1"));
    // The second pair starts from 10 - 11, so the copy keeps its own range between taps; its lower
    // end then drops to 8.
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
