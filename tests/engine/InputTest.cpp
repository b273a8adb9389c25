/*
 * Drives the engine's input in two ways: fingers pressed and moved through Harness, and script
 * files played by a whole App. The App tests write a script, name it in AppOptions, build their
 * objects between Init and Run, and then read what the listeners recorded. Run returns once the
 * script is over, so the checks after it see the final state. Box gives the touched objects fixed
 * rectangles, so a touch has a known target.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Harness.h"
#include "platform/engine/Script.h"
#include "tests/engine/EngineTestSupport.h"

namespace steplog {
namespace {

using test_support::Box;

TEST(Touch, SecondFingerNeverTapsAndEachFingerIsItsOwnPointer) {
    Harness h(400, 800);
    // The box covers the whole screen, so both fingers land on the same button and only their ids
    // tell them apart.
    UIObject& o = Box(h.Root(), "b", {0, 0, 400, 800});
    o.AddComponent<Image>();
    int clicks = 0;
    o.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    h.Frames(1);
    h.Down({100, 100}, 0);
    h.Down({300, 300}, 1);  // pinch starts
    h.Frames(1);
    h.Up({300, 300}, 1);
    h.Up({100, 100}, 0);
    h.Frames(1);
    EXPECT_EQ(clicks, 1);  // the first finger's tap counts, the second one's does not
    h.Down({100, 100}, 0);
    // No frame is run before the check: the click has been delivered by the time Up returns.
    h.Up({100, 100}, 0);
    EXPECT_EQ(clicks, 2);
}

TEST(Touch, DragThresholdSeparatesTapsFromDrags) {
    Harness h(400, 800);
    UIObject& o = Box(h.Root(), "b", {0, 0, 400, 800});
    o.AddComponent<Image>();
    int clicks = 0;
    o.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    struct Dragger : Component, DragHandler, BeginDragHandler {
        STEPLOG_COMPONENT(Dragger)
    public:
        int begins = 0, drags = 0;
        void OnBeginDrag(PointerEvent&) override { ++begins; }
        void OnDrag(PointerEvent&) override { ++drags; }
    };
    // The handler sits on the root and not on the pressed box, so a drag reaches it by passing up
    // to the box's parent.
    auto& dragger = h.Root().AddComponent<Dragger>();
    h.Frames(1);
    // One unit short of the threshold, the touch still ends as a tap. The second drag, 100 units
    // long, begins a drag and adds no click.
    float small = EventSystem::Current().DragThreshold() - 1;
    h.Drag({200, 400}, {200 + small, 400}, 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dragger.begins, 0);
    h.Drag({200, 400}, {200, 300}, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dragger.begins, 1);
    EXPECT_GE(dragger.drags, 4);
}

TEST(Script, BadLinesAreLoggedAndSkipped) {
    LogCapture log;
    Script s = Script::Parse("tap 10 20\nfly 1 2\n# comment\n\ntext \"a \\\"b\\\"\"\nwait\n");
    ASSERT_EQ(s.Commands().size(), 2u);
    EXPECT_EQ(s.Commands()[1].args[0], "a \"b\"");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "line 2"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "line 6"));
}

TEST(Script, AppWithScriptQuitsWhenTheScriptEnds) {
    auto dir = std::filesystem::temp_directory_path() / "steplog-engine-script";
    std::filesystem::create_directories(dir);
    std::string script = (dir / "run2.txt").string();
    std::string shot = (dir / "shot2.png").string();
    // A screenshot left by an earlier run would satisfy the check at the end.
    std::filesystem::remove(shot);
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f, "wait 2\ntapobj \"panel/ok\"\nkey Escape\nwait 2\nscreenshot %s\n", shot.c_str());
    std::fclose(f);
    AppOptions options;
    options.headless = true;
    options.width = 200;
    options.height = 300;
    options.scriptFile = script;
    App app(options);
    ASSERT_TRUE(app.Init());
    UIObject& panel = app.Root().AddChild("panel");
    UIObject& ok = Box(panel, "ok", {50, 50, 100, 40});
    ok.AddComponent<Image>();
    int clicks = 0, backs = 0;
    ok.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    struct Back : Component {
        STEPLOG_COMPONENT(Back)
    public:
        int* n = nullptr;
        void Update() override {
            // Polled in every Update, so a count of 1 also shows that the key reads as pressed in
            // one frame alone.
            if (Input::BackKeyDown()) ++*n;
        }
    };
    panel.AddComponent<Back>().n = &backs;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(std::filesystem::exists(shot));
    // The script has no quit line, and its two waits ask for four frames, so a small total shows
    // that reaching its end stopped the app.
    EXPECT_LT(app.FramesRun(), 20u);
}

// taptext taps the label that reads the text and is shown: one scrolled out of its mask's view
// does not count, the next one does; a text not shown taps nothing.
TEST(Script, TapsTheLabelThatReadsATextWhereItIsShown) {
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    std::string script = (dir / ("steplog-taptext-" + std::to_string(::getpid()) + ".txt")).string();
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f, "wait 2\ntaptext \"Read 2\"\ntaptext \"Read 3\"\ntaptext \"Read 2\" 1\nwait 2\n");
    std::fclose(f);
    AppOptions options;
    options.headless = true;
    options.width = 200;
    options.height = 300;
    options.scriptFile = script;
    App app(options);
    ASSERT_TRUE(app.Init());
    UIObject& masked = Box(app.Root(), "masked", {0, 0, 200, 100});
    masked.AddComponent<RectMask>();
    int hidden = 0, shown = 0;
    auto button = [](UIObject& parent, const char* name, Rect at, int& clicks) {
        UIObject& b = Box(parent, name, at);
        b.AddComponent<Image>();
        b.AddComponent<Button>().onClick.AddListener([&clicks] { ++clicks; });
        b.AddComponent<Text>().SetText("Read 2");
    };
    // The mask reaches from y = 0 to 100 and this button starts at 150, so it is clipped away
    // although it is active and carries the matching text.
    button(masked, "outOfView", {20, 150, 100, 40}, hidden);
    button(app.Root(), "inView", {20, 200, 100, 40}, shown);
    EXPECT_EQ(app.Run(), 0);
    std::filesystem::remove(script);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(shown, 1);
}

}  // namespace
// A window left still draws nothing until something changes; a scripted tap is the frame's input
// as a platform's tap is, so the frame it changes is drawn (a journey's screenshots showed the
// picture browser's selection a few taps late).
TEST(Script, AStillWindowDrawsTheFrameAScriptedTapChanges) {
    // The final 0 keeps a driver that is already set; otherwise SDL's dummy driver lets the app
    // run with a window, not headless, where there is no display.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    std::string script = (dir / ("steplog-still-" + std::to_string(::getpid()) + ".txt")).string();
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f, "wait 10\ntapobj button\nwait 10\nquit\n");
    std::fclose(f);
    AppOptions options;
    options.width = 200;
    options.height = 300;
    options.scriptFile = script;
    App app(options);
    ASSERT_TRUE(app.Init());
    UIObject& button = Box(app.Root(), "button", {50, 50, 100, 100});
    button.AddComponent<Image>();
    // Box places a child relative to its parent's lower-left corner, so the mark appears at (50,
    // 50) on the screen.
    UIObject& mark = Box(button, "mark", {0, 0, 20, 20});
    mark.AddComponent<Image>();
    mark.SetActive(false);
    uint64_t drawnBefore = 0;
    button.AddComponent<Button>().onClick.AddListener([&] {
        // Read before the mark is shown, so a higher count after Run means that a frame was drawn
        // after the tap.
        drawnBefore = app.FramesDrawn();
        mark.SetActive(true);
    });
    EXPECT_EQ(app.Run(), 0);
    std::filesystem::remove(script);
    ASSERT_TRUE(mark.ActiveSelf());
    EXPECT_GT(app.FramesDrawn(), drawnBefore);
}

}  // namespace steplog
