#pragma once
// A small catalogue shared by the catalogue tests.

#include <memory>
#include <string>
#include <string_view>

#include "catalogue/Tracklist.h"

namespace steplog::testing {

// Mixes Exceed, Fiesta2 (versions 1.00, 1.10) and Prime (1.00 .. 2.00) only.
inline std::string CatalogueText(std::string_view tracks) {
    return std::string(R"({
  "mixes": {
    "Exceed": {"versions": ["1.00"]},
    "Fiesta2": {"versions": ["1.00", "1.10"]},
    "Prime": {"versions": ["1.00", "1.50", "2.00"]}
  },
  "tracklist": {)") +
           std::string(tracks) + "}}";
}

inline std::unique_ptr<Tracklist> LoadTracks(std::string_view tracks, TracklistLoadReport* report = nullptr) {
    return Tracklist::LoadText(CatalogueText(tracks), report);
}

}  // namespace steplog::testing
