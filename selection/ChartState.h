#pragma once
// Values of a chart that come from the linked profile's records: level as the player rates it,
// lock state for a mix selection, ban, attitude, last result and roll date. A chart without a
// record reads as untouched (no estimate, not banned, no attitude, never played or rolled).

#include <optional>

#include "catalogue/MixSelection.h"
#include "platform/base/DateTime.h"
#include "profile/Enums.h"
#include "selection/Forward.h"

namespace steplog {

class ChartState {
public:
    // The record's estimated level when above 0, else the arcade's level.
    static int RealLevel(const Chart& chart);
    // Locked on the arcade for that mix selection and not unlocked by the player (an offline
    // machine ignores the player's unlocks).
    static bool IsLocked(const Chart& chart, const MixSelection& selection);
    static bool IsLocked(const Chart& chart, const MixFilter& mixFilter);
    static bool IsBanned(const Chart& chart);
    static ChartPriority Priority(const Chart& chart);
    static Attitude ChartAttitude(const Chart& chart);
    static const Result* LastResult(const Chart& chart);
    static std::optional<DateTime> LastTimePlayed(const Chart& chart);
    static std::optional<DateTime> LastTimeRolled(const Chart& chart);

    static MixSelection SelectionOf(const MixFilter& mixFilter);
    // The owning profile's mix filter switch (on when the record has no profile).
    static bool UseChartPriorities(const SharedChartProfile& profile);
    static const MixFilter* MixFilterOf(const SharedChartProfile& profile);
};

}  // namespace steplog
