#pragma once
// The in-process test harness: a headless App (software rendering into memory, fixed frame
// time) with helpers that drive real input through the event system and read back frames.
//   Harness h;                        // 414 x 896 units, scale 1
//   auto& button = h.Root().AddChild("ok"); ... ;
//   h.Tap(button);                    // press + release on the object's centre, frames run
//   h.Drag({200, 600}, {200, 300});   // screen units from the top-left
//   h.Key(Key::Escape); h.Type("héllo"); h.Frames(3);
//   h.Screenshot("out.png");
// Sets SDL_VIDEODRIVER=dummy when nothing else is set. Only one Harness (App) at a time.

#include <string>

#include "platform/engine/App.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Input.h"

namespace steplog {

class UIObject;

class Harness {
public:
    explicit Harness(int width = 414, int height = 896, float scale = 1);
    ~Harness();

    App& GetApp() { return *app_; }
    UIObject& Root();
    // Runs n frames.
    void Frames(int n = 1);
    // Runs the layout now (without a frame).
    void Layout();
    // Resizes the screen to a size in UI units and runs one frame at it.
    void Resize(int width, int height);

    // --- Pointer, in screen units from the top-left (y down)
    void Tap(Vec2 screen);
    void Tap(const UIObject& object);  // the centre of its rectangle
    void Down(Vec2 screen, int pointerId = -1);
    void Move(Vec2 screen, int pointerId = -1);
    void Up(Vec2 screen, int pointerId = -1);
    // Press at `from`, move to `to` over `frames` frames, release (inertia frames not included).
    void Drag(Vec2 from, Vec2 to, int frames = 10);
    void Wheel(Vec2 screen, float notches);
    Vec2 CenterOf(const UIObject& object) const;  // screen units

    // --- Keyboard
    void Key(steplog::Key key, bool shift = false, bool ctrl = false);
    void Type(const std::string& utf8);

    // --- Frames
    PixelImage Capture();
    bool Screenshot(const std::string& path);

private:
    std::unique_ptr<App> app_;
};

}  // namespace steplog
