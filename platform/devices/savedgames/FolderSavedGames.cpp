/*
 * Stores saved games as files in one folder. Each public call copies what it needs and gives
 * Submit two functions: the work, which runs on the request thread and fills an Outcome, and the
 * answer, which runs on the main thread and passes that Outcome to the caller's callback. Work
 * functions never touch the object, so its flags need no lock. A commit takes two calls:
 * StageCommit writes and checks temporary files, then FinishCommit renames them into place or
 * AbandonCommit removes them. Open, list and delete find the stored copies through CopiesByName.
 */
#include "platform/devices/savedgames/FolderSavedGames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/devices/savedgames/SavedGameFiles.h"

namespace steplog {
namespace fs = std::filesystem;
namespace sg = savedgames;
using Status = SavedGameRequestStatus;

// What one request produced. The work fills it on the request thread and the answer reads it later
// on the main thread, so the two never use it at once. A request sets just the fields it needs;
// work that returns without calling Fail has succeeded.
struct FolderSavedGames::Outcome {
    Status status = Status::Success;
    std::string error;
    std::vector<std::string> warnings;
    SavedGameMetadata game;
    std::vector<SavedGameMetadata> games;
    std::string data;
    StagedCommit staged;

    // The first failure wins: a later one, for example from a step that runs after the error,
    // cannot hide the original cause.
    void Fail(Status s, std::string text) {
        if (status != Status::Success) return;
        status = s;
        error = std::move(text);
    }
    // An errno of a file operation, as a status and a reason.
    void FailErrno(int code, std::string_view what, const fs::path& path) {
        // Permission errors and read-only file systems become AuthenticationError, a missing path
        // becomes BadInputError, and the rest stay InternalError. A full disk or quota changes the
        // wording only, not the status.
        Status s = Status::InternalError;
        if (code == EACCES || code == EPERM || code == EROFS) s = Status::AuthenticationError;
        if (code == ENOENT || code == ENOTDIR) s = Status::BadInputError;
        std::string reason = code == ENOSPC || code == EDQUOT ? "no space left" : std::strerror(code);
        Fail(s, fmt::format("cannot {} {} ({})", what, path.string(), reason));
    }
};

namespace {

// One stored file: what its name says (game, stem, conflict copy or not) beside its directory
// entry. Several of these can belong to the same game.
struct Copy {
    sg::StoredCopy copy;
    FileEntry file;
};

// Groups the folder's data files by game, leaving out names that ParseDataFileName rejects, such
// as temporaries, which start with a dot. A group is created only when a file is put into it, so
// none is empty and callers may take front() without a check.
std::map<std::string, std::vector<Copy>> CopiesByName(const fs::path& folder) {
    std::map<std::string, std::vector<Copy>> byName;
    for (FileEntry& file : ListFiles(folder)) {
        auto copy = sg::ParseDataFileName(file.name);
        if (copy) byName[copy->name].push_back({*copy, std::move(file)});
    }
    for (auto& [name, copies] : byName)
        std::stable_sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
            // Newest file first, so front() is the copy to open. On equal times the game's own
            // file comes before a conflict copy, and the stable sort keeps the listing order for
            // the rest.
            if (a.file.lastWriteTime != b.file.lastWriteTime)
                return a.file.lastWriteTime > b.file.lastWriteTime;
            return !a.copy.isConflictCopy && b.copy.isConflictCopy;
        });
    return byName;
}

// Returns the whole file, or nullopt with an errno in `error`, which is left alone on success. An
// empty file gives an empty string, not nullopt.
std::optional<std::string> ReadAll(const fs::path& path, uint64_t maxBytes, int& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    std::string out;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal can interrupt the read before any byte arrives; that is no failure, so it
            // is tried again.
            if (errno == EINTR) continue;
            // Taken before close, which may overwrite errno.
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Tested before appending, so `out` never exceeds the limit, while a file of exactly
        // maxBytes passes. With a limit of 100000, reads of 65536 and 34464 bytes are accepted and
        // one byte more gives EFBIG.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            error = EFBIG;
            ::close(fd);
            return std::nullopt;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

// Writes a new file (it must not exist), flushed to the disk unless it is only a probe of the
// folder, removed at once; 0 or the errno.
enum class Flush { No, Yes };
// O_EXCL makes an existing file an error (EEXIST) instead of overwriting it. When a write or flush
// fails the partial file stays on the disk, and removing it is the caller's job.
int WriteNew(const fs::path& path, std::string_view bytes, Flush flush = Flush::Yes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    size_t done = 0;
    // write may take fewer bytes than offered, so each round continues at `done`. Empty input
    // skips the loop and just leaves an empty file.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            return error;
        }
        done += static_cast<size_t>(n);
    }
    // The system may accept bytes and fail to store them later, so errors of the flush, and of
    // close below, count as failed writes too.
    if (flush == Flush::Yes && ::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0) return errno;
    return 0;
}

// A rename or deletion changes the folder's entries, not the file's contents, so the folder needs
// its own flush to make the change last through a power loss. Errors are ignored, as the change
// itself has already been made.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A description that is absent, unreadable or too large yields a default one, so a game remains
// usable without its description file.
sg::Description ReadDescription(const fs::path& folder, const std::string& stem) {
    int error = 0;
    auto text = ReadAll(folder / sg::DescriptionFileName(stem), sg::kMaxDescriptionBytes, error);
    return text ? sg::ParseDescription(*text) : sg::Description{};
}

SavedGameMetadata MetadataOf(const fs::path& folder, const Copy& c) {
    SavedGameMetadata game;
    game.filename = c.copy.name;
    sg::Description description = ReadDescription(folder, c.copy.stem);
    game.description = description.text;
    game.size = c.file.size;
    game.lastModified = sg::SavedTime(description, game.size, c.file.lastWriteTime);
    game.exists = true;
    // The stem of the file actually chosen, which differs from the game's name for a conflict
    // copy: "quiz (conflicted copy 2)" against "quiz". ReadBinaryData builds its path from this,
    // not from filename.
    game.location = c.copy.stem;
    return game;
}

}  // namespace

// The checksum's library is loaded when the first checksum is needed, not ahead on the service's
// thread: a command that fails at once would end the process while that thread is still inside
// the library.
FolderSavedGames::FolderSavedGames(fs::path folder) : folder_(std::move(folder)) {}

// thread_ is the last member, so it is destroyed first: it waits for the running job and cancels
// pending answers while the members those answers use still exist. Keep it last when adding
// members.
FolderSavedGames::~FolderSavedGames() = default;

std::string FolderSavedGames::Describe() const {
    return "folder " + folder_.string();
}

// Turns on the timing line that Submit logs for each request. It does not touch the folder; SignIn
// checks that.
void FolderSavedGames::Initialise() {
    debugLog_ = true;
}

// Runs `work` on the request thread, then `answer` on the main thread. `this` is used only inside
// the answer, which is cancelled if the service goes away first. The Outcome sits in a shared_ptr
// because both steps need it and std::function must be copyable.
void FolderSavedGames::Submit(std::function<void(Outcome&)> work,
                              std::function<void(const Outcome&)> answer) {
    thread_.Run([this, work = std::move(work), answer = std::move(answer)]() -> RequestThread::Answer {
        auto out = std::make_shared<Outcome>();
        auto start = std::chrono::steady_clock::now();
        // Failures must be reported through the Outcome. An exception leaves before the answer is
        // built, so the caller's callback would never run.
        work(*out);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return [this, out, answer, seconds] {
            // Logging and the last error wait for the main thread. The error is set before the
            // answer runs, so it is already in place when the caller's callback is told of the
            // failure.
            if (debugLog_)
                LogInfo("Folder request: {0} in {1} sec", ToString(out->status), FormatSeconds(seconds));
            for (const std::string& line : out->warnings) LogWarning("{0}", line);
            if (out->status != Status::Success) SetLastError(out->error);
            answer(*out);
        };
    });
}

// Proves that the folder can be used by creating a file in it, since its existence alone says
// nothing about write access. A failed attempt also clears an earlier successful sign-in.
void FolderSavedGames::SignIn(SignInCallback done) {
    fs::path folder = folder_;
    Submit(
        [folder](Outcome& out) {
            if (folder.empty()) return out.Fail(Status::BadInputError, "no backup folder is set");
            std::error_code ec;
            if (!fs::exists(folder, ec)) {
                // Only the last part is made: a missing parent is more likely an unmounted drive.
                if (!fs::is_directory(folder.parent_path(), ec))
                    return out.FailErrno(ENOENT, "use the folder", folder.parent_path());
                // EEXIST is accepted because something else may have made the folder since the
                // check above; if it is a plain file, the is_directory test below refuses it.
                if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
                    return out.FailErrno(errno, "make the folder", folder);
            }
            if (!fs::is_directory(folder, ec)) return out.FailErrno(ENOTDIR, "use the folder", folder);
            // A temporary name starts with a dot and has a random part, so the probe is not taken
            // for a saved game and is unlikely to meet an existing file.
            fs::path probe = folder / sg::TemporaryFileName("probe");
            if (int error = WriteNew(probe, "", Flush::No))
                return out.FailErrno(error, "write into the folder", folder);
            ::unlink(probe.c_str());
        },
        [this, done = std::move(done)](const Outcome& out) {
            authenticated_ = out.status == Status::Success;
            done(out.status);
        });
}

// Opens the most recently written copy; the data source and the strategy are not consulted. A
// valid name with nothing stored is a success: the answer then carries just the name and isOpen,
// ready for a first commit.
void FolderSavedGames::OpenWithAutomaticConflictResolution(const std::string& filename, DataSource,
                                                           ConflictResolutionStrategy, OpenCallback done) {
    fs::path folder = folder_;
    Submit(
        [folder, filename](Outcome& out) {
            if (!sg::IsValidName(filename))
                return out.Fail(Status::BadInputError,
                                "\"" + filename + "\" cannot be the name of a saved game");
            std::error_code ec;
            // A missing folder must be an error here, or an unmounted drive would look like a game
            // that was never saved.
            if (!fs::is_directory(folder, ec)) return out.FailErrno(ENOENT, "use the folder", folder);
            out.game.filename = filename;
            auto byName = CopiesByName(folder);
            auto it = byName.find(filename);
            if (it != byName.end()) out.game = MetadataOf(folder, it->second.front());
            out.game.isOpen = true;
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.game); });
}

// Needs the metadata of an opened game, since its location names the copy to read, which may be a
// conflict copy.
void FolderSavedGames::ReadBinaryData(const SavedGameMetadata& game, ReadCallback done) {
    fs::path folder = folder_;
    Submit(
        [folder, game](Outcome& out) {
            if (!game.isOpen || !game.exists)
                return out.Fail(Status::BadInputError, "nothing is stored under \"" + game.filename + "\"");
            fs::path file = folder / sg::DataFileName(game.location);
            int error = 0;
            auto data = ReadAll(file, sg::kMaxDataBytes, error);
            if (!data) {
                // EFBIG comes from the size limit in ReadAll, so it is reported as bad input with
                // the limit in MiB: shifting right by 20 divides by 1048576.
                if (error == EFBIG)
                    return out.Fail(
                        Status::BadInputError,
                        fmt::format("{} is larger than {} MiB", file.string(), sg::kMaxDataBytes >> 20));
                return out.FailErrno(error, "read", file);
            }
            out.data = std::move(*data);
            sg::Description description = ReadDescription(folder, game.location);
            // A mismatch only warns and the data is still delivered, as data and description are
            // separate files and may be out of step. Without a stored checksum there is nothing to
            // compare.
            if (!description.sha256.empty() && description.sha256 != sg::Sha256Hex(out.data))
                out.warnings.push_back(
                    fmt::format("The data of {0} does not match the checksum stored with it", file.string()));
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.data); });
}

// Prepares an upload without touching the game's own files, so a failure at any step leaves the
// stored game as it was. On success both temporaries are complete and wait for FinishCommit or
// AbandonCommit.
void FolderSavedGames::StageCommit(const SavedGameMetadata& game, const std::string& description,
                                   std::string data, StageCallback done) {
    fs::path folder = folder_;
    // Shared, so that copying the job does not copy the bytes, and the writer and the checksum
    // thread read the same string.
    auto shared = std::make_shared<std::string>(std::move(data));
    // Taken at the call rather than in the job, so time spent queued behind other requests does
    // not shift the saved time.
    DateTime saved = DateTime::Now();
    Submit(
        [folder, game, description, shared, saved](Outcome& out) {
            StagedCommit& staged = out.staged;
            staged.game = game;
            staged.description = description;
            if (!game.isOpen || !sg::IsValidName(game.filename))
                return out.Fail(Status::BadInputError, "the saved game was not opened");
            // What killed uploads of this game left behind goes first.
            std::error_code listError;
            // Only this game's leftovers are removed. An error while listing just ends the loop:
            // clearing up is optional, and a folder that is really unusable shows itself in the
            // writes below.
            for (fs::directory_iterator it(folder, listError), end; !listError && it != end;
                 it.increment(listError))
                if (sg::IsLeftoverTemporary(it->path().filename().string(), game.filename))
                    ::unlink(it->path().c_str());
            // Until here temporaryName is empty, which tells AbandonCommit that there is nothing
            // to remove.
            staged.temporaryName = sg::TemporaryFileName(game.filename);
            staged.size = shared->size();
            staged.saved = saved;
            fs::path dataFile = folder / staged.temporaryName;
            fs::path descriptionFile = folder / sg::TemporaryDescriptionFileName(staged.temporaryName);
            auto cleanUp = [&] {
                ::unlink(dataFile.c_str());
                ::unlink(descriptionFile.c_str());
            };
            // The description (with the data's checksum) is written and flushed beside the data,
            // so that the two waits on the disk overlap; both are done before either is renamed.
            int descriptionError = 0;
            // May run on its own thread. It writes staged.sha256 and descriptionError, which the
            // job must not read before the join; staged.size is set before the thread starts.
            auto describe = [&] {
                staged.sha256 = sg::Sha256Hex(*shared);
                descriptionError = WriteNew(
                    descriptionFile, sg::FormatDescription({description, saved, staged.sha256, staged.size}));
            };
            std::optional<std::thread> describer;
            try {
                describer.emplace(describe);
            } catch (const std::system_error&) {
                describe();  // no thread to be had: one after the other
            }
            int dataError = WriteNew(dataFile, *shared);
            int readError = 0;
            std::optional<std::string> back;
            if (dataError == 0) back = ReadAll(dataFile, sg::kMaxDataBytes, readError);
            // Must precede every return below: destroying a thread that was not joined ends the
            // program, and cleanUp could run before the description file exists and so leave it
            // behind.
            if (describer) describer->join();
            if (dataError != 0) {
                out.FailErrno(dataError, "write", dataFile);
                return cleanUp();
            }
            // `back` is also empty when the file could not be read again or exceeds kMaxDataBytes,
            // so those cases fail here as well.
            if (!back || *back != *shared) {
                out.Fail(Status::InternalError,
                         fmt::format("{} does not hold the bytes written", dataFile.string()));
                return cleanUp();
            }
            if (descriptionError != 0) {
                out.FailErrno(descriptionError, "write", descriptionFile);
                return cleanUp();
            }
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.staged); });
}

// Puts a staged upload in place, data first. The temporaries lie in the same folder, so each
// rename replaces its target in one step and a reader sees the old file or the new one, never a
// mixture.
void FolderSavedGames::FinishCommit(const StagedCommit& staged, CommitCallback done) {
    fs::path folder = folder_;
    Submit(
        [folder, staged](Outcome& out) {
            const std::string& name = staged.game.filename;
            fs::path dataFile = folder / staged.temporaryName;
            fs::path descriptionFile = folder / sg::TemporaryDescriptionFileName(staged.temporaryName);
            fs::path target = folder / sg::DataFileName(name);
            if (::rename(dataFile.c_str(), target.c_str()) != 0) {
                out.FailErrno(errno, "replace", target);
                ::unlink(dataFile.c_str());
                ::unlink(descriptionFile.c_str());
                return;
            }
            fs::path descriptionTarget = folder / sg::DescriptionFileName(name);
            // The game itself is already stored, so a failure here is only a warning. An old
            // description may then stand beside new data; SavedTime ignores its time when the
            // sizes differ.
            if (::rename(descriptionFile.c_str(), descriptionTarget.c_str()) != 0) {
                out.warnings.push_back(fmt::format("The description of saved game {0} was not updated: {1}",
                                                   name, std::strerror(errno)));
                ::unlink(descriptionFile.c_str());
            }
            // Once, after both renames, so that one flush covers them.
            SyncFolder(folder);
            out.game = staged.game;
            out.game.description = staged.description;
            out.game.size = staged.size;
            out.game.lastModified = staged.saved;
            out.game.exists = true;
            // The upload goes to the game's own file even if a conflict copy was opened, so the
            // location becomes the plain name.
            out.game.location = name;
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.game); });
}

// Ends a staged commit that will not be finished. Unlink errors are ignored, as a file may be gone
// already, so this reports success. Unlike in the other calls, `done` may be empty.
void FolderSavedGames::AbandonCommit(const StagedCommit& staged, StatusCallback done) {
    fs::path folder = folder_;
    Submit(
        [folder, staged](Outcome&) {
            if (staged.temporaryName.empty()) return;
            ::unlink((folder / staged.temporaryName).c_str());
            ::unlink((folder / sg::TemporaryDescriptionFileName(staged.temporaryName)).c_str());
        },
        [done = std::move(done)](const Outcome& out) {
            if (done) done(out.status);
        });
}

// Lists each game once, described by its newest copy, however many conflict copies it has.
void FolderSavedGames::FetchAllSavedGames(DataSource, ListCallback done) {
    fs::path folder = folder_;
    Submit(
        [folder](Outcome& out) {
            std::error_code ec;
            if (!fs::is_directory(folder, ec)) return out.FailErrno(ENOENT, "use the folder", folder);
            for (const auto& [name, copies] : CopiesByName(folder))
                out.games.push_back(MetadataOf(folder, copies.front()));
            // Most recently saved first; a game without a known time counts as the earliest and
            // goes last.
            std::stable_sort(out.games.begin(), out.games.end(), [](const auto& a, const auto& b) {
                return a.lastModified.value_or(DateTime::MinValue()) >
                       b.lastModified.value_or(DateTime::MinValue());
            });
        },
        [done = std::move(done)](const Outcome& out) { done(out.status, out.games); });
}

// Finds the game by filename and ignores location, so it makes no difference which copy the
// metadata came from.
void FolderSavedGames::Delete(const SavedGameMetadata& game, StatusCallback done) {
    fs::path folder = folder_;
    Submit(
        [folder, game](Outcome& out) {
            auto byName = CopiesByName(folder);
            auto it = byName.find(game.filename);
            if (it == byName.end())
                return out.Fail(Status::BadInputError, "no saved game is named \"" + game.filename + "\"");
            // Every stored copy goes, or an older one would take the deleted game's place.
            for (const Copy& c : it->second) {
                // A copy that has vanished since the listing, perhaps through a sync client, is as
                // good as deleted. Another error stops the loop, with the copies before it already
                // gone.
                if (::unlink(c.file.path.c_str()) != 0 && errno != ENOENT)
                    return out.FailErrno(errno, "delete", c.file.path);
                ::unlink((folder / sg::DescriptionFileName(c.copy.stem)).c_str());
            }
            SyncFolder(folder);
        },
        [done = std::move(done)](const Outcome& out) { done(out.status); });
}

}  // namespace steplog
