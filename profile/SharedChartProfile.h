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

    // --- Links
    TrackProfile* trackProfile() const { return trackProfile_; }
    SharedChart* sharedChart() const { return sharedChart_; }

    // --- What the player keeps
    std::map<int, std::unique_ptr<ChartProfile>> charts;  // per-mix records by mixT
    ChartPriority priority() const { return priority_; }
    void SetPriority(ChartPriority priority) { priority_ = priority; }  // flags nothing
    Attitude attitude() const { return attitude_; }
    void SetAttitude(Attitude attitude) { attitude_ = attitude; }  // flags nothing
    std::string notes;                                             // free notes, may hold "#tags"
    std::optional<DateTime> lastTimeRolled;
    // A stored roll date that could not be read, written back as it was; "" = none.
    const std::string& unreadRolled() const { return unreadRolled_; }
    void SetUnreadRolled(std::string text) { unreadRolled_ = std::move(text); }
    int estimatedLevel = NO_ESTIMATION;  // 0 or less counts as no estimate
    std::vector<Tag*> userTags;          // from notes, attitude and catalogue tags
    int lastChangedFromMixT;             // decides the key the record is saved under
    // All results of all mixes, oldest first.
    const std::vector<Result*>& allResults() const { return allResults_; }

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
    // allResults() = the results of all per-mix records, sorted by date (stable), oldest first.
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
    // The per-mix records keep allResults_ in step with their own lists.
    friend class ChartProfile;

    void ParseTagText(std::string_view text, std::vector<Tag*>& into);

    TrackProfile* trackProfile_;
    SharedChart* sharedChart_;
    ChartPriority priority_ = ChartPriority::Default;
    Attitude attitude_ = Attitude::Undefined;
    std::string unreadRolled_;
    std::vector<Result*> allResults_;
    bool changed_ = false;
    bool changedDetails_ = false;
};

}  // namespace steplog
