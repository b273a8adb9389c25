/*
 * Turns a mix filter into the selection used to pick a track's header, and reaches that filter
 * from a chart's record through its track profile and profile.
 */
#include "selection/ChartState.h"

#include "profile/Profile.h"
#include "profile/SharedChartProfile.h"
#include "profile/TrackProfile.h"
#include "selection/MixFilter.h"

namespace steplog {

MixSelection ChartState::SelectionOf(const MixFilter& mixFilter) {
    // versionIndex() rather than the field, so a version not read yet is fetched first.
    return {mixFilter.mixT, mixFilter.versionIndex(), mixFilter.isOffline};
}

bool ChartState::UseChartPriorities(const SharedChartProfile& profile) {
    const MixFilter* filter = MixFilterOf(profile);
    return !filter || filter->useChartPriorities;
}

const MixFilter* ChartState::MixFilterOf(const SharedChartProfile& profile) {
    if (!profile.trackProfile() || !profile.trackProfile()->profile()) return nullptr;
    return &profile.trackProfile()->profile()->mixFilter;
}

}  // namespace steplog
