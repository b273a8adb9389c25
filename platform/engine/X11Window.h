#pragma once
// Keeps the app alive when its X11 window is destroyed by someone else, so that it can write what
// is pending and end cleanly (see X11Window.cpp). Does nothing without X11.

#include <functional>

union SDL_Event;
struct SDL_Window;

namespace steplog {

// Once the window exists: errors about it no longer end the process, and a lost connection to
// the X server runs `onConnectionLost` (write what is pending) before the process ends.
void InstallX11WindowGuard(SDL_Window* window, std::function<void()> onConnectionLost);
// Whether the window is gone: an X request failed on it, or `event` (may be none) says it was
// destroyed.
bool X11WindowGone(const SDL_Event* event);
// After the window was destroyed and before the video system stops: takes in the errors still on
// their way while the guard holds.
void FlushX11Errors();

}  // namespace steplog
