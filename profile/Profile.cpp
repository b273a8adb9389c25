#include "profile/Profile.h"

#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "profile/JSU.h"

namespace steplog {

Profile::Profile(Tracklist& tracklist, std::string name, std::filesystem::path storageDir)
    : tracklist_(&tracklist), name_(std::move(name)), storageDir_(std::move(storageDir)) {}

Profile::~Profile() {
    if (linked_) LinkCharts(false);
}

// ---------------------------------------------------------------------------------------------
// Records

TrackProfile& Profile::GetOrCreateTrackProfile(Track& track) {
    auto it = tracksByID_.find(track.ID);
    if (it != tracksByID_.end()) return *it->second;
    tracks_.push_back(std::make_unique<TrackProfile>(*this, track));
    TrackProfile& added = *tracks_.back();
    tracksByID_.emplace(track.ID, &added);
    if (linked_) track.profile = &added;
    return added;
}

SharedChartProfile& Profile::GetOrCreateSharedProfile(Chart& chart) {
    // The records are looked up in this profile's own maps, so a profile that is not linked never
    // picks up another profile's records through the catalogue's links.
    TrackProfile& trackProfile = GetOrCreateTrackProfile(*chart.track());
    auto it = trackProfile.sharedCharts.find(chart.shared->ID);
    if (it != trackProfile.sharedCharts.end()) return *it->second;
    trackProfile.Register(std::make_unique<SharedChartProfile>(trackProfile, chart));
    return *trackProfile.sharedCharts.at(chart.shared->ID);
}

ChartProfile& Profile::GetOrCreateProfile(Chart& chart) {
    SharedChartProfile& shared = GetOrCreateSharedProfile(chart);
    auto it = shared.charts.find(chart.mixT);
    if (it != shared.charts.end()) return *it->second;
    shared.Register(std::make_unique<ChartProfile>(shared, chart));
    return *shared.charts.at(chart.mixT);
}

TrackProfile* Profile::TrackProfileForKey(std::string_view key) {
    Track* track = tracklist_->FindTrack(key);
    if (!track) track = tracklist_->FindTrackByAltID(key);
    if (!track) {
        LogError("Track ID '{0}' not found", key);
        return nullptr;
    }
    return &GetOrCreateTrackProfile(*track);
}

TrackProfile* Profile::FindTrackProfile(std::string_view trackID) const {
    auto it = tracksByID_.find(std::string(trackID));
    return it == tracksByID_.end() ? nullptr : it->second;
}

void Profile::LinkCharts(bool link) {
    for (auto& track : tracks_) track->LinkTracklist(link);
    linked_ = link;
}

size_t Profile::SharedRecordCount() const {
    size_t count = 0;
    for (const auto& track : tracks_) count += track->sharedCharts.size();
    return count;
}

size_t Profile::ResultCount() const {
    size_t count = 0;
    for (const auto& track : tracks_)
        for (const auto& [id, shared] : track->sharedCharts)
            for (const auto& [mixT, chart] : shared->charts) count += chart->mixResults_.size();
    return count;
}

// ---------------------------------------------------------------------------------------------
// Tags

Tag& Profile::FindOrCreateTagImpl(int order, std::string_view name, std::optional<std::string_view> descr) {
    auto it = tags_.find(name);
    if (it != tags_.end()) return *it->second;
    auto tag = std::make_unique<Tag>(order, std::string(name), std::string(descr ? *descr : name));
    Tag& added = *tag;
    tags_.emplace(std::string(name), std::move(tag));
    return added;
}

Tag& Profile::FindOrCreateTag(int order, std::string_view name, const char* descr) {
    return FindOrCreateTagImpl(order, name, descr ? std::optional<std::string_view>(descr) : std::nullopt);
}

Tag& Profile::FindOrCreateTag(int order, std::string_view name, std::string_view descr) {
    return FindOrCreateTagImpl(order, name, descr);
}

Tag* Profile::FindTag(std::string_view name) const {
    auto it = tags_.find(name);
    return it == tags_.end() ? nullptr : it->second.get();
}

void Profile::CreateDefaultTags() {
    for (const std::string& name : tracklist_->tags()) FindOrCreateTag(Tag::kCatalogueOrder, name, name);
    static constexpr std::pair<std::string_view, std::string_view> kAttitudeTags[] = {
        {"_L0", "0. Piece of cake"}, {"_L1", "1.  Warm-up"},  {"_L2", "2.   Light"},
        {"_L3", "3.    Medium"},     {"_L4", "4.     Heavy"}, {"_L5", "5.      Extreme"}};
    for (auto [name, descr] : kAttitudeTags) FindOrCreateTag(Tag::kAttitudeOrder, name, descr);
}

void Profile::OnTagUnused(Tag& tag) {
    workoutFilter.RequireTag(tag, false);
}

// ---------------------------------------------------------------------------------------------
// State

void Profile::SetShouldSave(bool value) {
    if (value == shouldSave_) return;
    shouldSave_ = value;
    LogInfo("shouldSaveProfile = {0}", value ? "True" : "False");
}

// ---------------------------------------------------------------------------------------------
// Document

Json Profile::SavedPreferences() const {
    Json preferences = Json::MakeObject();
    preferences.Add("mix", mixFilter.JSaved());
    preferences.Add("workout", workoutFilter.JSaved());
    preferences.Add("goal", goalFilter.JSaved());
    preferences.Add("attitude", attitudeFilter.JSaved());
    preferences.Add("searchByName", searchByNameFilter.JSaved());
    preferences.Add("currentScreen", Json(currentScreenName));
    preferences.Add("recognizePerfects", Json(recognizePerfects));
    preferences.Add("copyConditionsToNewResult", Json(copyConditionsToNewResult));
    preferences.Add("allowTags", Json(allowTags));
    return preferences;
}

void Profile::ReadPreferences(const Json& preferences) {
    const Json* p = &preferences;
    mixFilter.JLoad(JSU::OptionalField(p, "mix"));
    workoutFilter.JLoad(JSU::OptionalField(p, "workout"));
    goalFilter.JLoad(JSU::OptionalField(p, "goal"));
    attitudeFilter.JLoad(JSU::OptionalField(p, "attitude"));
    searchByNameFilter.JLoad(JSU::OptionalField(p, "searchByName"));
    currentScreenName = JSU::OptionalString(p, "currentScreen", "");
    recognizePerfects = JSU::OptionalBool(p, "recognizePerfects", false);
    copyConditionsToNewResult = JSU::OptionalBool(p, "copyConditionsToNewResult", true);
    allowTags = JSU::OptionalBool(p, "allowTags", false);
}

Json Profile::JSavedSharedCharts(bool isFullSave) const {
    Json section;
    for (const auto& track : tracks_) {
        if (!isFullSave && !track->changed()) continue;
        JSU::AddField(section, track->track_->ID, track->JSavedSharedCharts(isFullSave));
    }
    return section;
}

Json Profile::JSavedCharts(bool isFullSave) const {
    Json section;
    for (const auto& track : tracks_) {
        if (!isFullSave && !track->changed()) continue;
        JSU::AddField(section, track->track_->ID, track->JSavedCharts(isFullSave));
    }
    return section;
}

Json Profile::JSavedResults(bool isFullSave) const {
    Json section;
    for (const auto& track : tracks_) {
        if (!isFullSave && !track->changed()) continue;
        JSU::AddField(section, track->track_->ID, track->JSavedResults(isFullSave));
    }
    return section;
}

Json Profile::JSaved(bool isFullSave) const {
    Json document = Json::MakeObject();
    document.Add("version", Json(version));
    document.Add("preferences", SavedPreferences());
    if (lastBackupDate) document.Add("lastBackupDate", Json(JSU::Date_dMyHm(*lastBackupDate)));
    JSU::AddField(document, "sharedCharts", JSavedSharedCharts(isFullSave));
    JSU::AddField(document, "charts", JSavedCharts(isFullSave));
    JSU::AddField(document, "results", JSavedResults(isFullSave));
    return document;
}

namespace {

template <class Read>
void ForEachTrack(Profile& profile, const Json* section, std::string_view sectionName, Read read) {
    if (!section) return;
    if (!section->IsObject()) {
        LogError("Profile section '{0}' is not an object; skipped", sectionName);
        return;
    }
    for (const auto& member : section->Members()) {
        TrackProfile* track = profile.TrackProfileForKey(member.name);
        if (track) read(*track, member.value);
    }
}

}  // namespace

void Profile::JLoad(const Json& document, bool /*isMainSave*/) {
    const Json* doc = &document;
    const Json* versionMember = JSU::OptionalField(doc, "version");
    int documentVersion = versionMember && versionMember->IsNumber() ? versionMember->AsInt(0) : 0;
    if (documentVersion < 0 || documentVersion > kVersion)
        LogError("Unknown profile version {0}", documentVersion);
    lastBackupDate = JSU::TryParseDate_dMyHm(JSU::OptionalField(doc, "lastBackupDate"));
    if (documentVersion < 2) {
        const Json* tracks = JSU::OptionalField(doc, "tracks");
        bool older = !tracks;
        if (older) tracks = JSU::OptionalField(doc, "tracklist");
        ForEachTrack(*this, tracks, older ? "tracklist" : "tracks",
                     [](TrackProfile& t, const Json& v) { t.JLoad_V1(v); });
    } else {
        ForEachTrack(*this, JSU::OptionalField(doc, "sharedCharts"), "sharedCharts",
                     [](TrackProfile& t, const Json& v) { t.JLoadSharedCharts(v); });
        ForEachTrack(*this, JSU::OptionalField(doc, "charts"), "charts",
                     [](TrackProfile& t, const Json& v) { t.JLoadCharts(v); });
        ForEachTrack(*this, JSU::OptionalField(doc, "results"), "results",
                     [](TrackProfile& t, const Json& v) { t.JLoadResults(v); });
    }
    for (auto& track : tracks_)
        for (auto& [id, shared] : track->sharedCharts) shared->ParseNotesTags();
    if (const Json* preferences = JSU::OptionalField(doc, "preferences")) ReadPreferences(*preferences);
    version = kVersion;
}

void Profile::JLoadSharedCharts(const Json& section) {
    ForEachTrack(*this, &section, "sharedCharts",
                 [](TrackProfile& t, const Json& v) { t.JLoadSharedCharts(v); });
}
void Profile::JLoadCharts(const Json& section) {
    ForEachTrack(*this, &section, "charts", [](TrackProfile& t, const Json& v) { t.JLoadCharts(v); });
}
void Profile::JLoadResults(const Json& section) {
    ForEachTrack(*this, &section, "results", [](TrackProfile& t, const Json& v) { t.JLoadResults(v); });
}
void Profile::JLoadTracklist_V1(const Json& section) {
    ForEachTrack(*this, &section, "tracks", [](TrackProfile& t, const Json& v) { t.JLoad_V1(v); });
}

}  // namespace steplog
