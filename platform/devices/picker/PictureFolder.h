#pragma once
// The pictures of one folder as the picture browser lists them, and the folders it starts in.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/DateTime.h"

namespace steplog {

struct PictureEntry {
    std::filesystem::path path;
    std::string name;
    int64_t modifiedNs = 0;  // last modification, nanoseconds since the epoch (the sort key)
    DateTime modified;       // the same, local time
    uintmax_t size = 0;
};

// JPEG and PNG files (by extension, any case) directly inside `folder`, newest first (ties by
// name). Empty when the folder is missing or unreadable; entries that vanish while listing are
// skipped.
std::vector<PictureEntry> ListPictures(const std::filesystem::path& folder);

// The user's pictures folder: XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (with $HOME
// expanded), else ~/Pictures when it exists, else the home folder.
std::filesystem::path PicturesFolder();

// The folder the browser showed last, kept in $XDG_CONFIG_HOME/steplog/picker.json (mode 0600);
// none when never set or no longer a folder.
std::optional<std::filesystem::path> LastPictureFolder();
bool RememberPictureFolder(const std::filesystem::path& folder);
// Where the browser opens: the last folder used, else the pictures folder.
std::filesystem::path BrowserStartFolder();

}  // namespace steplog
