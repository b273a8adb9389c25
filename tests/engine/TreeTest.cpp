/*
 * Exercises the UI object tree through a Harness: rectangle layout, lookup and sibling order,
 * lifecycle callbacks and cloning. Three small components act as probes: Pointer writes its
 * callbacks to a journal and holds references, Mixed has Component as its second base, and Holder
 * keeps references in a vector and copies one through a temporary. The clone tests build a
 * template subtree, clone it and compare addresses: a reference into the template must land on the
 * copy's own object, while one that leads outside stays as it was.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Harness.h"

namespace steplog {
namespace {

// The offsets run from the anchor points to the lower left and upper right corners. With both
// anchors equal they alone give the size: {-118, -23} to {-62, -3} is 56 x 20.
void Place(UIObject& o, Vec2 amin, Vec2 amax, Vec2 omin, Vec2 omax) {
    RectTransform& t = o.Transform();
    t.SetAnchorMin(amin);
    t.SetAnchorMax(amax);
    t.SetOffsetMin(omin);
    t.SetOffsetMax(omax);
}

// Remembers a sibling reference: clones must point at their own copy of it.
class Pointer : public Component {
    STEPLOG_COMPONENT(Pointer)
public:
    Ref<UIObject> target;
    Ref<Image> image;
    // Not owned, and it must outlive the component, because OnDestroy still writes to it. Null
    // turns the logging off, as in the clone test.
    std::vector<std::string>* journal = nullptr;
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    void Log(const char* what) {
        if (journal) journal->push_back(what);
    }
};

// A component whose Component base is not its first one: references to it point past its start.
struct Extra {
    virtual ~Extra() = default;
    int payload = 7;
};
class Mixed : public Extra, public Component {
    STEPLOG_COMPONENT(Mixed)
};

// References in containers and one copied through a temporary in a hand-written copy.
class Holder : public Component {
    STEPLOG_COMPONENT(Holder)
public:
    Holder() = default;
    // The list and `mixed` are copied member to member, while `face` starts empty and is assigned
    // from a local Ref that dies at the end of the body. The clone has to remap both kinds.
    Holder(const Holder& other) : Component(other), list(other.list), mixed(other.mixed) {
        Ref<UIObject> temporary = other.face;
        face = temporary;
    }
    std::vector<Ref<Component>> list;
    Ref<Mixed> mixed;
    Ref<UIObject> face;
};

TEST(RectTransform, CornersFollowAnchorsOffsetsAndPivot) {
    Harness h(400, 800);
    UIObject& a = h.Root().AddChild("a");
    // Stretched over the 400 x 800 root, the edges are left 10, bottom 20, right 400 - 30 = 370
    // and top 800 - 40 = 760, hence 360 x 740.
    Place(a, {0, 0}, {1, 1}, {10, 20}, {-30, -40});
    UIObject& b = a.AddChild("b");
    Place(b, {1, 1}, {1, 1}, {-118, -23}, {-62, -3});  // right 62, width 56, top 3, height 20
    b.Transform().SetPivot({1, 1});
    Rect ra = a.Transform().WorldRect();
    EXPECT_EQ(ra, (Rect{10, 20, 360, 740}));
    Rect rb = b.Transform().WorldRect();
    EXPECT_EQ(rb, (Rect{370 - 118, 760 - 23, 56, 20}));
    // With the pivot at {1, 1} the world position is the upper right corner, here (308, 757).
    EXPECT_EQ(b.Transform().WorldPosition(), (Vec3{370 - 62, 760 - 3, 0}));
    // Moving the world position moves both offsets.
    b.Transform().SetWorldPosition({300, 700, 0});
    // The pivot corner is now at (300, 700), so the lower left one is at 300 - 56 = 244 and 700 -
    // 20 = 680.
    EXPECT_EQ(b.Transform().WorldRect(), (Rect{244, 680, 56, 20}));
    // Scale about the pivot.
    b.Transform().SetLocalScale({2, 2, 1});
    // The pivot corner stays at (300, 700) while the size doubles to 112 x 40, which puts the
    // lower left corner at (188, 660).
    EXPECT_EQ(b.Transform().WorldRect(), (Rect{188, 660, 112, 40}));
}

TEST(UIObject, FindSiblingOrderAndActiveFlags) {
    Harness h;
    UIObject& panel = h.Root().AddChild("panel");
    UIObject& frame = panel.AddChild("frame");
    frame.AddChild("header").AddChild("title");
    UIObject& second = panel.AddChild("second");
    EXPECT_EQ(panel.Find("frame/header/title")->Name(), "title");
    EXPECT_EQ(panel.FindChild("second"), &second);
    EXPECT_EQ(panel.FindDescendant("title"), panel.Find("frame/header/title"));
    EXPECT_EQ(panel.FindChild("missing"), nullptr);
    second.SetSiblingIndex(0);
    EXPECT_EQ(panel.Child(0), &second);
    EXPECT_EQ(frame.SiblingIndex(), 1);
    // Switching the panel off leaves the frame's own flag alone; the frame is inactive only
    // through its parent. Being in the live tree depends on ancestry, not on activity.
    panel.SetActive(false);
    EXPECT_TRUE(frame.ActiveSelf());
    EXPECT_FALSE(frame.ActiveInHierarchy());
    EXPECT_TRUE(frame.IsInLiveTree());
    UIObject& loose = UIObject::Create("loose");
    EXPECT_FALSE(loose.IsInLiveTree());
    loose.SetParent(&panel);
    EXPECT_TRUE(loose.IsInLiveTree());
    EXPECT_EQ(panel.ChildCount(), 3u);
}

TEST(UIObject, LifecycleRunsInOrder) {
    Harness h;
    std::vector<std::string> journal;
    UIObject& o = h.Root().AddChild("o");
    o.SetActive(false);
    Pointer p;
    p.journal = &journal;
    // The component is made as a copy of `p`, so the journal is already set when Awake runs.
    // Setting it on the returned reference would lose that first entry.
    auto& c = o.AddComponent<Pointer>(p);
    EXPECT_EQ(journal, (std::vector<std::string>{"Awake"}));
    o.SetActive(true);
    h.Frames(1);
    o.SetActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"Awake", "OnEnable", "Start", "OnDisable"}));
    // Switched on again so that Destroy has an enabled component to disable before OnDestroy.
    o.SetActive(true);
    (void)c;
    o.Destroy();
    EXPECT_EQ(journal.back(), "OnDestroy");
    EXPECT_EQ(journal[journal.size() - 2], "OnDisable");
    EXPECT_EQ(h.Root().FindChild("o"), nullptr);
}

TEST(UIObject, CloneCopiesComponentsAndRemapsInnerReferences) {
    Harness h;
    UIObject& outside = h.Root().AddChild("outside");
    UIObject& tmpl = h.Root().AddChild("template");
    UIObject& face = tmpl.AddChild("face");
    auto& image = face.AddComponent<Image>();
    image.SetColor({1, 0, 0, 1});
    auto& p = tmpl.AddComponent<Pointer>();
    p.target = &outside;
    p.image = &image;
    auto& button = tmpl.AddComponent<Button>();
    button.SetTargetGraphic(&image);
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Place(tmpl, {0, 1}, {0, 1}, {10, -60}, {110, -10});

    UIObject& parent = h.Root().AddChild("list");
    UIObject& copy = tmpl.Clone(&parent);
    EXPECT_EQ(copy.Name(), "template");
    EXPECT_EQ(copy.Parent(), &parent);
    Image* copiedImage = copy.FindChild("face")->GetComponent<Image>();
    ASSERT_NE(copiedImage, nullptr);
    EXPECT_NE(copiedImage, &image);
    EXPECT_EQ(copiedImage->GetColor(), (Color{1, 0, 0, 1}));
    auto* cp = copy.GetComponent<Pointer>();
    EXPECT_EQ(cp->image, copiedImage);  // inside the subtree: remapped
    EXPECT_EQ(cp->target, &outside);    // outside: kept
    EXPECT_EQ(copy.GetComponent<Button>()->TargetGraphic(), copiedImage);
    // Listeners stay behind with the template: a copied one would still act on what the template's
    // handler captured.
    EXPECT_EQ(copy.GetComponent<Button>()->onClick.ListenerCount(), 0u);
    EXPECT_EQ(copy.Transform().OffsetMin(), (Vec2{10, -60}));
    EXPECT_EQ(clicks, 0);
}

TEST(UIObject, CloneRemapsEveryKindOfReferenceWithoutAnyCodeInTheComponent) {
    Harness h;
    UIObject& outside = h.Root().AddChild("outside");
    auto& outsideImage = outside.AddComponent<Image>();
    UIObject& tmpl = h.Root().AddChild("template");
    UIObject& face = tmpl.AddChild("face");
    auto& image = face.AddComponent<Image>();
    auto& mixed = face.AddComponent<Mixed>();
    auto& holder = tmpl.AddComponent<Holder>();
    // One reference into the template, one out of it and one null: after cloning they must be
    // remapped, kept and still null, in the same order.
    holder.list = {&image, &outsideImage, nullptr};
    holder.mixed = &mixed;
    holder.face = &face;

    UIObject& copy = tmpl.Clone(&h.Root());
    auto* held = copy.GetComponent<Holder>();
    UIObject* copiedFace = copy.FindChild("face");
    ASSERT_NE(copiedFace, nullptr);
    ASSERT_EQ(held->list.size(), 3u);
    EXPECT_EQ(held->list[0], copiedFace->GetComponent<Image>());
    EXPECT_EQ(held->list[1], &outsideImage);
    EXPECT_EQ(held->list[2], nullptr);
    EXPECT_EQ(held->mixed, copiedFace->GetComponent<Mixed>());
    EXPECT_EQ(held->mixed->payload, 7);
    EXPECT_EQ(held->face, copiedFace);
    // The original keeps its own.
    EXPECT_EQ(holder.list[0], &image);
    EXPECT_EQ(holder.face, &face);
}

}  // namespace
}  // namespace steplog
