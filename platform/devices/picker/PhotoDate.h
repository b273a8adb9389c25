#pragma once
// When a photo was taken. A photo copied from a phone to a desktop carries the time of the copy as
// its file times, so the picture's own record comes first: the EXIF DateTimeOriginal of a JPEG (or
// of a PNG's eXIf chunk); else the earlier of the file's creation time as the file system reports
// it (statx) and its last modification time (a copy that kept the photo's modification time was
// created at the copy).

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/base/DateTime.h"
#include "platform/pictures/Picture.h"

namespace steplog {

enum class PhotoDateSource { Exif, Created, Modified };

struct PhotoDate {
    DateTime date;
    PhotoDateSource source = PhotoDateSource::Modified;
};

// EXIF DateTimeOriginal ("YYYY:MM:DD HH:MM:SS") from the first bytes of a JPEG or PNG file. None
// when the file has no EXIF block, the block is damaged or the date is blank or impossible.
// Reads only inside `bytes`, whatever the offsets in the block say.
std::optional<DateTime> ReadExifDateTimeOriginal(std::string_view bytes);

// The photo's date by the order above; none only when the file cannot be examined at all.
std::optional<PhotoDate> ReadPhotoDate(const std::filesystem::path& path);

// How a phone's camera app stored the photo: the EXIF Orientation of a JPEG (1 to 8, how the
// stored picture is turned and mirrored from the scene as shot); 1 (as stored) without one.
int ReadExifOrientation(std::string_view bytes);
// The stored picture turned and mirrored so that it stands as shot (1: unchanged).
Picture UprightByOrientation(const Picture& picture, int orientation);
// A photo as a gallery shows it: decoded (at a reduced scale as LoadPicture's minLongSide allows)
// and stood upright by its EXIF orientation.
std::optional<Picture> LoadUprightPhoto(const std::filesystem::path& path, int minLongSide);

// The file's creation time (statx birth time), none where the file system does not keep it.
std::optional<DateTime> FileCreationTime(const std::filesystem::path& path);

}  // namespace steplog
