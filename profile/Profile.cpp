/*
 * Owns the records of one player in a tree of track, shared chart and per-mix chart, creates them
 * on demand, and fills them from a parsed document. Reading runs from JLoad through the section
 * readers to ForEachTrack, which turns each track key into a record or sets the value aside when
 * the catalogue lacks the track. Records live in tracks_, and tracksByID_ points into it for
 * lookup. While the profile is linked, catalogue tracks also point at these records, so linking
 * has to be undone before the profile goes away. Preferences are compared as text with a baseline
 * taken at the last load or store.
 */
#include "profile/Profile.h"

#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "profile/DocumentNodes.h"
#include "profile/JSU.h"

namespace steplog {

Profile::Profile(Tracklist& tracklist, std::string name, std::filesystem::path storageDir)
    : tracklist_(&tracklist), name_(std::move(name)), storageDir_(std::move(storageDir)) {}

Profile::Profile(std::string name, std::filesystem::path storageDir)
    : tracklist_(nullptr), name_(std::move(name)), storageDir_(std::move(storageDir)) {}

// The catalogue is fetched on first use and then remembered, which is why tracklist_ is mutable
// and this can be const.
Tracklist& Profile::tracklist() const {
    if (!tracklist_) tracklist_ = &Tracklist::Instance();
    return *tracklist_;
}

// Only a linked profile has its records hung on catalogue tracks, so only then is there something
// to take back before the records are destroyed.
Profile::~Profile() {
    if (linked_) LinkCharts(false);
}

// ---------------------------------------------------------------------------------------------
// Records

TrackProfile& Profile::GetOrCreateTrackProfile(Track& track) {
    auto it = tracksByID_.find(track.ID);
    if (it != tracksByID_.end()) return *it->second;
    // The vector holds unique_ptrs, so a record keeps its address when the vector grows. The raw
    // pointers in tracksByID_ and track.profile rely on that.
    tracks_.push_back(std::make_unique<TrackProfile>(*this, track));
    TrackProfile& added = *tracks_.back();
    tracksByID_.emplace(track.ID, &added);
    // LinkCharts only reaches records that exist when it runs; one created later has to link
    // itself here.
    if (linked_) track.profile = &added;
    return added;
}

// Needs a chart with both a track and a shared part, as neither pointer is tested. The new record
// is handed to Register and then looked up again, because ownership has moved into the track
// record.
SharedChartProfile& Profile::GetOrCreateSharedProfile(Chart& chart) {
    // The records are looked up in this profile's own maps, so a profile that is not linked never
    // picks up another profile's records through the catalogue's links.
    TrackProfile& trackProfile = GetOrCreateTrackProfile(*chart.track());
    auto it = trackProfile.sharedCharts.find(chart.shared->ID);
    if (it != trackProfile.sharedCharts.end()) return *it->second;
    trackProfile.Register(std::make_unique<SharedChartProfile>(trackProfile, chart));
    return *trackProfile.sharedCharts.at(chart.shared->ID);
}

// Makes whatever is missing on the way down: the track record, the shared record under shared->ID,
// then this one under chart.mixT. Two charts with the same shared part but different mixT thus get
// separate records under one shared record.
ChartProfile& Profile::GetOrCreateProfile(Chart& chart) {
    SharedChartProfile& shared = GetOrCreateSharedProfile(chart);
    auto it = shared.charts.find(chart.mixT);
    if (it != shared.charts.end()) return *it->second;
    shared.Register(std::make_unique<ChartProfile>(shared, chart));
    return *shared.charts.at(chart.mixT);
}

// The record is filed under track.ID whichever key found it, so a document that uses an
// alternative ID reaches the same record as one that uses the main ID.
TrackProfile* Profile::TrackProfileForKey(std::string_view key) {
    Track* track = tracklist().FindTrack(key);
    if (!track) track = tracklist().FindTrackByAltID(key);
    if (!track) {
        LogError("Track ID '{0}' not found", key);
        return nullptr;
    }
    return &GetOrCreateTrackProfile(*track);
}

// With focus_ holding track A and focusSkipsInside_ false, A is read and B skipped; with the flag
// true, A is skipped and B read. The two passes together therefore cover each known track once.
// Without focus_ nothing is skipped.
bool Profile::SkipsTrackKey(std::string_view key) const {
    if (!focus_) return false;
    const Track* track = tracklist().FindTrack(key);
    if (!track) track = tracklist().FindTrackByAltID(key);
    // Records of tracks the catalogue does not know are kept only by full files: read with the
    // rest.
    if (!track) return !focusSkipsInside_;
    return focus_->count(track) > 0 ? focusSkipsInside_ : !focusSkipsInside_;
}

// Looks up by main ID only and never creates; null means this profile has no record for the track.
TrackProfile* Profile::FindTrackProfile(std::string_view trackID) const {
    auto it = tracksByID_.find(std::string(trackID));
    return it == tracksByID_.end() ? nullptr : it->second;
}

void Profile::LinkCharts(bool link) {
    for (auto& track : tracks_) track->LinkTracklist(link);
    linked_ = link;
}

// Counts what is in memory, so after a load of a few tracks the records left out are not included.
size_t Profile::SharedRecordCount() const {
    size_t count = 0;
    for (const auto& track : tracks_) count += track->sharedCharts.size();
    return count;
}

size_t Profile::ResultCount() const {
    size_t count = 0;
    for (const auto& track : tracks_)
        for (const auto& [id, shared] : track->sharedCharts)
            for (const auto& [mixT, chart] : shared->charts) count += chart->mixResults().size();
    return count;
}

// ---------------------------------------------------------------------------------------------
// Tags

Tag& Profile::FindOrCreateTagImpl(int order, std::string_view name, std::optional<std::string_view> descr) {
    // tags_ compares with std::less<>, so the lookup needs no temporary string. A missing descr
    // falls back to the name, while an empty one that was given stays empty.
    auto it = tags_.find(name);
    if (it != tags_.end()) return *it->second;
    auto tag = std::make_unique<Tag>(order, std::string(name), std::string(descr ? *descr : name));
    Tag& added = *tag;
    tags_.emplace(std::string(name), std::move(tag));
    return added;
}

// A null pointer must not be turned into a string_view, so it is mapped to nullopt here, before
// FindOrCreateTagImpl sees it.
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
    // Catalogue tags go first, and an existing tag is left as it is. Calling this again therefore
    // adds only the names still missing.
    for (const std::string& name : tracklist().tags()) FindOrCreateTag(Tag::kCatalogueOrder, name, name);
    static constexpr std::pair<std::string_view, std::string_view> kAttitudeTags[] = {
        {"_L0", "0. Piece of cake"}, {"_L1", "1.  Warm-up"},  {"_L2", "2.   Light"},
        {"_L3", "3.    Medium"},     {"_L4", "4.     Heavy"}, {"_L5", "5.      Extreme"}};
    for (auto [name, descr] : kAttitudeTags) FindOrCreateTag(Tag::kAttitudeOrder, name, descr);
}

// The tag stays in tags_, so references to it remain valid and it can be found again by name.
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
    // The names here must match those in ReadPreferences. A preference missing from this object is
    // also invisible to preferencesChanged, which compares the text made from it.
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

// A member that is absent sets its default rather than keeping the current value:
// copyConditionsToNewResult becomes true, the other two switches false. The filters are passed
// null for an absent member.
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

void Profile::NotePreferencesStored() {
    storedPreferences_ = WriteJson(SavedPreferences(), JsonStyle::Compact);
}

// Writes the preferences out afresh on each call and compares whole texts, so a value changed and
// then changed back counts as unchanged.
bool Profile::preferencesChanged() const {
    return WriteJson(SavedPreferences(), JsonStyle::Compact) != storedPreferences_;
}

namespace {

// Calls read for each track of the section that the catalogue knows. An absent section is normal,
// as a patch need not have it, and is passed over silently; one of the wrong kind is logged.
template <class Read>
void ForEachTrack(Profile& profile, doc::Node section, std::string_view sectionName, Read read,
                  bool keepUnknown = true) {
    if (!section) return;
    if (!section.IsObject()) {
        LogError("Profile section '{0}' is not an object; skipped", sectionName);
        return;
    }
    section.ForEachMember([&](std::string_view key, doc::Node value) {
        // Has to come before TrackProfileForKey, which would create an empty record for a track
        // that is meant to be skipped.
        if (profile.SkipsTrackKey(key)) return;
        TrackProfile* track = profile.TrackProfileForKey(key);
        if (track) {
            read(*track, value);
        } else if (keepUnknown) {
            // Kept as read, so that a catalogue without the track does not lose its records.
            if (value.IsObject()) {
                // Filed chart by chart, so that a later patch can replace one chart's record and
                // leave the track's others alone.
                value.ForEachMember([&](std::string_view chart, doc::Node record) {
                    profile.KeepUnknownRecord(sectionName, key, chart, doc::ToJson(record));
                });
            } else {
                profile.KeepUnknownRecord(sectionName, key, "", doc::ToJson(value));
            }
        }
    });
}

}  // namespace

// Goes through text because the readers work on a tape. The tape points into the text, so both
// stay alive until the inner JLoad returns. If the text cannot be read, the profile is left
// unchanged.
void Profile::JLoad(const Json& document, bool isMainSave) {
    std::string text = WriteJson(document, JsonStyle::Compact);
    JsonTape tape;
    if (!tape.Read(text)) {
        LogError("Profile {0}: the document cannot be read", name_);
        return;
    }
    JLoad(tape.Root(), isMainSave);
}

void Profile::JLoad(doc::Node document, bool isMainSave) {
    if (isMainSave) {
        // The full document holds every record; what an earlier document left is not kept.
        unknownRecords_.clear();
        // The index holds positions in unknownRecords_, so the two must be emptied together.
        unknownIndex_.clear();
    }
    doc::Node versionMember = doc::Member(document, "version");
    // A document without a version counts as 0 and is read below in the version 1 layout.
    int documentVersion = doc::Int(versionMember, 0);
    // This path leaves the preferences and their baseline, the backup date, the version and
    // readOnly_ as they were, so records can be added to a profile already in use.
    if (recordsOnly_) {
        JLoadSharedCharts(doc::Member(document, "sharedCharts"));
        JLoadCharts(doc::Member(document, "charts"));
        JLoadResults(doc::Member(document, "results"));
        for (auto& track : tracks_)
            for (auto& [id, shared] : track->sharedCharts) shared->ParseNotesTags();
        return;
    }
    // Version 3 is logged, makes the profile read-only and is still read by the version 2
    // sections. Version -1 is only logged and then falls under the older layout, being less than
    // 2.
    if (documentVersion < 0 || documentVersion > kVersion)
        LogError("Unknown profile version {0}", documentVersion);
    if (documentVersion > kVersion) {
        // Written by a newer version: what it holds beyond this layout would be lost by a save.
        readOnly_ = true;
        LogWarning(
            "Profile {0} was saved by a newer version of Steplog (format {1}); it is opened "
            "read-only and will not be saved",
            name_, documentVersion);
    }
    doc::Node backupDate = doc::Member(document, "lastBackupDate");
    lastBackupDate = doc::Date(backupDate);
    // Keeps the original text only when the member is there but gives no date; otherwise it is
    // emptied.
    unreadBackupDate_ = !lastBackupDate && backupDate ? std::string(backupDate.AsString()) : std::string();
    if (documentVersion < 2) {
        doc::Node tracks = doc::Member(document, "tracks");
        bool older = !tracks;
        if (older) tracks = doc::Member(document, "tracklist");
        ForEachTrack(
            *this, tracks, older ? "tracklist" : "tracks",
            [](TrackProfile& t, doc::Node v) { t.JLoad_V1(v); }, false);
    } else {
        JLoadSharedCharts(doc::Member(document, "sharedCharts"));
        JLoadCharts(doc::Member(document, "charts"));
        JLoadResults(doc::Member(document, "results"));
    }
    // Runs once all sections are in, and over all records in memory, including those from an
    // earlier document.
    for (auto& track : tracks_)
        for (auto& [id, shared] : track->sharedCharts) shared->ParseNotesTags();
    // A document without preferences leaves the current ones in place. The baseline is taken
    // either way, so loading alone does not make preferencesChanged true.
    if (doc::Node preferences = doc::Member(document, "preferences"))
        ReadPreferences(doc::ToJson(preferences));
    NotePreferencesStored();
    version = kVersion;
}

// A track named in several sections gets one record, created by the first section that names it
// and found again by the others.
void Profile::JLoadSharedCharts(doc::Node section) {
    ForEachTrack(*this, section, "sharedCharts",
                 [](TrackProfile& t, doc::Node v) { t.JLoadSharedCharts(v); });
}
void Profile::JLoadCharts(doc::Node section) {
    ForEachTrack(*this, section, "charts", [](TrackProfile& t, doc::Node v) { t.JLoadCharts(v); });
}
void Profile::JLoadResults(doc::Node section) {
    ForEachTrack(*this, section, "results", [](TrackProfile& t, doc::Node v) { t.JLoadResults(v); });
}
// Reads the track records alone; parsing the tags in notes, the preferences and the version are
// left to the caller.
void Profile::JLoadTracklist_V1(doc::Node section) {
    ForEachTrack(
        *this, section, "tracks", [](TrackProfile& t, doc::Node v) { t.JLoad_V1(v); }, false);
}

void Profile::KeepUnknownRecord(std::string_view section, std::string_view track, std::string_view chart,
                                const Json& value) {
    // The line breaks keep the parts apart: track "ab" with chart "c" and track "a" with chart
    // "bc" would otherwise share a key.
    std::string key = std::string(section) + '\n' + std::string(track) + '\n' + std::string(chart);
    auto it = unknownIndex_.find(key);
    if (it != unknownIndex_.end()) {
        unknownRecords_[it->second].value = value;  // a patch's record replaces the full document's
        return;
    }
    // size() is taken before the push_back, so it is the position the new record is about to get:
    // with three records kept, the index stores 3.
    unknownIndex_.emplace(std::move(key), unknownRecords_.size());
    unknownRecords_.push_back({std::string(section), std::string(track), std::string(chart), value});
}

}  // namespace steplog
