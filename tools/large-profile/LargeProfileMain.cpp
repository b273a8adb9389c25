// large-profile: writes a large profile over a catalogue, for benchmarks and manual testing.
//   large-profile [--catalogue Tracklist.json] [--data-dir DIR] [--name Large] [--results N] [--charts N]
// The profile lands in DIR/Profiles/ as a full file stamped 01.01.25 12:00.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "profile/Profile.h"
#include "tools/large-profile/LargeProfileGen.h"

using namespace steplog;

// Returns 2 for bad arguments, 1 when the catalogue has no tracks or the save fails, and 0 after
// the summary is printed.
int main(int argc, char** argv) {
    std::string catalogue = (ResourcesDirectory() / "Tracklist.json").string();
    std::string dataDir = ".";
    std::string name = "Large";
    LargeProfileOptions options;
    // Arguments are read as name and value pairs, hence the step of two.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--catalogue")
            catalogue = argv[i + 1];
        else if (option == "--data-dir")
            dataDir = argv[i + 1];
        else if (option == "--name")
            name = argv[i + 1];
        else if ((option == "--results" || option == "--charts") && std::atoi(argv[i + 1]) > 0)
            (option == "--results" ? options.results : options.charts) = std::atoi(argv[i + 1]);
        else {
            // Reached by an unknown option, and also by --results or --charts when atoi gives no
            // positive number, as for "0" or "abc".
            std::fprintf(
                stderr,
                "usage: large-profile [--catalogue FILE] [--data-dir DIR] [--name NAME] [--results N] "
                "[--charts N]\n");
            return 2;
        }
    }
    SetLogLevel(LogLevel::Warning);
    TracklistLoadReport report;
    // The catalogue is replaced before the profile is built, because the profile is constructed
    // over this reference.
    Tracklist& tracklist = Tracklist::ReplaceInstance(Tracklist::LoadFile(catalogue, &report));
    if (tracklist.tracks().empty()) {
        std::fprintf(stderr, "large-profile: no tracks in %s\n", catalogue.c_str());
        return 1;
    }
    // Pins the clock before the profile exists, so the file's stamp does not depend on when the
    // tool runs.
    DateTime::SetNow(DateTime{2025, 1, 1, 12, 0, 0});
    Profile profile(tracklist, name, std::filesystem::path(dataDir) / "Profiles");
    LargeProfileCounts counts = FillLargeProfile(profile, options);
    if (!profile.SaveFull()) return 1;
    // The save's main file is dereferenced here, so this has to stay behind the successful
    // SaveFull().
    std::printf("%s: %d charts, %d results, %d notes, %zu tags -> %s\n", name.c_str(), counts.charts,
                counts.results, counts.notes, profile.tags().size(),
                profile.currentSave->mainFile->string().c_str());
    return 0;
}
