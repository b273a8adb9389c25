// first-load: the first load of a profile in a fresh process, as the app does it at start-up (the
// catalogue, the scan of the profiles folder, the profile loaded and linked), once, and then the
// process ends without freeing what it loaded, as a player's app would keep it. Timed as a whole
// process from outside (bench/profile/first-load.sh); it also prints its own phases:
//   first-load --catalogue Tracklist.json --data-dir DIR --name NAME [--catalogue-only]
// With --catalogue-only the profile is not loaded: the baseline a profile's load adds to.
// Output, one line: "catalogue_ms=.. scan_ms=.. load_ms=.. results=.. peak_kb=.."

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"

using namespace steplog;

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The process's peak resident set (VmHWM), in KB.
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string catalogue, dataDir, name;
    bool catalogueOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--catalogue-only") {
            catalogueOnly = true;
        } else if (i + 1 < argc && option == "--catalogue") {
            catalogue = argv[++i];
        } else if (i + 1 < argc && option == "--data-dir") {
            dataDir = argv[++i];
        } else if (i + 1 < argc && option == "--name") {
            name = argv[++i];
        } else {
            std::fprintf(
                stderr, "usage: first-load --catalogue FILE --data-dir DIR --name NAME [--catalogue-only]\n");
            return 2;
        }
    }
    if (catalogue.empty() || dataDir.empty() || name.empty()) {
        std::fprintf(stderr, "first-load: --catalogue, --data-dir and --name are needed\n");
        return 2;
    }
    SetLogLevel(LogLevel::Error);

    auto start = std::chrono::steady_clock::now();
    Tracklist& tracklist = Tracklist::ReplaceInstance(Tracklist::LoadFile(catalogue));
    double catalogueMs = MillisecondsSince(start);
    if (tracklist.tracks().empty()) {
        std::fprintf(stderr, "first-load: no tracks in %s\n", catalogue.c_str());
        return 1;
    }
    double scanMs = 0, loadMs = 0;
    size_t results = 0;
    if (!catalogueOnly) {
        start = std::chrono::steady_clock::now();
        // Kept until the process ends, as the app keeps its profiles.
        auto* profiles = new Profiles(tracklist, std::filesystem::path(dataDir) / "Profiles");
        Profile* profile = profiles->Find(name);
        scanMs = MillisecondsSince(start);
        if (!profile) {
            std::fprintf(stderr, "first-load: no profile %s in %s\n", name.c_str(), dataDir.c_str());
            return 1;
        }
        start = std::chrono::steady_clock::now();
        profiles->SwitchTo(*profile);
        loadMs = MillisecondsSince(start);
        if (!profile->isLoaded()) {
            std::fprintf(stderr, "first-load: profile %s did not load\n", name.c_str());
            return 1;
        }
        results = profile->ResultCount();
    }
    std::printf("catalogue_ms=%.3f scan_ms=%.3f load_ms=%.3f results=%zu peak_kb=%ld\n", catalogueMs, scanMs,
                loadMs, results, PeakResidentKb());
    std::fflush(stdout);
    // What a player's app holds stays held: nothing is freed on the way out.
    std::_Exit(0);
}
