/*
 * Stores a result draft as a JSON file with an optional JPEG beside it, and builds the draft again
 * from that pair. FileFor makes the JSON path and PhotoFileFor derives the photo's path from it,
 * so Write, Read and Remove take the one path and reach the same two files. Write records in the
 * JSON whether the photo was stored, and Read opens the photo only when that flag is set. A photo
 * that fails on either side is logged and left out, while the typed texts still go through.
 */
#include "screens/ResultDraft.h"

#include <system_error>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"

namespace steplog {

namespace fs = std::filesystem;

namespace {

// Limits that Read passes to ReadFile. The photo's limit is for the encoded file, not for the
// decoded picture in memory.
constexpr size_t kMaxDraftBytes = 1024 * 1024;
constexpr size_t kMaxPhotoBytes = 16u * 1024 * 1024;

}  // namespace

fs::path ResultDraft::FileFor(const fs::path& storageDir, const std::string& profileName) {
    // Path separators and null characters become "_" so that the name stays one file name: "A/B"
    // gives "A_B.draft.json" in storageDir, not a file in a folder "A".
    std::string safe;
    for (char c : profileName) safe += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    return storageDir / (safe + ".draft.json");
}

fs::path ResultDraft::PhotoFileFor(const fs::path& draftFile) {
    fs::path photo = draftFile;
    photo.replace_extension(".jpg");  // "<name>.draft.json" -> "<name>.draft.jpg"
    return photo;
}

bool ResultDraft::Write(const fs::path& file) const {
    std::error_code ec;
    // The error code is not looked at here: the result of WriteFileAtomic below decides whether
    // the draft was kept.
    fs::create_directories(file.parent_path(), ec);
    // The photo first: a draft that names a photo always finds it.
    const fs::path photoFile = PhotoFileFor(file);
    bool photoKept = false;
    if (photo && !photo->empty()) {
        std::optional<std::string> bytes = EncodeJpeg(*photo, 90);
        photoKept = bytes && WriteFileAtomic(photoFile, *bytes);
        if (!photoKept)
            LogError("The photo of the unsaved result cannot be written to {0}", photoFile.string());
    }
    // Reached both when the draft has no photo and when storing it failed, so an older draft's
    // picture does not stay beside the new text.
    if (!photoKept) fs::remove(photoFile, ec);

    Json doc = Json::MakeObject();
    doc.Add("track", track);
    doc.Add("mix", mix);
    doc.Add("chart", chart);
    doc.Add("date", FormatDateMinutes(date));
    Json fieldTexts = Json::MakeArray();
    // Texts are stored by position, without names, and Read puts them back by index. Changing the
    // order of the values would move the texts of drafts already on disk.
    for (const std::string& text : fields) fieldTexts.Push(text);
    doc.Add("fields", std::move(fieldTexts));
    Json doubts = Json::MakeArray();
    for (bool d : doubtful) doubts.Push(d);
    doc.Add("doubtful", std::move(doubts));
    doc.Add("mark", mark);
    doc.Add("conditions", conditions);
    doc.Add("notes", notes);
    doc.Add("photo", photoKept);
    doc.Add("queueEntry", queueEntry);
    if (!WriteFileAtomic(file, WriteJson(doc))) {
        LogError("The unsaved result cannot be kept in {0}: {1}", file.string(), LastWriteError());
        return false;
    }
    LogInfo("The unsaved result is kept in {0}", file.string());
    return true;
}

std::optional<ResultDraft> ResultDraft::Read(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    std::optional<std::string> text = ReadFile(file, kMaxDraftBytes);
    // A failed file read becomes an empty parse result, so it takes the same exit as broken JSON.
    JsonReadResult read = text ? ReadJson(*text) : JsonReadResult{};
    if (!read.value || !read.value->IsObject()) {
        LogWarning("The unsaved result in {0} cannot be read", file.string());
        return std::nullopt;
    }
    const Json& doc = *read.value;
    ResultDraft draft;
    draft.track = doc["track"].AsString();
    draft.mix = doc["mix"].AsString();
    draft.chart = doc["chart"].AsString();
    if (std::optional<DateTime> date = ParseDateMinutes(doc["date"].AsString()))
        draft.date = *date;
    else
        draft.date = DateTime::Now();
    const Json& fieldTexts = doc["fields"];
    // Both lengths bound the loop: a stored list of 3 texts fills fields 0 to 2 and leaves the
    // rest empty, and entries beyond the array are ignored.
    for (size_t i = 0; i < fieldTexts.Items().size() && i < draft.fields.size(); ++i)
        draft.fields[i] = fieldTexts[i].AsString();
    const Json& doubts = doc["doubtful"];
    for (size_t i = 0; i < doubts.Items().size() && i < draft.doubtful.size(); ++i)
        draft.doubtful[i] = doubts[i].AsBool();
    draft.mark = doc["mark"].AsString();
    draft.conditions = doc["conditions"].AsString();
    draft.notes = doc["notes"].AsString();
    draft.queueEntry = doc["queueEntry"].AsString();
    // Track, mix and chart together identify what was played, so a draft lacking one is dropped,
    // before time is spent on decoding its photo.
    if (draft.track.empty() || draft.mix.empty() || draft.chart.empty()) {
        LogWarning("The unsaved result in {0} names no chart", file.string());
        return std::nullopt;
    }
    if (doc["photo"].AsBool()) {
        const fs::path photoFile = PhotoFileFor(file);
        std::optional<std::string> bytes = ReadFile(photoFile, kMaxPhotoBytes);
        std::optional<Picture> photo = bytes ? DecodePicture(*bytes) : std::nullopt;
        if (photo)
            draft.photo = std::make_shared<Picture>(std::move(*photo));
        else
            LogWarning("The photo of the unsaved result in {0} cannot be read", photoFile.string());
    }
    return draft;
}

void ResultDraft::Remove(const fs::path& file) {
    std::error_code ec;
    // The draft goes first: a stop between the two calls leaves a stray photo, not a draft naming
    // a missing one. With the error code, absent files do not throw.
    fs::remove(file, ec);
    fs::remove(PhotoFileFor(file), ec);
}

}  // namespace steplog
