// The values of Chart that read the current profile's records (linked through Chart::mixProfile
// and SharedChart::profile).

#include "catalogue/Chart.h"
#include "profile/ChartProfile.h"
#include "profile/Enums.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"

namespace steplog {

// A null record covers both a chart with no shared chart and one whose shared chart has no linked
// profile.
std::optional<DateTime> Chart::lastTimePlayed() const {
    const SharedChartProfile* record = sharedProfile();
    return record ? record->lastTimePlayed() : std::nullopt;
}

std::optional<DateTime> Chart::lastTimeRolled() const {
    const SharedChartProfile* record = sharedProfile();
    return record ? record->lastTimeRolled : std::nullopt;
}

ResultMark Chart::lastResultMark() const {
    const SharedChartProfile* record = sharedProfile();
    return record ? record->lastResultMark() : ResultMark::None;
}

Result* Chart::lastResult() const {
    const SharedChartProfile* record = sharedProfile();
    return record ? record->lastResult() : nullptr;
}

bool Chart::isBanned() const {
    const SharedChartProfile* record = sharedProfile();
    return record && record->isBanned();
}

Attitude Chart::attitude() const {
    const SharedChartProfile* record = sharedProfile();
    return record ? record->attitude() : Attitude::Undefined;
}

// With indicatedLevel 18, an estimate of 19 gives 19, while an estimate of 0 gives 18. The result
// can still be 0 when neither level is known.
int Chart::realLevel() const {
    const SharedChartProfile* record = sharedProfile();
    return record && record->estimatedLevel > 0 ? record->estimatedLevel : indicatedLevel;
}

// A condition without a version keeps unlockVersionIndex at INT_MAX, so the selected version alone
// does not lift the lock. Offline play disregards the player's own unlock.
bool Chart::IsLocked(const MixSelection& selection) const {
    return IsLockedOnArcade(selection) && (!mixProfile || !mixProfile->unlocked() || selection.isOffline);
}

// isOffline is not consulted here, so an offline player can have a chart for which this and
// IsLocked are both true.
bool Chart::WasUnlocked(const MixSelection& selection) const {
    return IsLockedOnArcade(selection) && mixProfile && mixProfile->unlocked();
}

}  // namespace steplog
