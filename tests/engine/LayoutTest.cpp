/*
 * Checks the rectangles that layout groups and fitters give to the children of a row 300 wide and
 * 50 high, whose lower edge is at y = 700. A test adds a group or fitter, gives children hints or
 * fixed boxes, calls Layout once, and compares world rectangles with sums done by hand. World y
 * grows upwards, so the row's top is 750. After a setting changes, Layout has to run again before
 * rectangles are read.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Harness.h"
#include "tests/engine/EngineTestSupport.h"

namespace steplog {
namespace {

UIObject& Fixed(UIObject& parent, const char* name, Rect worldRect) {
    return test_support::Box(parent, name, worldRect);
}

// Adds a new component on each call, so calling it twice on one object stacks two sets of hints. A
// value of -1 means no hint for that size. The component is returned so that a further setting can
// be chained.
LayoutElement& Hints(UIObject& o, float minW, float prefW, float flexW, float minH, float prefH,
                     float flexH) {
    auto& e = o.AddComponent<LayoutElement>();
    e.SetMinWidth(minW);
    e.SetPreferredWidth(prefW);
    e.SetFlexibleWidth(flexW);
    e.SetMinHeight(minH);
    e.SetPreferredHeight(prefH);
    e.SetFlexibleHeight(flexH);
    return e;
}

class LayoutTest : public ::testing::Test {
protected:
    Harness h{400, 800};
    // Must stay below h: members are initialised in declaration order, and this one uses h.Root().
    UIObject& row = Fixed(h.Root(), "row", {0, 700, 300, 50});
};

TEST_F(LayoutTest, HorizontalGroupSharesSurplusByFlexibleSize) {
    auto& g = row.AddComponent<HorizontalLayoutGroup>();
    g.SetPadding({10, 10, 5, 5});
    g.SetSpacing(10);
    g.SetChildForceExpandWidth(false);
    g.SetChildForceExpandHeight(false);
    UIObject& a = row.AddChild("a");
    UIObject& b = row.AddChild("b");
    UIObject& c = row.AddChild("c");
    Hints(a, 20, 50, -1, 10, 20, -1);
    Hints(b, 20, 50, 1, 10, 20, 1);
    Hints(c, 20, 50, 3, 10, 20, -1);
    UIObject& ignored = row.AddChild("ignored");
    // With 500 units of its own this child would upset both the sharing and the group's preferred
    // width of 190, so either check fails if it is counted.
    Hints(ignored, 500, 500, -1, -1, -1, -1).SetIgnoreLayout(true);
    h.Layout();
    // inner width 280 - 2 spacings = 260; preferred 150, surplus 110 shared 1:3.
    EXPECT_EQ(a.Transform().WorldRect(), (Rect{10, 725, 50, 20}));
    // b gets 50 + 110 / 4 = 77.5 and c gets 50 + 3 * 110 / 4 = 132.5. Padding of 5 above and below
    // leaves the height 40 that b fills; a and c keep 20 and sit at the top, 745 - 20 = 725.
    EXPECT_EQ(b.Transform().WorldRect(), (Rect{70, 705, 77.5f, 40}));  // flexible height fills 40
    EXPECT_EQ(c.Transform().WorldRect(), (Rect{157.5f, 725, 132.5f, 20}));
    EXPECT_FLOAT_EQ(g.PreferredWidth(), 10 + 150 + 20 + 10);
}

TEST_F(LayoutTest, LargestHintWinsAndMinToPreferredLerp) {
    auto& g = row.AddComponent<HorizontalLayoutGroup>();
    // Height expansion stays on, which is why a child without height hints ends up 50 high below.
    g.SetChildForceExpandWidth(false);
    UIObject& a = row.AddChild("a");
    UIObject& b = row.AddChild("b");
    Hints(a, 100, 200, -1, -1, -1, -1);
    Hints(a, -1, 100, -1, -1, -1, -1);  // a second hints component: the larger preferred stays
    Hints(b, 100, 300, -1, -1, -1, -1);
    h.Layout();
    // min 200, preferred 500, room 300: a third of the way from min to preferred.
    EXPECT_NEAR(a.Transform().Size().x, 100 + 100 / 3.0f, 1e-3);
    // The two widths, 133.33 and 166.67, add up to the row's 300, so nothing is left over and b
    // starts where a ends.
    EXPECT_NEAR(b.Transform().Size().x, 100 + 200 / 3.0f, 1e-3);
    EXPECT_NEAR(b.Transform().WorldRect().x, 100 + 100 / 3.0f, 1e-3);
    EXPECT_FLOAT_EQ(a.Transform().Size().y, 50);  // force-expanded height
}

TEST_F(LayoutTest, AlignmentPlacesUncontrolledChildrenAndHiddenOnesTakeNoRoom) {
    auto& g = row.AddComponent<HorizontalLayoutGroup>();
    g.SetChildControlWidth(false);
    g.SetChildControlHeight(false);
    g.SetChildForceExpandWidth(false);
    g.SetChildForceExpandHeight(false);
    g.SetChildAlignment(TextAnchor::LowerRight);
    UIObject& a = Fixed(row, "a", {0, 0, 40, 10});
    UIObject& hidden = Fixed(row, "hidden", {0, 0, 40, 10});
    // If the hidden child still took its 40 units, a would start at 160 instead of 200.
    hidden.SetActive(false);
    UIObject& b = Fixed(row, "b", {0, 0, 60, 30});
    h.Layout();
    // The visible widths, 40 + 60, are packed against the right edge: 300 - 100 = 200. Both
    // children rest on the row's lower edge at 700 and keep their own heights.
    EXPECT_EQ(a.Transform().WorldRect(), (Rect{200, 700, 40, 10}));
    EXPECT_EQ(b.Transform().WorldRect(), (Rect{240, 700, 60, 30}));
}

TEST_F(LayoutTest, VerticalGroupWithContentSizeFitterGrowsToItsChildren) {
    UIObject& content = row.AddChild("content");
    RectTransform& t = content.Transform();
    // Anchored along the parent's top edge with the pivot at the top, so a change of height moves
    // the lower edge and leaves the top at 750. Zero offsets give it the parent's full width.
    t.SetAnchorMin({0, 1});
    t.SetAnchorMax({1, 1});
    t.SetPivot({0.5f, 1});
    t.SetOffsetMin({0, 0});
    t.SetOffsetMax({0, 0});
    auto& g = content.AddComponent<VerticalLayoutGroup>();
    g.SetSpacing(4);
    g.SetPadding({0, 0, 2, 2});
    g.SetChildForceExpandHeight(false);
    content.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    // All five share one name, so the last is reached by index below.
    for (int i = 0; i < 5; ++i) Hints(content.AddChild("item"), -1, -1, -1, 72, 72, -1);
    h.Layout();
    EXPECT_FLOAT_EQ(content.Transform().Size().y, 2 + 5 * 72 + 4 * 4 + 2);
    // Each item above takes 72 + 4 = 76, so the fifth one's top is 750 - 2 - 304 = 444 and its
    // lower edge 372.
    EXPECT_EQ(content.Child(4)->Transform().WorldRect(), (Rect{0, 750 - 2 - 4 * 76 - 72, 300, 72}));
}

TEST_F(LayoutTest, AspectRatioFitterFitsInsideItsParent) {
    UIObject& pic = row.AddChild("pic");
    auto& f = pic.AddComponent<AspectRatioFitter>();
    f.SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
    f.SetAspectRatio(2);
    h.Layout();
    // The ratio is width over height: the row's height of 50 allows a width of 100, centred at
    // (300 - 100) / 2.
    EXPECT_EQ(pic.Transform().WorldRect(), (Rect{100, 700, 100, 50}));
    f.SetAspectMode(AspectRatioFitter::AspectMode::EnvelopeParent);
    h.Layout();
    // Covering the row instead needs the full width of 300, so the height is 150, centred on y =
    // 725 and reaching past the row on both sides.
    EXPECT_EQ(pic.Transform().WorldRect(), (Rect{0, 650, 300, 150}));
}

}  // namespace
}  // namespace steplog
