/*
 * Loads one profile file on a background thread and keeps the result for a single taker.
 * StartProfileReadAhead launches the thread, which picks the file with FileToOpen, reads, inflates
 * and parses it, and stores it with its size and write time in one process-wide object guarded by
 * a mutex. TakeProfileReadAhead joins the thread and hands the result over if path and file state
 * still match.
 */
#include "profile/ProfileReadAhead.h"

#include <map>
#include <mutex>
#include <thread>

#include "platform/base/Files.h"
#include "profile/GZip.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"

namespace steplog {
namespace fs = std::filesystem;
namespace {

// The file as it was when read: a file written since is another file.
struct FileState {
    uintmax_t size = 0;
    fs::file_time_type written;
    bool operator==(const FileState&) const = default;
};

// Gives both values or nothing, so a half-read state is never compared. Two empty results would
// compare equal, which is why the reading thread rejects an empty one.
std::optional<FileState> StateOf(const fs::path& file) {
    std::error_code ec;
    FileState state;
    state.size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    state.written = fs::last_write_time(file, ec);
    if (ec) return std::nullopt;
    return state;
}

struct ReadAhead {
    std::mutex mutex;
    std::thread thread;
    fs::path file;
    std::optional<FileState> state;
    std::unique_ptr<ProfileFileText> read;

    // Destroying a std::thread that is still joinable ends the program, and the thread uses this
    // object until it finishes.
    ~ReadAhead() {
        if (thread.joinable()) thread.join();
    }
};

ReadAhead& Instance() {
    static ReadAhead instance;
    return instance;
}

// The full file the app opens first: that of the profile written last (as the profiles list
// orders them), from its newest generation that has a full file. Empty when there is none.
fs::path FileToOpen(const fs::path& storageDir) {
    if (!DataSubfolderProblem(storageDir).empty()) return {};
    // The profiles' files alone, with the profiles' own bookkeeping: no profile is made, since a
    // profile's filters read the catalogue, which another thread is loading meanwhile.
    struct Saves {
        std::map<std::string, SaveEntry, Profile::StampOrder> generations;
        std::string lastSave;
    };
    std::map<std::string, Saves, std::less<>> profiles;
    for (const FileEntry& file : ListFiles(storageDir)) {
        size_t dot = file.name.find('.');
        if (dot == std::string::npos || dot == 0) continue;
        std::string_view tail = std::string_view(file.name).substr(dot + 1);
        std::string name = file.name.substr(0, dot);
        if (!Profile::IsProfileFileTail(tail) || !Profiles::IsValidProfileName(name)) continue;
        Saves& saves = profiles[name];
        Profile::HandleFileInto(saves.generations, saves.lastSave, tail, file);
    }
    // Ranks profiles by the write time of their files, not by generation stamps; on a tie the
    // first name in order stays.
    const Saves* newest = nullptr;
    for (const auto& [name, saves] : profiles)
        if (!newest || newest->lastSave < saves.lastSave) newest = &saves;
    if (!newest) return {};
    // A generation with only a patch is passed over, as LoadNewestGeneration does when it picks
    // its file.
    for (auto it = newest->generations.rbegin(); it != newest->generations.rend(); ++it)
        if (it->second.mainFile) return *it->second.mainFile;
    return {};
}

}  // namespace

void StartProfileReadAhead(const fs::path& storageDir) {
    ReadAhead& ahead = Instance();
    std::lock_guard lock(ahead.mutex);
    // A finished thread stays joinable until it is joined, so a new read can start only after a
    // wait or a take.
    if (ahead.thread.joinable()) return;
    ahead.thread = std::thread([storageDir, &ahead] {
        fs::path file = FileToOpen(storageDir);
        if (file.empty()) return;
        std::optional<FileState> before = StateOf(file);
        std::optional<std::string> bytes = ReadFile(file, GZip::kMaxDecompressedBytes);
        if (!before || !bytes) return;
        GZip::Result inflated = GZip::DecompressFromBytes(*bytes);
        // Comparing the state from before the read with the one now drops a file that was
        // rewritten or removed in between.
        if (!inflated || StateOf(file) != before) return;
        auto read = std::make_unique<ProfileFileText>();
        read->bytes = std::move(*bytes);
        // The text reaches its lasting place before the tape is read, since the tape points into
        // it.
        read->text = std::move(*inflated.text);
        JsonReadOptions options;
        options.maxDepth = Profile::kMaxJsonDepth;
        options.maxValues = Profile::kMaxJsonValues;
        read->parsed = read->tape.Read(read->text, options) && read->tape.Root().IsObject();
        std::lock_guard done(ahead.mutex);
        ahead.file = file.lexically_normal();
        ahead.state = before;
        ahead.read = std::move(read);
    });
}

std::string NewestProfileName(const fs::path& storageDir) {
    std::string file = FileToOpen(storageDir).filename().string();
    return file.substr(0, file.find('.'));
}

void WaitForProfileReadAhead() {
    ReadAhead& ahead = Instance();
    std::thread running;
    {
        // The handle is moved out under the lock but joined outside it: the thread needs the same
        // mutex to store its result, so joining while holding it could deadlock.
        std::lock_guard lock(ahead.mutex);
        running = std::move(ahead.thread);
    }
    if (running.joinable()) running.join();
}

std::unique_ptr<ProfileFileText> TakeProfileReadAhead(const fs::path& file) {
    WaitForProfileReadAhead();
    ReadAhead& ahead = Instance();
    std::lock_guard lock(ahead.mutex);
    // Moved out before the checks, so a mismatch releases it too and a second call finds nothing.
    std::unique_ptr<ProfileFileText> read = std::move(ahead.read);
    if (!read || ahead.file != file.lexically_normal() || StateOf(file) != ahead.state) return nullptr;
    return read;
}

}  // namespace steplog
