/*
 * Turns a camera text into a backend object. CameraSpec supplies the session's text, and
 * OpenCamera splits off the options, has ParseCameraOptions check them, and then chooses between
 * FileCamera and LiveCamera by what exists on disk and by the form of the name.
 */
#include "platform/devices/camera/CameraDevice.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/base/Log.h"
#include "platform/devices/camera/CameraBackends.h"

namespace steplog {

namespace {

// A function-local static is built on first use, so the override can be set or read at any point
// of start-up.
std::optional<std::string>& SpecOverride() {
    static std::optional<std::string> spec;
    return spec;
}

bool IsDeviceName(const std::string& text) {
    auto allDigits = [](std::string_view t) {
        // One to three digits: "0" and "/dev/video12" pass, "1234" does not.
        if (t.empty() || t.size() > 3) return false;
        for (char c : t)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    };
    constexpr std::string_view prefix = "/dev/video";
    return allDigits(text) ||
           (text.rfind(prefix, 0) == 0 && allDigits(std::string_view(text).substr(prefix.size())));
}

}  // namespace

// Options are stored as they are read, so after a false return those before the bad item have
// already changed `options`.
bool ParseCameraOptions(const std::string& text, CameraOptions& options) {
    size_t start = 0;
    // With "rotate=90,mirror" `start` goes 0, 10, 17 and passes the size, 16. An empty text makes
    // one pass with an empty item and succeeds.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        std::string name = item, value;
        if (size_t eq = item.find('='); eq != std::string::npos) {
            name = item.substr(0, eq);
            value = item.substr(eq + 1);
        }
        char* stop = nullptr;
        if (name == "mirror" && value.empty()) {
            options.mirrored = true;
        } else if (name == "rotate") {
            long angle = std::strtol(value.c_str(), &stop, 10);
            if (value.empty() || *stop || angle % 90 != 0 || angle < 0 || angle >= 360) return false;
            options.rotationAngle = static_cast<int>(angle);
        } else if (name == "fps") {
            double fps = std::strtod(value.c_str(), &stop);
            // Written as a negated range so that not-a-number, which strtod accepts, is refused
            // too.
            if (value.empty() || *stop || !(fps > 0 && fps <= 240)) return false;
            options.framesPerSecond = fps;
        } else if (name == "size") {
            int w = 0, h = 0;
            char tail = 0;
            // `tail` catches anything after the height: "640x480" converts two fields, "640x480p"
            // three, and is refused.
            if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 8192 ||
                h > 8192)
                return false;
            options.requestedWidth = w;
            options.requestedHeight = h;
        } else {
            return false;
        }
    }
    return true;
}

std::unique_ptr<CameraDevice> OpenCamera(const std::string& spec) {
    namespace fs = std::filesystem;
    if (spec.empty()) {
        LogError("Camera: no camera named");
        return nullptr;
    }
    // The whole text names a file or folder when one exists by that name (paths may hold commas);
    // otherwise what follows the first comma is options.
    std::string source = spec, optionText;
    std::error_code ec;
    // With an error code the check does not throw; a path that cannot be examined counts as
    // absent.
    if (!fs::exists(spec, ec)) {
        if (size_t comma = spec.find(','); comma != std::string::npos) {
            source = spec.substr(0, comma);
            optionText = spec.substr(comma + 1);
        }
    }
    CameraOptions options;
    if (!ParseCameraOptions(optionText, options)) {
        LogError("Camera: cannot read the options '{0}' (rotate=0|90|180|270, mirror, fps=N, size=WxH)",
                 optionText);
        return nullptr;
    }
    // A device node exists but is neither a regular file nor a folder, so "/dev/video0" goes on to
    // LiveCamera, while a folder named "0" is played as files. A device name with nothing behind
    // it also gets a LiveCamera.
    if (fs::exists(source, ec) &&
        !(IsDeviceName(source) && !fs::is_regular_file(source, ec) && !fs::is_directory(source, ec)))
        return std::make_unique<FileCamera>(fs::path(source), options);
    if (IsDeviceName(source)) return std::make_unique<LiveCamera>(source, options);
    LogError("Camera: '{0}' is neither a camera device nor a video file or a folder of pictures", source);
    return nullptr;
}

std::string CameraSpec() {
    // An override set to an empty text still wins here, and OpenCamera then refuses it; an empty
    // environment variable counts as unset.
    if (SpecOverride()) return *SpecOverride();
    if (const char* env = std::getenv("STEPLOG_CAMERA"); env && *env) return env;
    return "0";
}

void SetCameraSpec(std::optional<std::string> spec) {
    SpecOverride() = std::move(spec);
}

}  // namespace steplog
