// steplog: the GUI app. Until the app's screens exist it shows the widget gallery.
//   steplog [--data-dir DIR] [--headless] [--script FILE] [--frames N] [--screenshot FILE.png]
//           [--size WxH] [--demo]

#include <cstdio>
#include <cstring>
#include <string>

#include "apps/gui/DemoGallery.h"
#include "catalogue/TracklistResources.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/engine/App.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SpritePicture.h"
#include "platform/engine/UIObject.h"

namespace {

int Usage(const char* reason) {
    std::fprintf(stderr,
                 "steplog: %s\nusage: steplog [--data-dir DIR] [--headless] [--script FILE] [--frames N] "
                 "[--screenshot FILE.png] [--size WxH] [--demo]\n",
                 reason);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace steplog;
    SetDefaultResourcesDirectory(STEPLOG_DEFAULT_RESOURCES);
    AppOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--demo") {
            // The gallery is what the app shows for now.
        } else if (a == "--data-dir" || a == "--script" || a == "--frames" || a == "--screenshot" ||
                   a == "--size") {
            const char* v = value();
            if (!v) return Usage(("missing value after " + a).c_str());
            if (a == "--data-dir")
                SetDataDirectory(std::filesystem::path(v));
            else if (a == "--script")
                options.scriptFile = v;
            else if (a == "--screenshot")
                options.screenshotFile = v;
            else if (a == "--frames") {
                char* end = nullptr;
                long n = std::strtol(v, &end, 10);
                if (!end || *end || n <= 0 || n > 100000000) return Usage("--frames needs a positive number");
                options.frames = static_cast<int>(n);
            } else {
                int w = 0, h = 0;
                if (std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 100 || h < 100 || w > 8192 || h > 8192)
                    return Usage("--size needs WxH, each 100 to 8192");
                options.width = w;
                options.height = h;
            }
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }
    InstallPlatformLog();
    App app(options);
    if (!app.Init()) return 1;
    app.SetTargetFrameRate(60);
    TracklistResources::SetPictureLoader(SpritePictureLoader());
    BuildDemoGallery(app.Root());
    return app.Run();
}
