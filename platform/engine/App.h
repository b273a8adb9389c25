#pragma once
// The app loop. One App per process runs the UI root: each frame it
//   1. reads input (SDL events, or the script in headless runs) into the event system and Input;
//   2. runs Start/Update of the components, then the scheduler's tasks, the tweens and
//      LateUpdate;
//   3. runs the layout pass when something changed;
//   4. draws the tree and presents it, then waits for the target frame rate (window runs only);
//      a window with nothing new to draw skips drawing and sleeps until the next event.
// Headless runs draw with SDL's software renderer into memory: no display needed, and time
// advances by exactly 1/targetFrameRate per frame, so runs are repeatable.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Color.h"
#include "platform/base/Event.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Texture.h"

namespace steplog {

class UIObject;
class Script;

struct AppOptions {
    std::string title = "Steplog";
    int width = 414;  // window size in UI units (window coordinates)
    int height = 896;
    bool headless = false;
    float headlessScale = 1;  // pixels per UI unit of the headless surface
    int targetFrameRate = 60;
    std::optional<int> frames;   // stop after this many frames
    std::string scriptFile;      // replay input from this file
    std::string screenshotFile;  // save the last frame as PNG on exit
    // The host calls RunFrame once per display frame (a browser's animation frames): the app never
    // sleeps or waits for events itself.
    bool hostPacesFrames = false;
};

// Frame time, read by components.
class Time {
public:
    static float DeltaTime();  // seconds since the last frame
    static double Now();       // seconds of app time since start
    static uint64_t FrameCount();
};

class App {
public:
    explicit App(AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The running app, or none.
    static App* Current();
    // Opens the window (or the headless surface). False (logged) when SDL cannot start.
    bool Init();
    const AppOptions& Options() const { return options_; }

    // The UI root (the screen's canvas, named "Canvas") and its hidden "_templates" container.
    UIObject& Root();
    UIObject& Templates();

    // Resizes the window (or the headless surface) to a size in UI units; the next frame lays out
    // and draws at it.
    void Resize(int width, int height);

    void SetTargetFrameRate(int fps);
    int TargetFrameRate() const { return options_.targetFrameRate; }
    // Screen size in UI units and pixels.
    Vec2 ScreenSizeUnits() const;
    int PixelWidth() const;
    int PixelHeight() const;
    float PixelsPerUnit() const;

    // Before the first frame, while the app is still being loaded: draws what is under the root now
    // (its components started and updated) and presents it. No input is read and no frame is
    // counted: input waits in the window's queue for the first frame.
    void PresentStartFrame();
    // Keeps the start frame up until `done(timeout)` is true: the window's own events only (a new
    // size or an expose draws it again); input stays queued for the first frame, and so do a close
    // or a stop signal, which the first frame then handles as always.
    void ShowStartFrameUntil(const std::function<bool(std::chrono::milliseconds timeout)>& done);

    // One frame; false once quitting was asked for (window closed, Quit, frames reached).
    bool RunFrame();
    // Frames until quitting; saves the screenshot if one was asked for. Returns the exit code.
    int Run();
    void Quit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }
    // A script was given and every command of it has run.
    bool ScriptFinished() const;

    // Raised when the app is paused (the window minimised or hidden; sent to the background on a
    // phone) and once before it stops (window closed; SIGTERM, SIGINT or SIGHUP; Quit; the frame
    // count reached; the App destroyed): the moments to write whatever is not written yet. They
    // run on the main thread between frames. A second SIGINT or SIGTERM while stopping ends the
    // process at once.
    Event<> onPause;
    Event<> onQuitting;
    void NotifyPaused();
    // Raises onQuitting unless it was raised already.
    void NotifyQuitting();

    // The last presented frame.
    PixelImage ReadPixels() const;
    bool SaveScreenshot(const std::string& path) const;

    // The colour the frame is cleared to before drawing (the app background by default).
    void SetClearColor(Color color) { clearColor_ = color; }

    // Runs the layout pass now if something changed.
    void UpdateLayout();

    // --- Input injection (scripts and tests). Positions in UI units from the window's top-left,
    // y down, as a person reads the screen.
    void InjectPointerDown(Vec2 screen, int pointerId = -1);
    void InjectPointerMove(Vec2 screen, int pointerId = -1);
    void InjectPointerUp(Vec2 screen, int pointerId = -1);
    void InjectWheel(Vec2 screen, float notchesY);
    void InjectKey(int key, bool shift = false, bool ctrl = false);  // steplog::Key as int
    void InjectText(const std::string& utf8);
    // A file dropped on the window (scripts and tests; the window's drop events land here too).
    void InjectFileDrop(const std::string& path);
    // Called with the path of every file dropped on the window.
    std::function<void(const std::string& path)> onFileDropped;
    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec2 world) const;

    // The window draws only when something changed and sleeps on events otherwise. Components
    // that animate ask for the next frame from their Update (a moving scroll view, a colour
    // fade); RequestFrameAt wakes the loop at a moment of app time (Time::Now) without input.
    static void RequestFrame();
    static void RequestFrameAt(double appTime);
    // Frames drawn since start (frames with nothing new are not drawn).
    uint64_t FramesDrawn() const { return framesDrawn_; }

    // Draw statistics of the last frame.
    int LastFrameDrawCalls() const { return lastDrawCalls_; }
    uint64_t FramesRun() const { return frames_; }

    struct Impl;

private:
    void PollEvents();
    void DrainEvents();
    void ReadScreen();
    void KeepMinimumWindowSize();
    bool MakeHeadlessSurface(int unitsW, int unitsH);
    void UpdateComponents();
    void Render();

    AppOptions options_;
    std::unique_ptr<Impl> impl_;
    bool quit_ = false;
    bool quittingNotified_ = false;
    uint64_t frames_ = 0;
    uint64_t framesDrawn_ = 0;
    int lastDrawCalls_ = 0;
    Color clearColor_{0x2B / 255.0f, 0x2F / 255.0f, 0x36 / 255.0f, 1};
};

}  // namespace steplog
