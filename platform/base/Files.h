#pragma once
// Files as the app uses them: read or written completely within one call, replaced atomically,
// listed with their last-write times. Nothing here throws; failures are logged and reported.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/DateTime.h"

namespace steplog {

struct FileEntry {
    std::filesystem::path path;
    std::string name;        // file name with extension
    DateTime lastWriteTime;  // local time
    uintmax_t size = 0;
};

// The whole file, or nothing (logged) when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);
// Reads at most maxBytes; a longer file fails (the caller's guard against huge inputs).
std::optional<std::string> ReadFile(const std::filesystem::path& path, size_t maxBytes);

// Writes a temporary file in the same folder (the target's name followed by kTempFileMarker and 16
// hexadecimal digits), flushes it to disk, renames it over the target and flushes the folder, so
// the target is either the old or the new content, never a partial one, also after a power cut.
// Creates the folder.
inline constexpr std::string_view kTempFileMarker = ".tmp";
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
// A new file's bytes written and flushed ahead, on a thread of their own, as an unnamed file of
// the folder they are to appear in (O_TMPFILE), so that the wait on the disk overlaps other work.
// Publish then gives them a name that must not exist yet and flushes the folder: the file appears
// whole or not at all, also after a power cut. Nothing is left behind when it is never published
// or the program dies. Where the file system has no unnamed files, Publish fails and the caller
// writes the file as usual.
class PreparedFile {
public:
    PreparedFile(const std::filesystem::path& folder, std::shared_ptr<const std::string> bytes);
    ~PreparedFile();
    PreparedFile(const PreparedFile&) = delete;
    PreparedFile& operator=(const PreparedFile&) = delete;
    const std::string& bytes() const { return *bytes_; }
    // True when `target` (in the folder given) now holds the bytes on disk; false when it could
    // not be made so (logged at most as information): nothing was then named.
    bool Publish(const std::filesystem::path& target);

private:
    std::shared_ptr<const std::string> bytes_;
    int fd_ = -1;
    bool ready_ = false;
    std::thread writer_;
};

// The system's reason for the last failed WriteFileAtomic of this thread ("No space left on
// device", "Read-only file system"); "" after one that worked.
const std::string& LastWriteError();
// Whether files can be made in the folder (not on a read-only file system, writable for us).
bool IsWritableFolder(const std::filesystem::path& folder);
// Whether the path itself is a symbolic link (not followed).
bool IsSymbolicLink(const std::filesystem::path& path);
// Why a folder of the data folder ("Profiles", "Imports") cannot hold Steplog's files, "" when it
// can (also when it does not exist yet): a symbolic link would make them be read and written
// wherever it points, and something other than a folder cannot hold them. A trailing separator is
// ignored, so the link itself is looked at, never what it points to.
std::string DataSubfolderProblem(const std::filesystem::path& folder);
// Flushes a folder's entries (names created, renamed or removed in it) to disk.
bool SyncDirectory(const std::filesystem::path& folder);

// An exclusive advisory lock (flock) on a lock file, created when missing; held until the object
// is dropped or the process ends, so a killed holder never leaves it taken. Waits up to `wait`.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& lockFile,
                      std::chrono::milliseconds wait = std::chrono::seconds(30));
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }
    // Why it is not held ("" when it is).
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

bool RemoveFile(const std::filesystem::path& path);

// Called on the writing thread with the path of every file that WriteFileAtomic wrote or RemoveFile
// removed, and of those given to NoteFileChanged: storage that keeps the files beyond the
// process's file system (a browser's IndexedDB) hooks in here to flush them. None by default.
void SetFilesChangedHook(std::function<void(const std::filesystem::path&)> hook);
// For files written or removed by other means than the two above.
void NoteFileChanged(const std::filesystem::path& path);
bool FileExists(const std::filesystem::path& path);
bool EnsureDirectory(const std::filesystem::path& path);

// A file's last-write time as a local date-time.
DateTime FileTimeToLocal(std::filesystem::file_time_type time);

// Regular files directly inside a folder (no recursion); empty when the folder is missing.
std::vector<FileEntry> ListFiles(const std::filesystem::path& folder);

// --- The app's folders
// Data directory: the value set by SetDataDirectory ("--data-dir"), else $STEPLOG_DATA_DIR, else
// $XDG_DATA_HOME/steplog, else ~/.local/share/steplog.
std::filesystem::path DataDirectory();
void SetDataDirectory(std::optional<std::filesystem::path> dir);
// Read-only resources: SetResourcesDirectory ("--resources"), else found from the running binary's
// own location (ResourcesBeside), else $STEPLOG_RESOURCES, else the build-time default. An
// installed copy therefore works from any folder, and a build runs with its own resources.
std::filesystem::path ResourcesDirectory();
// The resources of a binary at `executable`: the install layout's PREFIX/share/steplog when the
// binary sits in PREFIX/bin, else the build's "resources" folder in the binary's folder or the
// nearest folder above it. A folder counts only when it holds "Tracklist.json".
std::optional<std::filesystem::path> ResourcesBeside(const std::filesystem::path& executable);
void SetResourcesDirectory(std::optional<std::filesystem::path> dir);
void SetDefaultResourcesDirectory(std::filesystem::path dir);
// Where resources are not all installed with the app (a browser's page loads the banners as the
// lists first show them), a missing resource file is fetched into place by the hook: true once
// `file` exists. Without a hook (the desktop) a missing file stays missing.
bool FetchResource(const std::filesystem::path& file);
void SetResourceFetcher(std::function<bool(const std::filesystem::path&)> fetcher);

}  // namespace steplog
