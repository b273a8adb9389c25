/*
 * Tests tracks against the shared mix filter and an optional duration. The duration is held as an
 * index into Tracklist::TrackDurations and becomes text only for JSON and the durationID
 * accessors.
 */
#include "selection/TrackFilter.h"

#include "catalogue/Tracklist.h"
#include "profile/JSU.h"
#include "selection/MixFilter.h"

namespace steplog {
namespace {

template <size_t N>
int IndexOf(const std::array<std::string_view, N>& table, std::string_view text) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == text) return static_cast<int>(i);
    return -1;
}

}  // namespace

TrackFilter::TrackFilter(Profile& owner, MixFilter& sharedMixFilter)
    : profile(owner), mixFilter(sharedMixFilter) {}

std::string TrackFilter::durationID() const {
    if (durationT < 0 || durationT >= static_cast<int>(Tracklist::TrackDurations.size())) return {};
    return std::string(Tracklist::TrackDurations[static_cast<size_t>(durationT)]);
}

// Text that is not in the table gives -1, which lifts the duration limit instead of matching
// nothing.
void TrackFilter::SetDurationID(std::string_view id) {
    durationT = IndexOf(Tracklist::TrackDurations, id);
}

bool TrackFilter::TrackCondition(const Track& track) const {
    if (!mixFilter.TrackCondition(track)) return false;
    return durationT < 0 || durationT == track.durationT;
}

// A missing key takes the same lookup path as a present one, so loading replaces the earlier
// duration.
void TrackFilter::JLoad(const Json* json) {
    SetDurationID(JSU::OptionalString(json, "duration", ""));
}

void TrackFilter::JSave(Json& json) const {
    if (durationT >= 0) json.Add("duration", durationID());
}

void TrackFilter::Sort(std::vector<Track*>&) const {}

Json TrackFilter::JSaved() const {
    Json json = Json::MakeObject();
    JSave(json);
    return json;
}

}  // namespace steplog
