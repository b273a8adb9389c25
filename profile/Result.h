#pragma once
// One play of a chart in one mix: when, under which conditions, the numbers, a remark and the
// player's mark. A result is owned by its per-mix record (ChartProfile::mixResults_) and listed
// in the shared record's allResults_.

#include <string>

#include "platform/base/DateTime.h"
#include "profile/Enums.h"
#include "profile/Forward.h"
#include "profile/ResultValues.h"

namespace steplog {

class Result {
public:
    explicit Result(ChartProfile& owner) : chartProfile(&owner) {}

    ChartProfile* chartProfile;  // the per-mix record of the chart played; never null
    DateTime date_;              // when it was played; its key in storage, to the minute
    std::string conditions_;     // play conditions as written; "" = none
    ResultValues values_;        // the numbers
    std::string notes_;          // the player's remark; "" = none
    ResultMark mark_ = ResultMark::None;

    Chart* chart() const;
    SharedChartProfile* sharedChartProfile() const;
    // "<date>:  <conditions>  /  <values text>"
    std::string ToString() const;
};

}  // namespace steplog
