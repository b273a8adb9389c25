/*
 * Reads, replaces, locks and lists files, and finds the data and resource folders. A write goes to
 * a file that does not yet bear the target's name, is flushed, and is then named in one step,
 * after which the folder is synced and the change hook runs. WriteFileAtomic does this under a
 * temporary name and replaces the target, while PreparedFile writes ahead on a thread and gives
 * the name in Publish. Most failures are logged and returned as false or an empty value. The
 * folder overrides, the hook and the fetcher are process-wide settings kept in function-local
 * statics.
 */
#include "platform/base/Files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <algorithm>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/base/Log.h"

namespace steplog {
namespace fs = std::filesystem;

namespace {

// A static inside a function is built on first use, so a setter may be called during the start-up
// of another source file.
std::optional<fs::path>& DataOverride() {
    static std::optional<fs::path> dir;
    return dir;
}
std::optional<fs::path>& ResourcesOverride() {
    static std::optional<fs::path> dir;
    return dir;
}
fs::path& DefaultResources() {
    static fs::path dir;
    return dir;
}

std::function<void(const fs::path&)>& FilesChangedHook() {
    static std::function<void(const fs::path&)> hook;
    return hook;
}

std::function<bool(const fs::path&)>& ResourceFetcher() {
    static std::function<bool(const fs::path&)> fetcher;
    return fetcher;
}

}  // namespace

// False when no fetcher is set, the same answer as a fetcher that fails.
bool FetchResource(const fs::path& file) {
    auto& fetcher = ResourceFetcher();
    return fetcher && fetcher(file);
}

void SetResourceFetcher(std::function<bool(const fs::path&)> fetcher) {
    ResourceFetcher() = std::move(fetcher);
}

DateTime FileTimeToLocal(fs::file_time_type time) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // Older libc++ (Emscripten's) has no file_clock::to_sys; its file clock counts from the Unix
    // epoch, as the system clock does.
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
#else
    // The file clock may count from another epoch than Unix time, so the value is converted before
    // it is read as Unix seconds.
    auto system = std::chrono::file_clock::to_sys(time);
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
#endif
    return DateTime::FromUnixLocal(seconds);
}

void SetFilesChangedHook(std::function<void(const fs::path&)> hook) {
    FilesChangedHook() = std::move(hook);
}

// The hook runs on the caller's thread, before the write or removal that reports the change
// returns.
void NoteFileChanged(const fs::path& path) {
    if (auto& hook = FilesChangedHook()) hook(path);
}

std::optional<std::string> ReadFile(const fs::path& path) {
    return ReadFile(path, SIZE_MAX);
}

// An empty file gives an empty text; nothing is returned only when the file cannot be opened or
// read or exceeds maxBytes.
std::optional<std::string> ReadFile(const fs::path& path, size_t maxBytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        LogWarning("Cannot open {0}: {1}", path.string(), std::strerror(errno));
        return std::nullopt;
    }
    std::string bytes;
    bool ok = true;
    // A regular file is read straight into a text of its size; what a file that grows meanwhile
    // (or one whose size is not known) holds beyond that is read in blocks.
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        size_t size = static_cast<size_t>(info.st_size);
        // Checked before the resize, so an oversized file costs no memory.
        if (size > maxBytes) {
            LogWarning("File {0} is larger than {1} bytes; not read", path.string(), maxBytes);
            std::fclose(file);
            return std::nullopt;
        }
        bytes.resize(size);
        // The second resize cuts the text to the bytes really read, in case the file shrank after
        // fstat.
        bytes.resize(std::fread(bytes.data(), 1, size, file));
    }
    char buffer[1 << 16];
    // Reading exactly the expected size does not set the end-of-file mark, so this usually runs
    // once more and gets nothing. That extra read is what finds growth.
    while (!std::feof(file)) {
        size_t n = std::fread(buffer, 1, sizeof buffer, file);
        if (n > 0) {
            if (bytes.size() + n > maxBytes) {
                LogWarning("File {0} is larger than {1} bytes; not read", path.string(), maxBytes);
                ok = false;
                break;
            }
            bytes.append(buffer, n);
        }
        // A short fread means the end of the file or an error, and only ferror tells them apart.
        if (n < sizeof buffer) {
            if (std::ferror(file)) {
                LogWarning("Cannot read {0}: {1}", path.string(), std::strerror(errno));
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    if (!ok) return std::nullopt;
    return bytes;
}

namespace {

std::string& LastWriteErrorSlot() {
    // One slot per thread, so a failed write on another thread cannot replace the reason before
    // the caller reads it.
    static thread_local std::string error;
    return error;
}

// Notes the system's reason for the caller and returns false.
bool WriteFailed(int error) {
    LastWriteErrorSlot() = std::strerror(error);
    return false;
}

}  // namespace

const std::string& LastWriteError() {
    return LastWriteErrorSlot();
}

// Readers see either the whole old file or the whole new one. False can also mean that the new
// content is already in place but the folder could not be synced, so a caller must not assume the
// old file is still there.
bool WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    LastWriteErrorSlot().clear();
    fs::path folder = path.parent_path();
    if (!folder.empty() && !EnsureDirectory(folder)) return WriteFailed(errno ? errno : EIO);
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    // The temporary file lies beside the target because rename works only within one file system.
    fs::path temp = path;
    temp += fmt::format("{0}{1:016x}", kTempFileMarker, rng());
    // O_EXCL makes a name that already exists an error, so no other file is overwritten.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        int error = errno;
        LogError("Cannot create {0}: {1}", temp.string(), std::strerror(error));
        return WriteFailed(error);
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        // One call may take only part of the bytes; the loop moves on by what was taken and
        // repeats a call that a signal interrupted.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Must come before the rename: otherwise a power loss could leave the final name on a file
    // whose content never reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Kept before close, which could overwrite the reason the write or flush failed.
    int savedErrno = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        LogError("Cannot write {0}: {1}", temp.string(), std::strerror(savedErrno));
        ::unlink(temp.c_str());
        return WriteFailed(savedErrno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        LogError("Cannot replace {0}: {1}", path.string(), std::strerror(error));
        ::unlink(temp.c_str());
        return WriteFailed(error);
    }
    // The rename itself is only durable once the folder is on disk.
    bool synced = SyncDirectory(folder.empty() ? fs::path(".") : folder);
    // Runs even when the folder sync failed, since the path already shows the new content.
    NoteFileChanged(path);
    return synced;
}

// Starts writing the bytes to an unnamed file in the folder, so that Publish has little left to
// do. The shared pointer keeps the text alive for the thread even if the caller lets go of it.
PreparedFile::PreparedFile(const fs::path& folder, std::shared_ptr<const std::string> bytes)
    : bytes_(std::move(bytes)) {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd_ < 0) return;  // no unnamed files here: Publish fails, the caller writes as usual
    auto write = [this] {
        const char* p = bytes_->data();
        size_t left = bytes_->size();
        while (left > 0) {
            ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            p += n;
            left -= static_cast<size_t>(n);
        }
        // Reached only after the last byte is written, so a failed or cut-off write leaves the
        // file not ready. Publish reads the flag after joining the thread, so it needs no lock.
        ready_ = ::fsync(fd_) == 0;
    };
    try {
        writer_ = std::thread(write);
    } catch (const std::system_error&) {
        write();  // no thread to be had: written now
    }
#else
    (void)folder;
#endif
}

PreparedFile::~PreparedFile() {
    // The thread still uses the descriptor and the bytes, and destroying a joinable thread would
    // end the program.
    if (writer_.joinable()) writer_.join();
    if (fd_ >= 0) ::close(fd_);  // an unnamed file that was not published goes with it
}

// Works once: after success the descriptor is gone and a second call returns false. Unlike a
// rename, linkat fails when the target exists, so nothing is replaced. False may also follow a
// failed folder sync, when the target already has its name.
bool PreparedFile::Publish(const fs::path& target) {
    if (writer_.joinable()) writer_.join();
    if (fd_ < 0 || !ready_) return false;
    std::string self = fmt::format("/proc/self/fd/{0}", fd_);
    // The /proc entry is a link to the open file, and AT_SYMLINK_FOLLOW makes linkat name that
    // file instead of the link.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        LogInfo("Cannot name the prepared {0} ({1}); written again", target.string(), std::strerror(errno));
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    fs::path folder = target.parent_path();
    bool synced = SyncDirectory(folder.empty() ? fs::path(".") : folder);
    NoteFileChanged(target);
    return synced;
}

bool SyncDirectory(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        LogError("Cannot open folder {0}: {1}", folder.string(), std::strerror(errno));
        return false;
    }
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync folders
    if (!ok) LogError("Cannot flush folder {0}: {1}", folder.string(), std::strerror(errno));
    ::close(fd);
    return ok;
}

// Never throws for a lock it cannot get; it leaves fd_ unset. The lock is advisory: it holds back
// only those who also call flock on this file, including a second FileLock in the same process.
// The lock file itself stays on disk.
FileLock::FileLock(const fs::path& lockFile, std::chrono::milliseconds wait) {
    fs::path folder = lockFile.parent_path();
    if (!folder.empty() && !EnsureDirectory(folder)) return;
    // Never through a symbolic link: a link planted in place of the lock would make this create
    // or open a file wherever it points.
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    if (fd < 0) {
        error_ = errno == ELOOP ? std::string("it is a symbolic link") : std::string(std::strerror(errno));
        LogError("Cannot open lock file {0}: {1}", lockFile.string(), error_);
        return;
    }
    struct stat info {};
    // Asks the open descriptor and not the path, so the answer concerns the very file that will be
    // locked.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = "it is not a plain file";
        LogError("Cannot open lock file {0}: {1}", lockFile.string(), error_);
        ::close(fd);
        return;
    }
    // A steady clock keeps the wait its full length when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::microseconds(200);
    // Tries at least once, even with a wait of zero. The pauses double from 0.2 ms (0.4, 0.8, 1.6
    // and so on) up to 20 ms, so a short hold costs little delay and a long one little work.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            error_ = errno == EWOULDBLOCK ? "another program keeps it busy" : std::strerror(errno);
            LogError("Cannot lock {0}: {1}", lockFile.string(), error_);
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
    // Set only once the lock is held, so a valid fd_ means that this object owns it.
    fd_ = fd;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

// A path that does not exist gives false without a warning, as fs::remove does not count that as
// an error.
bool RemoveFile(const fs::path& path) {
    std::error_code ec;
    bool removed = fs::remove(path, ec);
    if (ec) LogWarning("Cannot delete {0}: {1}", path.string(), ec.message());
    if (removed) NoteFileChanged(path);
    return removed && !ec;
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool EnsureDirectory(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    fs::create_directories(path, ec);
    if (ec) {
        LogError("Cannot create folder {0}: {1}", path.string(), ec.message());
        return false;
    }
    return true;
}

// A missing folder gives an empty list, and subfolders are left out. The order is whatever the
// file system yields, so callers that need one must sort. If the listing breaks off, the entries
// found so far are returned.
std::vector<FileEntry> ListFiles(const fs::path& folder) {
    std::vector<FileEntry> entries;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Separate from ec, so a file that vanishes during the listing does not end the loop.
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) continue;
        FileEntry entry;
        entry.path = it->path();
        entry.name = it->path().filename().string();
        entry.lastWriteTime = FileTimeToLocal(it->last_write_time(entryError));
        entry.size = it->file_size(entryError);
        entries.push_back(std::move(entry));
    }
    if (ec) LogWarning("Cannot list {0}: {1}", folder.string(), ec.message());
    return entries;
}

// The first that is set wins: the override, STEPLOG_DATA_DIR, XDG_DATA_HOME, HOME, then the
// current folder. A variable set to an empty text counts as unset. The folder is only named here,
// not created.
fs::path DataDirectory() {
    if (DataOverride()) return *DataOverride();
    if (const char* env = std::getenv("STEPLOG_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "steplog";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/steplog";
    return fs::current_path() / "steplog-data";
}

void SetDataDirectory(std::optional<fs::path> dir) {
    DataOverride() = std::move(dir);
}

// For /usr/bin/app this tries /usr/share/steplog first, then /usr/bin/resources, /usr/resources
// and /resources. A folder counts only if it holds Tracklist.json.
std::optional<fs::path> ResourcesBeside(const fs::path& executable) {
    std::error_code ec;
    auto holdsCatalogue = [&](const fs::path& dir) {
        return fs::is_regular_file(dir / "Tracklist.json", ec);
    };
    fs::path binDir = executable.parent_path();
    if (binDir.filename() == "bin") {
        fs::path installed = binDir.parent_path() / "share" / "steplog";
        if (holdsCatalogue(installed)) return installed;
    }
    for (fs::path dir = binDir; !dir.empty(); dir = dir.parent_path()) {
        if (holdsCatalogue(dir / "resources")) return dir / "resources";
        // The parent of the root is the root itself, so without this the walk would never end.
        if (dir == dir.root_path()) break;
    }
    return std::nullopt;
}

// Resources found beside the executable come before STEPLOG_RESOURCES, so the variable matters
// only when none are found there; the override beats both.
fs::path ResourcesDirectory() {
    if (ResourcesOverride()) return *ResourcesOverride();
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        if (auto found = ResourcesBeside(exe)) return *found;
    if (const char* env = std::getenv("STEPLOG_RESOURCES"); env && *env) return env;
    return DefaultResources();
}

void SetResourcesDirectory(std::optional<fs::path> dir) {
    ResourcesOverride() = std::move(dir);
}
void SetDefaultResourcesDirectory(fs::path dir) {
    DefaultResources() = std::move(dir);
}

// Asks the mount as well as the permissions. If statvfs fails, access alone decides, and a missing
// folder gives false.
bool IsWritableFolder(const fs::path& folder) {
    struct statvfs volume {};
    if (::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY)) return false;
    return ::access(folder.c_str(), W_OK) == 0;
}

bool IsSymbolicLink(const fs::path& path) {
    struct stat info {};
    // lstat looks at the link itself, so a link whose target is gone still counts.
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// An empty text means no problem. That includes a path lstat cannot find, since the folder may
// still be created.
std::string DataSubfolderProblem(const fs::path& folder) {
    // A trailing slash would make lstat follow the link and report its target, so "data/profiles/"
    // is checked as "data/profiles".
    const fs::path itself = folder.has_filename() ? folder : folder.parent_path();
    struct stat info {};
    if (::lstat(itself.c_str(), &info) != 0) return {};
    if (S_ISLNK(info.st_mode))
        return itself.string() +
               " is a symbolic link; Steplog keeps its files only in a real folder inside the data folder "
               "(move the folder it points to there, or use --data-dir)";
    if (!S_ISDIR(info.st_mode))
        return itself.string() + " is not a folder; move it away so that Steplog can keep its files there";
    return {};
}

}  // namespace steplog
