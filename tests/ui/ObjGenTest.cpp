/*
 * Checks how ObjGen turns a Pos into real transforms, and how anchors, layout hints and simple
 * object edits behave on a live tree. Tests built on UiTest get a fresh Harness, wrap its root
 * through Root(), and call the resulting ObjGen with a name and placement to make a child.
 * Expectations are then read back from the transform or the components, so they cover engine state
 * as well as the builder's own fields. Calling a builder makes a child of it, so siblings are made
 * through the common parent.
 */
#include <cmath>

#include "platform/base/Log.h"
#include "tests/ui/UiFixture.h"

namespace steplog {
namespace {

// The root is 414 x 896 units; world y grows upward from the bottom edge.
TEST_F(UiTest, ChildPlacementsLandOnHandComputedRectangles) {
    struct Case {
        const char* what;
        Pos pos;
        Rect expected;
    };
    // Arguments run left, right, width, top, bottom, height, and insets count inward from their
    // own edge. The first row gives y = 896 - 3 - 20 = 873, the second x = 414 - 62 - 56 = 296,
    // the centred one x = (414 - 56) / 2 = 179. A negative inset grows the child past its parent:
    // -0.5 on the right makes it 414.5 wide.
    const Case cases[] = {
        {"left-top anchored", Pos(3, Unset, 56, 3, Unset, 20), {3, 873, 56, 20}},
        {"right-bottom anchored", Pos(Unset, 62, 56, Unset, 2, 18), {296, 2, 56, 18}},
        {"insets stretch", Pos(2, 2), {2, 0, 410, 896}},
        {"centred size", Pos(Unset, Unset, 56, Unset, Unset, 10), {179, 443, 56, 10}},
        {"full", Pos::Full(), {0, 0, 414, 896}},
        {"outward inset", Pos(0, -0.5, Unset, 0, -1.5), {0, -1.5f, 414.5f, 897.5f}},
    };
    for (const auto& c : cases) {
        ObjGen child = Root()(c.what, c.pos);
        EXPECT_EQ(WorldRect(child), c.expected) << c.what;
        EXPECT_EQ(child.obj->Parent(), &h.Root()) << c.what;
        // pos can be empty, so the ASSERT has to stop the test before the dereference that
        // follows.
        ASSERT_TRUE(child.pos) << c.what;
        EXPECT_EQ(*child.pos, c.pos) << c.what;
    }

    // Placement is relative to the direct parent. The panel's bottom is at 896 - 100 - 200 = 596,
    // so a child 5 in from its left and 5 up from its bottom lands at (15, 601).
    ObjGen panel = Root()("panel", 10, 10, Unset, 100, Unset, 200);
    EXPECT_EQ(WorldRect(panel), Rect(10, 596, 394, 200));
    ObjGen inner = panel("inner", 5, Unset, 50, Unset, 5, 20);
    EXPECT_EQ(WorldRect(inner), Rect(15, 601, 50, 20));
    EXPECT_EQ(inner.parent().obj, panel.obj);
}

TEST_F(UiTest, AnchorBendsAPlacementWithoutTouchingOffsets) {
    ObjGen row = Root()("row", 3, 3, Unset, 3, 3);
    // NAN leaves that side's anchor as it was, so only the right anchor moves. The offsets keep
    // their 3 units and now count from the moved anchor.
    row.Anchor(NAN, 0.666);
    EXPECT_EQ(row.tf->AnchorMin(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(row.tf->AnchorMax().x, 0.666f);
    EXPECT_EQ(row.tf->AnchorMax().y, 1);
    EXPECT_EQ(row.tf->OffsetMin(), Vec2(3, 3));
    EXPECT_EQ(row.tf->OffsetMax(), Vec2(-3, -3));
    // T and B are fractions from the top edge.
    row.Anchor(NAN, NAN, 0.25, 0.75);
    EXPECT_FLOAT_EQ(row.tf->AnchorMax().y, 0.75f);
    EXPECT_FLOAT_EQ(row.tf->AnchorMin().y, 0.25f);
}

TEST_F(UiTest, ExtentsOfTheLastPlacementGiveTheNextSibling) {
    ObjGen first = Root()("first", 10, Unset, 50, Unset, Unset, 20);
    EXPECT_EQ(first.R(), 60);
    EXPECT_EQ(first.L(), 10);
    // AtRight(5) yields just a left inset, 10 + 50 + 5 = 65, and THB adds the height. Width and
    // right inset both stay unset, which is what makes the sibling stretch.
    ObjGen second = first.parent()("second", first.AtRight(5).THB(Unset, 20, Unset));
    EXPECT_EQ(WorldRect(second).x, 65);
    EXPECT_EQ(second.tf->AnchorMin().x, 0);  // stretched to the right edge
    EXPECT_EQ(WorldRect(second).width, 414 - 65);

    // Rows stacked top-down: the next one starts 4 units below the last one's bottom edge.
    ObjGen header = Root()("header", 0, 0, Unset, 10, Unset, 30);
    // The header covers 10 to 40 units from the top, so this is a top inset of 44. It brings no
    // height along, so one has to be set before the placement is used.
    Pos below = header.AtBottom(4);
    below.height = 20;
    ObjGen row = Root()("row", below);
    EXPECT_EQ(WorldRect(row).YMax(), WorldRect(header).y - 4);
    EXPECT_EQ(WorldRect(row).height, 20);
    // And upward from the bottom.
    ObjGen footer = Root()("footer", 0, 0, Unset, Unset, 8, 40);
    Pos above = footer.AtTop(2);
    above.height = 10;
    EXPECT_EQ(WorldRect(Root()("above", above)).y, WorldRect(footer).YMax() + 2);
}

TEST_F(UiTest, SupposedAnchorFollowsTheAnchors) {
    struct Case {
        Pos pos;
        TextAnchor expected;
    };
    // Each axis is judged separately: one edge plus a size picks that side, while a stretched or
    // centred axis gives the middle.
    const Case cases[] = {
        {Pos(0, Unset, 10, Unset, 0, 10), TextAnchor::LowerLeft},
        {Pos(Unset, 0, 10, Unset, 0, 10), TextAnchor::LowerRight},
        {Pos(Unset, 0, 10, 0, Unset, 10), TextAnchor::UpperRight},
        {Pos(0, Unset, 10, 0, Unset, 10), TextAnchor::UpperLeft},
        {Pos(0, Unset, 10), TextAnchor::MiddleLeft},
        {Pos(Unset, 0, 10), TextAnchor::MiddleRight},
        {Pos(0, 0, Unset, 0, Unset, 30), TextAnchor::UpperCenter},  // stretched along the top edge
        {Pos(0, 0, Unset, Unset, 0, 30), TextAnchor::LowerCenter},
        {Pos::Full(), TextAnchor::MiddleCenter},
        {Pos(Unset, Unset, 10, Unset, Unset, 10), TextAnchor::MiddleCenter},
    };
    for (const auto& c : cases) EXPECT_EQ(Root()("x", c.pos).SupposedAnchor(), c.expected);
}

TEST_F(UiTest, LayoutHintsCombineWithTheLargestValueWinning) {
    ObjGen item = Root()("item");
    // Each of these calls adds a LayoutElement of its own instead of editing a shared one.
    // ItemHeight(44) supplies both minimum and preferred height, and its 44 beats the preferred 30
    // that is set later.
    item.ItemHeight(44).ItemFlexWidth(2).ItemPreferredHeight(30);
    EXPECT_EQ(item.obj->GetComponents<LayoutElement>().size(), 3u);
    EXPECT_EQ(LayoutUtility::GetPreferredSize(*item.obj, Axis::Vertical), 44);
    EXPECT_EQ(LayoutUtility::GetMinSize(*item.obj, Axis::Vertical), 44);
    EXPECT_EQ(LayoutUtility::GetFlexibleSize(*item.obj, Axis::Horizontal), 2);
    EXPECT_EQ(LayoutUtility::GetFlexibleSize(*item.obj, Axis::Vertical), 0);  // 0 flex is not set
    // le follows the newest element, here the one holding 30 and not the winning 44.
    EXPECT_EQ(item.le, item.obj->GetComponents<LayoutElement>().back());

    ObjGen ignored = Root()("ignored").ItemIgnoreLayout();
    EXPECT_TRUE(LayoutUtility::IgnoresLayout(*ignored.obj));
    LayoutElement& flex = Root()("flex").SetItemFlexWidth(3);
    EXPECT_EQ(flex.FlexibleWidth(), 3);
}

TEST_F(UiTest, ObjectOperations) {
    ObjGen loose("");
    // A default name is taken only while the name is empty, so the second call changes nothing.
    loose.SetDefaultName("named");
    EXPECT_EQ(loose.obj->Name(), "named");
    loose.SetDefaultName("other");
    EXPECT_EQ(loose.obj->Name(), "named");
    loose.obj->Destroy();

    ObjGen box = Root()("box", 10, Unset, 20, 10, Unset, 20);
    Rect before = WorldRect(box);
    box.Adjust(5, 7);  // a positive y moves down
    EXPECT_EQ(WorldRect(box), Rect(before.x + 5, before.y - 7, 20, 20));
    box.Active(false);
    EXPECT_FALSE(box.obj->ActiveSelf());
    box.Rotate(30).Scale(2, 3);
    EXPECT_EQ(box.tf->LocalEulerAngles().z, 30);
    EXPECT_EQ(box.tf->LocalScale(), Vec3(2, 3, 1));

    UIObject* got = nullptr;
    ObjGen copy;
    box.Get(got).Get(copy);
    EXPECT_EQ(got, box.obj);
    EXPECT_EQ(copy.obj, box.obj);
    // The builder returned for the parent carries no placement, so pos must be tested before use.
    EXPECT_FALSE(box.parent().pos);

    Image* image = nullptr;
    int seen = 0;
    // The pointer is stored before the callback runs: seen reaches 1 only if image already holds
    // the component's address at that moment.
    box.AddComp<Image>(image, [&](Image& i) { seen += &i == image; });
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(box.GetComponent<Image>(), image);
}

TEST(ObjGenColor, ParseColorLogsAndGivesZeroOnFailure) {
    LogCapture log;
    EXPECT_EQ(ObjGen::ParseColor("#ff000080"), Color(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(ObjGen::ParseColor("#00FF00"), Color(0, 1, 0, 1));
    EXPECT_TRUE(log.Lines().empty());
    // One input per way to fail: empty, no leading '#', five digits, a digit that is not
    // hexadecimal, and ten digits.
    for (const char* bad : {"", "00FF00", "#00FF0", "#GG0000", "#00FF00FF00"}) {
        EXPECT_EQ(ObjGen::ParseColor(bad), Color::Clear()) << bad;
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Error parsing color '") + bad + "'")) << bad;
    }
}

}  // namespace
}  // namespace steplog
