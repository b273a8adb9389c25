#pragma once
// One player's record book over the catalogue: per-track, per-chart and per-mix records with every
// result, the user tags, the preferences and filters, and the bookkeeping of the files on disk.
//
// The document (JSaved / JLoad) holds either the whole profile or, as a patch, only the records
// flagged as changed since the profile was loaded. Storage writes gzip files named
// "<name>.<stamp>.json.zip" and "<name>.<stamp>.patch.json.zip" in the storage directory.
// A profile whose files could not be read stays not loaded, and a profile that is not loaded is
// never saved, so a damaged or partly read profile never overwrites what is on disk.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/JsonTape.h"
#include "catalogue/MixSelection.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "profile/Forward.h"
#include "profile/SaveEntry.h"
#include "profile/Tag.h"
#include "profile/TrackProfile.h"
#include "selection/AttitudeFilter.h"
#include "selection/GoalFilter.h"
#include "selection/MixFilter.h"
#include "selection/SearchByNameTrackFilter.h"
#include "selection/WorkoutFilter.h"

namespace steplog {

class Profile {
    class StorageLock;

public:
    static constexpr int kVersion = 2;
    static constexpr int kMaxGenerations = 10;   // loading keeps at most nine earlier ones
    static constexpr size_t kMaxJsonDepth = 64;  // deeper documents are refused as damaged
    // Documents of more values are refused as too large: with the text itself (at most
    // GZip::kMaxDecompressedBytes) this keeps a load well under a gigabyte, and it is four times
    // what 160,000 results take (about six values each).
    static constexpr size_t kMaxJsonValues = size_t{4} << 20;

    // A new profile is loaded (empty) from the start; the scan marks profiles found on disk as not
    // loaded. `storageDir` is the folder of the profile files.
    Profile(Tracklist& tracklist, std::string name, std::filesystem::path storageDir);
    // The same with the process's catalogue (`Tracklist::Instance()`), read when the profile
    // first needs it: a profile that is only listed never reads it.
    Profile(std::string name, std::filesystem::path storageDir);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    const std::string& name() const { return name_; }
    std::string ToString() const { return name_; }
    Tracklist& tracklist() const;
    const std::filesystem::path& storageDir() const { return storageDir_; }

    // --- Preferences (stored in the document's "preferences")
    bool recognizePerfects = false;
    bool allowTags = false;
    bool copyConditionsToNewResult = true;
    std::string currentScreenName;
    std::optional<DateTime> lastBackupDate;
    int version = kVersion;

    // --- Filters, created with the profile; all of them share its mix filter.
    MixFilter mixFilter;
    WorkoutFilter workoutFilter{*this, mixFilter};
    GoalFilter goalFilter{*this, mixFilter};
    AttitudeFilter attitudeFilter{*this, mixFilter};
    SearchByNameTrackFilter searchByNameFilter{*this, mixFilter};
    // The selected mix.
    int SelectedMixT() const { return mixFilter.mixT; }
    // What the catalogue's derived values read while this profile is current.
    MixSelection CurrentMixSelection() const {
        return {mixFilter.mixT, mixFilter.versionIndex(), mixFilter.isOffline};
    }

    // --- Records (on the current, linked profile)
    TrackProfile& GetOrCreateTrackProfile(Track& track);
    SharedChartProfile& GetOrCreateSharedProfile(Chart& chart);
    ChartProfile& GetOrCreateProfile(Chart& chart);
    // The record of the track with that ID or alternative ID (created when missing); null, logged,
    // when no track has it.
    TrackProfile* TrackProfileForKey(std::string_view key);
    TrackProfile* FindTrackProfile(std::string_view trackID) const;
    // Track records in the order they were created.
    const std::vector<std::unique_ptr<TrackProfile>>& tracks() const { return tracks_; }
    void LinkCharts(bool link);
    bool isLinked() const { return linked_; }

    // --- Tags
    // The tag under `name`, or a new one (descr null = the name). An existing tag keeps its order
    // and description.
    Tag& FindOrCreateTag(int order, std::string_view name, const char* descr = nullptr);
    Tag& FindOrCreateTag(int order, std::string_view name, std::string_view descr);
    Tag* FindTag(std::string_view name) const;
    const std::map<std::string, std::unique_ptr<Tag>, std::less<>>& tags() const { return tags_; }
    // Catalogue tags and the six attitude tags.
    void CreateDefaultTags();
    // A tag no record carries any more is no longer required by the workout filter.
    void OnTagUnused(Tag& tag);

    // --- State
    bool isLoaded() const { return isLoaded_; }
    void SetLoaded(bool value) { isLoaded_ = value; }
    bool shouldSave() const { return shouldSave_; }
    void SetShouldSave(bool value);
    // The screens change the filters and the screen shown without flagging a save: this says
    // whether the preferences differ from those last read or written.
    bool preferencesChanged() const;

    // --- Document
    // The document as a tree (read back from SavedText); null when it cannot be written.
    Json JSaved(bool isFullSave) const;
    // The document as saves write it, in WriteJson's indented form. `problem` (when given) gets the
    // first text that the document could not hold, "" when there was none; such a document is
    // never written.
    // `stored` adds what only the stored full files hold: where this state came from.
    std::string SavedText(bool isFullSave, std::string* problem = nullptr, bool stored = false) const;
    // Reads a document: the full one (isMainSave) or a patch over what was read before. A full
    // document first drops the records of catalogue entries unknown to this run that an earlier
    // document left.
    void JLoad(const Json& document, bool isMainSave);
    // The same from a document read onto a tape (what loading from files does).
    void JLoad(JsonTape::Node document, bool isMainSave);
    void JLoadSharedCharts(JsonTape::Node section);
    void JLoadCharts(JsonTape::Node section);
    void JLoadResults(JsonTape::Node section);
    void JLoadTracklist_V1(JsonTape::Node section);

    // Records of the documents that the catalogue does not know (a track or chart missing from
    // the player's catalogue), kept as read and written back by every full save; `chart` is ""
    // for a track whose value is not an object.
    struct UnknownRecord {
        std::string section;
        std::string track;
        std::string chart;
        Json value;
    };
    void KeepUnknownRecord(std::string_view section, std::string_view track, std::string_view chart,
                           const Json& value);
    const std::vector<UnknownRecord>& unknownRecords() const { return unknownRecords_; }

    // --- Storage
    // Generations sorted by the time their stamps name (oldest first); a stamp that names no time
    // sorts as text, before every real one.
    struct StampOrder {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, SaveEntry, StampOrder> previousSaveFiles;  // generations on disk
    std::string lastSaveStamp;                                       // "" = none
    std::optional<SaveEntry> currentSave;                            // the generation this run writes

    static std::string TimeStamp(const DateTime& date);
    // Registers one file found by the scan; `nameTail` is the file name after the first ".".
    // False when the name is not one of a profile file (the file is ignored).
    bool HandleFile(std::string_view nameTail, const FileEntry& file);
    // The same bookkeeping into `saves` and `lastSave`, for a scan that makes no profile.
    static bool HandleFileInto(std::map<std::string, SaveEntry, StampOrder>& saves, std::string& lastSave,
                               std::string_view nameTail, const FileEntry& file);
    static bool IsProfileFileTail(std::string_view nameTail);
    SaveEntry& GetOrCreateSaveEntry(const std::string& stamp);
    // Loads the newest generation (full file plus patch), merges a patch into a new full file and
    // rotates old generations away. False (logged) when the files could not be read; the profile
    // then stays not loaded. ReadOnly only reads (for exporting): nothing is written or removed.
    // Deferred reads now and leaves the merged full file and the rotation to the first save, so a
    // command whose save fails leaves the files as they were.
    // A Deferred load for a command that changes one track (`onlyTrackID`) or a few
    // (`onlyTrackIDs`, none for a change of the settings alone) reads the records of those tracks
    // and of the tracks the patch holds; the others are read once a full file is due. An ID the
    // catalogue does not know reads them all.
    // Deferred loads keep the records the patch holds flagged as changed, so the command's save
    // rewrites the patch with them instead of writing a new full file.
    enum class LoadMode { Merge, ReadOnly, Deferred };
    bool LoadFromFiles(LoadMode mode = LoadMode::Merge, std::string_view onlyTrackID = {});
    bool LoadFromFiles(LoadMode mode, const std::vector<std::string>* onlyTrackIDs);
    // Whether every record of the files is in memory (false after a load of one track).
    bool hasAllRecords() const { return !focus_.has_value(); }
    // Whether the document reader skips the records under this track key (loads of one track).
    bool SkipsTrackKey(std::string_view key) const;
    // Why the last LoadFromFiles failed, for the player ("" after a load that worked).
    const std::string& loadProblem() const { return loadProblem_; }
    // Copies generation `stamp` (its full file and patch) forward as a new, newest generation, and
    // loads it. False (logged, loadProblem says why) when that generation cannot be read.
    bool RestoreGeneration(const std::string& stamp);
    // A profile written by a newer version of the app: loaded for reading, never written.
    bool isReadOnly() const { return readOnly_; }
    // The lock file beside the profile's files that every writer of this profile holds.
    std::filesystem::path LockFile() const;
    // Holds that lock for as long as it lives: a writer that reads, decides and writes (an
    // import's check for the results already there) does all of it as one step against other
    // programs. Loads and saves within it share it. held() is false when it could not be taken.
    class WriterLock {
    public:
        explicit WriterLock(Profile& profile);
        ~WriterLock();
        WriterLock(const WriterLock&) = delete;
        WriterLock& operator=(const WriterLock&) = delete;
        bool held() const;

    private:
        std::unique_ptr<StorageLock> lock_;
    };
    // The profile's files on disk now (names, sizes, times), compared before each save with what
    // this object last read or wrote, to find out whether another program saved meanwhile.
    std::string DiskState() const;
    // Why a parsed document cannot be read as a profile without losing records ("" when it can):
    // a member of the layout given twice, a "version" that is no format number.
    static std::string DocumentDamage(JsonTape::Node root);
    // Loads from document texts; false (logged) when a text cannot be parsed or is damaged.
    // `parsedMain`, when given, is rawText already parsed (an object; it points into rawText).
    bool LoadFromRawText(std::string_view rawText, std::optional<std::string_view> rawPatchText,
                         const JsonTape* parsedMain = nullptr);
    // Loads a gzip-compressed full document, then writes it as a new full file.
    bool LoadFromBackup(std::string_view bytes);
    // A full document read once and checked (a backup), loaded from its tape without reading
    // the text again (and let go of once read). The tape points into the text, so neither moves.
    struct ParsedDocument {
        std::string text;
        JsonTape tape;
        ParsedDocument() = default;
        ParsedDocument(const ParsedDocument&) = delete;
        ParsedDocument& operator=(const ParsedDocument&) = delete;
    };
    bool LoadFromBackup(ParsedDocument& document);
    // The decompressed text, or nothing (logged) when absent or unreadable.
    static std::optional<std::string> ReadCompressedText(const std::optional<std::filesystem::path>& file);
    // Writes the whole profile or a patch; true when written or nothing was due. A profile that is
    // not loaded is never written. A failed write is logged and leaves shouldSave set.
    bool Save(bool fullSave);
    bool SaveChanges() { return Save(false); }
    // Gives the newest of the profile's files the current time, so that the profiles list and the
    // next start take it as the most recently saved, also when nothing of it needed writing.
    bool MarkAsLastSaved();
    // Why the last save of this thread that failed did ("No space left on device", "Read-only
    // file system", "its lock file cannot be taken: ..."); "" when none failed since.
    static const std::string& LastSaveProblem();
    bool SaveFull() { return Save(true); }
    // Writes a full file and returns its compressed bytes (for a backup); nothing when it failed.
    std::optional<std::string> GenerateFullSaveBytes();
    // The compressed full document as a full file would hold it, without writing anything (a
    // backup uploads it first); nothing when a text cannot be written.
    std::optional<std::string> FullDocumentBytes() const;
    // Its text, before compression; nothing when a text cannot be written.
    std::optional<std::string> FullDocumentText() const;
    // Writes `bytes` (from FullDocumentBytes, nothing changed since) as a new full file, by
    // publishing `prepared` when that holds them; when the files on disk changed meanwhile, the
    // merged state is written instead.
    bool SaveFullBytes(const std::string& bytes, PreparedFile* prepared = nullptr);
    static bool JWrite(const Json& document, const std::filesystem::path& file);
    static void RemoveFileIfExists(const std::optional<std::filesystem::path>& file);

    // Where the state in memory came from: the generations whose results it holds, less those
    // the player deleted since (its ancestors, by stamp). Stored in each full file, so a rotation
    // knows without reading an old generation that the newest holds what it held.
    struct Lineage {
        std::set<std::string> from;
        // Generations up to this stamp were written before full files recorded their origin
        // ("" when there are none).
        std::string unrecordedUpTo;
        // Generations that hold results this state lacks and that are not its ancestors: never
        // removed by a rotation, and not counted in the generations it keeps.
        std::set<std::string> kept;
    };
    const Lineage& lineage() const { return lineage_; }

    // --- Counts (log lines, tests)
    size_t SharedRecordCount() const;
    size_t ResultCount() const;

private:
    // `prepared`, when it holds `readyBytes`, is published as the new full file instead of
    // writing them again.
    bool SaveImpl(bool fullSave, std::string* bytesOut, const std::string* readyBytes = nullptr,
                  PreparedFile* prepared = nullptr);
    bool WriteGeneration(bool fullSave, std::string* bytesOut, const std::string* readyBytes = nullptr,
                         PreparedFile* prepared = nullptr);
    bool LoadNewestGeneration(LoadMode mode);
    // Reads parsed documents (what LoadFromRawText does once both texts are parsed and checked).
    bool LoadFromTapes(const JsonTape& main, const JsonTape* patch, std::string_view rawText,
                       std::optional<std::string_view> rawPatchText,
                       std::chrono::steady_clock::time_point start);
    // A restore's state becomes the newest generation (after the backup is loaded).
    bool SaveRestored();
    // Rescans the profile's files into previousSaveFiles.
    void RescanFiles();
    // Merges the changes of this run into the newest state on disk (another program saved since
    // this one read); the next write is then a full file.
    bool MergeWithDisk();
    // FindKept only finds the generations the rotation keeps apart, and removes nothing.
    enum class RotationStep { Remove, FindKept };
    void Rotate(RotationStep step = RotationStep::Remove);
    // Whether rotating generation `stamp` away loses nothing the state in memory lacks.
    bool MayRemoveGeneration(const std::string& stamp, const SaveEntry& entry);
    // Reads the lineage a full document stores; an older document's records none.
    void ReadLineage(JsonTape::Node document);
    // The lineage as a full file stores it: only stamps of generations still on disk.
    Json SavedLineage() const;
    // The state replaces every generation on disk by the player's choice (a restore).
    void SupersedeGenerationsOnDisk();
    void RemoveLeftoverTempFiles() const;
    // Reads the records that a load of one track left out, from the texts it was read from.
    bool ReadAllRecords();
    // Flags the records a patch holds as changed (a Deferred load), so that rewriting the patch
    // keeps them; false when the patch holds a record that could not be flagged.
    bool FlagPatchRecords(JsonTape::Node patch);
    std::string NextFullStamp() const;
    // The lock is taken once per object; nested holders share it.
    friend class StorageLock;
    Tag& FindOrCreateTagImpl(int order, std::string_view name, std::optional<std::string_view> descr);
    void ReadPreferences(const Json& preferences);
    Json SavedPreferences() const;
    void NotePreferencesStored();

    mutable Tracklist* tracklist_;  // none until first needed (the process's catalogue)
    std::string name_;
    std::filesystem::path storageDir_;
    bool isLoaded_ = true;
    bool shouldSave_ = false;
    std::string storedPreferences_;  // the preferences as last read or written
    bool linked_ = false;

    std::vector<std::unique_ptr<TrackProfile>> tracks_;
    std::unordered_map<std::string, TrackProfile*> tracksByID_;
    std::map<std::string, std::unique_ptr<Tag>, std::less<>> tags_;
    std::vector<UnknownRecord> unknownRecords_;
    std::map<std::string, size_t, std::less<>> unknownIndex_;
    std::string unreadBackupDate_;

    bool readOnly_ = false;
    std::string loadProblem_;
    std::string textProblem_;       // why LoadFromRawText refused a parsed document
    bool pendingMerge_ = false;     // a deferred load's full file and rotation are due
    bool pendingRotation_ = false;  // a deferred load found more generations than are kept
    bool flagPatch_ = false;        // LoadFromRawText flags what the patch holds as changed
    // The tracks a load of one track read; while set, the other tracks' records are not in memory
    // (`focusSkipsInside_` reverses it while those are read).
    std::optional<std::set<const Track*>> focus_;
    bool focusSkipsInside_ = false;
    bool recordsOnly_ = false;  // JLoad reads the records only (not the preferences or version)
    // What this object last read from or wrote to disk: the state of the files then, and the
    // compressed documents of the newest generation as they were (the base of a merge).
    std::optional<std::string> diskState_;
    std::string baseMain_;
    std::optional<std::string> basePatch_;
    Lineage lineage_;
    mutable size_t lastTextSize_ = 0;  // of the last full document read or written, to size the next
    bool lineageRecorded_ = false;     // the last full document read stored its lineage
    std::unique_ptr<FileLock> lock_;
    int lockDepth_ = 0;
};

// The writer's texts of single records, as a patch writes them (chart screens compare them to
// find what changed).
std::string SharedRecordText(const SharedChartProfile& shared);
std::string ChartRecordText(const ChartProfile& chart);
std::string ResultsRecordText(const ChartProfile& chart);
std::string ResultRecordText(const Result& result);  // the result under its key
// Whether the JSON reader reads `text` back whole when it stands between quotes.
bool CanBeClosed(std::string_view text);

}  // namespace steplog
