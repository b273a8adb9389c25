#pragma once
// What the player keeps about a chart as such, across mixes: priority, attitude, notes with user
// tags, the estimated level, when it was last rolled, and every result of every mix.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/JsonTape.h"
#include "platform/base/DateTime.h"
#include "platform/base/Json.h"
#include "profile/ChartProfile.h"
#include "profile/Enums.h"
#include "profile/Forward.h"

namespace steplog {

class SharedChartProfile {
public:
    static constexpr int NO_ESTIMATION = -1;

    // Defaults; the record remembers `chart`'s mix as the one it was last changed from.
    SharedChartProfile(TrackProfile& owner, Chart& chart);
    SharedChartProfile(const SharedChartProfile&) = delete;
    SharedChartProfile& operator=(const SharedChartProfile&) = delete;

    TrackProfile* trackProfile_;
    SharedChart* sharedChart_;
    std::map<int, std::unique_ptr<ChartProfile>> charts;  // per-mix records by mixT
    ChartPriority priority_ = ChartPriority::Default;
    Attitude attitude_ = Attitude::Undefined;
    std::string notes;  // free notes, may hold "#tags"
    std::optional<DateTime> lastTimeRolled;
    std::string unreadRolled_;           // a stored roll date that could not be read, written back as it was
    int estimatedLevel = NO_ESTIMATION;  // 0 or less counts as no estimate
    std::vector<Tag*> userTags;          // from notes, attitude and catalogue tags
    std::vector<Result*> allResults_;    // all results of all mixes, oldest first
    int lastChangedFromMixT;             // decides the key the record is saved under

    // --- Derived
    Track& track() const;
    bool isBanned() const { return priority_ == ChartPriority::Ban; }
    Result* lastResult() const { return allResults_.empty() ? nullptr : allResults_.back(); }
    ResultMark lastResultMark() const;
    std::optional<DateTime> lastTimePlayed() const;
    // The shared chart's chart in the current profile's selected mix, or null.
    Chart* currentMixChart() const;
    // "<mix name>:<chart text>" of the chart in lastChangedFromMixT.
    std::string SaveKey() const;

    // --- Records
    // Finds or creates (and adds) the per-mix record of `chart`; does not link the catalogue.
    ChartProfile& GetChartProfileOnLoad(Chart& chart);
    // Adds a per-mix record under its chart's mix and links chart.mixProfile to it.
    void Register(std::unique_ptr<ChartProfile> chartProfile);
    // allResults_ = the results of all per-mix records, sorted by date (stable), oldest first.
    void RebuildAllResults();

    // --- Tags: recomputes userTags from notes, attitude and catalogue tags (counters kept).
    void ParseNotesTags();

    // --- Change flags: setting true propagates upward; false does nothing.
    bool changed() const { return changed_; }
    void SetChanged(bool value);
    bool changedDetails() const { return changedDetails_; }
    void SetChangedDetails(bool value);

    void LinkTracklist(bool link);

    // --- Document
    void JLoadShared(Chart& chart, JsonTape::Node record);
    void JLoadShared_V1(Chart& chart, JsonTape::Node record);

private:
    void ParseTagText(std::string_view text, std::vector<Tag*>& into);

    bool changed_ = false;
    bool changedDetails_ = false;
};

}  // namespace steplog
