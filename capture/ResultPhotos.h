#pragma once
// The photos kept with results. A result entered from a photo keeps the part of the photo that was
// read (KeptPhotoArea) as a JPEG of at most 100 KB in a folder beside the profile's files,
// "<profile name>.photos", named by the result's key: track, chart and minute, the same triple
// that names the result in the profile document. The document itself is unchanged; a result's
// photo is found by that key, so moving the result to another minute or chart leaves its photo
// behind unless the caller moves it (Move).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/DateTime.h"
#include "platform/pictures/Picture.h"
#include "profile/Forward.h"

namespace steplog {

class ResultPhotos {
public:
    static constexpr size_t kMaxBytes = 100 * 1024;

    // The folder of a profile's photos.
    static std::filesystem::path FolderOf(const Profile& profile);
    // The file of a result's photo (which may not exist).
    static std::filesystem::path PathOf(const Result& result);
    // The same for a result whose date is `date` (the key before a change of date).
    static std::filesystem::path PathOf(const Result& result, const DateTime& date);

    // JPEG bytes of the picture, at most maxBytes: the quality steps down, then the size halves.
    static std::optional<std::string> EncodeWithin(const Picture& picture, size_t maxBytes = kMaxBytes);

    // Keeps the picture as the result's photo (replacing an older one). False (logged) on failure.
    static bool Save(const Result& result, const Picture& picture);
    static bool Exists(const Result& result);
    static std::optional<Picture> Load(const Result& result);
    // Deletes the result's photo; true when there is none afterwards.
    static bool Remove(const Result& result);
    static bool Remove(const Result& result, const DateTime& date);
    // Moves the photo kept under `oldDate` to the result's current key (an edited date).
    static bool Move(const Result& result, const DateTime& oldDate);
};

}  // namespace steplog
