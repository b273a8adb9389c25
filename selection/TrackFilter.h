#pragma once
// Base of the filters applied to the catalogue: the mix filter's track condition and an optional
// duration. Tracklist::FindTracks keeps the tracks whose TrackCondition holds and then calls Sort
// on them; Tracklist::FindCharts (see ChartFilter) applies TrackCondition before the chart
// condition.
//
// JSON: {"duration": "Remix"} (written only when a duration is set).

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "selection/Forward.h"

namespace steplog {

class TrackFilter {
public:
    TrackFilter(Profile& profile, MixFilter& mixFilter);
    virtual ~TrackFilter() = default;
    TrackFilter(const TrackFilter&) = delete;
    TrackFilter& operator=(const TrackFilter&) = delete;

    Profile& profile;      // the owning profile
    MixFilter& mixFilter;  // the profile's mix filter, shared by all its filters
    int durationT = -1;    // index into Tracklist::TrackDurations; -1 = any duration

    // The TrackDurations entry at durationT, "" when any; setting looks the text up (-1 when unknown).
    std::string durationID() const;
    void SetDurationID(std::string_view id);

    // The mix filter's track condition, and the duration when one is set.
    virtual bool TrackCondition(const Track& track) const;
    // A null pointer reads as an empty object (every key takes its default).
    virtual void JLoad(const Json* json);
    virtual void JSave(Json& json) const;
    // Leaves the list unchanged.
    virtual void Sort(std::vector<Track*>& tracks) const;

    // A new object filled by JSave.
    Json JSaved() const;
};

}  // namespace steplog
