#pragma once
// How saved games lie in a folder, on a WebDAV server or on disk:
//   "<name>.json.zip"          the data (a backup: the profile's full file, which the app can
//                              also load as a profile file of that name)
//   "<name>.description.txt"   "description=", "saved=", "sha256=" and "size=" lines written with
//                              the data ("saved": the device's local time of the commit)
//   ".<name>.json.zip.upload-<random>"  an upload not yet moved over the data (hidden)
// A synced folder may also hold conflict copies made by its sync client, "<name> (conflicted copy
// ...).json.zip" or "<name>.sync-conflict-....json.zip"; they count as stored copies of <name>.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/DateTime.h"

namespace steplog::savedgames {

inline constexpr std::string_view kDataSuffix = ".json.zip";
inline constexpr std::string_view kDescriptionSuffix = ".description.txt";
inline constexpr uint64_t kMaxDataBytes = uint64_t{64} << 20;  // larger downloads are refused
inline constexpr uint64_t kMaxDescriptionBytes = 4096;

// 1 to 100 ASCII letters, digits, spaces, underscores or hyphens: safe as a file name and in a URL
// once escaped, and never a path.
bool IsValidName(std::string_view name);

std::string DataFileName(std::string_view name);
std::string DescriptionFileName(std::string_view stem);
std::string TemporaryFileName(std::string_view name);  // a new random one each call
// Whether `fileName` is a temporary of an upload of game `name` that nothing will finish: one
// made by this installation in a process that has ended, or anyone's older than a day.
bool IsLeftoverTemporary(std::string_view fileName, std::string_view name);
inline constexpr int64_t kLeftoverSeconds = 24 * 3600;
std::string TemporaryDescriptionFileName(std::string_view temporaryDataName);

// The file name of a stored copy: the game's name and the stem the copy's description goes by;
// nothing for any other file (hidden ones, descriptions, strangers).
struct StoredCopy {
    std::string name;
    std::string stem;  // the file name without ".json.zip"
    bool isConflictCopy = false;
};
std::optional<StoredCopy> ParseDataFileName(std::string_view fileName);

struct Description {
    std::string text;
    std::optional<DateTime> saved;
    std::string sha256;
    uint64_t size = 0;
};
std::string FormatDescription(const Description& description);
Description ParseDescription(std::string_view fileText);
// When a game was saved: the time its description gives when the description belongs to the
// stored data (same size), else the storage's own modification time.
std::optional<DateTime> SavedTime(const Description& description, uint64_t storedSize,
                                  std::optional<DateTime> modified);

// Hex SHA-256 of the bytes (OpenSSL's); empty when libcrypto cannot be loaded.
std::string Sha256Hex(std::string_view bytes);

}  // namespace steplog::savedgames
