/*
 * Exercises popup panels together with the PopupPanelStack that tracks them: opening order,
 * closing by key, tap or tag, and lookup by tag. The PopupTest fixture starts one stack, and its
 * Dialog() helper makes hidden panels whose opened, closed and restored events all go into one
 * shared list. Tests clear that list before the step they care about, then compare it to pin the
 * order of events. The last test builds its own Harness, because there the panels must exist
 * before the stack starts.
 */
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "tests/ui/UiFixture.h"

namespace steplog {
namespace {

// A stack and dialogs made like the app makes them: a dimming layer carrying the panel and a
// white frame inside it.
class PopupTest : public UiTest {
protected:
    // The stack is started here by running a frame, before a test makes its panels, so the panels
    // have to be found later on demand.
    void SetUp() override {
        stack = &h.Root().AddChild("stack").AddComponent<PopupPanelStack>();
        h.Frames(1);
    }
    // The listeners capture name by copy because they run after this call has returned. The node
    // is hidden last, so a dialog starts closed and Open() has to activate it. The returned
    // component belongs to the object in the tree, not to the caller.
    PopupPanel& Dialog(const std::string& name, const std::string& tag = {},
                       const std::string& groupTag = {}) {
        ObjGen node = Root().AddObj(name);
        PopupPanelGen panel = node.MakeDialogPanel(true, true);
        node("frame", 40, 40, Unset, 300, 300).MakeRoundedRectR(12).Color("#FFFFFF");
        panel.c->panelTag = tag;
        panel.c->panelGroupTag = groupTag;
        panel.onOpened().Do([this, name] { events.push_back("opened " + name); });
        panel.onClosed().Do([this, name] { events.push_back("closed " + name); });
        panel.c->onRestored.AddListener([this, name] { events.push_back("restored " + name); });
        node.Active(false);
        return *panel.c;
    }

    PopupPanelStack* stack = nullptr;
    std::vector<std::string> events;
};

TEST_F(PopupTest, StackKeepsOpeningOrderAndRestoresTheTop) {
    PopupPanel& a = Dialog("A");
    PopupPanel& b = Dialog("B");
    a.Open();
    b.Open();
    // A panel already in the stack keeps its place, so B is still on top after this call.
    a.Open();  // not pushed twice, not moved to the top
    EXPECT_EQ(stack->Panels(), (std::vector<PopupPanel*>{&a, &b}));
    EXPECT_EQ(stack->topPanel(), &b);
    EXPECT_TRUE(a.Object().ActiveSelf());
    events.clear();

    // The restored event goes to whichever panel is on top after a close, even when the closed one
    // lay beneath it and the top did not change.
    a.Close();  // B stays open and, being the top, hears that it is uncovered
    EXPECT_EQ(events, (std::vector<std::string>{"closed A", "restored B"}));
    EXPECT_FALSE(a.Object().ActiveSelf());
    events.clear();
    a.Open();
    a.Close();
    EXPECT_EQ(events, (std::vector<std::string>{"opened A", "closed A", "restored B"}));
    events.clear();
    // Closing the last panel leaves nobody to restore, so its own closed event is the only one.
    b.Close();
    EXPECT_EQ(events, std::vector<std::string>{"closed B"});
    EXPECT_EQ(stack->topPanel(), nullptr);
    b.Close();  // closing a closed panel is harmless
    EXPECT_EQ(events.back(), "closed B");
}

TEST_F(PopupTest, CompletionRunsOnceOnTheNextClose) {
    PopupPanel& a = Dialog("A");
    int done = 0;
    // The completion is used up by the close that runs it, so the second Close() adds nothing.
    a.Open([&] { ++done; });
    a.Close();
    a.Close();
    EXPECT_EQ(done, 1);
    // The steps 1, 10 and 100 tell the callbacks apart: 101 means the first and third ran, while
    // 111 would mean the replaced one ran too.
    a.Open([&] { done += 10; });
    a.Open([&] { done += 100; });  // replaces the one stored before
    a.Close();
    EXPECT_EQ(done, 101);
}

TEST_F(PopupTest, BackKeyClosesTheTopUnlessItMayNotBeClosed) {
    PopupPanel& a = Dialog("A");
    PopupPanel& b = Dialog("B");
    a.Open();
    b.Open();
    // A panel that may not be closed also shields those below it: the key does not pass on to A.
    b.mayBeClosed = false;
    h.Key(Key::Escape);
    h.Frames(1);
    EXPECT_EQ(stack->topPanel(), &b);
    b.mayBeClosed = true;
    h.Key(Key::Escape);
    h.Frames(1);
    EXPECT_EQ(stack->topPanel(), &a);
    EXPECT_FALSE(b.Object().ActiveSelf());
}

TEST_F(PopupTest, BackKeyOnTheCurrentScreenOpensTheSideMenu) {
    PopupPanel& screen = Dialog("screen");
    screen.Open();
    int menus = 0;
    // When the predicate accepts the top panel, the key opens the side menu and the panel stays.
    // Both callbacks capture locals by reference, while the stack lives in the fixture, so they
    // are valid only until this test body ends.
    stack->isCurrentScreen = [&](const PopupPanel& p) { return &p == &screen; };
    stack->openSideMenu = [&] { ++menus; };
    h.Key(Key::Escape);
    h.Frames(1);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(stack->topPanel(), &screen);
}

TEST_F(PopupTest, TapOnTheDimmingLayerClosesButTapOnTheFrameDoesNot) {
    PopupPanel& a = Dialog("A");
    a.Open();
    h.Frames(1);
    // The frame is a child of the panel's object, yet a tap on it must not count as a tap on the
    // panel. Tap takes effect at once, so no frame is run before checking.
    h.Tap(*a.Object().FindChild("frame"));
    EXPECT_EQ(stack->topPanel(), &a);
    a.mayBeClosed = false;
    // The frame is inset 300 units at top and bottom and so spans 300 to 596 vertically. A y of 20
    // misses it from whichever edge it is counted.
    h.Tap(Vec2(207, 20));  // the dimming layer above the frame
    EXPECT_EQ(stack->topPanel(), &a);
    a.mayBeClosed = true;
    h.Tap(Vec2(207, 20));
    EXPECT_EQ(stack->topPanel(), nullptr);
    EXPECT_FALSE(a.Object().ActiveSelf());
}

TEST_F(PopupTest, CloseClickObjectReplacesThePanelsOwnObject) {
    PopupPanel& a = Dialog("A");
    // With another object set, taps on the dimming layer no longer close the panel, and the frame,
    // inert by default, does.
    a.closeClickObject = a.Object().FindChild("frame");
    a.Open();
    h.Frames(1);
    h.Tap(Vec2(207, 20));
    EXPECT_EQ(stack->topPanel(), &a);
    h.Tap(*a.Object().FindChild("frame"));
    EXPECT_EQ(stack->topPanel(), nullptr);
}

TEST_F(PopupTest, OpeningByTagClosesTheOtherPanelsOfItsGroup) {
    // Panels made after the stack started are indexed on the first lookup that misses them.
    PopupPanel& first = Dialog("first", "tracklist", "screens");
    PopupPanel& second = Dialog("second", "sessions", "screens");
    PopupPanel& other = Dialog("other", "help");
    EXPECT_EQ(stack->OpenPanel("tracklist"), &first);
    other.Open();
    events.clear();
    // The group's open panel is closed before the new one opens. The help panel has an empty group
    // tag, so it stays open and keeps its place below the new panel.
    EXPECT_EQ(stack->OpenPanel("sessions"), &second);
    EXPECT_FALSE(first.Object().ActiveSelf());
    EXPECT_TRUE(other.Object().ActiveSelf());
    EXPECT_EQ(events.front(), "closed first");
    EXPECT_EQ(events.back(), "opened second");
    EXPECT_EQ(stack->Panels(), (std::vector<PopupPanel*>{&other, &second}));
    EXPECT_EQ(stack->OpenPanel("nothing"), nullptr);
    EXPECT_EQ(stack->FindPanel("help"), &other);
}

TEST(PopupStackStart, IndexesLivePanelsAndReportsDuplicates) {
    Harness h;
    LogCapture log;
    ObjGen root(h.Root());
    // The panels are made before the stack, so its start in the first frame has to index them. Of
    // two with the same tag the first keeps it, and the message names the later one first.
    root.AddObj("one").MakePopupPanel().c->panelTag = "dup";
    root.AddObj("two").MakePopupPanel().c->panelTag = "dup";
    ObjGen("stored").MakePopupPanel().c->panelTag = "stored";  // never placed in the tree
    ObjGen(h.GetApp().Templates()).AddObj("block").MakePopupPanel().c->panelTag = "block";
    auto& stack = h.Root().AddChild("stack").AddComponent<PopupPanelStack>();
    h.Frames(1);
    EXPECT_EQ(PopupPanelStack::Instance(), &stack);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "There are two panels with tag dup - two and one"));
    EXPECT_EQ(&stack.FindPanel("dup")->Object(), h.Root().FindChild("one"));
    EXPECT_EQ(stack.FindPanel("stored"), nullptr);
    EXPECT_EQ(stack.FindPanel("block"), nullptr);  // only its copies are panels of the app
    UIObject& copy = h.GetApp().Templates().FindChild("block")->Clone(&h.Root());
    // The copy was made after the failed lookup above, so a miss must not be remembered: the next
    // lookup searches again and finds it.
    EXPECT_EQ(&stack.FindPanel("block")->Object(), &copy);

    // No frame is run before the check, so the duplicate is reported as soon as the component is
    // added. The first stack stays the instance.
    h.Root().AddChild("second stack").AddComponent<PopupPanelStack>();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Duplicate PopupPanelStack instance"));
    EXPECT_EQ(PopupPanelStack::Instance(), &stack);
}

}  // namespace
}  // namespace steplog
