#pragma once
// The record of one track: its shared chart records by the shared chart's number.

#include <map>
#include <memory>
#include <string_view>

#include "catalogue/JsonTape.h"
#include "platform/base/Json.h"
#include "profile/Forward.h"
#include "profile/SharedChartProfile.h"

namespace steplog {

class TrackProfile {
public:
    TrackProfile(Profile& owner, Track& track) : profile_(&owner), track_(&track) {}
    TrackProfile(const TrackProfile&) = delete;
    TrackProfile& operator=(const TrackProfile&) = delete;

    Profile* profile() const { return profile_; }  // never null
    Track& track() const { return *track_; }
    std::map<int, std::unique_ptr<SharedChartProfile>> sharedCharts;  // by SharedChart::ID

    // Finds or creates (and adds) the shared record of `chart`; does not link the catalogue.
    SharedChartProfile& GetSharedChartProfileOnLoad(Chart& chart);
    // Adds a shared record under its shared chart's number and links sharedChart.profile to it.
    void Register(std::unique_ptr<SharedChartProfile> sharedChartProfile);
    // The chart named by a "<mix>:<chart text>" key, or null (logged).
    Chart* FindChartByKey(std::string_view key) const;

    bool changed() const { return changed_; }
    void SetChanged(bool value);  // true propagates to the profile's shouldSave

    void LinkTracklist(bool link);

    // --- Document: one track's object (chart key -> record), null when nothing was written.
    void JLoadSharedCharts(JsonTape::Node trackObject);
    void JLoadCharts(JsonTape::Node trackObject);
    void JLoadResults(JsonTape::Node trackObject);
    void JLoad_V1(JsonTape::Node trackObject);

private:
    // The chart of a record's key; a key the catalogue does not know keeps the record as read.
    Chart* FindChartOrKeep(std::string_view section, std::string_view key, JsonTape::Node value);

private:
    Profile* profile_;
    Track* track_;
    bool changed_ = false;
};

}  // namespace steplog
