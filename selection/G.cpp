/*
 * Answers questions about the current profile and the catalogue without the caller holding either.
 * The profile is looked up again on each call, so a switch of profile takes effect at once.
 * Duration and mode tests go through the workout filter, while MixCharts reads the mix from the
 * profile's own mix filter.
 */
#include "selection/G.h"

#include <algorithm>

#include "catalogue/Tracklist.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/SharedChartProfile.h"

namespace steplog {

Profile* G::Profile() {
    return Profiles::Current();
}

const std::vector<Track*>& G::tracks() {
    return Tracklist::Instance().tracks();
}

bool G::TrackMixAndDurationOk(const Track& track) {
    // Qualified because inside G the plain name Profile means the static method.
    const steplog::Profile* profile = Profile();
    return profile && profile->workoutFilter.TrackCondition(track);
}

bool G::ChartModeOk(const Chart& chart) {
    const steplog::Profile* profile = Profile();
    return profile && profile->workoutFilter.ChartModeIsOk(chart);
}

bool G::ChartHasTag(const Chart& chart, const Tag& tag) {
    const SharedChartProfile* record = chart.sharedProfile();
    if (!record) return false;
    // Compares addresses, so the tag must be the very object the record points to; an equal copy
    // does not match.
    return std::find(record->userTags.begin(), record->userTags.end(), &tag) != record->userTags.end();
}

const std::vector<Chart>* G::MixCharts(const Track& track) {
    const steplog::Profile* profile = Profile();
    if (!profile) return nullptr;
    return track.ChartsInMix(profile->mixFilter.mixT);
}

}  // namespace steplog
