// steplog in a browser: the same app as the desktop's, driven by the page's animation frames. The
// page (web/index.html, web/steplog-web.js) mounts the data folder from IndexedDB before this
// starts, flushes it back whenever a file was written, and hands picked photos in.

#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/devices/picker/ImagePicker.h"
#include "platform/devices/savedgames/BackupSettings.h"
#include "platform/engine/App.h"
#include "platform/engine/CanvasScaler.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Text.h"
#include "platform/engine/UIObject.h"
#include "shell/AppPanels.h"

namespace {

using namespace steplog;

// Folders of the page's file system: the resources are packaged with the app, the data folder is
// the one kept in IndexedDB.
constexpr const char* kResources = "/resources";
constexpr const char* kData = "/data";

// A file of the site, fetched synchronously (only worker threads may): its length and a malloc'd
// copy of its bytes in *data, or -1.
EM_JS(int, FetchSiteFile, (const char* url, void** data), {
    try {
        var request = new XMLHttpRequest();
        request.open("GET", UTF8ToString(url), false);
        request.responseType = "arraybuffer";
        request.send(null);
        if (request.status != 200 || !request.response) return -1;
        var bytes = new Uint8Array(request.response);
        var p = _malloc(bytes.length);
        if (!p) return -1;
        if (wasmMemory.buffer != HEAPU8.buffer) updateGlobalBufferAndViews(wasmMemory.buffer);
        HEAPU8.set(bytes, p);
        HEAP32[data >> 2] = p;
        return bytes.length;
    } catch (e) {
        return -1;
    }
});

std::string UrlPath(std::string_view path) {
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Banners are not packaged with the app: the banner loader's thread fetches each one from the site
// the first time a list shows it (the service worker keeps it for later visits and offline).
bool FetchResourceFromSite(const std::filesystem::path& file) {
    if (emscripten_is_main_runtime_thread()) return false;  // the page's thread never waits
    std::string relative = file.lexically_relative(kResources).generic_string();
    if (relative.empty() || relative.starts_with("..")) return false;
    void* data = nullptr;
    int length = FetchSiteFile(("resources/" + UrlPath(relative)).c_str(), &data);
    if (length < 0) return false;
    std::string bytes(static_cast<const char*>(data), static_cast<size_t>(length));
    std::free(data);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// On the page's thread: a file of the data folder was written or removed (`path`, malloc'd, is
// the page's to free).
EM_JS(void, TellPageDataChanged, (char* path), { Module.steplogDataChanged(path); });

// How long the app's last frames took on the page's thread, for the browser benchmark.
std::vector<float>& FrameTimes() {
    static std::vector<float> times;
    return times;
}

// The page's keyboard field follows the app's text input: focused while a field edits (a phone
// shows its keyboard then), let go when the editing ends.
EM_JS(void, TellPageTextInput, (int active), { Module.steplogTextInput(!!active); });

// A replayed script (the page's "?script=NAME") ends the run as a headless desktop run ends: at
// its "quit" or its last command. The app says it is quitting (what is being edited is kept), and
// the page hears of it.
bool& Scripted() {
    static bool scripted = false;
    return scripted;
}
EM_JS(void, TellPageScriptEnded, (), {
    if (Module.steplogScriptEnded) Module.steplogScriptEnded();
});

void Frame(void* appPointer) {
    double start = emscripten_get_now();
    App& app = *static_cast<App*>(appPointer);
    const bool running = app.RunFrame();
    if (Scripted() && (!running || app.ScriptFinished())) {
        app.NotifyQuitting();
        LogInfo("The script has ended after {0} frames", Time::FrameCount());
        emscripten_cancel_main_loop();
        TellPageScriptEnded();
        return;
    }
    static bool textInput = false;
    if (Input::TextInputActive() != textInput) {
        textInput = !textInput;
        TellPageTextInput(textInput);
    }
    auto& times = FrameTimes();
    if (times.size() >= 4096) times.erase(times.begin(), times.begin() + 2048);
    times.push_back(static_cast<float>(emscripten_get_now() - start));
}

}  // namespace

extern "C" {

// A photo the player picked through the page's file input, written by the page to `path`.
EMSCRIPTEN_KEEPALIVE void steplog_photo_picked(const char* path) {
    GalleryItemObject item;
    item.path = path;
    Koi::getInstance().KoiGallery_PickDone(item.ToJson());
}

// The centre of the object at `path` below the UI root in the page's coordinates (CSS pixels from
// the canvas's top-left corner), as "X Y", or "" when there is none: how the browser tests find
// what to click with the real mouse.
EMSCRIPTEN_KEEPALIVE const char* steplog_object_centre(const char* path) {
    static std::string answer;
    answer.clear();
    App* app = App::Current();
    UIObject* o = app ? app->Root().Find(path) : nullptr;
    if (!o || !o->ActiveInHierarchy()) return answer.c_str();
    Vec2 units = app->WorldToScreen(o->Transform().WorldRect().Center());
    float toWindow = app->PixelsPerUnit() / std::max(0.01f, ScreenInfo::Current().windowToPixels);
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f", units.x * toWindow, units.y * toWindow);
    answer = text;
    return answer.c_str();
}

// The paths (below the UI root, as steplog_object_centre takes them) of the shown objects named
// `name`, one a line: how the browser tests find an object whose place in the tree they do not
// spell out.
EMSCRIPTEN_KEEPALIVE const char* steplog_object_paths(const char* name) {
    static std::string answer;
    answer.clear();
    App* app = App::Current();
    if (!app) return answer.c_str();
    std::string_view wanted(name);
    auto visit = [&](auto& self, const UIObject& o, const std::string& path) -> void {
        for (size_t i = 0; i < o.ChildCount(); ++i) {
            const UIObject* child = o.Child(i);
            if (!child || !child->ActiveInHierarchy()) continue;
            std::string childPath = path.empty() ? child->Name() : path + "/" + child->Name();
            if (child->Name() == wanted) answer += childPath + "\n";
            self(self, *child, childPath);
        }
    };
    visit(visit, app->Root(), "");
    return answer.c_str();
}

// The frames run since the last call: "COUNT MEDIAN P90 MAX" (milliseconds the app took per
// frame).
EMSCRIPTEN_KEEPALIVE const char* steplog_frame_times() {
    static std::string answer;
    std::vector<float> times;
    times.swap(FrameTimes());
    std::sort(times.begin(), times.end());
    char text[64];
    std::snprintf(text, sizeof text, "%zu %.2f %.2f %.2f", times.size(),
                  times.empty() ? 0.0 : times[times.size() / 2],
                  times.empty() ? 0.0 : times[times.size() * 9 / 10], times.empty() ? 0.0 : times.back());
    answer = text;
    return answer.c_str();
}

// The text the object at `path` shows (its own or its first descendant's label), or "".
EMSCRIPTEN_KEEPALIVE const char* steplog_object_text(const char* path) {
    static std::string answer;
    answer.clear();
    App* app = App::Current();
    UIObject* o = app ? app->Root().Find(path) : nullptr;
    Text* text = o ? o->GetComponent<Text>() : nullptr;
    if (o && !text) text = o->GetComponentInChildren<Text>();
    if (text) answer = text->GetText();
    return answer.c_str();
}

// Text from the page's keyboard field (a phone's soft keyboard or an input method sends `input`
// and composition events, not the key presses SDL reads), handed to the app's input as SDL's text
// events are; it takes effect in the next frame.
EMSCRIPTEN_KEEPALIVE void steplog_keyboard_text(const char* utf8) {
    Input::PushText(utf8);
    Input::SetComposition("");
    App::RequestFrame();
}

// The text being composed in the page's keyboard field ("" when the composition ended).
EMSCRIPTEN_KEEPALIVE void steplog_keyboard_composition(const char* utf8) {
    Input::SetComposition(utf8);
    App::RequestFrame();
}

// A key the soft keyboard sent as an edit of the field: 8 Backspace, 13 Enter.
EMSCRIPTEN_KEEPALIVE void steplog_keyboard_key(int code) {
    KeyEvent key;
    key.key = code == 8 ? Key::Backspace : code == 13 ? Key::Enter : Key::Unknown;
    if (key.key == Key::Unknown) return;
    Input::PushKey(key);
    App::RequestFrame();
}

}  // extern "C"

int main(int argc, char** argv) {
    // The page passes "--script FILE" (a flow it fetched for "?script=NAME") and "--screen NAME".
    AppOptions options;
    AppStartOptions start;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view a = argv[i];
        if (a == "--script")
            options.scriptFile = argv[i + 1];
        else if (a == "--screen")
            start.screen = argv[i + 1];
    }

    SetResourcesDirectory(std::filesystem::path(kResources));
    SetDataDirectory(std::filesystem::path(kData));
    // Every profile file written is flushed to IndexedDB; the page coalesces the requests.
    SetResourceFetcher(FetchResourceFromSite);
    SetFilesChangedHook([](const std::filesystem::path& file) {
        // The page's thread takes the copy and frees it.
        if (char* copy = strdup(file.c_str()))
            emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, TellPageDataChanged, copy);
    });
    // The backup settings live with the data, in IndexedDB; the site's storage is not private to
    // the player the way a 0600 file is, so the backup password stays in the tab's memory.
    ::setenv("XDG_CONFIG_HOME", (std::string(kData) + "/Settings").c_str(), 1);
    BackupSettings::KeepPasswordInMemory();
    InstallPlatformLog();

    Scripted() = !options.scriptFile.empty();
    options.hostPacesFrames = true;
    static App app(options);  // outlives main: the browser keeps calling Frame
    if (!app.Init()) return 1;
    app.SetTargetFrameRate(60);
    BuildApp(app.Root(), start);
    // The browser's own picker replaces the in-app picture browser: a file input on the page.
    Koi::getInstance().SetBackend({[] { MAIN_THREAD_ASYNC_EM_ASM({ Module.steplogPickPhoto(); }); },
                                   {},
                                   [] { return std::string(); },
                                   [] {}});
    emscripten_set_main_loop_arg(Frame, &app, 0, 1);
    return 0;
}
