// Profile storage: file names and their scan, loading the newest generation, saving full files
// and patches, rotation of old generations.

#include <chrono>

#include "platform/base/Log.h"
#include "profile/GZip.h"
#include "profile/Profile.h"

namespace steplog {
namespace fs = std::filesystem;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

SaveEntry MakeSaveEntry(const fs::path& storageDir, std::string_view name, std::string_view stamp) {
    std::string stem = std::string(name) + "." + std::string(stamp);
    return {storageDir / (stem + ".json.zip"), storageDir / (stem + ".patch.json.zip")};
}

std::string Profile::TimeStamp(const DateTime& date) {
    return FormatFileStamp(date);
}

SaveEntry& Profile::GetOrCreateSaveEntry(const std::string& stamp) {
    return previousSaveFiles[stamp];
}

bool Profile::IsProfileFileTail(std::string_view nameTail) {
    if (nameTail == "json.zip") return true;
    size_t dot = nameTail.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view rest = nameTail.substr(dot + 1);
    return rest == "json.zip" || rest == "patch.json.zip";
}

bool Profile::HandleFile(std::string_view nameTail, const FileEntry& file) {
    std::string stamp;
    bool isPatch = false;
    if (nameTail == "json.zip") {
        stamp = TimeStamp(file.lastWriteTime);  // an older full file without a stamp
    } else {
        size_t dot = nameTail.find('.');
        if (dot == std::string_view::npos) return false;
        stamp = std::string(nameTail.substr(0, dot));
        std::string_view rest = nameTail.substr(dot + 1);
        if (rest == "patch.json.zip")
            isPatch = true;
        else if (rest != "json.zip")
            return false;
    }
    SaveEntry& entry = GetOrCreateSaveEntry(stamp);
    (isPatch ? entry.patchFile : entry.mainFile) = file.path;
    std::string written = TimeStamp(file.lastWriteTime);
    if (lastSaveStamp.empty() || written > lastSaveStamp) lastSaveStamp = written;
    isLoaded_ = false;
    return true;
}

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

bool Profile::LoadFromFiles(LoadMode mode) {
    if (previousSaveFiles.empty()) {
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
    const SaveEntry entry = newest->second;
    if (!entry.mainFile) {
        LogError("Profile {0} has no full file; profile not loaded", name_);
        return false;
    }
    auto mainText = ReadCompressedText(entry.mainFile);
    if (!mainText) {
        LogError("Profile {0} not loaded: its file cannot be read", name_);
        return false;
    }
    std::optional<std::string> patchText;
    if (entry.patchFile) {
        patchText = ReadCompressedText(entry.patchFile);
        if (!patchText) {
            LogError("Profile {0} not loaded: its patch file cannot be read", name_);
            return false;
        }
    }
    if (!LoadFromRawText(*mainText, patchText ? std::optional<std::string_view>(*patchText) : std::nullopt)) {
        LogError("Profile {0} not loaded", name_);
        return false;
    }
    if (mode == LoadMode::ReadOnly) return true;
    // A merged patch becomes a new full file, the first of this run's generation.
    if (entry.patchFile) Save(true);
    while (previousSaveFiles.size() >= static_cast<size_t>(kMaxGenerations)) {
        auto oldest = previousSaveFiles.begin();
        RemoveFileIfExists(oldest->second.mainFile);
        RemoveFileIfExists(oldest->second.patchFile);
        previousSaveFiles.erase(oldest);
    }
    return true;
}

bool Profile::LoadFromRawText(std::string_view rawText, std::optional<std::string_view> rawPatchText) {
    auto start = std::chrono::steady_clock::now();
    isLoaded_ = false;
    JsonReadOptions options;
    options.maxDepth = kMaxJsonDepth;
    // Both texts are parsed before anything is read, so a damaged patch leaves the records as
    // they were.
    JsonReadResult main = ReadJson(rawText, options);
    if (!main || !main.value->IsObject()) {
        LogError("Cannot parse profile {0}: {1}", name_, main ? "the document is not an object" : main.error);
        return false;
    }
    JsonReadResult patch;
    if (rawPatchText) {
        patch = ReadJson(*rawPatchText, options);
        if (!patch || !patch.value->IsObject()) {
            LogError("Cannot parse patch of profile {0}: {1}", name_,
                     patch ? "the document is not an object" : patch.error);
            return false;
        }
    }
    CreateDefaultTags();
    JLoad(*main.value, true);
    if (rawPatchText) JLoad(*patch.value, false);
    size_t length = rawText.size() + (rawPatchText ? rawPatchText->size() : 0);
    LogInfo("Loaded {1} bytes in {0} sec", FormatSeconds(SecondsSince(start)), length);
    isLoaded_ = true;

    auto countStart = std::chrono::steady_clock::now();
    size_t shared = 0, sharedResults = 0, mixResults = 0;
    for (const auto& track : tracks_) {
        for (const auto& [id, record] : track->sharedCharts) {
            ++shared;
            sharedResults += record->allResults_.size();
            for (const auto& [mixT, chart] : record->charts) mixResults += chart->mixResults_.size();
        }
    }
    LogInfo("Parsed {1} charts with {2} / {3} results in {0} sec", FormatSeconds(SecondsSince(countStart)),
            shared, sharedResults, mixResults);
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
    lastBackupDate = DateTime::Now();
    return Save(true);
}

bool Profile::Save(bool fullSave) {
    return SaveImpl(fullSave, nullptr);
}

std::optional<std::string> Profile::GenerateFullSaveBytes() {
    std::string bytes;
    if (!SaveImpl(true, &bytes)) return std::nullopt;
    return bytes;
}

bool Profile::SaveImpl(bool fullSave, std::string* bytesOut) {
    if (!isLoaded_) {
        LogWarning("Profile {0} is not loaded; not saved", name_);
        return false;
    }
    std::string stamp = TimeStamp(DateTime::Now());
    std::optional<SaveEntry> previous = currentSave;
    if (fullSave) {
        currentSave = MakeSaveEntry(storageDir_, name_, stamp);
    } else {
        if (!shouldSave_) return true;
        if (!currentSave) {
            // The first patch of a run joins the newest full file when that has no patch yet.
            const SaveEntry* newest =
                previousSaveFiles.empty() ? nullptr : &previousSaveFiles.rbegin()->second;
            if (!newest || newest->patchFile || !newest->mainFile) {
                // Nothing to join (no full file on disk, or the merged full file of this run could
                // not be written): a patch alone could not be loaded, so the whole profile is saved.
                return SaveImpl(true, bytesOut);
            }
            currentSave = MakeSaveEntry(storageDir_, name_, previousSaveFiles.rbegin()->first);
        }
    }
    const fs::path& target = fullSave ? *currentSave->mainFile : *currentSave->patchFile;
    std::string text = SavedText(fullSave);
    std::string bytes = GZip::CompressToBytes(text);
    if (bytes.empty() || !WriteFileAtomic(target, bytes)) {
        LogError("Profile {0} not saved to {1}; the changes stay pending", name_, target.string());
        // A full file that was not written must not become the generation later patches join.
        if (fullSave) currentSave = previous;
        return false;
    }
    LogInfo("Compressed text saved to {0}", target.string());
    lastSaveStamp = stamp;
    SetShouldSave(false);
    if (bytesOut) *bytesOut = std::move(bytes);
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

}  // namespace steplog
