/*
 * Owns the results of one chart in one mix, while the shared record's allResults_ holds plain
 * pointers to the same objects. Adding, removing, taking and putting back therefore change both
 * lists, and a pointer has to leave allResults_ before its result is destroyed. Questions about
 * priority, ban or last play are passed on to the shared record. Raising a change flag here also
 * raises one on the shared record, but editing the lists raises none, so that is left to the
 * caller. Loading fills only this record's own list.
 */
#include "profile/ChartProfile.h"

#include <algorithm>

#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "profile/DocumentNodes.h"
#include "profile/JSU.h"
#include "profile/SharedChartProfile.h"

namespace steplog {

Track& ChartProfile::track() const {
    return *chart_->track();
}

std::string ChartProfile::SaveKey() const {
    std::string key(chart_->mixID());
    key += ':';
    key += chart_->text;
    return key;
}

ChartPriority ChartProfile::priority() const {
    return sharedChartProfile_->priority();
}
int ChartProfile::estimatedLevel() const {
    return sharedChartProfile_->estimatedLevel;
}
bool ChartProfile::isBanned() const {
    return sharedChartProfile_->isBanned();
}
std::optional<DateTime> ChartProfile::lastTimePlayed() const {
    return sharedChartProfile_->lastTimePlayed();
}
std::optional<DateTime> ChartProfile::lastTimeRolled() const {
    return sharedChartProfile_->lastTimeRolled;
}
ResultMark ChartProfile::lastResultMark() const {
    return sharedChartProfile_->lastResultMark();
}
Result* ChartProfile::lastResult() const {
    return sharedChartProfile_->lastResult();
}

// Takes the address before the move, since `result` is null afterwards. The reference returned
// stays valid when the vector grows, because the vector holds pointers and the object itself does
// not move.
Result& ChartProfile::AddResult(std::unique_ptr<Result> result) {
    result->chartProfile = this;
    Result& added = *result;
    mixResults_.push_back(std::move(result));
    sharedChartProfile_->allResults_.push_back(&added);
    return added;
}

bool ChartProfile::RemoveResult(const Result& result) {
    auto& all = sharedChartProfile_->allResults_;
    // The shared pointer goes first: erasing from mixResults_ below destroys the result, and
    // `result` must not be used after that.
    all.erase(std::remove(all.begin(), all.end(), &result), all.end());
    auto it = std::find_if(mixResults_.begin(), mixResults_.end(),
                           [&](const auto& r) { return r.get() == &result; });
    if (it == mixResults_.end()) return false;
    mixResults_.erase(it);
    return true;
}

// Looks in mixResults_ first, so a result this record does not hold leaves both lists as they
// were.
ChartProfile::TakenResult ChartProfile::TakeResult(const Result& result) {
    TakenResult taken;
    auto it = std::find_if(mixResults_.begin(), mixResults_.end(),
                           [&](const auto& r) { return r.get() == &result; });
    if (it == mixResults_.end()) return taken;
    auto& all = sharedChartProfile_->allResults_;
    auto inAll = std::find(all.begin(), all.end(), &result);
    // Both indexes are measured before their erase. A result absent from allResults_ gets the
    // list's size here, which puts it at the end on return.
    taken.allIndex = static_cast<size_t>(inAll - all.begin());
    if (inAll != all.end()) all.erase(inAll);
    taken.mixIndex = static_cast<size_t>(it - mixResults_.begin());
    taken.result = std::move(*it);
    mixResults_.erase(it);
    return taken;
}

// Needs a non-empty `taken.result`, which is dereferenced at once.
Result& ChartProfile::PutBack(TakenResult taken) {
    Result& result = *taken.result;
    result.chartProfile = this;
    auto& all = sharedChartProfile_->allResults_;
    // The index is capped at the current size, as the list may have shrunk meanwhile: a result
    // taken from index 4 goes to index 3 when only three remain.
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(std::min(taken.allIndex, all.size())), &result);
    mixResults_.insert(
        mixResults_.begin() + static_cast<std::ptrdiff_t>(std::min(taken.mixIndex, mixResults_.size())),
        std::move(taken.result));
    return result;
}

void ChartProfile::SetChangedResults(bool value) {
    if (!value) return;
    changedResults_ = true;
    LogInfo("Results profile for {0} should be saved", chart_->ToString());
    sharedChartProfile_->SetChanged(true);
}

void ChartProfile::SetChangedDetails(bool value) {
    if (!value) return;
    changedDetails_ = true;
    LogInfo("Details profile for {0} should be saved", chart_->ToString());
    sharedChartProfile_->SetChanged(true);
}

// An equal value returns early, so setting the same state again does not make the record due for
// saving.
void ChartProfile::SetUnlocked(bool value) {
    if (unlocked_ == value) return;
    unlocked_ = value;
    SetChangedDetails(true);
}

void ChartProfile::LinkTracklist(bool link) {
    // Unlinking writes null without looking at which record was linked, so an old record has to be
    // unlinked before its replacement is linked.
    chart_->mixProfile = link ? this : nullptr;
}

void ChartProfile::JLoadChart(doc::Node record) {
    if (!record.IsObject()) {
        LogError("Trying to load chart '{0}' from non-object", SaveKey());
        return;
    }
    // A missing or non-boolean member reads as locked, so loading also resets an earlier unlocked
    // state.
    unlocked_ = doc::Bool(record.Find("unlocked"), false);
}

void ChartProfile::JLoadResults(doc::Node results, bool append) {
    if (!results.IsObject()) {
        LogError("Trying to load results '{0}' from non-object", SaveKey());
        return;
    }
    // The shared record's allResults_ is rebuilt by the caller once the track is read.
    if (!append) {
        // These pointers are dropped while the results still exist; clear() then destroys the
        // objects they point to.
        auto& all = sharedChartProfile_->allResults_;
        for (const auto& result : mixResults_)
            all.erase(std::remove(all.begin(), all.end(), result.get()), all.end());
        mixResults_.clear();
    }
    mixResults_.reserve(mixResults_.size() + results.size());
    // Every member is read, also several with the same key (two results in the same minute).
    results.ForEachMember([&](std::string_view key, doc::Node record) {
        auto result = std::make_unique<Result>(*this);
        if (auto date = ParseDateMinutes(key)) {
            result->SetDate(*date);
        } else {
            LogError("Invalid DateTime '{0}'", key);
            // An unreadable date does not lose the result: it gets the lowest date, and the
            // original key text is kept beside it.
            result->SetDate(DateTime::MinValue());
            result->EnsureUnread().date = std::string(key);
        }
        // One pass over the record's members; the first of each name counts.
        doc::Node conditions, score, notes, mark, values;
        record.ForEachMember([&](std::string_view name, doc::Node value) {
            doc::Node* slot = name == "values"       ? &values
                              : name == "mark"       ? &mark
                              : name == "notes"      ? &notes
                              : name == "conditions" ? &conditions
                              : name == "score"      ? &score
                                                     : nullptr;
            // A slot already filled is left alone, so of two "mark" members the second is ignored.
            // Unknown names give a null slot and are skipped.
            if (slot && !*slot) *slot = value;
        });
        result->SetConditions(doc::Decoded(conditions, ""));
        // "score" wins over "notes" when both are present, even if its text is empty, because the
        // test is for the member and not for its content.
        result->SetNotes(doc::Decoded(score ? score : notes, ""));
        result->SetMark(doc::Enum(mark, ResultMark::Avg));
        std::string_view valuesText = values.AsString();
        bool readable = true;
        result->SetValues(ResultValues::ReadStored(valuesText, readable));
        if (!readable) {
            LogWarning("Values '{0}' of {1} {2} cannot be read; kept as they are", valuesText, SaveKey(),
                       key);
            Result::Unread& unread = result->EnsureUnread();
            unread.values = std::string(valuesText);
            // Read back after SetValues, so it holds what could be parsed from the text, next to
            // the raw text itself.
            unread.valuesRead = result->values();
        }
        // A missing mark has already become Avg above; this catches a stored "None", which a kept
        // result may not have.
        if (result->mark() == ResultMark::None) {
            LogWarning("Result of {0} @ {1}  {2} from {3} has None mark", track().shortTitle, track().ID,
                       SaveKey(), key);
            result->SetMark(ResultMark::Avg);
        }
        mixResults_.push_back(std::move(result));
    });
}

}  // namespace steplog
