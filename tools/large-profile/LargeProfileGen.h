#pragma once
// Builds a large, realistic profile over a catalogue: 3,000 charts with records (priorities,
// attitudes, notes with tags, estimates, unlocks, roll dates) and 20,000 results spread over five
// years of play sessions. Deterministic for a given catalogue and seed.

#include <cstdint>

namespace steplog {

class Profile;

struct LargeProfileOptions {
    int charts = 3000;
    int results = 20000;
    uint64_t seed = 2019;
};

struct LargeProfileCounts {
    int charts = 0;
    int results = 0;
    int notes = 0;
};

// Fills `profile` (empty, over the process-wide catalogue); every record is flagged changed.
LargeProfileCounts FillLargeProfile(Profile& profile, const LargeProfileOptions& options = {});

}  // namespace steplog
