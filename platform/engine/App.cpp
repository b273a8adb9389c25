#include "platform/engine/App.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <thread>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/engine/CanvasScaler.h"
#include "platform/engine/ComponentRunner.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Input.h"
#include "platform/engine/LayoutElement.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/RenderContext.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Script.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UIObject.h"
#include "platform/engine/X11Window.h"

namespace steplog {

void SetCurrentRenderer(SDL_Renderer* renderer);  // Texture.cpp
float X11ScreenDpi();                             // X11Dpi.cpp

namespace {
// Set by the first App constructed and cleared by that one's destructor; a second App leaves it
// alone.
App* g_app = nullptr;
// Seconds. The starting value serves code that asks before the first frame has measured one.
float g_deltaTime = 1.0f / 60;
double g_now = 0;
bool g_awake = false;  // something animates: run and draw the next frame
double g_wakeAt = 0;   // app time of the next timed change, 0 = none
uint64_t g_frameCount = 0;

// A stop asked for by a signal; the loop quits at the next frame, after writing what is pending.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    if (g_stopSignal) {
        // Asked twice: the player means it.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_stopSignal = signal;
}

// SIGTERM, SIGINT and SIGHUP end the loop like closing the window does, unless someone else
// (SDL's video system, the embedding program) already handles them.
void InstallStopSignals() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        if (current.sa_handler != SIG_DFL && current.sa_handler != OnStopSignal) continue;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

Key MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_a:
            return Key::A;
        case SDLK_c:
            return Key::C;
        case SDLK_v:
            return Key::V;
        case SDLK_x:
            return Key::X;
        case SDLK_z:
            return Key::Z;
        default:
            return Key::Unknown;
    }
}
}  // namespace

float Time::DeltaTime() {
    return g_deltaTime;
}
double Time::Now() {
    return g_now;
}
uint64_t Time::FrameCount() {
    return g_frameCount;
}

// RunFrame takes and clears the flag before it updates components, so a call made during an update
// draws the current frame and also keeps the next one awake.
void App::RequestFrame() {
    g_awake = true;
}

void App::RequestFrameAt(double appTime) {
    // One slot holds the earliest time: with 5.0 pending, a request for 7.0 is dropped and one for
    // 4.5 replaces it. RunFrame empties the slot when the time comes, so whoever wanted the later
    // moment has to ask again then.
    if (g_wakeAt <= 0 || appTime < g_wakeAt) g_wakeAt = appTime;
}

namespace {
// The display's dots per inch, or 0 when unknown. SDL asks the display's outputs; an X server
// without physical outputs (a virtual one, some remote desktops) answers through its screen's
// size in millimetres instead.
float DisplayDpi(int display) {
    float dpi = 0;
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0) return dpi;
    // -1 means not asked yet. An answer of 0 (unknown) is kept as well, so the X server isn't
    // asked again on later frames.
    static float x11Dpi = -1;
    if (x11Dpi < 0) x11Dpi = X11ScreenDpi();
    return x11Dpi;
}

// The launcher's icon on the window too (the window manager's _NET_WM_ICON on X11), from the
// resources; a window without it keeps the desktop's default.
void SetWindowIcon(SDL_Window* window) {
    const std::string file = (ResourcesDirectory() / "AppIcon" / "64x64.png").string();
    SDL_Surface* icon = IMG_Load(file.c_str());
    if (!icon) {
        LogWarning("No window icon: {0}", IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

struct WindowPlacement {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int width = 0, height = 0;
};

// The window at the design's size at the display's density (FitWindow: the scale capped so that
// the usable area holds the smallest window), cut to the display's usable area (the desktop's
// panels excluded) and centred in it so that no edge starts off screen.
WindowPlacement PlaceWindow(int unitsW, int unitsH) {
    WindowPlacement p;
    float density = 1;
    if (float dpi = DisplayDpi(0); dpi > 0) density = std::round(std::clamp(dpi / 96.0f, 1.0f, 4.0f) * 4) / 4;
    SDL_Rect usable{0, 0, 0, 0};
    int usableW = 0, usableH = 0;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // Room for the window manager's title bar and frame.
        SDL_Rect full{0, 0, 0, 0};
        int border = 0;
        if (SDL_GetDisplayBounds(0, &full) == 0 && usable.h == full.h) border = 32;
        usableW = usable.w;
        usableH = usable.h - border;
    }
    WindowFit fit = FitWindow(unitsW, unitsH, density, usableW, usableH);
    p.width = fit.width;
    p.height = fit.height;
    if (usableW > 0) {
        p.x = usable.x + std::max(0, (usable.w - p.width) / 2);
        p.y = usable.y + std::max(0, (usable.h - p.height) / 2);
    }
    return p;
}
}  // namespace

struct App::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless target
    UIObject* root = nullptr;
    UIObject* templates = nullptr;
    std::unique_ptr<Script> script;
    uint64_t layoutGeneration = 0;
    std::chrono::steady_clock::time_point lastFrame;
    bool ttf = false;
    bool video = false;
    std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();
    int pixelW = 0, pixelH = 0;
    int eventsThisFrame = 0;
    bool quiet = false;                  // the last frame had nothing to draw
    bool forceDraw = false;              // the window was resized, exposed or asked for a frame
    int minWindowW = 0, minWindowH = 0;  // the minimum size last given to the window
};

App::App(AppOptions options) : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    if (g_app)
        LogError("A second App was created; the first one stays current");
    else
        g_app = this;
}

App::~App() {
    if (impl_->root) NotifyQuitting();
    if (impl_->root) impl_->root->Destroy();
    UIObject::DestroyUnparented();
    Scheduler::Instance().Clear();
    Resources::CloseFontFaces();
    SetCurrentRenderer(nullptr);
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->surface) SDL_FreeSurface(impl_->surface);
    if (impl_->window) {
        SDL_DestroyWindow(impl_->window);
        FlushX11Errors();
    }
    if (impl_->ttf) TTF_Quit();
    IMG_Quit();
    if (impl_->video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (g_app == this) g_app = nullptr;
    EventSystem::Current().SetRoot(nullptr);
}

App* App::Current() {
    return g_app;
}

bool App::Init() {
    if (TTF_Init() != 0) {
        LogError("Cannot start the font renderer: {0}", TTF_GetError());
        return false;
    }
    impl_->ttf = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    ScreenInfo& screen = ScreenInfo::Current();
    if (options_.headless) {
        if (!MakeHeadlessSurface(options_.width, options_.height)) return false;
        screen.dpi = 0;
        screen.windowToPixels = options_.headlessScale;
    } else {
        SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            LogError("Cannot start the video system: {0}", SDL_GetError());
            return false;
        }
        impl_->video = true;
        // However dense the display, the window shows at least 360 x 480 units.
        screen.minWidthUnits = kMinWindowWidthUnits;
        screen.minHeightUnits = kMinWindowHeightUnits;
        WindowPlacement place = PlaceWindow(options_.width, options_.height);
        impl_->window = SDL_CreateWindow(options_.title.c_str(), place.x, place.y, place.width, place.height,
                                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!impl_->window) {
            LogError("Cannot open the window: {0}", SDL_GetError());
            return false;
        }
        SetWindowIcon(impl_->window);
        impl_->renderer =
            SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!impl_->renderer) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
        // The window destroyed by someone else (no window manager to ask first) quits as a close
        // does. After the renderer: an OpenGL renderer makes the X window anew.
        InstallX11WindowGuard(impl_->window, [this] { NotifyQuitting(); });
        SDL_StopTextInput();
    }
    if (!impl_->renderer) {
        LogError("Cannot create a renderer: {0}", SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
    SetCurrentRenderer(impl_->renderer);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(impl_->renderer, &info) == 0)
        LogInfo(
            "Renderer {0} ready in {1} s", info.name,
            FormatSeconds(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - impl_->created).count()));

    impl_->root = &UIObject::Create("Canvas");
    impl_->root->SetIsLiveRoot(true);
    RectTransform& rt = impl_->root->Transform();
    rt.SetAnchorMin({0, 0});
    rt.SetAnchorMax({1, 1});
    rt.SetOffsetMin({0, 0});
    rt.SetOffsetMax({0, 0});
    rt.SetPivot({0.5f, 0.5f});
    impl_->root->AddComponent<MyCanvasScaler>();
    impl_->templates = &impl_->root->AddChild("_templates");
    impl_->templates->SetActive(false);
    EventSystem::Current().SetRoot(impl_->root);
    if (!options_.scriptFile.empty())
        impl_->script = std::make_unique<Script>(Script::Load(options_.scriptFile));
    impl_->lastFrame = std::chrono::steady_clock::now();
    PollEvents();  // screen facts before the first frame
    // Until the root's scaler runs, one UI unit is one window coordinate.
    screen.unitScale = screen.windowToPixels > 0 ? screen.windowToPixels : 1;
    InstallStopSignals();
    return true;
}

bool App::ScriptFinished() const {
    return impl_->script && impl_->script->Done();
}

void App::NotifyPaused() {
    LogInfo("The app is paused");
    onPause.Raise();
}

void App::NotifyQuitting() {
    if (quittingNotified_) return;
    quittingNotified_ = true;
    onQuitting.Raise();
}

// Makes the new surface and renderer before dropping the old ones, so a failed resize leaves the
// previous pair working. The size is rounded: 401 units at scale 1.5 are 601.5, so 602 pixels.
bool App::MakeHeadlessSurface(int unitsW, int unitsH) {
    int w = std::max(1, static_cast<int>(unitsW * options_.headlessScale + 0.5f));
    int h = std::max(1, static_cast<int>(unitsH * options_.headlessScale + 0.5f));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        LogError("Cannot create the headless surface: {0}", SDL_GetError());
        return false;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        LogError("Cannot create a renderer: {0}", SDL_GetError());
        SDL_FreeSurface(surface);
        return false;
    }
    // Textures of the old renderer are dropped and made again on their next draw.
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    // After its renderer, which draws straight into this memory.
    if (impl_->surface) SDL_FreeSurface(impl_->surface);
    impl_->surface = surface;
    impl_->renderer = renderer;
    impl_->pixelW = w;
    impl_->pixelH = h;
    // Blend mode and current renderer must be set again for a renderer made by Resize. During Init
    // there is no root yet, and Init sets both itself.
    if (impl_->root) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SetCurrentRenderer(renderer);
    }
    return true;
}

// Takes UI units. With a window this only asks for the new size; the pixel size follows when
// ReadScreen next runs.
void App::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    options_.width = width;
    options_.height = height;
    if (impl_->window) {
        // Window coordinates per unit. At density 1.5 with one pixel per coordinate, 400 units
        // need 600; where the platform scales by 2 itself, density and ratio cancel out and 400
        // stay 400.
        float s = ScreenInfo::Current().density / std::max(0.01f, ScreenInfo::Current().windowToPixels);
        SDL_SetWindowSize(impl_->window, static_cast<int>(width * s + 0.5f),
                          static_cast<int>(height * s + 0.5f));
    } else if (impl_->surface) {
        MakeHeadlessSurface(width, height);
    }
}

// Valid only after Init succeeded, as is Templates().
UIObject& App::Root() {
    return *impl_->root;
}
UIObject& App::Templates() {
    return *impl_->templates;
}

void App::SetTargetFrameRate(int fps) {
    // RunFrame divides by this, so zero and negative rates fall back to 60.
    options_.targetFrameRate = fps > 0 ? fps : 60;
}

// 1200 pixels at 1.5 pixels per unit are 800 units.
Vec2 App::ScreenSizeUnits() const {
    float s = PixelsPerUnit();
    return {impl_->pixelW / s, impl_->pixelH / s};
}
int App::PixelWidth() const {
    return impl_->pixelW;
}
int App::PixelHeight() const {
    return impl_->pixelH;
}
float App::PixelsPerUnit() const {
    float s = ScreenInfo::Current().unitScale;
    // Callers divide by the result, so it is never zero or negative.
    return s > 0 ? s : 1;
}

Vec2 App::ScreenToWorld(Vec2 screen) const {
    // Screen units (y down) -> world units (y up), both in UI units.
    float unitsPerWindow = ScreenInfo::Current().windowToPixels / PixelsPerUnit();
    (void)unitsPerWindow;
    // Only y changes: on a screen 600 units high, 100 from the top becomes 500 from the bottom.
    return {screen.x, ScreenSizeUnits().y - screen.y};
}

// The same flip as ScreenToWorld, which is its own inverse.
Vec2 App::WorldToScreen(Vec2 world) const {
    return {world.x, ScreenSizeUnits().y - world.y};
}

namespace {
// A ratio of 2 gives 2 whatever the DPI says; a ratio of 1 at 120 dpi gives 1.25. The 1.01 lets a
// ratio that is off by a rounded pixel still count as unscaled.
float DensityOf(float windowToPixels, float dpi) {
    // Where the platform scales window coordinates itself (drawable larger than the window) that
    // ratio is the density; otherwise the display's DPI against 96 is. Quarter steps keep lines on
    // whole pixels at the common densities.
    float d =
        windowToPixels > 1.01f ? windowToPixels : (dpi > 0 ? std::clamp(dpi / 96.0f, 1.0f, 4.0f) : 1.0f);
    return std::max(0.25f, std::round(d * 4) / 4);
}
}  // namespace

void App::ReadScreen() {
    ScreenInfo& screen = ScreenInfo::Current();
    if (impl_->window) {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(impl_->window, &ww, &wh);
        SDL_GetRendererOutputSize(impl_->renderer, &pw, &ph);
        impl_->pixelW = pw;
        impl_->pixelH = ph;
        screen.windowToPixels = ww > 0 ? static_cast<float>(pw) / ww : 1;
        int display = SDL_GetWindowDisplayIndex(impl_->window);
        if (display >= 0) screen.dpi = DisplayDpi(display);
    }
    screen.density = impl_->window ? DensityOf(screen.windowToPixels, screen.dpi) : screen.windowToPixels;
    if (impl_->window) KeepMinimumWindowSize();
    bool changed = screen.pixelWidth != impl_->pixelW || screen.pixelHeight != impl_->pixelH;
    screen.pixelWidth = impl_->pixelW;
    screen.pixelHeight = impl_->pixelH;
    // The root's rectangle is the screen: a new size lays out again in this very frame, and the
    // root's scaler takes a new density at once (pointer positions are converted with it).
    if (changed) UIObject::MarkLayoutDirty();
    if (impl_->root)
        if (auto* scaler = impl_->root->GetComponent<MyCanvasScaler>()) scaler->Update();
}

void App::KeepMinimumWindowSize() {
    // The scale gives way down to one pixel per unit (or the display's own density, when lower)
    // to keep the window at least 360 x 480 units; the window itself keeps that much room at that
    // scale. A window manager refuses a smaller size by the hint; without one, the window is
    // given its minimum back.
    // A page's canvas is sized by the page.
    if (options_.hostPacesFrames) return;
    const ScreenInfo& screen = ScreenInfo::Current();
    float pixelsPerUnit = std::min(screen.density, 1.0f) / std::max(screen.windowToPixels, 0.01f);
    int minW = static_cast<int>(std::ceil(kMinWindowWidthUnits * pixelsPerUnit));
    int minH = static_cast<int>(std::ceil(kMinWindowHeightUnits * pixelsPerUnit));
    if (minW != impl_->minWindowW || minH != impl_->minWindowH) {
        impl_->minWindowW = minW;
        impl_->minWindowH = minH;
        SDL_SetWindowMinimumSize(impl_->window, minW, minH);
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    if ((w > 0 && w < minW) || (h > 0 && h < minH)) {
        LogInfo("The window keeps at least {0} x {1} units", kMinWindowWidthUnits, kMinWindowHeightUnits);
        SDL_SetWindowSize(impl_->window, std::max(w, minW), std::max(h, minH));
    }
}

void App::PollEvents() {
    // The events first: a resize among them must be seen before the size is read.
    if (impl_->window) DrainEvents();
    ReadScreen();
}

void App::DrainEvents() {
    ScreenInfo& screen = ScreenInfo::Current();

    // Window coordinates -> world units.
    auto toWorld = [&](float wx, float wy) {
        float s = screen.windowToPixels / PixelsPerUnit();
        return ScreenToWorld({wx * s, wy * s});
    };
    EventSystem& es = EventSystem::Current();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        ++impl_->eventsThisFrame;
        if (impl_->window && X11WindowGone(&ev)) quit_ = true;
        switch (ev.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                NotifyPaused();
                break;
            case SDL_DROPFILE:
                if (ev.drop.file) {
                    std::string path = ev.drop.file;
                    SDL_free(ev.drop.file);
                    InjectFileDrop(path);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                if (ev.button.button == SDL_BUTTON_LEFT)
                    es.PointerDown(-1, toWorld(ev.button.x, ev.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                if (ev.button.button == SDL_BUTTON_LEFT) es.PointerUp(-1, toWorld(ev.button.x, ev.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                es.PointerMove(-1, toWorld(ev.motion.x, ev.motion.y));
                break;
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                float dy = ev.wheel.preciseY;
                if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
                es.Wheel(toWorld(static_cast<float>(mx), static_cast<float>(my)), {ev.wheel.preciseX, dy});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Vec2 units = ScreenSizeUnits();
                Vec2 world = ScreenToWorld({ev.tfinger.x * units.x, ev.tfinger.y * units.y});
                int id = static_cast<int>(ev.tfinger.fingerId & 0x7fffffff);
                if (ev.type == SDL_FINGERDOWN)
                    es.PointerDown(id, world);
                else if (ev.type == SDL_FINGERMOTION)
                    es.PointerMove(id, world);
                else
                    es.PointerUp(id, world);
                Input::SetTouchCount(SDL_GetNumTouchFingers(ev.tfinger.touchId));
                break;
            }
            case SDL_KEYDOWN: {
                KeyEvent k;
                k.key = MapKey(ev.key.keysym.sym);
                k.mods.shift = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
                k.mods.ctrl = (ev.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
                k.mods.alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
                k.repeat = ev.key.repeat != 0;
                if (k.key != Key::Unknown) Input::PushKey(k);
                break;
            }
            case SDL_TEXTINPUT:
                Input::PushText(ev.text.text);
                Input::SetComposition("");
                break;
            case SDL_TEXTEDITING:
                Input::SetComposition(ev.edit.text);
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) es.CancelAll();
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED || ev.window.event == SDL_WINDOWEVENT_HIDDEN)
                    NotifyPaused();
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    ev.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                    // Pointer positions below are converted with the new size.
                    UIObject::MarkLayoutDirty();
                    ReadScreen();
                }
                break;
            default:
                break;
        }
    }
}

namespace {
// Lists a parent's components before its children's, leaving out inactive branches. The object's
// id goes along because the bare pointer can't be checked once its owner is gone.
void CollectLive(UIObject& o, std::vector<std::pair<uint64_t, Component*>>& out) {
    if (!o.ActiveSelf()) return;
    for (auto& c : o.Components())
        if (c->Enabled()) out.push_back({o.Id(), c.get()});
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectLive(*o.Child(i), out);
}

// Finds the object by id, then compares addresses; `c` is dereferenced only once its owner still
// lists it, so a destroyed component is never touched.
bool StillThere(uint64_t objectId, Component* c) {
    UIObject* o = UIObject::FindById(objectId);
    if (!o || !o->ActiveInHierarchy()) return false;
    for (auto& owned : o->Components())
        if (owned.get() == c) return c->Enabled();
    return false;
}
}  // namespace

void App::UpdateComponents() {
    // Static to reuse its memory from frame to frame.
    static std::vector<std::pair<uint64_t, Component*>> live;
    live.clear();
    CollectLive(*impl_->root, live);
    // Entries are re-checked only once something changed the tree since the list was made.
    uint64_t generation = UIObject::StructureGeneration();
    auto valid = [&](uint64_t id, Component* c) {
        return UIObject::StructureGeneration() == generation || StillThere(id, c);
    };
    for (size_t i = 0; i < live.size(); ++i) {
        auto [id, c] = live[i];
        if (!valid(id, c)) continue;
        if (!ComponentRunner::Started(*c)) {
            ComponentRunner::MarkStarted(*c);
            c->Start();
            // Start may have destroyed or disabled this very component, or its object.
            if (!valid(id, c)) continue;
        }
        c->Update();
    }
    // Tasks and tweens run between the two passes, so LateUpdate sees this frame's final values.
    Scheduler::Instance().StepAll();
    Tweens::Advance(g_deltaTime);
    live.clear();
    CollectLive(*impl_->root, live);
    generation = UIObject::StructureGeneration();
    for (size_t i = 0; i < live.size(); ++i) {
        auto [id, c] = live[i];
        // Components that appeared during this frame have not started, so they wait for their
        // first Update.
        if (valid(id, c) && ComponentRunner::Started(*c)) c->LateUpdate();
    }
}

void App::UpdateLayout() {
    if (impl_->layoutGeneration == UIObject::LayoutGeneration()) return;
    RunLayout(*impl_->root);
    // Read after the layout, so marks set by the layout pass itself don't cause another one next
    // frame.
    impl_->layoutGeneration = UIObject::LayoutGeneration();
}

namespace {
// Draws an object, then its children in order, so later siblings and deeper objects lie on top.
void DrawTree(UIObject& o, const Affine2D& parentToPixels, const Rect& parentRect, RenderContext& ctx) {
    if (!o.ActiveSelf()) return;
    const RectTransform& t = o.Transform();
    Rect r = t.LocalRectIn(parentRect);
    Affine2D toPixels = parentToPixels * t.LocalToParent(parentRect);
    // Bounds in pixels for culling against the clip.
    Vec2 c0 = toPixels.Apply(r.Min()), c1 = toPixels.Apply(r.Max());
    // All four corners count, because under a rotation any of them can be the outermost.
    Vec2 c2 = toPixels.Apply({r.XMin(), r.YMax()}), c3 = toPixels.Apply({r.XMax(), r.YMin()});
    Vec2 mn{std::min({c0.x, c1.x, c2.x, c3.x}), std::min({c0.y, c1.y, c2.y, c3.y})};
    Vec2 mx{std::max({c0.x, c1.x, c2.x, c3.x}), std::max({c0.y, c1.y, c2.y, c3.y})};
    // A small margin keeps soft edges and glyph overhangs of objects at the clip's border.
    Rect grown = Rect::FromMinMax(mn - Vec2{3, 3}, mx + Vec2{3, 3});
    bool clip = false;
    // Hides only this object's own graphic. Children may reach outside their parent, so they are
    // still visited and tested for themselves.
    bool visible = ctx.IsVisiblePixels(grown);
    for (auto& c : o.Components()) {
        if (!c->Enabled()) continue;
        const Component::Roles& roles = c->GetRoles();
        if (roles.graphic && visible)
            roles.graphic->Draw(ctx, toPixels);
        else if (roles.mask)
            clip = true;
    }
    if (clip) {
        float s = ctx.Scale(), H = static_cast<float>(ctx.PixelHeight());
        // Pixels count y downwards and the clip takes world units upwards, so top and bottom swap:
        // with H 600 and scale 2, pixels 100 to 300 become 150 to 250.
        Rect world = Rect::FromMinMax({mn.x / s, (H - mx.y) / s}, {mx.x / s, (H - mn.y) / s});
        ctx.PushClip(world);
        // Nothing below can show, so the branch is skipped, after a pop that keeps the clip stack
        // balanced.
        if (ctx.CurrentClip().width <= 0 || ctx.CurrentClip().height <= 0) {
            ctx.PopClip();
            return;
        }
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) DrawTree(*o.Child(i), toPixels, r, ctx);
    if (clip) ctx.PopClip();
}
}  // namespace

void App::Render() {
    SDL_Renderer* r = impl_->renderer;
    SDL_RenderSetClipRect(r, nullptr);
    // Clamps and rounds to the nearest step: 0.5 becomes 128.
    auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    SDL_SetRenderDrawColor(r, byte(clearColor_.r), byte(clearColor_.g), byte(clearColor_.b), 0xFF);
    SDL_RenderClear(r);
    RenderContext ctx(r, impl_->pixelW, impl_->pixelH, PixelsPerUnit());
    Rect screen = impl_->root->Transform().ParentRect();
    DrawTree(*impl_->root, ctx.WorldToPixels(), screen, ctx);
    lastDrawCalls_ = ctx.FrameStats().drawCalls;
    SDL_RenderPresent(r);
}

void App::PresentStartFrame() {
    if (!impl_->root) return;
    g_deltaTime = 0;
    ReadScreen();
    UpdateComponents();
    UpdateLayout();
    Render();
    if (++framesDrawn_ > 1) return;
    LogInfo("Start frame presented {0} s after start",
            FormatSeconds(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - impl_->created).count()));
}

void App::ShowStartFrameUntil(const std::function<bool(std::chrono::milliseconds timeout)>& done) {
    using namespace std::chrono_literals;
    while (!done(impl_->window ? 10ms : 1000ms)) {
        if (!impl_->window) continue;
        SDL_PumpEvents();
        SDL_Event ev;
        bool redraw = false;
        while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
            uint8_t e = ev.window.event;
            if (e == SDL_WINDOWEVENT_SIZE_CHANGED || e == SDL_WINDOWEVENT_DISPLAY_CHANGED ||
                e == SDL_WINDOWEVENT_EXPOSED || e == SDL_WINDOWEVENT_SHOWN)
                redraw = true;
            if (e == SDL_WINDOWEVENT_SIZE_CHANGED || e == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                UIObject::MarkLayoutDirty();
        }
        if (redraw) PresentStartFrame();
    }
    // The first frame draws in full, whatever the start frame left.
    impl_->forceDraw = true;
    UIObject::MarkLayoutDirty();
}

bool App::RunFrame() {
    if (!impl_->root) return false;
    auto start = std::chrono::steady_clock::now();
    if (options_.headless) {
        g_deltaTime = 1.0f / static_cast<float>(options_.targetFrameRate);
    } else {
        g_deltaTime = std::min(0.1f, std::chrono::duration<float>(start - impl_->lastFrame).count());
    }
    impl_->lastFrame = start;
    g_now += g_deltaTime;
    ++g_frameCount;
    if (g_stopSignal) {
        LogInfo("Stopping on signal {0}", static_cast<int>(g_stopSignal));
        quit_ = true;
        return false;
    }
    Input::BeginFrame();
    impl_->eventsThisFrame = 0;
    PollEvents();
    if (impl_->script && !impl_->script->Done()) impl_->script->Step(*this);
    Input::CommitPending();
    bool wokenByTimer = g_wakeAt > 0 && g_now >= g_wakeAt;
    if (wokenByTimer) g_wakeAt = 0;
    bool awake = g_awake;
    g_awake = false;
    uint64_t layoutBefore = UIObject::LayoutGeneration(), structureBefore = UIObject::StructureGeneration();
    UpdateComponents();
    UpdateLayout();
    // A frame in which nothing arrived, ran, moved or changed draws nothing: the last frame on
    // screen is still true. Animations, scrolling and tasks keep the loop awake.
    bool active = frames_ == 0 || options_.headless || impl_->eventsThisFrame > 0 || awake || g_awake ||
                  wokenByTimer || impl_->forceDraw || Scheduler::Instance().ActiveCount() > 0 ||
                  Tweens::Count() > 0 || UIObject::LayoutGeneration() != layoutBefore ||
                  UIObject::StructureGeneration() != structureBefore;
    impl_->forceDraw = false;
    if (active) {
        Render();
        ++framesDrawn_;
    }
    impl_->quiet = !active && !g_awake;
    if (frames_ == 0)
        LogInfo(
            "First frame presented {0} s after start",
            FormatSeconds(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - impl_->created).count()));
    ++frames_;
    if (options_.frames && static_cast<int>(frames_) >= *options_.frames) quit_ = true;
    if (options_.headless && impl_->script && impl_->script->Done() && !options_.frames) quit_ = true;
    if (!options_.headless && !options_.hostPacesFrames) {
        auto frameTime = std::chrono::duration<double>(1.0 / options_.targetFrameRate);
        auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed < frameTime) std::this_thread::sleep_for(frameTime - elapsed);
        // Still: sleep until an event comes, or until a component's next timed change (a caret's
        // blink). Runs that count frames or replay a script keep the frame rate.
        if (impl_->quiet && !quit_ && !options_.frames && !impl_->script) {
            int timeoutMs = 1000;
            if (g_wakeAt > 0)
                timeoutMs = std::clamp(static_cast<int>((g_wakeAt - g_now) * 1000 + 1), 1, timeoutMs);
            auto before = std::chrono::steady_clock::now();
            SDL_WaitEventTimeout(nullptr, timeoutMs);
            // App time runs on while the window sleeps.
            g_now += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
            impl_->lastFrame = std::chrono::steady_clock::now();
        }
    }
    return !quit_;
}

int App::Run() {
    if (options_.headless && !impl_->script && !options_.frames) options_.frames = 1;
    while (RunFrame()) {
    }
    NotifyQuitting();
    if (!options_.screenshotFile.empty() && !SaveScreenshot(options_.screenshotFile)) return 1;
    return 0;
}

// Gives RGBA bytes, top row first, or an empty image when there is no renderer.
PixelImage App::ReadPixels() const {
    PixelImage image;
    if (impl_->surface) {
        SDL_Surface* s = impl_->surface;
        image.width = s->w;
        image.height = s->h;
        image.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
        SDL_LockSurface(s);
        // Row by row, since the surface's pitch may be larger than width times 4.
        for (int y = 0; y < s->h; ++y)
            std::memcpy(&image.rgba[static_cast<size_t>(y) * s->w * 4],
                        static_cast<uint8_t*>(s->pixels) + y * s->pitch, static_cast<size_t>(s->w) * 4);
        SDL_UnlockSurface(s);
        // Sets each alpha byte to opaque: blending leaves values there that would make parts of a
        // saved picture transparent.
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        return image;
    }
    if (!impl_->renderer) return image;
    image.width = impl_->pixelW;
    image.height = impl_->pixelH;
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                         image.width * 4);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

bool App::SaveScreenshot(const std::string& path) const {
    PixelImage image = ReadPixels();
    if (!SavePng(image, path)) return false;
    LogInfo("Screenshot saved to {0}", path);
    return true;
}

// --- Injection
// Injected input counts as the frame's events, as the platform's would: the frame it changes is
// drawn (a window left still would keep showing the frame before it).

void App::InjectPointerDown(Vec2 screen, int pointerId) {
    ++impl_->eventsThisFrame;
    EventSystem::Current().PointerDown(pointerId, ScreenToWorld(screen));
}
void App::InjectPointerMove(Vec2 screen, int pointerId) {
    ++impl_->eventsThisFrame;
    EventSystem::Current().PointerMove(pointerId, ScreenToWorld(screen));
}
void App::InjectPointerUp(Vec2 screen, int pointerId) {
    ++impl_->eventsThisFrame;
    EventSystem::Current().PointerUp(pointerId, ScreenToWorld(screen));
}
void App::InjectWheel(Vec2 screen, float notchesY) {
    ++impl_->eventsThisFrame;
    EventSystem::Current().Wheel(ScreenToWorld(screen), {0, notchesY});
}
void App::InjectKey(int key, bool shift, bool ctrl) {
    ++impl_->eventsThisFrame;
    KeyEvent k;
    k.key = static_cast<Key>(key);
    k.mods.shift = shift;
    k.mods.ctrl = ctrl;
    Input::PushKey(k);
}
void App::InjectText(const std::string& utf8) {
    ++impl_->eventsThisFrame;
    Input::PushText(utf8);
}
void App::InjectFileDrop(const std::string& path) {
    ++impl_->eventsThisFrame;
    if (onFileDropped) onFileDropped(path);
}

}  // namespace steplog
