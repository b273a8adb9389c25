#pragma once
// Where backups go: a WebDAV folder (address, user, password) or a folder of this device. The
// settings are the device's, not the profile's: they live in "backup.conf" under
// $XDG_CONFIG_HOME/steplog/ (else ~/.config/steplog/), a file of "key=value" lines written with
// mode 0600 in a folder of mode 0700. A settings file that other users may read or write, or that
// belongs to another user, is refused and not used, since it holds the password.
// $STEPLOG_WEBDAV_PASSWORD, when set, supplies the password instead of the file (for scripts).
// Nothing here logs a password or puts it anywhere but the file and the request headers. Where the
// file would not be private to the player (a browser's storage), the password is kept in this
// run's memory only (KeepPasswordInMemory): it is typed again after the page is reloaded.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/devices/savedgames/SavedGames.h"

namespace steplog {

struct BackupSettings {
    enum class Kind { None, WebDav, Folder };
    Kind kind = Kind::None;
    std::string url;  // WebDAV folder address
    std::string user;
    std::string password;
    std::filesystem::path folder;  // folder backups
    int timeoutSeconds = 30;       // WebDAV: connecting, and silence during a request (1..600)

    static constexpr const char* kPasswordVariable = "STEPLOG_WEBDAV_PASSWORD";
    static constexpr const char* kFileName = "backup.conf";

    // $XDG_CONFIG_HOME/steplog, else ~/.config/steplog.
    static std::filesystem::path ConfigDirectory();
    static std::filesystem::path File() { return ConfigDirectory() / kFileName; }

    struct LoadResult;
    // Reads the settings file; the password variable overrides a stored password.
    static LoadResult Load();
    // Writes the file (mode 0600, atomically); false with a reason when it could not.
    bool Save(std::string* error) const;
    // From now on in this process the password is never written to the file nor read from it;
    // Save keeps it in memory for Load (false: back to the file, the memory forgotten).
    static void KeepPasswordInMemory(bool keep = true);

    // Why these settings cannot work ("" when they can): a usable address, a user, a folder path.
    std::string Check() const;
    // The service for these settings; null with a reason when they cannot work.
    std::unique_ptr<SavedGamesService> CreateService(std::string* error) const;
    // A line for people: "WebDAV https://host/dav/ as user", "folder /path". Never the password.
    std::string Describe() const;
};

struct BackupSettings::LoadResult {
    BackupSettings settings;  // Kind::None when absent or refused
    std::string error;        // why the file was refused; "" when it was read or is absent
    bool passwordFromEnvironment = false;
};

// Loads the settings and makes their service the active one; "" on success, else why not (no
// settings yet, a refused file, unusable settings).
std::string ActivateSavedGamesFromSettings();

}  // namespace steplog
