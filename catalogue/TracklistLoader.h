#pragma once
// Builds a Tracklist from the parsed "Tracklist.json" (one object with "mixes" and "tracklist").
// Every format problem is logged and reported; the item is skipped or defaulted and the rest loads.

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Forward.h"

namespace steplog {

class Json;

class TracklistLoader {
public:
    // Fills an empty tracklist from the text; false (report->error set) when the text is not one
    // JSON object.
    static bool LoadText(Tracklist& tracklist, std::string_view text, TracklistLoadReport* report);
    // Fills an empty tracklist from the root object of the file.
    static void Build(Tracklist& tracklist, const Json& root, std::vector<std::string>* problems);
};

}  // namespace steplog
