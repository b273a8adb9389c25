#pragma once
// The record of a chart as played in one mix: its results entered while that mix was selected and
// its unlock state. Everything else the player keeps about the chart is in the shared record.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/JsonTape.h"
#include "platform/base/DateTime.h"
#include "platform/base/Json.h"
#include "profile/Enums.h"
#include "profile/Forward.h"
#include "profile/Result.h"

namespace steplog {

class ChartProfile {
public:
    // A new record has no results and is not unlocked.
    ChartProfile(SharedChartProfile& owner, Chart& chart) : sharedChartProfile_(&owner), chart_(&chart) {}
    ChartProfile(const ChartProfile&) = delete;
    ChartProfile& operator=(const ChartProfile&) = delete;

    // --- Links and fields
    SharedChartProfile* sharedChartProfile() const { return sharedChartProfile_; }  // never null
    Chart& chart() const { return *chart_; }
    const std::vector<std::unique_ptr<Result>>& mixResults() const { return mixResults_; }  // in entry order
    // Hands the results over, leaving none (the shared record's allResults() is not touched).
    std::vector<std::unique_ptr<Result>> TakeMixResults() { return std::move(mixResults_); }
    // Replaces the results; the shared record's allResults() is not touched.
    void SetMixResults(std::vector<std::unique_ptr<Result>> results) { mixResults_ = std::move(results); }
    bool unlocked() const { return unlocked_; }

    // --- Derived
    Track& track() const;
    // "<mix name>:<chart text>"
    std::string SaveKey() const;
    ChartPriority priority() const;
    int estimatedLevel() const;
    bool isBanned() const;
    std::optional<DateTime> lastTimePlayed() const;
    std::optional<DateTime> lastTimeRolled() const;
    ResultMark lastResultMark() const;
    Result* lastResult() const;

    // --- Results. Adding appends to mixResults() and to the shared record's allResults() (kept in
    // date order); removing takes it out of both. Neither sets a change flag.
    Result& AddResult(std::unique_ptr<Result> result);
    bool RemoveResult(const Result& result);
    // Removing that hands the result back with its places in both lists, and putting it back in
    // those places (a delete taken back leaves the lists exactly as they were). An empty `result`
    // when this record does not hold it.
    struct TakenResult {
        std::unique_ptr<Result> result;
        size_t mixIndex = 0;
        size_t allIndex = 0;
    };
    TakenResult TakeResult(const Result& result);
    Result& PutBack(TakenResult taken);

    // --- Change flags: setting true propagates to the shared record; false does nothing.
    bool changedResults() const { return changedResults_; }
    void SetChangedResults(bool value);
    bool changedDetails() const { return changedDetails_; }
    void SetChangedDetails(bool value);
    void SetUnlocked(bool value);  // changes unlocked() and flags the details when it differs
    void SetUnlockedQuietly(bool value) { unlocked_ = value; }  // changes unlocked() and flags nothing

    // --- Catalogue link
    void LinkTracklist(bool link);

    // --- Document
    void JLoadChart(JsonTape::Node record);
    // Replaces the results by those of `results`; `append` adds them instead (a second object under
    // the same key in one document).
    void JLoadResults(JsonTape::Node results, bool append = false);

private:
    SharedChartProfile* sharedChartProfile_;
    Chart* chart_;
    std::vector<std::unique_ptr<Result>> mixResults_;
    bool unlocked_ = false;
    bool changedResults_ = false;
    bool changedDetails_ = false;
};

}  // namespace steplog
