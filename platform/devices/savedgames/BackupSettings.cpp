/*
 * Keeps the choice of backup place, a WebDAV server or a folder, in a private text file of
 * key=value lines and builds the matching service from it. Load parses the file, Save replaces it
 * whole, Check names the first missing or bad value, and CreateService runs Check before it
 * constructs anything. ActivateSavedGamesFromSettings chains these to install the service at work.
 * The password can come from the file, from process memory or from the environment, and the
 * in-memory switch is shared by all BackupSettings objects.
 */
#include "platform/devices/savedgames/BackupSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/base/Files.h"
#include "platform/devices/savedgames/FolderSavedGames.h"
#include "platform/devices/savedgames/WebDavSavedGames.h"

namespace steplog {
namespace fs = std::filesystem;

namespace {

// Save writes these words and Load compares against the same ones, so a change here must be made
// there too.
std::string_view KindName(BackupSettings::Kind kind) {
    switch (kind) {
        case BackupSettings::Kind::WebDav:
            return "webdav";
        case BackupSettings::Kind::Folder:
            return "folder";
        case BackupSettings::Kind::None:
            break;
    }
    return "none";
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// While true, Load skips the file's password line and Save writes none; the password lives in
// PasswordInMemory until the process ends or KeepPasswordInMemory clears it.
bool passwordInMemory = false;
std::string& PasswordInMemory() {
    static std::string password;
    return password;
}

}  // namespace

fs::path BackupSettings::ConfigDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the result would depend on the working directory.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "steplog";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".config" / "steplog";
}

BackupSettings::LoadResult BackupSettings::Load() {
    LoadResult result;
    fs::path file = File();
    // O_NOFOLLOW makes a symbolic link in the file's place fail to open, which is reported as an
    // error. A missing file is no error: the default settings come back.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        struct stat st {};
        // Tested on the open descriptor, so the file examined is the very one that is read.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            result.error = "backup settings " + file.string() + " is not a regular file; it was not used";
        } else if (st.st_uid != ::geteuid()) {
            result.error = "backup settings " + file.string() + " belongs to another user; it was not used";
        } else if (st.st_mode & (S_IRWXG | S_IRWXO)) {
            // One permission bit for group or others is enough to refuse: mode 0640 fails, 0600
            // and 0400 pass.
            result.error =
                "backup settings " + file.string() +
                " can be read or changed by other users, and it holds the password; it was not used "
                "(make it private with: chmod 600 '" +
                file.string() + "')";
        } else {
            std::string text;
            char buffer[4096];
            ssize_t n;
            // Stops once 65536 bytes are collected, so an oversized file cannot fill the memory.
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536)
                text.append(buffer, static_cast<size_t>(n));
            BackupSettings& s = result.settings;
            std::string_view rest = text;
            while (!rest.empty()) {
                size_t end = rest.find('\n');
                std::string_view line = rest.substr(0, end);
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                if (line.empty() || line.front() == '#') continue;
                // Only the first "=" splits, so "password=a=b" gives the value "a=b". Spaces are
                // not trimmed, unknown keys are skipped, and a repeated key takes its last value.
                size_t eq = line.find('=');
                if (eq == std::string_view::npos) continue;
                std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
                if (key == "service") {
                    s.kind = value == "webdav" ? Kind::WebDav : value == "folder" ? Kind::Folder : Kind::None;
                } else if (key == "url") {
                    s.url = std::string(value);
                } else if (key == "user") {
                    s.user = std::string(value);
                } else if (key == "password" && !passwordInMemory) {
                    s.password = std::string(value);
                } else if (key == "folder") {
                    s.folder = std::string(value);
                } else if (key == "timeout") {
                    int t = 0;
                    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), t);
                    // Text that is no number, or one outside 1 to 600, leaves the default timeout
                    // in place.
                    if (ec == std::errc() && t >= 1 && t <= 600) s.timeoutSeconds = t;
                }
            }
        }
        ::close(fd);
        if (!result.error.empty()) result.settings = {};
    } else if (errno != ENOENT) {
        result.error = "cannot read backup settings " + file.string() + " (" + std::strerror(errno) + ")";
    }
    if (passwordInMemory && result.error.empty() && result.settings.kind == Kind::WebDav)
        result.settings.password = PasswordInMemory();
    // Applied last, so the environment overrides both file and memory, even when the variable is
    // set but empty.
    const char* password = std::getenv(kPasswordVariable);
    if (password && result.error.empty()) {
        result.settings.password = password;
        result.passwordFromEnvironment = true;
    }
    return result;
}

bool BackupSettings::Save(std::string* error) const {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    // The file holds one setting per line, so a user name containing a line break followed by
    // "service=none" would be read back as a second setting.
    if (HasLineBreak(url) || HasLineBreak(user) || HasLineBreak(password) || HasLineBreak(folder.string()))
        return fail("backup settings cannot hold line breaks");
    fs::path dir = ConfigDirectory();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir.parent_path(), ec);
        // Only the last directory is made with mode 0700; missing parents get the usual
        // permissions. EEXIST is accepted because another process may have made it since the test
        // above.
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return fail("cannot make " + dir.string() + " (" + std::strerror(errno) + ")");
    }
    std::string text =
        "# Steplog backup settings. Holds the backup password: keep this file private (mode 600).\n";
    text += "service=" + std::string(KindName(kind)) + "\n";
    if (kind == Kind::WebDav) {
        text += "url=" + url + "\nuser=" + user + "\n";
        // A password given through the environment stays there: scripts set it so that it is
        // kept out of files.
        const char* fromEnvironment = std::getenv(kPasswordVariable);
        bool environmentPassword = fromEnvironment && password == fromEnvironment;
        // In memory mode an empty password leaves the remembered one as it is. Otherwise an empty
        // password writes no line, and since the whole file is replaced, the stored one is gone.
        if (passwordInMemory) {
            if (!password.empty() && !environmentPassword) PasswordInMemory() = password;
        } else if (!password.empty() && !environmentPassword) {
            text += "password=" + password + "\n";
        }
        text += "timeout=" + std::to_string(timeoutSeconds) + "\n";
    } else if (kind == Kind::Folder) {
        text += "folder=" + folder.string() + "\n";
    }
    // A new file created private from the start, then renamed over the old one.
    std::mt19937_64 random{std::random_device{}()};
    // Placed in the same directory as the real file because rename replaces a file in one step
    // only within one file system.
    fs::path temp = dir / (std::string(".") + kFileName + "." + std::to_string(random() % 1000000000));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail("cannot write " + temp.string() + " (" + std::strerror(errno) + ")");
    // The umask may take bits away from the mode given to open; this sets exactly 0600.
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // Flushed before the rename, so that the final name does not come to point at data that never
    // reached the disk.
    ok = ok && ::fsync(fd) == 0;
    int writeError = errno;
    // close stands on the left of && so that it runs even after a failed write. errno was saved
    // just before because close may change it.
    ok = ::close(fd) == 0 && ok;
    // Until the rename succeeds the old settings file is untouched; on failure only the temporary
    // file is removed.
    if (!ok || ::rename(temp.c_str(), File().c_str()) != 0) {
        if (ok) writeError = errno;
        ::unlink(temp.c_str());
        return fail("cannot write " + File().string() + " (" + std::strerror(writeError) + ")");
    }
    NoteFileChanged(File());
    return true;
}

void BackupSettings::KeepPasswordInMemory(bool keep) {
    passwordInMemory = keep;
    // Cleared in both directions, so a password meant to be kept has to be given through Save
    // after this call.
    PasswordInMemory().clear();
}

// An empty result means usable. A missing password is not reported as a problem.
std::string BackupSettings::Check() const {
    switch (kind) {
        case Kind::None:
            return "no backup server or folder is set up";
        case Kind::WebDav:
            if (url.empty()) return "no server address is set";
            if (std::string problem = WebDavSavedGames::CheckUrl(url); !problem.empty()) return problem;
            if (user.empty()) return "no user is set";
            return "";
        case Kind::Folder:
            if (folder.empty()) return "no folder is set";
            if (!folder.is_absolute()) return "the backup folder must be a full path (starting with /)";
            return "";
    }
    return "";
}

std::unique_ptr<SavedGamesService> BackupSettings::CreateService(std::string* error) const {
    // Past this check the kind can only be WebDav or Folder, which is why the last return needs no
    // test.
    std::string problem = Check();
    if (!problem.empty()) {
        if (error) *error = problem;
        return nullptr;
    }
    if (kind == Kind::WebDav) {
        WebDavOptions options;
        options.url = url;
        options.user = user;
        options.password = password;
        options.timeoutSeconds = timeoutSeconds;
        return std::make_unique<WebDavSavedGames>(std::move(options));
    }
    // Tidied as text only, without looking at the disk: "/a/b/../c" becomes "/a/c".
    return std::make_unique<FolderSavedGames>(folder.lexically_normal());
}

std::string BackupSettings::Describe() const {
    switch (kind) {
        case Kind::WebDav:
            // The password field is left out of this text.
            return "WebDAV " + url + " as " + user;
        case Kind::Folder:
            return "folder " + folder.string();
        case Kind::None:
            break;
    }
    return "not set up";
}

std::string ActivateSavedGamesFromSettings() {
    BackupSettings::LoadResult loaded = BackupSettings::Load();
    // Each failure returns before SetActive, so the service active until then stays. Settings of
    // kind None also end here, with the message from Check.
    if (!loaded.error.empty()) return loaded.error;
    std::string error;
    auto service = loaded.settings.CreateService(&error);
    if (!service) return error;
    SavedGamesService::SetActive(std::move(service));
    return "";
}

}  // namespace steplog
