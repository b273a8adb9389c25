#pragma once
// A play session: a run of results with no gap of more than 4 hours, with the experience figure
// (EXP) just before and just after it and the end and EXP of the session before.

#include <cstdint>
#include <vector>

#include "platform/base/DateTime.h"
#include "selection/Forward.h"

namespace steplog {

struct Session {
    DateTime prevTo = DateTime::MinValue();  // end of the previous session; minimum for the first
    int64_t prevScoreTo = 0;                 // EXP at the end of the previous session; 0 for the first
    DateTime from = DateTime::MinValue();    // date of the first result
    DateTime to = DateTime::MinValue();      // date of the last result
    std::vector<const Result*> results;      // ascending date order
    int64_t scoreFrom = 0;                   // EXP one minute before `from`
    int64_t scoreTo = 0;                     // EXP one minute after `to`

    int resultsCount() const { return static_cast<int>(results.size()); }
    int64_t idleLoss() const { return prevScoreTo - scoreFrom; }  // EXP lost to decay before the session
    int64_t gain() const { return scoreTo - scoreFrom; }
};

}  // namespace steplog
