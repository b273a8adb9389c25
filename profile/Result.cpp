/*
 * Gives a result its stored text and display text; a stored date or values text that could not be
 * read is written back unchanged until that field is edited.
 */
#include "profile/Result.h"

#include <fmt/format.h>

#include "profile/ChartProfile.h"
#include "profile/JSU.h"

namespace steplog {

Chart* Result::chart() const {
    return &chartProfile->chart();
}

SharedChartProfile* Result::sharedChartProfile() const {
    return chartProfile->sharedChartProfile();
}

std::string Result::ToString() const {
    return fmt::format("{0}:  {1}  /  {2}", JSU::Date_dMyHm(date_), conditions_, values_.JSaved());
}

std::string Result::SavedDateText() const {
    // Once SetDate() has moved date_ off MinValue, the new date is written instead.
    if (unread_ && !unread_->date.empty() && date_ == DateTime::MinValue()) return unread_->date;
    return JSU::Date_dMyHm(date_);
}

std::string Result::SavedValuesText() const {
    if (unread_ && !unread_->values.empty() && values_ == unread_->valuesRead) return unread_->values;
    // Without any value or grade this writes "", where JSaved() would give seven spaces.
    return values_.empty() ? std::string() : values_.JSaved();
}

Result::Unread& Result::EnsureUnread() {
    if (!unread_) unread_ = std::make_unique<Unread>();
    return *unread_;
}

void Result::CopyFieldsFrom(const Result& other) {
    date_ = other.date_;
    conditions_ = other.conditions_;
    values_ = other.values_;
    notes_ = other.notes_;
    mark_ = other.mark_;
    // A deep copy, so neither result changes the other's texts.
    unread_ = other.unread_ ? std::make_unique<Unread>(*other.unread_) : nullptr;
}

}  // namespace steplog
