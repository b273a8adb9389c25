// steplog in a browser: the same app as the desktop's, driven by the page's animation frames. The
// page (web/index.html, web/steplog-web.js) mounts the data folder from IndexedDB before this
// starts, flushes it back whenever a file was written, and hands picked photos in.

#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/devices/picker/ImagePicker.h"
#include "platform/engine/App.h"
#include "platform/engine/CanvasScaler.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/RectTransform.h"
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

void Frame(void* app) {
    static_cast<App*>(app)->RunFrame();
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

}  // extern "C"

int main() {
    SetResourcesDirectory(std::filesystem::path(kResources));
    SetDataDirectory(std::filesystem::path(kData));
    // Every profile file written is flushed to IndexedDB; the page coalesces the requests.
    SetResourceFetcher(FetchResourceFromSite);
    SetFilesChangedHook([] { MAIN_THREAD_ASYNC_EM_ASM({ Module.steplogDataChanged(); }); });
    InstallPlatformLog();

    AppOptions options;
    options.hostPacesFrames = true;
    static App app(options);  // outlives main: the browser keeps calling Frame
    if (!app.Init()) return 1;
    app.SetTargetFrameRate(60);
    BuildApp(app.Root());
    // The browser's own picker replaces the in-app picture browser: a file input on the page.
    Koi::getInstance().SetBackend({[] { MAIN_THREAD_ASYNC_EM_ASM({ Module.steplogPickPhoto(); }); },
                                   {},
                                   [] { return std::string(); },
                                   [] {}});
    emscripten_set_main_loop_arg(Frame, &app, 0, 1);
    return 0;
}
