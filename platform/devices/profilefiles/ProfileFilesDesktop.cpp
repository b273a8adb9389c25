// Profile files on the desktop: exports go into the player's documents folder (XDG user dirs),
// imports are read from a path the app asks for.

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/base/Log.h"
#include "platform/devices/profilefiles/ProfileFiles.h"

namespace steplog::ProfileFiles {
namespace {

namespace fs = std::filesystem;

// HOME wins over the account's entry in the user database; with neither the path is empty, which
// UserDir and Folder test for.
fs::path Home() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// A folder named in user-dirs.dirs ("XDG_DOCUMENTS_DIR="$HOME/Documents""), or empty.
fs::path UserDir(const fs::path& home, const std::string& key) {
    fs::path config;
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c)
        config = c;
    else if (!home.empty())
        config = home / ".config";
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        // The key must start the line and be followed directly by "=", which also passes over
        // comment lines. The first match decides.
        if (!line.starts_with(key + "=")) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME" itself stands for a folder the player switched off.
        if (value == "$HOME" || value == "$HOME/") return {};
        // With home /home/p, the value $HOME/Documents loses its first six characters and becomes
        // /home/p/Documents.
        if (value.starts_with("$HOME/")) return home.empty() ? fs::path() : home / value.substr(6);
        if (value.starts_with("/")) return value;
        return {};
    }
    return {};
}

bool IsFolder(const fs::path& p) {
    // The error_code form answers false for a path that is missing or cannot be examined, instead
    // of throwing.
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// "NAME.steplog.json" as the n-th copy: "NAME (n).steplog.json".
std::string Numbered(const std::string& fileName, int n) {
    if (n == 1) return fileName;
    // Splitting at the first dot keeps a double extension together. A name without a dot gets the
    // number at its end: "profile" becomes "profile (2)".
    size_t dot = fileName.find('.');
    std::string stem = fileName.substr(0, dot);
    std::string rest = dot == std::string::npos ? std::string() : fileName.substr(dot);
    return stem + " (" + std::to_string(n) + ")" + rest;
}

}  // namespace

fs::path Folder() {
    fs::path home = Home();
    // A configured folder counts only if it exists; nothing is created here. The plain English
    // names under home come next, then home itself, then the working directory.
    for (const char* key : {"XDG_DOCUMENTS_DIR", "XDG_DOWNLOAD_DIR"}) {
        fs::path dir = UserDir(home, key);
        if (IsFolder(dir)) return dir;
    }
    if (!home.empty()) {
        for (const char* name : {"Documents", "Downloads"})
            if (IsFolder(home / name)) return home / name;
        return home;
    }
    return fs::current_path();
}

Saved Save(const std::string& fileName, std::string_view bytes) {
    Saved saved;
    fs::path folder = Folder();
    for (int n = 1; n < 1000; ++n) {
        fs::path target = folder / Numbered(fileName, n);
        // Made new: a file of that name is never written over.
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a taken name leads to the next number. Any other error, such as a folder without
        // write permission, ends the search at once.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            saved.problem = "it cannot be written in " + folder.string() + " (" + std::strerror(errno) + ")";
            return saved;
        }
        size_t written = 0;
        // write may take only part of the bytes or be interrupted by a signal, so it is repeated
        // from where it stopped.
        while (written < bytes.size()) {
            ssize_t w = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            written += static_cast<size_t>(w);
        }
        // The first failure is the one kept for the message; fsync and close fill in error only
        // while it is still 0.
        int error = written == bytes.size() ? 0 : errno;
        // A full disk or a device error may show up only here or at close, so success is not
        // reported earlier. On failure the partial file is removed, which frees its name again.
        if (!error && ::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && !error) error = errno;
        if (error || written != bytes.size()) {
            ::unlink(target.c_str());
            saved.problem = "it could not be written whole in " + folder.string() + " (" +
                            std::strerror(error ? error : EIO) + ")";
            return saved;
        }
        saved.ok = true;
        saved.where = target.string();
        LogInfo("Profile file written to {0}", saved.where);
        return saved;
    }
    saved.problem = "every name for it is taken in " + folder.string();
    return saved;
}

bool HasChooser() {
    return false;
}

// Does nothing and never calls the callback, so callers need to ask HasChooser first and use Read
// with a path instead.
void Choose(size_t, std::function<void(const Chosen&)>) {}

}  // namespace steplog::ProfileFiles
