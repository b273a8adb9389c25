#include "profile/TrackProfile.h"

#include <algorithm>
#include <vector>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "catalogue/Track.h"
#include "platform/base/Log.h"
#include "profile/JSU.h"
#include "profile/Profile.h"

namespace steplog {

SharedChartProfile& TrackProfile::GetSharedChartProfileOnLoad(Chart& chart) {
    int id = chart.shared->ID;
    auto it = sharedCharts.find(id);
    if (it != sharedCharts.end()) return *it->second;
    auto& slot = sharedCharts[id];
    slot = std::make_unique<SharedChartProfile>(*this, chart);
    return *slot;
}

void TrackProfile::Register(std::unique_ptr<SharedChartProfile> sharedChartProfile) {
    int id = sharedChartProfile->sharedChart_->ID;
    if (sharedCharts.count(id)) {
        LogError("Profile for {0} is registered twice", sharedChartProfile->sharedChart_->GlobalKey());
        return;
    }
    SharedChartProfile& added = *sharedChartProfile;
    sharedCharts[id] = std::move(sharedChartProfile);
    if (profile_->isLinked()) added.sharedChart_->profile = &added;
}

Chart* TrackProfile::FindChartByKey(std::string_view key) const {
    size_t colon = key.find(':');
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
    track_->profile = link ? this : nullptr;
    for (auto& [id, shared] : sharedCharts) shared->LinkTracklist(link);
}

namespace {

bool CheckTrackObject(const TrackProfile& track, const Json& object) {
    if (object.IsObject()) return true;
    LogError("Trying to load track '{0}' from non-object", track.track_->ID);
    return false;
}

}  // namespace

Chart* TrackProfile::FindChartOrKeep(std::string_view section, const JsonMember& member) {
    Chart* chart = FindChartByKey(member.name);
    if (!chart) profile_->KeepUnknownRecord(section, track_->ID, member.name, member.value);
    return chart;
}

void TrackProfile::JLoadSharedCharts(const Json& trackObject) {
    if (!CheckTrackObject(*this, trackObject)) return;
    for (const auto& member : trackObject.Members()) {
        Chart* chart = FindChartOrKeep("sharedCharts", member);
        if (!chart) continue;
        GetSharedChartProfileOnLoad(*chart).JLoadShared(*chart, member.value);
    }
}

void TrackProfile::JLoadCharts(const Json& trackObject) {
    if (!CheckTrackObject(*this, trackObject)) return;
    for (const auto& member : trackObject.Members()) {
        Chart* chart = FindChartOrKeep("charts", member);
        if (!chart) continue;
        GetSharedChartProfileOnLoad(*chart).GetChartProfileOnLoad(*chart).JLoadChart(member.value);
    }
}

void TrackProfile::JLoadResults(const Json& trackObject) {
    if (!CheckTrackObject(*this, trackObject)) return;
    // Two charts of one mix with the same text share a key; the results written under it twice
    // are all kept (under the first of those charts) instead of the second replacing the first.
    std::vector<const ChartProfile*> read;
    for (const auto& member : trackObject.Members()) {
        Chart* chart = FindChartOrKeep("results", member);
        if (!chart) continue;
        ChartProfile& record = GetSharedChartProfileOnLoad(*chart).GetChartProfileOnLoad(*chart);
        bool again = std::find(read.begin(), read.end(), &record) != read.end();
        record.JLoadResults(member.value, again);
        if (!again) read.push_back(&record);
    }
    for (auto& [id, shared] : sharedCharts) shared->RebuildAllResults();
}

void TrackProfile::JLoad_V1(const Json& trackObject) {
    if (!CheckTrackObject(*this, trackObject)) return;
    std::vector<const ChartProfile*> read;
    for (const auto& member : trackObject.Members()) {
        Chart* chart = FindChartByKey(member.name);
        if (!chart) continue;
        SharedChartProfile& shared = GetSharedChartProfileOnLoad(*chart);
        if (!member.value.IsObject()) {
            LogError("Trying to load chart '{0}' from non-object", member.name);
            continue;
        }
        shared.JLoadShared_V1(*chart, member.value);
        if (const Json* results = member.value.Find("results")) {
            ChartProfile& record = shared.GetChartProfileOnLoad(*chart);
            bool again = std::find(read.begin(), read.end(), &record) != read.end();
            record.JLoadResults(*results, again);
            if (!again) read.push_back(&record);
        }
    }
    for (auto& [id, shared] : sharedCharts) shared->RebuildAllResults();
}

}  // namespace steplog
