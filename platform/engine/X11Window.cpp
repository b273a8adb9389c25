// The app's X11 window vanishing under it: destroyed by another client (`xdotool windowclose`, a
// window manager that died) or the connection to the X server lost. Xlib's answer to the errors
// that follow is to end the process at once, losing what is not saved; here the window's own
// errors only tell the loop to quit (which writes what is pending), and a lost connection writes
// what is pending before the process ends.

#include "platform/engine/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <utility>

#if defined(STEPLOG_HAS_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#define STEPLOG_X11_GUARD 1
#endif

namespace steplog {

#ifdef STEPLOG_X11_GUARD
namespace {

std::atomic<unsigned long> g_window{0};
Display* g_display = nullptr;
std::atomic<bool> g_gone{false};
int (*g_previousHandler)(Display*, XErrorEvent*) = nullptr;
std::function<void()> g_onConnectionLost;

int OnXError(Display* display, XErrorEvent* error) {
    const bool ours = g_window != 0 && error->resourceid == g_window;
    if (ours && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        g_gone = true;
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

int OnXIOError(Display*) {
    // Nothing may talk to the server any more: write what is pending and end.
    static bool once = false;
    if (!once) {
        once = true;
        if (g_onConnectionLost) g_onConnectionLost();
    }
    _exit(0);
}

}  // namespace

void InstallX11WindowGuard(SDL_Window* window, std::function<void()> onConnectionLost) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    g_window = info.info.x11.window;
    g_display = info.info.x11.display;
    g_onConnectionLost = std::move(onConnectionLost);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(OnXError);
    if (previous != OnXError) g_previousHandler = previous;
    XSetIOErrorHandler(OnXIOError);
    // The window's DestroyNotify arrives as a window-manager event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool X11WindowGone(const SDL_Event* event) {
    if (event && event->type == SDL_SYSWMEVENT && event->syswm.msg &&
        event->syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event->syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && g_window != 0 && x.xdestroywindow.window == g_window) g_gone = true;
    }
    return g_gone;
}

void FlushX11Errors() {
    // SDL puts Xlib's own handler back before it closes the display, which would then end the
    // process for the errors the window's destruction left on the way.
    if (g_display && g_gone) XSync(g_display, False);
}

#else

void InstallX11WindowGuard(SDL_Window*, std::function<void()>) {}
void FlushX11Errors() {}
bool X11WindowGone(const SDL_Event*) {
    return false;
}

#endif

}  // namespace steplog
