// Profile files in a browser: an export is a download (a Blob and a link), an import comes through
// the page's file input (web/steplog-web.js), whose file the page writes into the app's file
// system before it calls steplog_profile_file_picked.

#include <emscripten.h>

#include <cstdio>
#include <utility>

#include "platform/base/Log.h"
#include "platform/devices/profilefiles/ProfileFiles.h"

namespace steplog::ProfileFiles {
namespace {

// Copies the bytes out of the app's memory (a Blob cannot be made of shared memory) and starts
// the download; false when the page could not.
EM_JS(int, DownloadFromPage, (const char* name, const char* data, size_t size), {
    try {
        if (wasmMemory.buffer != HEAPU8.buffer) updateGlobalBufferAndViews(wasmMemory.buffer);
        return Module.steplogDownload(UTF8ToString(name), HEAPU8.slice(data, data + size)) ? 1 : 0;
    } catch (e) {
        console.error('Steplog: the download could not start', e);
        return 0;
    }
});

EM_JS(void, OpenChooserOnPage, (double maxBytes), { Module.steplogChooseProfileFile(maxBytes); });

struct Waiting {
    size_t maxBytes = 0;
    std::function<void(const Chosen&)> done;
};
Waiting& Pending() {
    static Waiting waiting;
    return waiting;
}

}  // namespace

Saved Save(const std::string& fileName, std::string_view bytes) {
    Saved saved;
    if (!DownloadFromPage(fileName.c_str(), bytes.data(), bytes.size())) {
        saved.problem = "the browser did not start the download";
        return saved;
    }
    saved.ok = true;
    saved.where = fileName;
    return saved;
}

std::filesystem::path Folder() {
    return {};
}

bool HasChooser() {
    return true;
}

void Choose(size_t maxBytes, std::function<void(const Chosen&)> done) {
    Pending() = {maxBytes, std::move(done)};
    OpenChooserOnPage(static_cast<double>(maxBytes));
}

}  // namespace steplog::ProfileFiles

extern "C" {

// The file the player chose in the page's input: its name, and where the page wrote its bytes
// ("" when it was larger than the app asked for: `size` is then its size). Runs on the page's
// thread, which runs the app's frames.
EMSCRIPTEN_KEEPALIVE void steplog_profile_file_picked(const char* name, const char* path, double size) {
    using namespace steplog;
    using namespace steplog::ProfileFiles;
    Waiting waiting = std::exchange(Pending(), {});
    Chosen chosen;
    chosen.fileName = name ? name : "";
    std::string where = path ? path : "";
    if (where.empty()) {
        chosen.problem =
            "it is larger than " + std::to_string(waiting.maxBytes >> 20) + " MiB, more than a profile holds";
    } else {
        if (auto bytes = Read(where, waiting.maxBytes, chosen.problem)) chosen.bytes = std::move(*bytes);
        std::remove(where.c_str());
    }
    (void)size;
    if (waiting.done)
        waiting.done(chosen);
    else
        LogWarning("A profile file was chosen with nothing waiting for it");
}

}  // extern "C"
