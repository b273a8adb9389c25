/*
 * Decides which tracks and charts are visible in the chosen mix, and loads and stores that choice.
 * Tracks are judged by mix and region, charts by version, unlock condition and excluded mixes. The
 * version index is read from the catalogue on first need, so readers go through versionIndex() and
 * not the field. SetMixID keeps mixT and the version in step; assigning mixT alone leaves an
 * already read version behind.
 */
#include "selection/MixFilter.h"

#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "profile/JSU.h"
#include "selection/ChartState.h"

namespace steplog {
namespace {

constexpr int kMixCount = static_cast<int>(Tracklist::MixIDs.size());

int VersionIndexOfLast(int mixT) {
    const Mix* mix = Tracklist::Instance().FindMix(mixT);
    if (!mix) return -1;
    // Three versions give 2; a mix without versions gives -1, the same as an unknown mix.
    return static_cast<int>(mix->versions.size()) - 1;
}

}  // namespace

MixFilter::MixFilter()
    : mixT(kMixCount - 1),
      mixVersionIndex(kVersionNotRead),
      includedMixes(static_cast<size_t>(kMixCount), true) {}

int MixFilter::versionIndex() const {
    // -1 is a valid answer (no version known) and is kept, which is why "not read" needs a marker
    // of its own.
    if (mixVersionIndex == kVersionNotRead) mixVersionIndex = VersionIndexOfLast(mixT);
    return mixVersionIndex;
}

std::string MixFilter::mixID() const {
    if (mixT < 0 || mixT >= kMixCount) return {};
    return std::string(Tracklist::MixIDs[static_cast<size_t>(mixT)]);
}

void MixFilter::SetMixID(std::string_view id) {
    mixT = Tracklist::MixByID(id);
    mixVersionIndex = mixT < 0 ? -1 : VersionIndexOfLast(mixT);
}

void MixFilter::IncludeMix(std::string_view id) {
    int t = Tracklist::MixByID(id);
    if (t >= 0) includedMixes[static_cast<size_t>(t)] = true;
}

void MixFilter::ExcludeMix(std::string_view id) {
    int t = Tracklist::MixByID(id);
    if (t >= 0) includedMixes[static_cast<size_t>(t)] = false;
}

bool MixFilter::MixIsIncluded(std::string_view id) const {
    int t = Tracklist::MixByID(id);
    // An unknown ID counts as included, in line with IncludeMix and ExcludeMix ignoring it.
    return t < 0 || includedMixes[static_cast<size_t>(t)];
}

std::string MixFilter::ExcludedMixesTextList() const {
    std::string text;
    for (int i = kMixCount - 1; i >= 0; --i) {
        if (includedMixes[static_cast<size_t>(i)]) continue;
        if (!text.empty()) text += ", ";
        text += Tracklist::MixIDs[static_cast<size_t>(i)];
    }
    return text;
}

bool MixFilter::TrackCondition(const Track& track) const {
    if (!track.ChartsInMix(mixT)) return false;
    const TrackHeader& header = track.HeaderFor(ChartState::SelectionOf(*this));
    if (header.region.empty()) return true;
    // While the filter's region is empty, a track whose header names a region fails here.
    return header.region == region;
}

bool MixFilter::ChartCondition(const Chart& chart) const {
    // A chart that starts at version 2 is hidden at version 1 and visible from 2 on.
    if (versionIndex() < chart.fromVersionIndex) return false;
    if (isOffline && chart.unlockCondition.has_value()) return false;
    return !ChartIsInExcludedMixes(chart);
}

bool MixFilter::ChartIsInExcludedMixes(const Chart& chart) const {
    const Track* track = chart.track();
    // Without a track or shared record there is nothing to compare by, so the chart counts as not
    // excluded.
    if (!track || !chart.shared) return false;
    for (int i = 0; i < kMixCount; ++i) {
        if (includedMixes[static_cast<size_t>(i)]) continue;
        const std::vector<Chart>* charts = track->ChartsInMix(i);
        if (!charts) continue;
        // Each mix has its own Chart objects, so the shared ID is what links them. If the selected
        // mix is itself excluded, its charts match themselves and are hidden.
        for (const Chart& other : *charts)
            if (other.shared && other.shared->ID == chart.shared->ID) return true;
    }
    return false;
}

void MixFilter::JLoad(const Json* json) {
    if (!json) return;
    const Json* mix = JSU::OptionalField(json, "mix");
    std::string id = JSU::OptionalString(mix, "");
    if (Tracklist::MixByID(id) >= 0) {
        SetMixID(id);
    } else {
        // Documents written by the app always name a known mix; keep the current one otherwise.
        LogWarning("Mix filter names no known mix ('{0}'); keeping {1}", id, mixID());
    }
    // Starts from everything included, so exclusions held before the load do not survive it, even
    // when the member is absent or null.
    includedMixes.assign(static_cast<size_t>(kMixCount), true);
    const Json* excluded = JSU::OptionalField(json, "excludedMixes");
    if (excluded && excluded->IsArray()) {
        for (const Json& item : excluded->Items()) {
            int t = Tracklist::MixByID(item.AsString());
            if (t < 0) {
                LogWarning("Excluded mix '{0}' is not a known mix; ignored", item.AsString());
                continue;
            }
            includedMixes[static_cast<size_t>(t)] = false;
        }
    }
    // The default has to stay true, because JSave writes these switches only when they are off.
    useChartLevelEstimations = JSU::OptionalBool(json, "useChartLevelEstimations", true);
    useChartPriorities = JSU::OptionalBool(json, "useChartPriorities", true);
}

void MixFilter::JSave(Json& json) const {
    json.Add("mix", mixID());
    Json excluded;  // null when nothing is excluded
    for (int i = 0; i < kMixCount; ++i)
        if (!includedMixes[static_cast<size_t>(i)])
            excluded.Push(std::string(Tracklist::MixIDs[static_cast<size_t>(i)]));
    json.Add("excludedMixes", std::move(excluded));
    if (!useChartLevelEstimations) json.Add("useChartLevelEstimations", false);
    if (!useChartPriorities) json.Add("useChartPriorities", false);
}

Json MixFilter::JSaved() const {
    Json json = Json::MakeObject();
    JSave(json);
    return json;
}

}  // namespace steplog
