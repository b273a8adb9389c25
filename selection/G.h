#pragma once
// Shortcuts over the current profile and the catalogue, for counting the charts of each user tag:
// the current profile's workout filter decides on mix, duration and mode. Without a current
// profile nothing passes.

#include <vector>

#include "selection/Forward.h"

namespace steplog {

class G {
public:
    static class Profile* Profile();             // the current profile, or null
    static const std::vector<Track*>& tracks();  // every track of the catalogue
    static bool TrackMixAndDurationOk(const Track& track);
    static bool ChartModeOk(const Chart& chart);
    // The chart's shared record exists and carries the tag.
    static bool ChartHasTag(const Chart& chart, const Tag& tag);
    // The track's charts in the current profile's mix, or null.
    static const std::vector<Chart>* MixCharts(const Track& track);
};

}  // namespace steplog
