#pragma once
// One play of a chart in one mix: when, under which conditions, the numbers, a remark and the
// player's mark. A result is owned by its per-mix record (ChartProfile::mixResults_) and listed
// in the shared record's allResults_.

#include <memory>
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

    // Stored texts that could not be read (a date that does not exist, a value out of range). They
    // are written back as they were for as long as the field keeps the value it was read as.
    struct Unread {
        std::string date;    // the result key; date_ was read as DateTime::MinValue()
        std::string values;  // the values text; valuesRead is what it was read as
        ResultValues valuesRead;
    };
    std::unique_ptr<Unread> unread_;
    // The result key and values text to write.
    std::string SavedDateText() const;
    std::string SavedValuesText() const;
    // Copies every field (and the unread texts) of `other`, not the owner.
    void CopyFieldsFrom(const Result& other);

    Chart* chart() const;
    SharedChartProfile* sharedChartProfile() const;
    // "<date>:  <conditions>  /  <values text>"
    std::string ToString() const;
};

}  // namespace steplog
