/*
 * Reads one track's part of a saved profile into shared chart records and passes change flags and
 * catalogue links between the profile and those records. Each loader walks an object of chart
 * keys, resolves the key to a catalogue chart, finds or creates the record and hands it the value.
 * Loaders that read results end by rebuilding the merged result lists.
 */
#include "profile/TrackProfile.h"

#include <algorithm>
#include <vector>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "catalogue/Track.h"
#include "platform/base/Log.h"
#include "profile/DocumentNodes.h"
#include "profile/JSU.h"
#include "profile/Profile.h"

namespace steplog {

// Charts of different mixes that share one SharedChart get the same record. The chart's mix
// matters only on creation, when it becomes lastChangedFromMixT.
SharedChartProfile& TrackProfile::GetSharedChartProfileOnLoad(Chart& chart) {
    int id = chart.shared->ID;
    auto it = sharedCharts.find(id);
    if (it != sharedCharts.end()) return *it->second;
    auto& slot = sharedCharts[id];
    slot = std::make_unique<SharedChartProfile>(*this, chart);
    return *slot;
}

void TrackProfile::Register(std::unique_ptr<SharedChartProfile> sharedChartProfile) {
    int id = sharedChartProfile->sharedChart()->ID;
    // The first record stays; the rejected one is destroyed on return, because this method owns
    // it.
    if (sharedCharts.count(id)) {
        LogError("Profile for {0} is registered twice", sharedChartProfile->sharedChart()->GlobalKey());
        return;
    }
    // Taken before the move, which leaves the parameter empty.
    SharedChartProfile& added = *sharedChartProfile;
    sharedCharts[id] = std::move(sharedChartProfile);
    if (profile_->isLinked()) added.sharedChart()->profile = &added;
}

Chart* TrackProfile::FindChartByKey(std::string_view key) const {
    size_t colon = key.find(':');
    // Exactly one colon is accepted: "A:S5" splits into mix "A" and text "S5", while "AS5" and
    // "A:S5:x" are refused.
    if (colon == std::string_view::npos || key.find(':', colon + 1) != std::string_view::npos) {
        LogError("Chart key '{0}' is invalid", key);
        return nullptr;
    }
    Chart* chart = track_->FindChart(key.substr(0, colon), key.substr(colon + 1));
    if (!chart) LogError("Chart can't be found for '{0}' by key '{1}'", track_->title, key);
    return chart;
}

void TrackProfile::SetChanged(bool value) {
    if (!value) return;
    changed_ = true;
    profile_->SetShouldSave(true);
}

void TrackProfile::LinkTracklist(bool link) {
    // Unlinking clears the pointer whichever profile set it, so the old profile must be unlinked
    // before a new one is linked.
    track_->profile = link ? this : nullptr;
    for (auto& [id, shared] : sharedCharts) shared->LinkTracklist(link);
}

namespace {

bool CheckTrackObject(const TrackProfile& track, doc::Node object) {
    if (object.IsObject()) return true;
    LogError("Trying to load track '{0}' from non-object", track.track().ID);
    return false;
}

}  // namespace

// Malformed keys are kept as well as unknown charts, since both give null here.
Chart* TrackProfile::FindChartOrKeep(std::string_view section, std::string_view key, doc::Node value) {
    Chart* chart = FindChartByKey(key);
    if (!chart) profile_->KeepUnknownRecord(section, track_->ID, key, doc::ToJson(value));
    return chart;
}

void TrackProfile::JLoadSharedCharts(doc::Node trackObject) {
    if (!CheckTrackObject(*this, trackObject)) return;
    trackObject.ForEachMember([&](std::string_view key, doc::Node value) {
        // JLoadShared sets every field, so when keys from two mixes lead to one shared record, the
        // later key wins.
        if (Chart* chart = FindChartOrKeep("sharedCharts", key, value))
            GetSharedChartProfileOnLoad(*chart).JLoadShared(*chart, value);
    });
}

void TrackProfile::JLoadCharts(doc::Node trackObject) {
    if (!CheckTrackObject(*this, trackObject)) return;
    trackObject.ForEachMember([&](std::string_view key, doc::Node value) {
        if (Chart* chart = FindChartOrKeep("charts", key, value))
            GetSharedChartProfileOnLoad(*chart).GetChartProfileOnLoad(*chart).JLoadChart(value);
    });
}

void TrackProfile::JLoadResults(doc::Node trackObject) {
    if (!CheckTrackObject(*this, trackObject)) return;
    // Two charts of one mix with the same text share a key; the results written under it twice
    // are all kept (under the first of those charts) instead of the second replacing the first.
    std::vector<const ChartProfile*> read;
    trackObject.ForEachMember([&](std::string_view key, doc::Node value) {
        Chart* chart = FindChartOrKeep("results", key, value);
        if (!chart) return;
        ChartProfile& record = GetSharedChartProfileOnLoad(*chart).GetChartProfileOnLoad(*chart);
        // The list lasts for one call, so a later load starts again with false for each record.
        bool again = std::find(read.begin(), read.end(), &record) != read.end();
        record.JLoadResults(value, again);
        if (!again) read.push_back(&record);
    });
    // Done after the loop because keys of several mixes can add results to one shared record.
    for (auto& [id, shared] : sharedCharts) shared->RebuildAllResults();
}

// Here one value holds both the shared fields and the results. A key without a chart is logged but
// not kept.
void TrackProfile::JLoad_V1(doc::Node trackObject) {
    if (!CheckTrackObject(*this, trackObject)) return;
    std::vector<const ChartProfile*> read;
    trackObject.ForEachMember([&](std::string_view key, doc::Node value) {
        Chart* chart = FindChartByKey(key);
        if (!chart) return;
        SharedChartProfile& shared = GetSharedChartProfileOnLoad(*chart);
        if (!value.IsObject()) {
            LogError("Trying to load chart '{0}' from non-object", key);
            return;
        }
        shared.JLoadShared_V1(*chart, value);
        // A per-mix record is created only when results are present.
        if (doc::Node results = value.Find("results")) {
            ChartProfile& record = shared.GetChartProfileOnLoad(*chart);
            bool again = std::find(read.begin(), read.end(), &record) != read.end();
            record.JLoadResults(results, again);
            if (!again) read.push_back(&record);
        }
    });
    // lastResult() reads the back of the rebuilt list, so it is stale until this runs.
    for (auto& [id, shared] : sharedCharts) shared->RebuildAllResults();
}

}  // namespace steplog
