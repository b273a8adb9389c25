#include "selection/ChartState.h"

#include "catalogue/Chart.h"
#include "profile/ChartProfile.h"
#include "profile/Profile.h"
#include "profile/TrackProfile.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "selection/MixFilter.h"

namespace steplog {

int ChartState::RealLevel(const Chart& chart) {
    const SharedChartProfile* profile = chart.sharedProfile();
    if (profile && profile->estimatedLevel > 0) return profile->estimatedLevel;
    return chart.indicatedLevel;
}

bool ChartState::IsLocked(const Chart& chart, const MixSelection& selection) {
    if (!chart.IsLockedOnArcade(selection)) return false;
    return !chart.mixProfile || !chart.mixProfile->unlocked_ || selection.isOffline;
}

bool ChartState::IsLocked(const Chart& chart, const MixFilter& mixFilter) {
    return IsLocked(chart, SelectionOf(mixFilter));
}

bool ChartState::IsBanned(const Chart& chart) {
    const SharedChartProfile* profile = chart.sharedProfile();
    return profile && profile->isBanned();
}

ChartPriority ChartState::Priority(const Chart& chart) {
    const SharedChartProfile* profile = chart.sharedProfile();
    return profile ? profile->priority_ : ChartPriority::Default;
}

Attitude ChartState::ChartAttitude(const Chart& chart) {
    const SharedChartProfile* profile = chart.sharedProfile();
    return profile ? profile->attitude_ : Attitude::Undefined;
}

const Result* ChartState::LastResult(const Chart& chart) {
    const SharedChartProfile* profile = chart.sharedProfile();
    return profile ? profile->lastResult() : nullptr;
}

std::optional<DateTime> ChartState::LastTimePlayed(const Chart& chart) {
    const Result* result = LastResult(chart);
    if (!result) return std::nullopt;
    return result->date_;
}

std::optional<DateTime> ChartState::LastTimeRolled(const Chart& chart) {
    const SharedChartProfile* profile = chart.sharedProfile();
    return profile ? profile->lastTimeRolled : std::nullopt;
}

MixSelection ChartState::SelectionOf(const MixFilter& mixFilter) {
    return {mixFilter.mixT, mixFilter.mixVersionIndex, mixFilter.isOffline};
}

bool ChartState::UseChartPriorities(const SharedChartProfile& profile) {
    const MixFilter* filter = MixFilterOf(profile);
    return !filter || filter->useChartPriorities;
}

const MixFilter* ChartState::MixFilterOf(const SharedChartProfile& profile) {
    if (!profile.trackProfile_ || !profile.trackProfile_->profile_) return nullptr;
    return &profile.trackProfile_->profile_->mixFilter;
}

}  // namespace steplog
