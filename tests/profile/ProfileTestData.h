#pragma once
// A small catalogue and helpers shared by the profile tests. The catalogue becomes the
// process-wide one, because the mix filter reads the catalogue's mix versions from there.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"

namespace steplog::testing {

// Tracks:
//  "T1" Alpha (alternative ID "OLD1"): chart 1 S-18 in Prime and XX, chart 2 D-20 in Prime,
//       chart 3 S-21 locked in XX until "2.00"; chart 1 carries the catalogue tag "IPF-2019.male".
//  "T2" Beta: chart 1 S-10 in Fiesta2 and Prime; chart 2 also labelled S-10 in Prime.
inline constexpr std::string_view kCatalogue = R"({
  "mixes": {
    "Exceed": {"versions": ["1.00"]},
    "Fiesta2": {"versions": ["1.00", "1.10"]},
    "Prime": {"versions": ["1.00", "2.00"]},
    "XX": {"versions": ["1.00", "2.00"]}
  },
  "tracklist": {
    "T1": {"title": "Alpha", "shortTitle": "Alp", "channel": "Original", "altID": ["OLD1"],
           "Prime": {"1": "S-18", "2": "D-20"},
           "XX": {"1": "S-18", "3": {"text": "S-21", "unlockDescr": "Mission", "unlockVer": "2.00"}},
           "charts": {"1": {"tags": "IPF-2019.male"}}},
    "T2": {"title": "Beta", "channel": "K-Pop",
           "Fiesta2": {"1": "S-10"},
           "Prime": {"1": "S-10", "2": "S-10"}}
  }
})";

inline Tracklist& InstallCatalogue() {
    return Tracklist::ReplaceInstance(Tracklist::LoadText(kCatalogue));
}

inline Chart& ChartOf(Tracklist& tracklist, std::string_view trackID, std::string_view mix,
                      std::string_view text) {
    Chart* chart = tracklist.FindTrack(trackID)->FindChart(mix, text);
    if (!chart) std::abort();
    return *chart;
}

inline DateTime At(std::string_view text) {
    return *ParseDateMinutes(text);
}

inline Json Parse(std::string_view text) {
    auto result = ReadJson(text);
    if (!result) std::abort();
    return *result.value;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("steplog-profile-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Fixes the clock for the lifetime of the object.
class FixedNow {
public:
    explicit FixedNow(DateTime now) { DateTime::SetNow(now); }
    ~FixedNow() { DateTime::SetNow(std::nullopt); }
    void Set(DateTime now) { DateTime::SetNow(now); }
};

}  // namespace steplog::testing
