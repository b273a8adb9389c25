#pragma once
// The app-wide notifications through which the profile code and the dialogs tell the screens to
// refresh. They carry no arguments; listeners run in the order they were added, before the raising
// operation continues. The events exist for the whole run and are never replaced.

#include "platform/base/Event.h"

namespace steplog {

struct Notifications {
    // A profile was created or restored from a backup.
    static inline Event<> onProfileListUpdated;
    // Another (or the same) profile became current; everything that shows profile data refreshes.
    static inline Event<> onProfileSwitch;
    // The played mix, the excluded mixes or a display switch changed; lists reset their position.
    static inline Event<> onMixFilterChanged;
    // A chart's records or results changed and were saved; lists keep their position.
    static inline Event<> onChartRecordChanged;
};

}  // namespace steplog
