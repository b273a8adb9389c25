// steplog: the app. Starts on the most recently saved profile (or asks for a first profile name);
// --demo shows the widget gallery instead.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "apps/gui/DemoGallery.h"
#include "catalogue/TracklistResources.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Version.h"
#include "platform/engine/App.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/UIObject.h"
#include "profile/ProfileReadAhead.h"
#include "screens/SpritePicture.h"
#include "shell/AppPanels.h"
#include "shell/AppStart.h"
#if STEPLOG_HAS_CAPTURE
#include "platform/devices/camera/CameraDevice.h"
#endif

namespace {

// Turns the command line into an app run or a gallery run. The argument loop fills AppOptions for
// the engine and AppStartOptions for the screens, and applies the data folder and the camera
// source at once, so loading, which starts after the loop, sees them. A bad argument ends the
// program with code 2 before a window or a loading thread exists. A normal run then starts
// loading, opens the window, holds a start frame until loading is done and builds the screens; the
// gallery run skips the loading and the start frame.
constexpr const char* kUsage =
    "usage: steplog [--data-dir DIR] [--screen NAME] [--photo FILE...] [--camera DEVICE|FILE|FOLDER]\n"
    "               [--demo] [--help]\n"
    "               [--headless] [--script FILE] [--frames N] [--screenshot FILE.png] [--size WxH]\n"
    "\n"
    "  --data-dir DIR        profiles and settings (else $STEPLOG_DATA_DIR, $XDG_DATA_HOME/steplog,\n"
    "                        ~/.local/share/steplog)\n"
    "  --screen NAME         after start-up, show that screen: tracklist, goal, attitude, sessions,\n"
    "                        searchByName, searchInNotes, profileSelection\n"
    "  --photo FILE...       read a score-screen photo (JPEG or PNG) in the gallery panel;\n"
    "                        several photos go to the review queue, to be logged one by one\n"
    "  --camera SOURCE       the camera panel's camera: a device (0, /dev/video0), a video file or\n"
    "                        a folder of pictures, with ,rotate=90 ,mirror ,fps=N ,size=WxH\n"
    "                        (else $STEPLOG_CAMERA, else the first camera)\n"
    "  --demo                the widget gallery instead of the app\n"
    "  --headless            no window: software rendering into memory, fixed frame time\n"
    "  --script FILE         replay input from FILE (see the README's script language)\n"
    "  --frames N            stop after N frames\n"
    "  --screenshot FILE.png save the last frame as PNG on exit\n"
    "  --size WxH            window size in UI units (default 414x896)\n"
    "  --version             the version\n"
    "  --help                this text\n";

// Returns the exit code as well as printing, so a caller can write "return Usage(...)". The text
// goes to stderr, while --help prints the same usage to stdout and exits with 0.
int Usage(const char* reason) {
    std::fprintf(stderr, "steplog: %s\n%s", reason, kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace steplog;
    SetDefaultResourcesDirectory(STEPLOG_DEFAULT_RESOURCES);
    AppOptions options;
    AppStartOptions start;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. Nothing checks for a leading dash: "--script --demo" makes "--demo" the script's
        // name.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("steplog %s\n", kVersion);
            return 0;
        } else if (a == "--headless") {
            options.headless = true;
        } else if (a == "--demo") {
            demo = true;
        } else if (a == "--data-dir" || a == "--script" || a == "--frames" || a == "--screenshot" ||
                   a == "--size" || a == "--screen" || a == "--photo" || a == "--camera") {
            const char* v = value();
            if (!v) return Usage(("missing value after " + a).c_str());
            if (a == "--data-dir") {
                // An empty value, as an unset shell variable in quotes gives, is refused here
                // instead of becoming an empty path.
                if (!*v) return Usage("--data-dir needs a folder");
                SetDataDirectory(std::filesystem::path(v));
            } else if (a == "--script") {
                options.scriptFile = v;
            } else if (a == "--screenshot") {
                options.screenshotFile = v;
            } else if (a == "--screen") {
                start.screen = v;
            } else if (a == "--photo") {
                std::error_code ec;
                if (!std::filesystem::is_regular_file(v, ec))
                    return Usage(("--photo: no such file " + std::string(v)).c_str());
                // Stored as an absolute path, so the photo is still found if the working directory
                // changes later.
                start.photos.push_back(std::filesystem::absolute(v, ec).string());
                // More photos follow until the next option.
                while (i + 1 < argc && argv[i + 1][0] != '-') {
                    // Only a leading dash ends the list: "--photo a.png b.png --demo" takes two
                    // photos, and a file named "-c.png" has to be given as "./-c.png".
                    const char* more = argv[++i];
                    if (!std::filesystem::is_regular_file(more, ec))
                        return Usage(("--photo: no such file " + std::string(more)).c_str());
                    start.photos.push_back(std::filesystem::absolute(more, ec).string());
                }
            } else if (a == "--camera") {
#if STEPLOG_HAS_CAPTURE
                // The source is tried while the arguments are read, so an unusable one is reported
                // as a usage error before the window opens; only its text is kept for later.
                if (!OpenCamera(v)) return Usage(("--camera: cannot use " + std::string(v)).c_str());
                SetCameraSpec(std::string(v));
#else
                return Usage("--camera: this build has no camera panel");
#endif
            } else if (a == "--frames") {
                char* end = nullptr;
                long n = std::strtol(v, &end, 10);
                // *end catches trailing characters ("12x"), and n <= 0 also catches an empty
                // value, which strtol reads as 0. The upper bound keeps the cast to int in range
                // and refuses the clamped result of an overflow.
                if (!end || *end || n <= 0 || n > 100000000) return Usage("--frames needs a positive number");
                options.frames = static_cast<int>(n);
            } else {
                int w = 0, h = 0;
                char tail = 0;
                // The extra %c detects leftovers: "414x896" converts two fields and passes,
                // "414x896p" converts three and "414" one, so both are refused.
                if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 100 || h < 100 || w > 8192 ||
                    h > 8192)
                    return Usage("--size needs WxH, each 100 to 8192");
                options.width = w;
                options.height = h;
            }
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }
    InstallPlatformLog();
    // The catalogue and the newest profile are loaded on threads of their own while the window is
    // made and shows the start frame; the screens are built once everything is in.
    const std::filesystem::path profiles = DataDirectory() / "Profiles" / "";
    if (!demo) StartLoadingApp(profiles);
    App app(options);
    if (!app.Init()) {
        // The loading threads may still be running when the window cannot be made; returning from
        // main at once would destroy static objects they may be using.
        WaitForAppLoading(std::chrono::hours(1));
        return 1;
    }
    if (!demo) {
        UIObject& startFrame = BuildStartFrame(app.Root(), NewestProfileName(profiles));
        app.PresentStartFrame();
        app.ShowStartFrameUntil(WaitForAppLoading);
        // The start frame goes before BuildApp fills the same root, so it does not stay among the
        // app's screens.
        startFrame.Destroy();
    }
    app.SetTargetFrameRate(60);
    if (demo) {
        // Set before the gallery is built, so the loader is in place for any picture its rows ask
        // for.
        TracklistResources::SetPictureLoader(SpritePictureLoader());
        BuildDemoGallery(app.Root());
    } else {
        BuildApp(app.Root(), start);
    }
    return app.Run();
}
