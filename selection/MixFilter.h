#pragma once
// The mix the player plays and which charts are visible at all: one per profile, shared by all the
// profile's filters. Decides on the mix version, excluded mixes (a chart that also existed in an
// excluded mix is hidden), the offline switch (charts that need an unlock are hidden) and two
// switches read by other parts: level estimations and priorities.
//
// Stored in the profile's preferences as
//   {"mix": "XX", "excludedMixes": ["NX", "Prime"] or null,
//    "useChartLevelEstimations": false (only when off), "useChartPriorities": false (only when off)}
// `region` and `isOffline` are never stored.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "selection/Forward.h"

namespace steplog {

class MixFilter {
public:
    // The newest mix ("XX") at its last version, nothing excluded. The catalogue is read for
    // that version only when it is first asked for.
    MixFilter();

    // --- Settings
    int mixT;                         // index into Tracklist::MixIDs; -1 = none
    mutable int mixVersionIndex;      // version of that mix: its number of versions - 1
                                      // (kVersionNotRead until versionIndex() first reads it)
    std::string region;               // region of the player's machine; stays empty
    std::vector<bool> includedMixes;  // one per entry of MixIDs; false = excluded
    bool isOffline = false;           // offline machine: charts with an unlock condition are hidden
    bool useChartLevelEstimations = true;
    bool useChartPriorities = true;

    // The MixIDs entry at mixT ("" when mixT < 0). Setting looks the text up and recomputes
    // mixVersionIndex from the catalogue's record of that mix (-1 when the catalogue lacks it).
    std::string mixID() const;
    void SetMixID(std::string_view id);
    // mixVersionIndex, read from the catalogue first when it was not yet.
    static constexpr int kVersionNotRead = -2;
    int versionIndex() const;

    // --- Excluded mixes (unknown IDs are ignored)
    void IncludeMix(std::string_view id);
    void ExcludeMix(std::string_view id);
    bool MixIsIncluded(std::string_view id) const;
    // IDs of the excluded mixes, newest first, joined with ", "; "" when none.
    std::string ExcludedMixesTextList() const;

    // --- Conditions
    // The track has charts in mixT and its current header names no region (or the same region).
    bool TrackCondition(const Track& track) const;
    // The chart exists in the selected version, is available offline when offline, and none of
    // the excluded mixes listed the same shared chart.
    bool ChartCondition(const Chart& chart) const;
    bool ChartIsInExcludedMixes(const Chart& chart) const;

    // --- JSON. A null pointer (member absent) leaves the filter as it is.
    void JLoad(const Json* json);
    void JSave(Json& json) const;
    Json JSaved() const;
};

}  // namespace steplog
