/*
 * Runs an App without a window and drives it with injected input. Down, Move and Up only inject,
 * so the caller decides when a frame runs; the other input helpers run frames themselves.
 */
#include "platform/engine/Harness.h"

#include <cstdlib>

#include "platform/engine/UIObject.h"

namespace steplog {

Harness::Harness(int width, int height, float scale) {
    // The last argument 0 keeps a driver already set in the environment. Both must be in place
    // before SDL starts video and audio, which is when it reads them.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    AppOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    options.headlessScale = scale;
    app_ = std::make_unique<App>(options);
    app_->Init();
    app_->UpdateLayout();
}

Harness::~Harness() = default;

UIObject& Harness::Root() {
    return app_->Root();
}

void Harness::Frames(int n) {
    for (int i = 0; i < n; ++i) app_->RunFrame();
}

void Harness::Resize(int width, int height) {
    app_->Resize(width, height);
    Frames(1);
}

void Harness::Layout() {
    app_->UpdateLayout();
}

Vec2 Harness::CenterOf(const UIObject& object) const {
    // Lays out first, so that changes made since the last frame count in the position.
    app_->UpdateLayout();
    return app_->WorldToScreen(object.Transform().WorldRect().Center());
}

void Harness::Tap(Vec2 screen) {
    Down(screen);
    Frames(1);
    Up(screen);
    Frames(1);
}

void Harness::Tap(const UIObject& object) {
    Tap(CenterOf(object));
}

void Harness::Down(Vec2 screen, int pointerId) {
    app_->InjectPointerDown(screen, pointerId);
}
void Harness::Move(Vec2 screen, int pointerId) {
    app_->InjectPointerMove(screen, pointerId);
}
void Harness::Up(Vec2 screen, int pointerId) {
    app_->InjectPointerUp(screen, pointerId);
}

void Harness::Drag(Vec2 from, Vec2 to, int frames) {
    // At least one step, which also avoids dividing by zero below. From y 600 to 300 in 10 frames
    // the moves land on 570, 540 and so on down to 300; with press and release, 12 frames run.
    frames = std::max(1, frames);
    Down(from);
    Frames(1);
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / frames;
        Move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        Frames(1);
    }
    Up(to);
    Frames(1);
}

void Harness::Wheel(Vec2 screen, float notches) {
    app_->InjectWheel(screen, notches);
    Frames(1);
}

void Harness::Key(steplog::Key key, bool shift, bool ctrl) {
    app_->InjectKey(static_cast<int>(key), shift, ctrl);
    Frames(1);
}

void Harness::Type(const std::string& utf8) {
    app_->InjectText(utf8);
    Frames(1);
}

PixelImage Harness::Capture() {
    return app_->ReadPixels();
}

bool Harness::Screenshot(const std::string& path) {
    return app_->SaveScreenshot(path);
}

}  // namespace steplog
