#pragma once
// One play of a chart in one mix: when, under which conditions, the numbers, a remark and the
// player's mark. A result is owned by its per-mix record (ChartProfile::mixResults()) and listed
// in the shared record's allResults().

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

    // Stored texts that could not be read (a date that does not exist, a value out of range). They
    // are written back as they were for as long as the field keeps the value it was read as.
    struct Unread {
        std::string date;    // the result key; date() was read as DateTime::MinValue()
        std::string values;  // the values text; valuesRead is what it was read as
        ResultValues valuesRead;
    };

    // --- Fields
    const DateTime& date() const { return date_; }  // when it was played; its key in storage, to the minute
    void SetDate(DateTime date) { date_ = date; }
    const std::string& conditions() const { return conditions_; }  // play conditions as written; "" = none
    void SetConditions(std::string conditions) { conditions_ = std::move(conditions); }
    const ResultValues& values() const { return values_; }
    void SetValues(ResultValues values) { values_ = std::move(values); }
    const std::string& notes() const { return notes_; }  // the player's remark; "" = none
    void SetNotes(std::string notes) { notes_ = std::move(notes); }
    ResultMark mark() const { return mark_; }
    void SetMark(ResultMark mark) { mark_ = mark; }
    // The texts that could not be read; null when everything was read.
    const Unread* unread() const { return unread_.get(); }
    // The unread texts, made empty when there were none.
    Unread& EnsureUnread();

    // The result key and values text to write.
    std::string SavedDateText() const;
    std::string SavedValuesText() const;
    // Copies every field (and the unread texts) of `other`, not the owner.
    void CopyFieldsFrom(const Result& other);

    Chart* chart() const;
    SharedChartProfile* sharedChartProfile() const;
    // "<date>:  <conditions>  /  <values text>"
    std::string ToString() const;

private:
    DateTime date_;
    std::string conditions_;
    ResultValues values_;
    std::string notes_;
    ResultMark mark_ = ResultMark::None;
    std::unique_ptr<Unread> unread_;
};

}  // namespace steplog
