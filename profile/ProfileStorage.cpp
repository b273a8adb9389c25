// Profile storage: file names and their scan, loading the newest generation, saving full files
// and patches, rotation of old generations.
//
// Several programs may write one profile (the app and the command line, several commands at once):
// every read and write of a profile's files happens under the profile's lock file, and a save
// that finds the files changed since this object read or wrote them merges its changes into the
// newest state on disk and writes that as a new generation, so no program's saved result is lost.
// A new generation's stamp is always after every stamp on disk, whatever the clock says.

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <set>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "profile/DocumentNodes.h"
#include "profile/GZip.h"
#include "profile/Profile.h"
#include "profile/ProfileReadAhead.h"

namespace steplog {
namespace fs = std::filesystem;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Characters of a UTF-8 text (bytes that do not continue a character), eight bytes at a time.
size_t CharacterCount(std::string_view text) {
    size_t continuing = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        // A continuation byte is 10xxxxxx: its top bit set and the next one clear.
        continuing += static_cast<size_t>(std::popcount(word & ~(word << 1) & 0x8080808080808080ull));
    }
    for (; i < text.size(); ++i) continuing += (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    return text.size() - continuing;
}

// The stamp and kind of a profile file's name tail (after "<name>."); false when it is none.
bool ParseTail(std::string_view nameTail, std::string& stamp, bool& isPatch) {
    size_t dot = nameTail.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view rest = nameTail.substr(dot + 1);
    if (rest == "patch.json.zip")
        isPatch = true;
    else if (rest == "json.zip")
        isPatch = false;
    else
        return false;
    stamp = std::string(nameTail.substr(0, dot));
    return ParseFileStamp(stamp).has_value();
}

}  // namespace

std::string Profile::DocumentDamage(JsonTape::Node root) {
    // A member of the layout given twice: a reader takes one of them, and the records of the
    // other would be dropped by the next save.
    std::set<std::string_view> seen;
    std::string twice;
    root.ForEachMember([&](std::string_view name, JsonTape::Node) {
        static constexpr std::string_view kLayout[] = {"version",      "preferences", "lastBackupDate",
                                                       "sharedCharts", "charts",      "results",
                                                       "tracks",       "tracklist"};
        if (std::find(std::begin(kLayout), std::end(kLayout), name) == std::end(kLayout)) return;
        if (!seen.insert(name).second && twice.empty()) twice = std::string(name);
    });
    if (!twice.empty()) return fmt::format("its member \"{0}\" appears twice", twice);
    // The version selects the layout the records are read with: one that is not a whole number
    // of zero or more would read a current document as an empty older one.
    if (JsonTape::Node version = root.Find("version")) {
        double number = version.AsDouble(-1);
        if (!version.IsNumber() || number < 0 || number != static_cast<double>(static_cast<int64_t>(number)))
            return "its \"version\" is not a format number";
    }
    return "";
}

SaveEntry MakeSaveEntry(const fs::path& storageDir, std::string_view name, std::string_view stamp) {
    std::string stem = std::string(name) + "." + std::string(stamp);
    return {storageDir / (stem + ".json.zip"), storageDir / (stem + ".patch.json.zip")};
}

bool Profile::StampOrder::operator()(const std::string& a, const std::string& b) const {
    auto ta = ParseFileStamp(a), tb = ParseFileStamp(b);
    if (ta && tb) return *ta != *tb ? *ta < *tb : a < b;
    if (ta || tb) return tb.has_value();  // a stamp that names no time sorts first
    return a < b;
}

std::string Profile::TimeStamp(const DateTime& date) {
    return FormatFileStamp(date);
}

SaveEntry& Profile::GetOrCreateSaveEntry(const std::string& stamp) {
    return previousSaveFiles[stamp];
}

bool Profile::IsProfileFileTail(std::string_view nameTail) {
    if (nameTail == "json.zip") return true;
    std::string stamp;
    bool isPatch = false;
    return ParseTail(nameTail, stamp, isPatch);
}

bool Profile::HandleFileInto(std::map<std::string, SaveEntry, StampOrder>& saves, std::string& lastSave,
                             std::string_view nameTail, const FileEntry& file) {
    std::string stamp;
    bool isPatch = false;
    if (nameTail == "json.zip") {
        stamp = TimeStamp(file.lastWriteTime);  // an older full file without a stamp
    } else if (!ParseTail(nameTail, stamp, isPatch)) {
        return false;
    }
    SaveEntry& entry = saves[stamp];
    (isPatch ? entry.patchFile : entry.mainFile) = file.path;
    std::string written = TimeStamp(file.lastWriteTime);
    if (lastSave.empty() || StampOrder()(lastSave, written)) lastSave = written;
    return true;
}

bool Profile::HandleFile(std::string_view nameTail, const FileEntry& file) {
    if (!HandleFileInto(previousSaveFiles, lastSaveStamp, nameTail, file)) return false;
    isLoaded_ = false;
    return true;
}

fs::path Profile::LockFile() const {
    return storageDir_ / (name_ + ".lock");
}

// ---------------------------------------------------------------------------------------------
// The lock and the state of the files

class Profile::StorageLock {
public:
    explicit StorageLock(Profile& profile) : profile_(profile) {
        if (profile_.lockDepth_++ == 0) profile_.lock_ = std::make_unique<FileLock>(profile_.LockFile());
    }
    ~StorageLock() {
        if (--profile_.lockDepth_ == 0) profile_.lock_.reset();
    }
    StorageLock(const StorageLock&) = delete;
    StorageLock& operator=(const StorageLock&) = delete;
    bool held() const { return profile_.lock_ && profile_.lock_->held(); }

private:
    Profile& profile_;
};

Profile::WriterLock::WriterLock(Profile& profile) : lock_(std::make_unique<StorageLock>(profile)) {}
Profile::WriterLock::~WriterLock() = default;
bool Profile::WriterLock::held() const {
    return lock_->held();
}

namespace {

// The files of profile `name` in `folder`: name tail -> path.
std::vector<std::pair<std::string, fs::path>> ProfileFiles(const fs::path& folder, const std::string& name) {
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code ec;
    std::string prefix = name + ".";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string fileName = it->path().filename().string();
        if (fileName.size() <= prefix.size() || fileName.compare(0, prefix.size(), prefix) != 0) continue;
        files.emplace_back(fileName.substr(prefix.size()), it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::string Profile::DiskState() const {
    std::string state;
    for (const auto& [tail, path] : ProfileFiles(storageDir_, name_)) {
        if (!IsProfileFileTail(tail)) continue;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) continue;
        state += fmt::format("{0} {1} {2} {3}.{4}\n", tail, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                             info.st_mtim.tv_nsec);
    }
    return state;
}

void Profile::RescanFiles() {
    previousSaveFiles.clear();
    for (const auto& [tail, path] : ProfileFiles(storageDir_, name_)) {
        if (!IsProfileFileTail(tail)) continue;
        FileEntry entry;
        entry.path = path;
        entry.name = path.filename().string();
        std::error_code ec;
        auto time = fs::last_write_time(path, ec);
        if (ec) continue;
        entry.lastWriteTime = FileTimeToLocal(time);
        bool loaded = isLoaded_;
        HandleFile(tail, entry);
        isLoaded_ = loaded;
    }
}

bool Profile::MarkAsLastSaved() {
    if (!isLoaded_ || readOnly_) return false;
    std::optional<fs::path> newest;
    fs::file_time_type newestTime;
    for (const auto& [tail, path] : ProfileFiles(storageDir_, name_)) {
        if (!IsProfileFileTail(tail)) continue;
        std::error_code ec;
        auto time = fs::last_write_time(path, ec);
        if (!ec && (!newest || newestTime < time)) {
            newest = path;
            newestTime = time;
        }
    }
    if (!newest) return false;
    // What another program wrote meanwhile must still be seen as its change at the next save.
    bool asRead = diskState_ && DiskState() == *diskState_;
    auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    fs::last_write_time(*newest, now, ec);
    if (ec) return false;
    lastSaveStamp = TimeStamp(FileTimeToLocal(now));
    if (asRead) diskState_ = DiskState();
    return true;
}

void Profile::RemoveLeftoverTempFiles() const {
    // Only writers holding the lock make temporary files, so any found now is left by a save
    // that was killed.
    std::string marker = std::string(".zip") + std::string(kTempFileMarker);
    bool removed = false;
    for (const auto& [tail, path] : ProfileFiles(storageDir_, name_)) {
        if (tail.find(marker) == std::string::npos) continue;
        LogInfo("Removing {0}, left by a save that did not finish", path.string());
        removed = RemoveFile(path) || removed;
    }
    if (removed) SyncDirectory(storageDir_);
}

std::string Profile::NextFullStamp() const {
    DateTime now = DateTime::Now();
    std::optional<DateTime> newest;
    auto consider = [&](const std::string& stamp) {
        auto time = ParseFileStamp(stamp);
        if (time && (!newest || *time > *newest)) newest = time;
    };
    for (const auto& [tail, path] : ProfileFiles(storageDir_, name_)) {
        std::string stamp;
        bool isPatch = false;
        if (ParseTail(tail, stamp, isPatch)) consider(stamp);
    }
    for (const auto& [stamp, entry] : previousSaveFiles) consider(stamp);
    if (currentSave && currentSave->mainFile) {
        std::string file = currentSave->mainFile->filename().string();
        consider(file.substr(name_.size() + 1, 13));
    }
    // A clock set back (a time-zone change, the end of summer time) must not make the new
    // generation look older than the ones it follows.
    if (newest && *newest >= now) now = newest->AddSeconds(1);
    // Stamps are read in the years 1970 to 2069; a clock before that writes the first of them.
    if (now.year < 1970) now = DateTime{1970, 1, 1, 0, 0, 0};
    return TimeStamp(now);
}

// ---------------------------------------------------------------------------------------------
// Loading

std::optional<std::string> Profile::ReadCompressedText(const std::optional<fs::path>& file) {
    if (!file) return std::nullopt;
    LogInfo("Loading compressed text from {0}", file->string());
    GZip::Result result = GZip::Decompress(*file);
    if (!result) {
        LogError("Cannot read profile file: {0}", result.error);
        return std::nullopt;
    }
    return std::move(result.text);
}

namespace {

struct GenerationTexts {
    std::string mainBytes, mainText;
    std::optional<std::string> patchBytes, patchText;
    std::string problem;  // why it cannot be read; "" when it can
    // The full file as read ahead (its text is then not in mainText), with its tape when parsed.
    std::unique_ptr<ProfileFileText> ahead;

    std::string_view MainText() const { return ahead ? std::string_view(ahead->text) : mainText; }
    const JsonTape* MainTape() const { return ahead && ahead->parsed ? &ahead->tape : nullptr; }
};

// `ahead` is the full file read ahead, when it was.
GenerationTexts ReadGeneration(const SaveEntry& entry, bool checkDocuments,
                               std::unique_ptr<ProfileFileText> ahead = nullptr) {
    GenerationTexts g;
    auto readOne = [&](const fs::path& file, std::string& bytes, std::string& text) {
        LogInfo("Loading compressed text from {0}", file.string());
        auto read = ReadFile(file, GZip::kMaxDecompressedBytes);
        if (!read) {
            std::error_code ec;
            auto size = fs::file_size(file, ec);
            g.problem = !ec && size > GZip::kMaxDecompressedBytes
                            ? fmt::format("{0} is too large (more than {1} MiB)", file.filename().string(),
                                          GZip::kMaxDecompressedBytes >> 20)
                            : fmt::format("{0} cannot be read", file.filename().string());
            return false;
        }
        GZip::Result inflated = GZip::DecompressFromBytes(*read);
        if (!inflated) {
            bool tooLarge = inflated.error.find("exceeds") != std::string::npos;
            g.problem = file.filename().string() + (tooLarge ? " is too large: " : ": ") + inflated.error;
            return false;
        }
        if (checkDocuments) {
            JsonReadOptions options;
            options.maxDepth = Profile::kMaxJsonDepth;
            options.maxValues = Profile::kMaxJsonValues;
            JsonTape tape;
            bool parsed = tape.Read(*inflated.text, options) && tape.Root().IsObject();
            std::string damage = parsed ? Profile::DocumentDamage(tape.Root()) : std::string();
            if (!parsed && ReadJson(*inflated.text, options).error.find("too large") != std::string::npos) {
                g.problem = fmt::format("{0} is too large: it holds more values than a profile can",
                                        file.filename().string());
                return false;
            }
            if (!parsed || !damage.empty()) {
                g.problem = fmt::format("{0} is damaged", file.filename().string());
                if (!damage.empty()) g.problem += " (" + damage + ")";
                return false;
            }
        }
        bytes = std::move(*read);
        text = std::move(*inflated.text);
        return true;
    };
    if (!entry.mainFile) {
        g.problem = "no full file";
        return g;
    }
    if (ahead) {
        LogInfo("Loading compressed text from {0} (read ahead)", entry.mainFile->string());
        g.mainBytes = std::move(ahead->bytes);
        g.ahead = std::move(ahead);
    } else if (!readOne(*entry.mainFile, g.mainBytes, g.mainText)) {
        return g;
    }
    if (entry.patchFile) {
        g.patchBytes.emplace();
        g.patchText.emplace();
        if (!readOne(*entry.patchFile, *g.patchBytes, *g.patchText)) return g;
    }
    return g;
}

}  // namespace

bool Profile::LoadNewestGeneration(LoadMode mode) {
    (void)mode;
    if (previousSaveFiles.empty()) {
        loadProblem_ = "it has no files";
        LogError("Profile {0} has no files to load", name_);
        return false;
    }
    // A patch without its full file cannot be read on its own; the newest complete generation is
    // loaded instead.
    auto newest = std::prev(previousSaveFiles.end());
    while (!newest->second.mainFile && newest != previousSaveFiles.begin()) {
        LogWarning("Profile {0}: generation {1} has no full file; skipped", name_, newest->first);
        --newest;
    }
    if (!newest->second.mainFile) {
        loadProblem_ = "it has no full file";
        LogError("Profile {0} has no full file; profile not loaded", name_);
        return false;
    }
    GenerationTexts g = ReadGeneration(newest->second, false, TakeProfileReadAhead(*newest->second.mainFile));
    bool loaded = g.problem.empty() &&
                  LoadFromRawText(g.MainText(),
                                  g.patchText ? std::optional<std::string_view>(*g.patchText) : std::nullopt,
                                  g.MainTape());
    if (loaded) {
        baseMain_ = std::move(g.mainBytes);
        basePatch_ = std::move(g.patchBytes);
        if (!lineageRecorded_) lineage_.unrecordedUpTo = newest->first;
        lineage_.from.insert(newest->first);
        return true;
    }
    if (g.problem.empty()) g.problem = textProblem_.empty() ? "its newest files are damaged" : textProblem_;
    // The profile stays not loaded, so nothing overwrites what is on disk; an older generation
    // that can be read is named, so the player can choose to go back to it.
    loadProblem_ = fmt::format("generation {0} cannot be read ({1})", newest->first, g.problem);
    for (auto older = newest; older != previousSaveFiles.begin();) {
        --older;
        if (!older->second.mainFile) continue;
        if (ReadGeneration(older->second, true).problem.empty()) {
            loadProblem_ += fmt::format(
                "; the older generation {1} is intact and can be restored with: steplog-cli profile "
                "restore-generation \"{0}\" {1}",
                name_, older->first);
            break;
        }
    }
    LogError("Profile {0} not loaded: {1}", name_, loadProblem_);
    return false;
}

bool Profile::LoadFromFiles(LoadMode mode, std::string_view onlyTrackID) {
    if (onlyTrackID.empty()) return LoadFromFiles(mode, nullptr);
    std::vector<std::string> ids{std::string(onlyTrackID)};
    return LoadFromFiles(mode, &ids);
}

bool Profile::LoadFromFiles(LoadMode mode, const std::vector<std::string>* onlyTrackIDs) {
    loadProblem_.clear();
    focus_.reset();
    focusSkipsInside_ = false;
    if (mode == LoadMode::Deferred && onlyTrackIDs) {
        focus_.emplace();
        for (const std::string& id : *onlyTrackIDs) {
            const Track* track = tracklist().FindTrack(id);
            if (!track) {
                focus_.reset();  // a track the catalogue does not know: every record then
                break;
            }
            focus_->insert(track);
        }
    }
    flagPatch_ = mode == LoadMode::Deferred;
    pendingMerge_ = false;
    pendingRotation_ = false;
    // Reading alone leaves no file behind: without a lock file no other program writes the profile.
    // Nor on a read-only file system, where no program can write it.
    bool readOnly = mode == LoadMode::ReadOnly;
    std::optional<StorageLock> lock;
    if (!readOnly || (FileExists(LockFile()) && IsWritableFolder(storageDir_))) lock.emplace(*this);
    if (lock && !lock->held()) {
        loadProblem_ = "its lock file cannot be taken: " + (lock_ ? lock_->error() : std::string("unknown"));
        LogError("Profile {0} not loaded: {1}", name_, loadProblem_);
        return false;
    }
    if (mode != LoadMode::ReadOnly) RemoveLeftoverTempFiles();
    RescanFiles();
    bool loaded = LoadNewestGeneration(mode);
    flagPatch_ = false;
    if (!loaded) {
        focus_.reset();
        return false;
    }
    diskState_ = DiskState();
    currentSave.reset();
    if (mode == LoadMode::ReadOnly || readOnly_) return true;
    if (mode == LoadMode::Deferred) {
        // A writing command rewrites the newest generation's patch with its change; a new full
        // file is due only when the patch holds what a patch cannot keep, or has grown past half
        // the full file (then reading the two costs more than a full file alone).
        pendingRotation_ = previousSaveFiles.size() >= static_cast<size_t>(kMaxGenerations);
        if (basePatch_) {
            constexpr size_t kSmallPatch = 64 << 10;
            if (basePatch_->size() > std::max(kSmallPatch, baseMain_.size() / 2)) pendingMerge_ = true;
            if (!pendingMerge_)
                currentSave = MakeSaveEntry(storageDir_, name_, previousSaveFiles.rbegin()->first);
        }
        return true;
    }
    pendingMerge_ =
        basePatch_.has_value() || previousSaveFiles.size() >= static_cast<size_t>(kMaxGenerations);
    // A merged patch becomes a new full file, the first of this run's generation.
    if (basePatch_) {
        if (!Save(true)) return true;  // still loaded; the merge is tried again at the next save
    } else if (pendingMerge_) {
        pendingMerge_ = false;
        Rotate();
    }
    return true;
}

void Profile::Rotate(RotationStep step) {
    // The generation this run writes is not counted: at most nine earlier ones stay beside it.
    // Nor are the generations kept apart, which hold results the newest lacks.
    std::string current;
    if (currentSave && currentSave->mainFile)
        current = currentSave->mainFile->filename().string().substr(name_.size() + 1, 13);
    size_t count = previousSaveFiles.size() - previousSaveFiles.count(current);
    for (const std::string& stamp : lineage_.kept) count -= previousSaveFiles.count(stamp);
    bool removed = false;
    for (auto it = previousSaveFiles.begin();
         it != previousSaveFiles.end() && count >= static_cast<size_t>(kMaxGenerations);) {
        // The newest generation is the state in memory (or what it was read from).
        if (it->first == current || std::next(it) == previousSaveFiles.end() ||
            lineage_.kept.count(it->first)) {
            ++it;
            continue;
        }
        if (!MayRemoveGeneration(it->first, it->second)) {
            lineage_.kept.insert(it->first);
            --count;
            ++it;
            continue;
        }
        if (step == RotationStep::FindKept) {
            --count;
            ++it;
            continue;
        }
        RemoveFileIfExists(it->second.mainFile);
        RemoveFileIfExists(it->second.patchFile);
        it = previousSaveFiles.erase(it);
        --count;
        removed = true;
    }
    if (removed) {
        SyncDirectory(storageDir_);
        diskState_ = DiskState();
    }
}

bool Profile::LoadFromRawText(std::string_view rawText, std::optional<std::string_view> rawPatchText,
                              const JsonTape* parsedMain) {
    auto start = std::chrono::steady_clock::now();
    isLoaded_ = false;
    JsonReadOptions options;
    options.maxDepth = kMaxJsonDepth;
    options.maxValues = kMaxJsonValues;
    // Both texts are parsed before anything is read, so a damaged patch leaves the records as
    // they were.
    textProblem_.clear();
    auto parse = [&](std::string_view text, JsonTape& tape, const char* what) {
        if (tape.Read(text, options) && tape.Root().IsObject()) {
            std::string damage = DocumentDamage(tape.Root());
            if (damage.empty()) return true;
            textProblem_ = fmt::format("{0} is damaged: {1}", what, damage);
            LogError("Cannot read {0} of profile {1}: {2}", what, name_, damage);
            return false;
        }
        JsonReadResult read = ReadJson(text, options);  // only for the reason
        tape = JsonTape();
        LogError("Cannot parse {0} of profile {1}: {2}", what, name_,
                 read ? std::string("the document is not an object") : read.error);
        if (!read && read.error.find("too large") != std::string::npos)
            textProblem_ = fmt::format("{0} is too large: it holds more values than a profile can", what);
        return false;
    };
    JsonTape main, patch;
    if (parsedMain) {
        if (std::string damage = DocumentDamage(parsedMain->Root()); !damage.empty()) {
            textProblem_ = fmt::format("the full file is damaged: {0}", damage);
            LogError("Cannot read the full file of profile {0}: {1}", name_, damage);
            return false;
        }
    } else if (!parse(rawText, main, "the full file")) {
        return false;
    }
    if (rawPatchText && !parse(*rawPatchText, patch, "the patch")) return false;
    return LoadFromTapes(parsedMain ? *parsedMain : main, rawPatchText ? &patch : nullptr, rawText,
                         rawPatchText, start);
}

bool Profile::LoadFromTapes(const JsonTape& main, const JsonTape* patch, std::string_view rawText,
                            std::optional<std::string_view> rawPatchText,
                            std::chrono::steady_clock::time_point start) {
    if (focus_) {
        // One track and the tracks the patch holds, from documents of the current layout only.
        auto current = [](JsonTape::Node root) { return root.Find("version").AsDouble(0) >= kVersion; };
        if (!current(main.Root()) || (patch && !current(patch->Root()))) focus_.reset();
    }
    if (focus_ && patch) {
        for (const char* section : {"sharedCharts", "charts", "results"}) {
            doc::Member(patch->Root(), section).ForEachMember([&](std::string_view key, JsonTape::Node) {
                const Track* track = tracklist().FindTrack(key);
                if (!track) track = tracklist().FindTrackByAltID(key);
                if (track) focus_->insert(track);
            });
        }
    }
    CreateDefaultTags();
    lastTextSize_ = rawText.size();
    ReadLineage(main.Root());
    JLoad(main.Root(), true);
    if (patch) {
        JLoad(patch->Root(), false);
        if (flagPatch_ && !FlagPatchRecords(patch->Root())) pendingMerge_ = true;
    }
    isLoaded_ = true;
    if (!LogEnabled(LogLevel::Info)) return true;
    size_t length = CharacterCount(rawText) + (rawPatchText ? CharacterCount(*rawPatchText) : 0);
    LogInfo("Loaded {1} bytes in {0} sec", FormatSeconds(SecondsSince(start)), length);

    auto countStart = std::chrono::steady_clock::now();
    size_t shared = 0, sharedResults = 0, mixResults = 0;
    for (const auto& track : tracks_) {
        for (const auto& [id, record] : track->sharedCharts) {
            ++shared;
            sharedResults += record->allResults().size();
            for (const auto& [mixT, chart] : record->charts) mixResults += chart->mixResults().size();
        }
    }
    LogInfo("Parsed {1} charts with {2} / {3} results in {0} sec", FormatSeconds(SecondsSince(countStart)),
            shared, sharedResults, mixResults);
    return true;
}

bool Profile::FlagPatchRecords(JsonTape::Node patch) {
    bool all = true;
    auto forEachRecord = [&](const char* section, auto flag) {
        doc::Member(patch, section).ForEachMember([&](std::string_view trackKey, JsonTape::Node charts) {
            const Track* track = tracklist().FindTrack(trackKey);
            if (!track) track = tracklist().FindTrackByAltID(trackKey);
            TrackProfile* record = track ? FindTrackProfile(track->ID) : nullptr;
            if (!record || !charts.IsObject()) {
                all = false;
                return;
            }
            charts.ForEachMember([&](std::string_view chartKey, JsonTape::Node) {
                Chart* chart = record->FindChartByKey(chartKey);
                if (!chart) {
                    all = false;
                    return;
                }
                flag(record->GetSharedChartProfileOnLoad(*chart), *chart);
            });
        });
    };
    forEachRecord("sharedCharts", [](SharedChartProfile& shared, Chart&) { shared.SetChangedDetails(true); });
    forEachRecord("charts", [](SharedChartProfile& shared, Chart& chart) {
        shared.GetChartProfileOnLoad(chart).SetChangedDetails(true);
    });
    forEachRecord("results", [](SharedChartProfile& shared, Chart& chart) {
        shared.GetChartProfileOnLoad(chart).SetChangedResults(true);
    });
    // What was read is not a change of this run.
    SetShouldSave(false);
    return all;
}

bool Profile::ReadAllRecords() {
    if (!focus_) return true;
    GZip::Result main = GZip::DecompressFromBytes(baseMain_);
    GZip::Result patch;
    if (basePatch_) patch = GZip::DecompressFromBytes(*basePatch_);
    JsonReadOptions options;
    options.maxDepth = kMaxJsonDepth;
    options.maxValues = kMaxJsonValues;
    JsonTape mainTape, patchTape;
    if (!main || !mainTape.Read(*main.text, options) ||
        (basePatch_ && (!patch || !patchTape.Read(*patch.text, options)))) {
        LogError("Profile {0} not saved: what it was read from cannot be read again", name_);
        return false;
    }
    bool shouldSave = shouldSave_;
    focusSkipsInside_ = true;
    recordsOnly_ = true;
    JLoad(mainTape.Root(), true);
    if (basePatch_) JLoad(patchTape.Root(), false);
    recordsOnly_ = false;
    focusSkipsInside_ = false;
    focus_.reset();
    workoutFilter.ResolveUnreadTags();
    SetShouldSave(shouldSave);
    return true;
}

bool Profile::LoadFromBackup(std::string_view bytes) {
    GZip::Result text = GZip::DecompressFromBytes(bytes);
    if (!text) {
        LogError("Cannot read the backup of profile {0}: {1}", name_, text.error);
        isLoaded_ = false;
        return false;
    }
    if (!LoadFromRawText(*text.text, std::nullopt)) return false;
    return SaveRestored();
}

bool Profile::LoadFromBackup(ParsedDocument& document) {
    isLoaded_ = false;
    textProblem_.clear();
    if (!document.tape.Root().IsObject() || !DocumentDamage(document.tape.Root()).empty()) {
        LogError("Cannot read the backup of profile {0}: the document is damaged", name_);
        return false;
    }
    bool loaded =
        LoadFromTapes(document.tape, nullptr, document.text, std::nullopt, std::chrono::steady_clock::now());
    // Read: the text and its tape are let go before the new full file is written, which then
    // takes their memory instead of fresh pages.
    document.tape = JsonTape();
    std::string().swap(document.text);
    return loaded && SaveRestored();
}

bool Profile::SaveRestored() {
    lastBackupDate = DateTime::Now();
    // A restore replaces what is on disk: it is the new newest state, not merged with the old one.
    StorageLock lock(*this);
    if (!lock.held()) return false;
    RescanFiles();
    lineage_ = {};
    SupersedeGenerationsOnDisk();
    diskState_ = DiskState();
    currentSave.reset();
    return Save(true);
}

bool Profile::RestoreGeneration(const std::string& stamp) {
    loadProblem_.clear();
    StorageLock lock(*this);
    if (!lock.held()) {
        loadProblem_ = "its lock file cannot be taken: " + (lock_ ? lock_->error() : std::string("unknown"));
        return false;
    }
    RescanFiles();
    auto it = previousSaveFiles.find(stamp);
    if (it == previousSaveFiles.end() || !it->second.mainFile) {
        loadProblem_ = fmt::format("it has no generation {0}", stamp);
        LogError("Profile {0}: {1}", name_, loadProblem_);
        return false;
    }
    GenerationTexts g = ReadGeneration(it->second, true);
    if (!g.problem.empty() ||
        !LoadFromRawText(g.mainText,
                         g.patchText ? std::optional<std::string_view>(*g.patchText) : std::nullopt)) {
        loadProblem_ = fmt::format("generation {0} cannot be read ({1})", stamp,
                                   g.problem.empty() ? "damaged" : g.problem);
        LogError("Profile {0}: {1}", name_, loadProblem_);
        return false;
    }
    if (readOnly_) {
        loadProblem_ = "it was saved by a newer version of Steplog";
        return false;
    }
    // Copied forward: the generation becomes the newest one; the newer ones stay on disk, and
    // rotate away like any other earlier generation.
    if (!lineageRecorded_) lineage_.unrecordedUpTo = stamp;
    lineage_.from.insert(stamp);
    SupersedeGenerationsOnDisk();
    diskState_ = DiskState();
    currentSave.reset();
    pendingMerge_ = false;
    return Save(true);
}

// ---------------------------------------------------------------------------------------------
// Saving

namespace {

std::string& SaveProblemSlot() {
    static thread_local std::string problem;
    return problem;
}

}  // namespace

const std::string& Profile::LastSaveProblem() {
    return SaveProblemSlot();
}

bool Profile::Save(bool fullSave) {
    return SaveImpl(fullSave, nullptr);
}

std::optional<std::string> Profile::GenerateFullSaveBytes() {
    std::string bytes;
    if (!SaveImpl(true, &bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::string> Profile::FullDocumentText() const {
    if (focus_) return std::nullopt;  // a full document needs every record
    std::string problem;
    std::string text = SavedText(true, &problem, true);
    if (!problem.empty()) {
        LogError("Profile {0}: the text '{1}' cannot be written", name_, problem);
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> Profile::FullDocumentBytes() const {
    std::optional<std::string> text = FullDocumentText();
    if (!text) return std::nullopt;
    std::string bytes = GZip::CompressToBytes(*text);
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

bool Profile::SaveFullBytes(const std::string& bytes, PreparedFile* prepared) {
    return SaveImpl(true, nullptr, &bytes, prepared);
}

bool Profile::SaveImpl(bool fullSave, std::string* bytesOut, const std::string* readyBytes,
                       PreparedFile* prepared) {
    if (!isLoaded_) {
        LogWarning("Profile {0} is not loaded; not saved", name_);
        return false;
    }
    if (readOnly_) {
        LogError("Profile {0} was saved by a newer version of Steplog; it is read-only and not saved", name_);
        return false;
    }
    if (!fullSave && !shouldSave_ && !pendingMerge_) {
        lastSaveStamp = TimeStamp(DateTime::Now());  // nothing to write, but the profile was saved now
        return true;
    }
    SaveProblemSlot().clear();
    StorageLock lock(*this);
    if (!lock.held()) {
        const std::string& why = lock_->error();
        SaveProblemSlot() = why == std::strerror(EROFS) ? std::string("the data folder is read-only")
                                                        : "its lock file cannot be taken: " + why;
        LogError("Profile {0} not saved: its lock file cannot be taken; the changes stay pending", name_);
        return false;
    }
    if (DiskState() != diskState_.value_or(std::string())) {
        if (!MergeWithDisk()) return false;
        fullSave = true;
        readyBytes = nullptr;  // the merged state is not what they hold
    }
    if (pendingMerge_ || pendingRotation_) {
        // Generations the rotation after this save keeps apart are found first, so that the full
        // file records them and later rotations do not read them again.
        size_t kept = lineage_.kept.size();
        Rotate(RotationStep::FindKept);
        if (lineage_.kept.size() != kept) {
            fullSave = true;
            readyBytes = nullptr;
        }
    }
    if (pendingMerge_) fullSave = true;
    // A full file holds every record: the ones a load of one track left out are read first.
    if (fullSave && !ReadAllRecords()) return false;
    if (!WriteGeneration(fullSave, bytesOut, fullSave ? readyBytes : nullptr, prepared)) return false;
    if (pendingMerge_ || pendingRotation_) {
        pendingMerge_ = false;
        pendingRotation_ = false;
        Rotate();
    }
    diskState_ = DiskState();
    return true;
}

bool Profile::WriteGeneration(bool fullSave, std::string* bytesOut, const std::string* readyBytes,
                              PreparedFile* prepared) {
    std::string nowStamp = TimeStamp(DateTime::Now());
    std::optional<SaveEntry> previous = currentSave;
    std::string stamp = nowStamp;
    if (fullSave) {
        stamp = NextFullStamp();
        currentSave = MakeSaveEntry(storageDir_, name_, stamp);
    } else if (!currentSave) {
        // The first patch of a run joins the newest full file when that has no patch yet.
        const SaveEntry* newest = previousSaveFiles.empty() ? nullptr : &previousSaveFiles.rbegin()->second;
        if (!newest || newest->patchFile || !newest->mainFile) {
            // Nothing to join (no full file on disk, or the merged full file of this run could
            // not be written): a patch alone could not be loaded, so the whole profile is saved.
            return WriteGeneration(true, bytesOut);
        }
        currentSave = MakeSaveEntry(storageDir_, name_, previousSaveFiles.rbegin()->first);
    }
    const fs::path& target = fullSave ? *currentSave->mainFile : *currentSave->patchFile;
    std::string bytes;
    if (readyBytes) {
        bytes = *readyBytes;
    } else {
        std::string problem;
        std::string text = SavedText(fullSave, &problem, true);
        if (!problem.empty()) {
            LogError("Profile {0} not saved: the text '{1}' cannot be written; the changes stay pending",
                     name_, problem);
            if (fullSave) currentSave = previous;
            return false;
        }
        bytes = GZip::CompressToBytes(text);
    }
    // A patch that would hold what the one on disk holds (a setting set to the value it had) is
    // not written again: the files are as they were when read.
    bool unchanged = !fullSave && basePatch_ && *basePatch_ == bytes && !bytes.empty() && FileExists(target);
    bool published = unchanged || (readyBytes && prepared && prepared->bytes() == bytes &&
                                   !FileExists(target) && prepared->Publish(target));
    if (bytes.empty() || (!published && !WriteFileAtomic(target, bytes))) {
        SaveProblemSlot() =
            bytes.empty() ? std::string("the document cannot be compressed") : LastWriteError();
        LogError("Profile {0} not saved to {1}; the changes stay pending", name_, target.string());
        // A full file that was not written must not become the generation later patches join.
        if (fullSave) currentSave = previous;
        return false;
    }
    if (unchanged)
        LogInfo("{0} already holds the changes", target.string());
    else
        LogInfo("Compressed text saved to {0}", target.string());
    lastSaveStamp = StampOrder()(nowStamp, stamp) ? stamp : nowStamp;
    SetShouldSave(false);
    NotePreferencesStored();
    if (fullSave) {
        baseMain_ = bytes;
        basePatch_.reset();
        lineage_.from.insert(stamp);
    } else {
        basePatch_ = bytes;
    }
    if (bytesOut) *bytesOut = std::move(bytes);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Merging with what another program saved

namespace {

const SharedChartProfile* FindShared(const Profile& profile, const std::string& trackID, int sharedID) {
    const TrackProfile* track = profile.FindTrackProfile(trackID);
    if (!track) return nullptr;
    auto it = track->sharedCharts.find(sharedID);
    return it == track->sharedCharts.end() ? nullptr : it->second.get();
}

const ChartProfile* FindChart(const SharedChartProfile* shared, int mixT) {
    if (!shared) return nullptr;
    auto it = shared->charts.find(mixT);
    return it == shared->charts.end() ? nullptr : it->second.get();
}

void CopyDetails(SharedChartProfile& to, const SharedChartProfile* from) {
    if (!from) {
        to.SetPriority(ChartPriority::Default);
        to.SetAttitude(Attitude::Undefined);
        to.notes.clear();
        to.lastTimeRolled.reset();
        to.SetUnreadRolled({});
        to.estimatedLevel = SharedChartProfile::NO_ESTIMATION;
        return;
    }
    to.SetPriority(from->priority());
    to.SetAttitude(from->attitude());
    to.notes = from->notes;
    to.lastTimeRolled = from->lastTimeRolled;
    to.SetUnreadRolled(from->unreadRolled());
    to.estimatedLevel = from->estimatedLevel;
    to.lastChangedFromMixT = from->lastChangedFromMixT;
}

std::string ResultKeyText(const Result& result) {
    return ResultRecordText(result);
}

// The results of `ours` after merging: the disk's list, less what this run removed from the base,
// plus what this run added to it.
void MergeResults(ChartProfile& ours, const ChartProfile* base, const ChartProfile* disk) {
    std::multiset<std::string> baseTexts;
    if (base)
        for (const auto& r : base->mixResults()) baseTexts.insert(ResultKeyText(*r));
    std::vector<std::unique_ptr<Result>> added;
    std::multiset<std::string> kept;  // base results this run still has
    std::vector<std::unique_ptr<Result>> oursResults = ours.TakeMixResults();
    for (auto& r : oursResults) {
        std::string text = ResultKeyText(*r);
        auto it = baseTexts.find(text);
        if (it != baseTexts.end()) {
            baseTexts.erase(it);
            kept.insert(std::move(text));
        } else {
            added.push_back(std::move(r));
        }
    }
    std::multiset<std::string>& removed = baseTexts;  // base results this run no longer has
    std::vector<std::unique_ptr<Result>> merged;
    if (disk) {
        for (const auto& r : disk->mixResults()) {
            auto it = removed.find(ResultKeyText(*r));
            if (it != removed.end()) {
                removed.erase(it);
                continue;
            }
            auto copy = std::make_unique<Result>(ours);
            copy->CopyFieldsFrom(*r);
            merged.push_back(std::move(copy));
        }
    }
    for (auto& r : added) merged.push_back(std::move(r));
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto& a, const auto& b) { return a->date() < b->date(); });
    ours.SetMixResults(std::move(merged));
}

// Three-way merge of two object values: a member keeps this run's value where this run changed
// it (ours differs from base) and takes the disk's value (or its absence) everywhere else;
// `depth` levels of objects are merged member by member, deeper values as a whole.
Json MergeMembers(const Json& ours, const Json& base, const Json& disk, int depth) {
    if (ours == base) return disk;
    if (depth == 0 || !ours.IsObject() || !base.IsObject() || !disk.IsObject()) return ours;
    Json merged = Json::MakeObject();
    std::vector<std::string> names;
    for (const Json* object : {&ours, &disk, &base})
        for (const auto& member : object->Members())
            if (std::find(names.begin(), names.end(), member.name) == names.end())
                names.push_back(member.name);
    for (const std::string& name : names) {
        const Json *o = ours.Find(name), *b = base.Find(name), *d = disk.Find(name);
        bool changedHere = (o == nullptr) != (b == nullptr) || (o && !(*o == *b));
        if (!changedHere) {
            if (d) merged.Add(name, *d);
        } else if (o && b && d) {
            merged.Add(name, MergeMembers(*o, *b, *d, depth - 1));
        } else if (o) {
            merged.Add(name, *o);
        }
    }
    return merged;
}

void TakeResults(ChartProfile& ours, const ChartProfile* disk) {
    std::vector<std::unique_ptr<Result>> taken;
    if (disk) {
        if (ResultsRecordText(ours) == ResultsRecordText(*disk)) return;
        for (const auto& r : disk->mixResults()) {
            auto copy = std::make_unique<Result>(ours);
            copy->CopyFieldsFrom(*r);
            taken.push_back(std::move(copy));
        }
    } else if (ours.mixResults().empty()) {
        return;
    }
    ours.SetMixResults(std::move(taken));
}

}  // namespace

bool Profile::MergeWithDisk() {
    LogInfo("Profile {0} was saved by another program since it was read; merging this run's changes", name_);
    // Every record as this run has it, before the disk's state is merged in.
    if (!ReadAllRecords()) return false;
    RescanFiles();
    Profile disk(tracklist(), name_, storageDir_);
    disk.previousSaveFiles = previousSaveFiles;
    if (!previousSaveFiles.empty() && !disk.LoadNewestGeneration(LoadMode::ReadOnly)) {
        LogError(
            "Profile {0} not saved: the newest files on disk cannot be read ({1}); the changes stay pending",
            name_, disk.loadProblem_);
        return false;
    }
    if (disk.readOnly_) {
        readOnly_ = true;
        LogError("Profile {0} not saved: a newer version of Steplog saved it meanwhile", name_);
        return false;
    }
    Profile base(tracklist(), name_, storageDir_);
    if (!baseMain_.empty()) {
        GZip::Result main = GZip::DecompressFromBytes(baseMain_);
        GZip::Result patch;
        if (basePatch_) patch = GZip::DecompressFromBytes(*basePatch_);
        if (!main || (basePatch_ && !patch) ||
            !base.LoadFromRawText(*main.text,
                                  basePatch_ ? std::optional<std::string_view>(*patch.text) : std::nullopt)) {
            LogError("Profile {0} not saved: what it was read from cannot be read again", name_);
            return false;
        }
    }

    // Every record of the disk's state gets one here, then each record takes the disk's values
    // unless this run changed it.
    for (const auto& track : disk.tracks_) {
        for (const auto& [id, shared] : track->sharedCharts) {
            Chart* chart = shared->sharedChart()->FindChartInMix(shared->lastChangedFromMixT);
            if (!chart && !shared->charts.empty()) chart = &shared->charts.begin()->second->chart();
            if (!chart) continue;
            GetOrCreateSharedProfile(*chart);
            for (const auto& [mixT, chartProfile] : shared->charts) GetOrCreateProfile(chartProfile->chart());
        }
    }
    for (const auto& track : tracks_) {
        for (auto& [id, shared] : track->sharedCharts) {
            const SharedChartProfile* diskShared = FindShared(disk, track->track().ID, id);
            const SharedChartProfile* baseShared = FindShared(base, track->track().ID, id);
            // A record changed by this run is one that differs from what this run read (flags
            // also mark what a rewritten patch carries over, which this run did not change).
            auto sharedText = [](const SharedChartProfile* record) {
                return record ? SharedRecordText(*record) : std::string("{}");
            };
            bool detailsChanged =
                shared->changedDetails() && sharedText(shared.get()) != sharedText(baseShared);
            if (!detailsChanged) CopyDetails(*shared, diskShared);
            for (auto& [mixT, chart] : shared->charts) {
                const ChartProfile* diskChart = FindChart(diskShared, mixT);
                const ChartProfile* baseChart = FindChart(baseShared, mixT);
                bool unlockChanged =
                    chart->changedDetails() && chart->unlocked() != (baseChart && baseChart->unlocked());
                if (!unlockChanged) chart->SetUnlockedQuietly(diskChart && diskChart->unlocked());
                bool resultsChanged =
                    chart->changedResults() &&
                    (!baseChart ? !chart->mixResults().empty()
                                : ResultsRecordText(*chart) != ResultsRecordText(*baseChart));
                if (resultsChanged)
                    MergeResults(*chart, baseChart, diskChart);
                else
                    TakeResults(*chart, diskChart);
            }
            shared->RebuildAllResults();
            shared->ParseNotesTags();
        }
    }
    // The merged state holds what both held, less what either deleted.
    lineage_.from.insert(disk.lineage_.from.begin(), disk.lineage_.from.end());
    lineage_.kept.insert(disk.lineage_.kept.begin(), disk.lineage_.kept.end());
    if (lineage_.unrecordedUpTo.empty() ||
        (!disk.lineage_.unrecordedUpTo.empty() &&
         StampOrder()(lineage_.unrecordedUpTo, disk.lineage_.unrecordedUpTo)))
        lineage_.unrecordedUpTo = disk.lineage_.unrecordedUpTo;
    unknownRecords_ = disk.unknownRecords_;
    unknownIndex_ = disk.unknownIndex_;
    // Preferences and filters, member by member: this run's value where this run changed it.
    Json preferences = MergeMembers(SavedPreferences(), base.SavedPreferences(), disk.SavedPreferences(), 2);
    ReadPreferences(preferences);
    if (disk.lastBackupDate && (!lastBackupDate || *disk.lastBackupDate > *lastBackupDate))
        lastBackupDate = disk.lastBackupDate;
    // The merged state is written as a new generation after the newest on disk.
    currentSave.reset();
    return true;
}

bool Profile::JWrite(const Json& document, const fs::path& file) {
    if (!EnsureDirectory(file.parent_path())) return false;
    std::string text = WriteJson(document, JsonStyle::Indented);
    if (!GZip::Compress(file, text)) return false;
    LogInfo("Compressed text saved to {0}", file.string());
    return true;
}

void Profile::RemoveFileIfExists(const std::optional<fs::path>& file) {
    if (!file || !FileExists(*file)) return;
    LogInfo("Removing {0}", file->string());
    RemoveFile(*file);
}

// ---------------------------------------------------------------------------------------------
// Lineage: which generations the newest was derived from

void Profile::ReadLineage(JsonTape::Node document) {
    lineage_ = {};
    doc::Node lineage = doc::Member(document, "lineage");
    lineageRecorded_ = lineage.IsObject();
    auto isStamp = [](doc::Node node) {
        return node.IsString() && ParseFileStamp(node.AsString()).has_value();
    };
    auto readStamps = [&](const char* member, std::set<std::string>& into) {
        doc::Member(lineage, member).ForEachItem([&](doc::Node item) {
            if (isStamp(item)) into.insert(std::string(item.AsString()));
        });
    };
    readStamps("from", lineage_.from);
    readStamps("kept", lineage_.kept);
    if (doc::Node upTo = doc::Member(lineage, "unrecordedUpTo"); isStamp(upTo))
        lineage_.unrecordedUpTo = std::string(upTo.AsString());
}

Json Profile::SavedLineage() const {
    Json lineage = Json::MakeObject();
    if (previousSaveFiles.empty() && lineage_.from.empty()) return lineage;
    // Stamps older than every generation on disk name nothing any more.
    const std::string* oldest = previousSaveFiles.empty() ? nullptr : &previousSaveFiles.begin()->first;
    auto stillNamed = [&](const std::string& stamp) { return !oldest || !StampOrder()(stamp, *oldest); };
    std::vector<std::string> from;
    for (const std::string& stamp : lineage_.from)
        if (stillNamed(stamp)) from.push_back(stamp);
    std::sort(from.begin(), from.end(), StampOrder());
    constexpr size_t kMaxAncestors = 100;  // ten times the generations a rotation keeps
    if (from.size() > kMaxAncestors) from.erase(from.begin(), from.end() - kMaxAncestors);
    if (!from.empty()) {
        Json& list = lineage.Add("from", Json::MakeArray());
        for (const std::string& stamp : from) list.Push(Json(stamp));
    }
    if (!lineage_.unrecordedUpTo.empty() && stillNamed(lineage_.unrecordedUpTo))
        lineage.Add("unrecordedUpTo", Json(lineage_.unrecordedUpTo));
    std::vector<std::string> kept;
    for (const std::string& stamp : lineage_.kept)
        if (previousSaveFiles.count(stamp)) kept.push_back(stamp);
    if (!kept.empty()) {
        std::sort(kept.begin(), kept.end(), StampOrder());
        Json& list = lineage.Add("kept", Json::MakeArray());
        for (const std::string& stamp : kept) list.Push(Json(stamp));
    }
    return lineage;
}

void Profile::SupersedeGenerationsOnDisk() {
    for (const auto& [stamp, entry] : previousSaveFiles) lineage_.from.insert(stamp);
}

bool Profile::MayRemoveGeneration(const std::string& stamp, const SaveEntry& entry) {
    if (lineage_.from.count(stamp)) return true;
    // A generation from before lineages were recorded: its stamp is all there is to go by.
    bool unrecorded = !lineage_.unrecordedUpTo.empty() && !StampOrder()(lineage_.unrecordedUpTo, stamp);
    // Not an ancestor of the newest: it goes only when the newest holds every result it holds.
    if (!ReadAllRecords()) return false;
    Profile old(tracklist(), name_, storageDir_);
    GenerationTexts g = ReadGeneration(entry, false);
    if (!g.problem.empty() ||
        !old.LoadFromRawText(g.mainText,
                             g.patchText ? std::optional<std::string_view>(*g.patchText) : std::nullopt)) {
        if (unrecorded) return true;  // nothing can be read from it, as older rotations found
        LogWarning(
            "Profile {0}: generation {1} cannot be read and is not one the newest was derived from; kept",
            name_, stamp);
        return false;
    }
    std::optional<DateTime> written = ParseFileStamp(stamp);
    size_t missing = 0, enteredLater = 0;
    for (const auto& track : old.tracks_) {
        for (const auto& [id, shared] : track->sharedCharts) {
            const SharedChartProfile* ours = FindShared(*this, track->track().ID, id);
            for (const auto& [mixT, chart] : shared->charts) {
                std::multiset<std::string> have;
                if (const ChartProfile* oursChart = FindChart(ours, mixT))
                    for (const auto& r : oursChart->mixResults()) have.insert(ResultRecordText(*r));
                for (const auto& r : chart->mixResults()) {
                    auto it = have.find(ResultRecordText(*r));
                    if (it != have.end()) {
                        have.erase(it);
                        continue;
                    }
                    ++missing;
                    if (!written || r->date() > *written) ++enteredLater;
                }
            }
        }
    }
    if (missing == 0) return true;
    // Before lineages, results entered before a generation was written and missing from the newest
    // were deleted or edited since; one dated after its stamp shows a clock that was wrong.
    if (unrecorded && enteredLater == 0) return true;
    LogWarning(
        "Profile {0}: generation {1} holds {2} results the newest lacks; it is kept (steplog-cli profile "
        "restore-generation \"{0}\" {1} brings it back)",
        name_, stamp, missing);
    return false;
}

}  // namespace steplog
