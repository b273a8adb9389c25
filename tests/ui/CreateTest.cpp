/*
 * Checks what the Create functions build: a dots icon, a switch bar, mix rows, a dialog made from
 * a template, and copied or replaced blocks and panels. The tests build under the fixture's root,
 * find the results by object name or path and compare offsets, radii, colours and texts, so
 * renaming an object breaks them. Behaviour is checked with taps and frames, and messages through
 * a LogCapture made before the calls.
 */
#include <algorithm>
#include <vector>

#include "platform/base/Log.h"
#include "platform/engine/App.h"
#include "tests/ui/UiFixture.h"

namespace steplog {
namespace {

TEST_F(UiTest, DurationDotsAreSpacedByTheirCount) {
    // The numbers fit dots 8 units wide, twice the checked radius of 4, with 3 units free at both
    // ends: four dots end at 36 + 8 + 3 = 47. The step from dot to dot shrinks as the count grows:
    // 14, 12, then 11.
    struct Case {
        int number;
        float width;
        std::vector<float> lefts;
    };
    const Case cases[] = {
        {1, 14, {3}},
        {2, 28, {3, 17}},
        {3, 38, {3, 15, 27}},
        {4, 47, {3, 14, 25, 36}},
    };
    for (const auto& c : cases) {
        ObjGen icon = Root()("icon", Pos::Full());
        Create::CreateDurationCirclesIcon(icon, c.number);
        UIObject* bg = icon.obj->FindChild("bg");
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->Transform().Size(), Vec2(c.width, 10)) << c.number;
        EXPECT_EQ(bg->Transform().AnchorMin(), Vec2(0.5f, 0.5f));
        std::vector<float> lefts;
        for (size_t i = 0; i < bg->ChildCount(); ++i)
            lefts.push_back(bg->Child(i)->Transform().OffsetMin().x);
        // Sorting makes the check independent of the order in which the dots were created.
        std::sort(lefts.begin(), lefts.end());
        EXPECT_EQ(lefts, c.lefts) << c.number;
        auto* dot = bg->Child(0)->GetComponent<RoundedImage>();
        EXPECT_EQ(dot->Radii().topLeft, 4);
        EXPECT_EQ(dot->FalloffDistance(), 0.5f);
        EXPECT_EQ(ToColor32(dot->GetColor()), Color32(0x32, 0x32, 0x32, 255));
        icon.obj->Destroy();
    }
}

TEST_F(UiTest, SwitchBarHasRoundedEndsAndWorkingRows) {
    ToggleSwitcherGroup* durations = nullptr;
    ToggleSwitcherGroup* modes = nullptr;
    ObjGen column = Root()("column", 8, 8, Unset, 60, Unset, 44);
    column.MakeVerticalGroup();
    Create::CreateDurationAndModeSwitchBar(column, durations, modes);
    ASSERT_NE(durations, nullptr);
    ASSERT_NE(modes, nullptr);
    UIObject* bar = h.Root().Find("column/Duration & Mode  switch bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(LayoutUtility::GetPreferredSize(*bar, Axis::Vertical), 44);

    auto radii = [&](const char* path) {
        return bar->Find(std::string("Duration  switcher group/") + path)
            ->GetComponent<RoundedImage>()
            ->Radii();
    };
    // Corners are listed left before right, the upper pair first. Radius 6 goes to the outer end
    // of the bar and 1 to each corner that faces a neighbour, so the middle items have 1
    // throughout.
    EXPECT_EQ(radii("Short/background"), (CornerRadii{6, 1, 6, 1}));
    EXPECT_EQ(radii("Short/background/checkmark"), (CornerRadii{6, 1, 6, 1}));
    EXPECT_EQ(radii("Standard/background"), (CornerRadii{1, 1, 1, 1}));
    EXPECT_EQ(radii("Remix/background"), (CornerRadii{1, 1, 1, 1}));
    EXPECT_EQ(radii("Full/background"), (CornerRadii{1, 6, 1, 6}));
    EXPECT_EQ(bar->Find("Duration  switcher group/Full/label")->GetComponent<Text>()->GetText(), "full");
    EXPECT_EQ(bar->Find("Duration  switcher group/Full/image/bg")->ChildCount(), 4u);
    EXPECT_EQ(bar->Find("Mode  switcher group/Double/details")->GetComponent<Text>()->GetText(), "double");
    EXPECT_TRUE(bar->Find("Mode  switcher group/Single/label")->GetComponent<Text>()->AlignByGeometry());
    // Both groups use the same anchor, so the modes start where the durations end, about two
    // thirds along the bar.
    EXPECT_FLOAT_EQ(bar->FindChild("Duration  switcher group")->Transform().AnchorMax().x, 0.666f);
    EXPECT_FLOAT_EQ(bar->FindChild("Mode  switcher group")->Transform().AnchorMin().x, 0.666f);

    std::vector<std::string> events;
    // The listener is in place before SwitchTo, yet the expected events hold only the two taps:
    // switching from code raises none here, and neither does Remix going off when Short is tapped.
    durations->onToggleOn.AddListener([&](const std::string& v) { events.push_back(v); });
    h.Frames(1);
    durations->SwitchTo("Remix");
    h.Tap(*bar->Find("Duration  switcher group/Short"));
    h.Tap(*bar->Find("Duration  switcher group/Short"));  // switch-off allowed: no duration
    EXPECT_EQ(events, (std::vector<std::string>{"Short", ""}));
    EXPECT_TRUE(bar->Find("Duration  switcher group/Short")->Transform().WorldRect().XMax() <
                bar->Find("Duration  switcher group/Standard")->Transform().WorldRect().x);
}

TEST_F(UiTest, MixToggleRoundsTheEndsOfTheList) {
    ObjGen list = Root()("mixes", 8, 8, Unset, 60, Unset, 300);
    ToggleSwitcherGroupGen rows = list.MakeToggleSwitcherGroup(true);
    rows.Add("XX", [](ToggleItemGen& item) {
        Create::MakeMixSelectionToggle(item, "Banners/none", "XX", true, true);
    });
    rows.Add("Prime", [](ToggleItemGen& item) {
        Create::MakeMixSelectionToggle(item, "Banners/none", "Prime", false, true);
    });
    // Despite the variable's name, this is the first of two rows. The fourth argument is the flag
    // that differs between them: true goes with round upper corners (6, 6, 1, 1), false with round
    // lower ones (1, 1, 6, 6).
    UIObject* only = list.obj->FindChild("XX");
    EXPECT_EQ(only->Find("background")->GetComponent<RoundedImage>()->Radii(), (CornerRadii{6, 6, 1, 1}));
    EXPECT_EQ(only->FindChild("banner")->Transform().OffsetMin(), Vec2(2, 3));
    EXPECT_EQ(only->FindChild("label")->GetComponent<Text>()->GetText(), "XX");
    UIObject* last = list.obj->FindChild("Prime");
    EXPECT_EQ(last->Find("background")->GetComponent<RoundedImage>()->Radii(), (CornerRadii{1, 1, 6, 6}));
    EXPECT_EQ(last->FindChild("banner")->Transform().OffsetMax().x, 92);
    EXPECT_EQ(ToColor32(last->FindChild("banner")->GetComponent<Image>()->GetColor()),
              Color32(255, 255, 255, 0xC0));
}

TEST_F(UiTest, CloseableDialogComesFromTheTemplate) {
    h.Root().AddChild("stack").AddComponent<PopupPanelStack>();
    PopupPanelGen dialog =
        Create::MakeCloseableDialogPanel("Delete profile", Pos(16, 16, Unset, 200, 200), "Delete?");
    UIObject& object = *dialog.obj;
    EXPECT_EQ(object.Name(), "Delete profile");
    EXPECT_EQ(object.Parent(), &h.Root());
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_EQ(object.Find("frame/header frame/header/title")->GetComponent<Text>()->GetText(), "Delete?");
    // The returned handle must point into the copy; one still leading to the template's content
    // would put the message below into the hidden original.
    EXPECT_EQ(dialog.content.obj, object.Find("frame/content"));
    EXPECT_EQ(object.FindChild("frame")->Transform().WorldRect(), Rect(16, 200, 382, 496));
    EXPECT_TRUE(dialog.c->mayBeClosed);
    // The template itself stays in the hidden container, untouched.
    UIObject* stored = h.GetApp().Templates().FindChild(Create::kDialogTemplate);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Find("frame/header frame/header/title")->GetComponent<Text>()->GetText(), "");

    dialog.content("message", Pos::Full()).MakeLabel(".16").Text("Really?");
    dialog.c->Open();
    h.Frames(1);
    // The frame's 16 + 382 + 16 and 200 + 496 + 200 units make a screen of 414 by 896. This point
    // is halfway across and 20 units from the edge, so it lies in the margin outside the frame,
    // and the tap there closes the dialog.
    h.Tap(Vec2(207, 20));
    EXPECT_FALSE(object.ActiveSelf());

    PopupPanelGen fixed =
        Create::MakeCloseableDialogPanel("Welcome", Pos(16, 16, Unset, 200, 200), "Hi", false);
    EXPECT_FALSE(fixed.c->mayBeClosed);
}

TEST_F(UiTest, TemplateBlocksAreCopiedAndReplacedInPlace) {
    LogCapture log;
    ObjGen(h.GetApp().Templates()).AddObj("Row block").MakeImage().Color("#FF0000");
    ObjGen parent = Root()("parent", Pos::Full());
    parent("first");
    Image* block = Create::CopyTemplateBlock<Image>(*parent.obj, "Row block");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Object().Name(), "Row block");
    EXPECT_EQ(block->Object().SiblingIndex(), 1);
    EXPECT_EQ(Create::CopyTemplateBlock<Image>(*parent.obj, "Nothing"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No template block 'Nothing'"));

    // The replacement takes the old block's place, placement and sibling position.
    ObjGen(block->Object()).Place(5, Unset, 40, 5, Unset, 40);
    // Hidden so that the check for an active replacement below can tell whether visibility was
    // taken over.
    block->Object().SetActive(false);
    // ReplaceTemplateBlock overwrites block with the new component, so the old pointer is kept,
    // for comparison only.
    Image* old = block;
    Create::ReplaceTemplateBlock(*parent.obj, "Row block", block);
    ASSERT_NE(block, old);
    EXPECT_EQ(block->Object().SiblingIndex(), 1);
    EXPECT_EQ(parent.obj->ChildCount(), 2u);
    // Left 5 plus width 40 gives 45; 5 units down from the top gives -5.
    EXPECT_EQ(block->Object().Transform().OffsetMax(), Vec2(45, -5));
    EXPECT_TRUE(block->Object().ActiveSelf());  // visibility is not taken over by default
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Replacing Row block"));
}

TEST_F(UiTest, ReplacePanelSwapsTheOlderPanelOfTheSameName) {
    LogCapture log;
    ObjGen screens = Root()("screens", Pos::Full());
    screens("before");
    ObjGen old = screens("Tracklist");
    screens("after");
    old.Active(false);
    // The rebuilt panel starts as the fourth child. ReplacePanel has to move it to index 1, where
    // the old one stood, and remove the old one, leaving three.
    ObjGen rebuilt = screens("Tracklist");
    Create::ReplacePanel(*rebuilt.obj);
    ASSERT_EQ(screens.obj->ChildCount(), 3u);
    EXPECT_EQ(screens.obj->Child(1), rebuilt.obj);
    EXPECT_TRUE(rebuilt.obj->ActiveSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Replacing 'Tracklist'"));

    // The flag outlives this test, so it is set back straight after the call, ahead of the check.
    // Left on, it would let later replacements take over a hidden state.
    Create::reuseVisibility = true;
    ObjGen hiddenOld = screens("Sessions");
    hiddenOld.Active(false);
    ObjGen next = screens("Sessions");
    Create::ReplacePanel(*next.obj);
    Create::reuseVisibility = false;
    EXPECT_FALSE(next.obj->ActiveSelf());

    log.Clear();
    Create::ReplacePanel(*screens.obj->FindChild("before"));  // the only one with its name
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No 'before' panel to replace"));
    EXPECT_EQ(screens.obj->ChildCount(), 4u);
}

}  // namespace
}  // namespace steplog
