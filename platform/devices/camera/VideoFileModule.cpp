/*
 * Finds a shared library at run time, takes one function from it and hands callers the readers
 * that function makes. OpenVideoFile goes through LoadModule on each call, but the search itself
 * runs once per process. Its outcome, a function pointer or a reason text, stays in statics, so
 * after a failed search a module installed later is not noticed until the program restarts.
 */
#include "platform/devices/camera/VideoFileModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/base/Log.h"

namespace steplog {
namespace {

// Where the module is looked for: $STEPLOG_VIDEO_MODULE, then beside the program, then where the
// build put it.
std::vector<std::string> Candidates() {
    std::vector<std::string> files;
    if (const char* env = std::getenv("STEPLOG_VIDEO_MODULE"); env && *env) files.emplace_back(env);
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        files.push_back((self.parent_path() / STEPLOG_VIDEO_MODULE_NAME).string());
        files.push_back(
            (self.parent_path().parent_path() / "lib" / "steplog" / STEPLOG_VIDEO_MODULE_NAME).string());
    }
#ifdef STEPLOG_VIDEO_MODULE_BUILD_PATH
    files.emplace_back(STEPLOG_VIDEO_MODULE_BUILD_PATH);
#endif
    return files;
}

// On success `why` comes back empty, even if an earlier candidate failed, because `reason` is set
// only when the whole list is used up.
OpenVideoFileFunction LoadModule(std::string& why) {
    static std::once_flag once;
    static OpenVideoFileFunction open = nullptr;
    static std::string reason;
    std::call_once(once, [] {
        std::string tried;
        for (const std::string& file : Candidates()) {
            std::error_code ec;
            if (!std::filesystem::exists(file, ec)) continue;
            // RTLD_NOW makes a missing dependency fail here, where the next candidate can still be
            // tried, not in the middle of playing. The module must stay loaded: `open` and the
            // readers' virtual functions point into it.
            void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* error = dlerror();
                tried = file + " cannot be loaded (" + (error ? error : "unknown error") + ")";
                continue;
            }
            open = reinterpret_cast<OpenVideoFileFunction>(dlsym(handle, kOpenVideoFileSymbol));
            if (open) {
                LogInfo("Camera: video files through {0}", file);
                return;
            }
            tried = file + " has no function " + kOpenVideoFileSymbol;
        }
        reason = tried.empty() ? "video files need the video module (" STEPLOG_VIDEO_MODULE_NAME
                                 "), which is not installed"
                               : tried;
    });
    why = reason;
    return open;
}

}  // namespace

std::unique_ptr<VideoFileReader> OpenVideoFile(const std::string& path, std::string& error) {
    OpenVideoFileFunction open = LoadModule(error);
    if (!open) return nullptr;
    // LoadModule has just emptied `error`, so any text found there afterwards comes from the
    // module.
    std::unique_ptr<VideoFileReader> reader(open(path.c_str(), &error));
    if (!reader && error.empty()) error = "cannot read the video " + path;
    return reader;
}

}  // namespace steplog
