// The X server's screen resolution from its size in millimetres (Xvfb's -dpi, a desktop's
// configured DPI); 0 without X11 or a display.

#ifdef STEPLOG_HAS_X11
#include <X11/Xlib.h>
#endif

namespace steplog {

float X11ScreenDpi() {
#ifdef STEPLOG_HAS_X11
    float dpi = 0;
    if (Display* d = XOpenDisplay(nullptr)) {
        int s = DefaultScreen(d);
        if (DisplayWidthMM(d, s) > 0) dpi = DisplayWidth(d, s) * 25.4f / DisplayWidthMM(d, s);
        XCloseDisplay(d);
    }
    return dpi;
#else
    return 0;
#endif
}

}  // namespace steplog
