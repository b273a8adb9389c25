#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/Scheduler.h"
#include "tests/ui/UiFixture.h"

namespace steplog {
namespace {

// A scroll view 200 units tall at the top of the screen; its content column stacks 72-unit rows,
// so rows 0, 1 and 2 are (partly) visible at the top position.
class ItemsListTest : public UiTest {
protected:
    void SetUp() override {
        ObjGen view = Root()("view", 0, 0, Unset, 0, Unset, 200);
        view.MakeImage().Color("#2B2F36");
        view.AddComp<RectMask>();
        scroll = &view.AddComponent<ScrollView>();
        ObjGen content = view("content", 0, 0, Unset, 0, Unset, 0);
        content.MakeVerticalGroup(true, true, true, false).Fit();
        scroll->SetContent(content.obj);
        scroll->SetViewport(view.obj);
        ObjGen sample = content("sample");
        sample.ItemHeight(72).MakeRoundedRectR(4).Color("#CFEFD6");
        list = &view.AddComponent<ItemsList>();
        list->content = content.obj;
        list->contentScrollRect = scroll;
        list->sampleItem = sample.obj;
        h.Frames(1);
    }
    size_t ActiveChildren() const {
        size_t n = 0;
        for (size_t i = 0; i < list->content->ChildCount(); ++i) n += list->content->Child(i)->ActiveSelf();
        return n;
    }

    ScrollView* scroll = nullptr;
    ItemsList* list = nullptr;
};

TEST_F(ItemsListTest, SetupItemsReusesChildrenAndHidesTheRest) {
    auto shown = list->SetupItems<RoundedImage>(8, false);
    EXPECT_EQ(shown.size(), 8u);
    EXPECT_EQ(list->content->ChildCount(), 8u);
    UIObject* third = list->content->Child(2);

    shown = list->SetupItems<RoundedImage>(5, false);
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_EQ(list->content->ChildCount(), 8u);  // nothing cloned, nothing destroyed
    EXPECT_EQ(ActiveChildren(), 5u);
    EXPECT_EQ(list->content->Child(5)->Name(), "-");
    EXPECT_EQ(list->content->Child(2), third);

    std::vector<int> indexes;
    shown = list->SetupItems<RoundedImage>(10, false, [&](RoundedImage& item, int i) {
        EXPECT_EQ(&item.Object(), list->content->Child(static_cast<size_t>(i)));
        indexes.push_back(i);
    });
    EXPECT_EQ(list->content->ChildCount(), 10u);
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    list->SetupItems<RoundedImage>(0, false);
    EXPECT_EQ(ActiveChildren(), 0u);
    for (size_t i = 0; i < list->content->ChildCount(); ++i) EXPECT_EQ(list->content->Child(i)->Name(), "-");
}

TEST_F(ItemsListTest, DataVariantAndMissingComponents) {
    LogCapture log;
    list->content->AddChild("plain");  // an item without the component
    const std::vector<std::string> data = {"a", "b", "c"};
    std::vector<std::pair<UIObject*, std::string>> seen;
    auto shown = list->SetupItems<RoundedImage, std::string>(
        data, false, [&](RoundedImage& item, const std::string& d) { seen.emplace_back(&item.Object(), d); });
    EXPECT_EQ(shown.size(), 2u);  // the plain child is left out
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Can't find component RoundedImage"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(list->content->Child(0), std::string("a")));
    EXPECT_EQ(seen[1], std::make_pair(list->content->Child(2), std::string("c")));
}

TEST_F(ItemsListTest, FillWithoutLongSetupOrTasksEndsInsideStartFill) {
    std::vector<int> fast;
    list->StartFill(
        [&](UIObject& item, int i) {
            fast.push_back(i);
            item.SetName("row " + std::to_string(i));
        },
        nullptr, nullptr, 6, true);
    EXPECT_FALSE(list->IsFilling());
    EXPECT_EQ(fast, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(list->items->size(), 6u);
    EXPECT_EQ(list->items->front(), list->sampleItem);
    EXPECT_EQ(ActiveChildren(), 6u);
    EXPECT_EQ(list->content->Child(5)->Name(), "row 5");

    fast.clear();
    list->StartFill([&](UIObject&, int i) { fast.push_back(i); }, nullptr, nullptr, 0, false);
    EXPECT_TRUE(fast.empty());
    EXPECT_EQ(ActiveChildren(), 0u);  // the template too
    list->StartFill([&](UIObject&, int i) { fast.push_back(i); }, nullptr, nullptr, 3, false);
    EXPECT_EQ(ActiveChildren(), 3u);
    EXPECT_EQ(list->items->size(), 6u);  // the pool never shrinks
}

TEST_F(ItemsListTest, LongSetupReachesOnlyVisibleItemsOneStepPerFrame) {
    std::vector<std::pair<int, int>> calls;  // (index, step)
    auto longSetup = [&](UIObject&, int i, int step) {
        calls.emplace_back(i, step);
        return step == 2;
    };
    list->StartFill([](UIObject&, int) {}, longSetup, nullptr, 10, true);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 0}}));
    h.Frames(8);
    const std::vector<std::pair<int, int>> visibleThree = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1},
                                                           {1, 2}, {2, 0}, {2, 1}, {2, 2}};
    EXPECT_EQ(calls, visibleThree);
    EXPECT_TRUE(list->IsFilling());  // the hidden rows wait

    scroll->SetVerticalNormalizedPosition(0);  // the last rows come into view
    h.Frames(10);
    std::vector<int> later;
    for (size_t i = visibleThree.size(); i < calls.size(); ++i)
        if (calls[i].second == 0) later.push_back(calls[i].first);
    EXPECT_EQ(later, (std::vector<int>{7, 8, 9}));
}

TEST_F(ItemsListTest, NewFillStopsTheRunningOne) {
    int oldCalls = 0;
    list->StartFill([](UIObject&, int) {}, [&](UIObject&, int, int) { return ++oldCalls, false; }, nullptr, 4,
                    false);
    h.Frames(2);
    int before = oldCalls;
    std::vector<int> fast;
    list->StartFill([&](UIObject&, int i) { fast.push_back(i); }, nullptr, nullptr, 2, false);
    h.Frames(3);
    EXPECT_EQ(oldCalls, before);
    EXPECT_EQ(fast, (std::vector<int>{0, 1}));
    EXPECT_FALSE(list->IsFilling());
}

Task CountFrames(std::vector<std::string>& log, int index, int frames) {
    for (int f = 0; f < frames; ++f) {
        log.push_back(std::to_string(index) + "." + std::to_string(f));
        co_await NextFrame{};
    }
}

TEST_F(ItemsListTest, ItemTasksRunOneAfterAnother) {
    std::vector<std::string> log;
    list->StartFill([](UIObject&, int) {}, nullptr, [&](UIObject&, int i) { return CountFrames(log, i, 2); },
                    3, false);
    h.Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"0.0", "0.1", "1.0", "1.1", "2.0", "2.1"}));
    EXPECT_FALSE(list->IsFilling());
}

TEST_F(ItemsListTest, AFillStartedInsideAFillCallbackStopsTheOldOneAtOnce) {
    std::vector<std::string> calls;
    auto newFill = [&] {
        list->StartFill(
            [&](UIObject& item, int i) {
                calls.push_back("new fast " + std::to_string(i)), item.SetName("new " + std::to_string(i));
            },
            nullptr, nullptr, 3, false);
    };
    // From inside the fast setup: the old fill sets up nothing after it.
    list->StartFill(
        [&](UIObject& item, int i) {
            calls.push_back("old fast " + std::to_string(i));
            item.SetName("old " + std::to_string(i));
            if (i == 1) newFill();
        },
        [&](UIObject&, int i, int) { return calls.push_back("old long " + std::to_string(i)), true; },
        nullptr, 6, false);
    h.Frames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"old fast 0", "old fast 1", "new fast 0", "new fast 1",
                                               "new fast 2"}));
    EXPECT_EQ(list->content->Child(1)->Name(), "new 1");
    EXPECT_FALSE(list->IsFilling());

    // From inside a long setup that is still in its steps.
    calls.clear();
    list->StartFill([](UIObject&, int) {},
                    [&](UIObject&, int i, int step) {
                        calls.push_back("old long " + std::to_string(i) + "." + std::to_string(step));
                        if (step == 1) newFill();
                        return false;
                    },
                    nullptr, 6, false);
    h.Frames(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"old long 0.0", "old long 0.1", "new fast 0", "new fast 1",
                                               "new fast 2"}));
}

// A list of 10,000 rows keeps objects for the rows near the view only, and every row on screen
// shows its own row, set up before it is drawn, while the view is flung through the list.
TEST_F(ItemsListTest, LongListsRecycleRowsNearTheView) {
    std::map<UIObject*, int> fastOf, longOf;
    int longCalls = 0;
    list->StartFill([&](UIObject& item, int i) { fastOf[&item] = i, longOf[&item] = -1; },
                    [&](UIObject& item, int i, int) { return longOf[&item] = i, ++longCalls, true; }, nullptr,
                    10000, true);
    ASSERT_TRUE(list->IsVirtual());
    EXPECT_LT(list->items->size(), 20u);  // 200 units of view, one view of margin each way
    EXPECT_EQ(longCalls, 3);              // the three rows on screen, within StartFill
    h.Frames(1);
    EXPECT_NEAR(list->content->Transform().WorldRect().height, 10000 * 72, 1);
    auto checkRowsOnScreen = [&](const char* when) {
        int onScreen = 0;
        Rect content = list->content->Transform().WorldRect();
        for (UIObject* item : *list->items) {
            if (!item->ActiveSelf() || !IsVisibleOnScreen(*item)) continue;
            ++onScreen;
            int row = list->IndexOf(*item);
            ASSERT_GE(row, 0) << when;
            EXPECT_EQ(fastOf[item], row) << when;
            EXPECT_EQ(longOf[item], row) << when << ": row " << row << " drawn before its set-up";
            EXPECT_NEAR(item->Transform().WorldRect().YMax(), content.YMax() - row * 72.0f, 0.01f) << when;
        }
        EXPECT_GE(onScreen, 3) << when;
    };
    checkRowsOnScreen("at the top");
    // A fling: a quick drag up, then the glide.
    h.Drag({200, 180}, {200, 20}, 2);
    for (int f = 0; f < 30; ++f) {
        checkRowsOnScreen("gliding");
        h.Frames(1);
    }
    EXPECT_GT(list->IndexOf(*list->items->front()) + list->IndexOf(*list->items->back()), 10);
    scroll->SetVerticalNormalizedPosition(0.5f);
    h.Frames(1);
    checkRowsOnScreen("in the middle");
    EXPECT_LT(list->items->size(), 20u);
    // Nothing to set up off screen: the fill waits without keeping the app awake.
    h.Frames(2);
    EXPECT_EQ(Scheduler::Instance().ActiveCount(), 0u);
    // A short fill afterwards is a plain list again, one object per row.
    list->StartFill([](UIObject&, int) {}, nullptr, nullptr, 5, true);
    EXPECT_FALSE(list->IsVirtual());
    EXPECT_EQ(ActiveChildren(), 5u);
}

// In a list of one object per row too, a row that comes on screen during a fling gets its long
// setup before it is drawn.
TEST_F(ItemsListTest, RowsFlungIntoViewAreSetUpBeforeTheyAreDrawn) {
    std::map<UIObject*, int> longOf;
    list->StartFill([&](UIObject& item, int) { longOf[&item] = -1; },
                    [&](UIObject& item, int i, int) { return longOf[&item] = i, true; }, nullptr, 60, true);
    ASSERT_FALSE(list->IsVirtual());
    h.Frames(1);
    h.Drag({200, 180}, {200, 20}, 2);
    for (int f = 0; f < 30; ++f) {
        for (size_t i = 0; i < list->items->size(); ++i) {
            UIObject* item = (*list->items)[i];
            if (IsVisibleOnScreen(*item)) {
                EXPECT_EQ(longOf[item], static_cast<int>(i)) << "frame " << f;
            }
        }
        h.Frames(1);
    }
}

}  // namespace
}  // namespace steplog
