// A profile document over a small catalogue: read leniently, never a crash; the saved text is the
// document as the JSON writer prints it; what is written after
// reading settles: writing, reading and writing again gives the same text. (The first write may
// still normalise: a result with an unreadable date gets the earliest date, written as 01.01.01,
// which reads back as 2001.)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/Tracklist.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "profile/Profile.h"

using namespace steplog;

namespace {

constexpr std::string_view kCatalogue = R"({
  "mixes": {"Fiesta2": {"versions": ["1.00", "1.10"]}, "Prime": {"versions": ["1.00", "2.00"]},
            "XX": {"versions": ["1.00", "2.00"]}},
  "tracklist": {
    "T1": {"title": "Alpha", "channel": "Original", "altID": ["OLD1"],
           "Prime": {"1": "S-18", "2": "D-20"},
           "XX": {"1": "S-18", "3": {"text": "S-21", "unlockDescr": "Mission", "unlockVer": "2.00"}},
           "charts": {"1": {"tags": "IPF-2019.male"}}},
    "T2": {"title": "Beta", "channel": "K-Pop", "Fiesta2": {"1": "S-10"}, "Prime": {"1": "S-10", "2": "S-10"}}
  }
})";

// Inputs hold a full document, optionally followed by this separator and a patch.
constexpr std::string_view kPatchSeparator = "\n#PATCH#\n";

std::string Written(Profile& profile) {
    return WriteJson(profile.JSaved(true));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Tracklist& tracklist = []() -> Tracklist& {
        SetLogLevel(LogLevel::Error);
        SetLogSink([](LogLevel, std::string_view) {});
        return Tracklist::ReplaceInstance(Tracklist::LoadText(kCatalogue));
    }();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::optional<std::string_view> patch;
    size_t separator = input.find(kPatchSeparator);
    if (separator != std::string_view::npos) {
        patch = input.substr(separator + kPatchSeparator.size());
        input = input.substr(0, separator);
    }
    Profile profile(tracklist, "F", "/nonexistent");
    if (!profile.LoadFromRawText(input, patch)) return 0;
    profile.LinkCharts(true);
    // Saves write the text directly; it must be the document as the JSON writer prints it.
    if (profile.SavedText(false) != WriteJson(profile.JSaved(false))) std::abort();
    std::string first = Written(profile);
    if (profile.SavedText(true) != first) std::abort();
    profile.LinkCharts(false);
    Profile again(tracklist, "F", "/nonexistent");
    if (!again.LoadFromRawText(first, std::nullopt)) std::abort();
    std::string second = Written(again);
    Profile third(tracklist, "F", "/nonexistent");
    if (!third.LoadFromRawText(second, std::nullopt)) std::abort();
    if (Written(third) != second) std::abort();
    return 0;
}
