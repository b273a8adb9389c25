/*
 * Stores one JPEG per result key in a folder named after the profile. No index is kept: PathOf
 * builds the file name from track, chart and minute, and saving, loading, removing and moving all
 * go through it, so a change to the form of the name would cut off the photos already stored.
 * Failures to write, delete or move are logged and returned as false.
 */
#include "capture/ResultPhotos.h"

#include <system_error>

#include "catalogue/Track.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "profile/ChartProfile.h"
#include "profile/Profile.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "profile/TrackProfile.h"
#include "recognition/TextureTools.h"

namespace steplog {

namespace fs = std::filesystem;

namespace {

// A file-name-safe form of a key part: letters, digits, '-', '_', '.' and ' ' stay (a leading dot or
// space is escaped), everything else becomes %XX, so no key can name another folder.
std::string Escape(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The percent sign is escaped too, so two different texts never give the same name: "a/b"
        // becomes "a%2Fb", while "a%2Fb" becomes "a%252Fb". A text of two dots becomes "%2E.".
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || ((c == '.' || c == ' ') && i > 0);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The result must already hang on a chart profile that leads up to a profile, as each link is
// dereferenced.
Profile& ProfileOf(const Result& result) {
    return *result.chartProfile->sharedChartProfile()->trackProfile()->profile();
}

}  // namespace

fs::path ResultPhotos::FolderOf(const Profile& profile) {
    return profile.storageDir() / (Escape(profile.name()) + ".photos");
}

fs::path ResultPhotos::PathOf(const Result& result) {
    return PathOf(result, result.date());
}

fs::path ResultPhotos::PathOf(const Result& result, const DateTime& date) {
    // "<track>_<mix:chart>_<yyMMdd-HHmm>.jpg": the result's key, to the minute as stored.
    std::string stamp = FormatFileStamp(date.TruncatedToMinute()).substr(0, 11);
    // The stamp ends at the minute, so two results of one chart within the same minute share one
    // file.
    std::string name = Escape(result.chartProfile->track().ID) + "_" +
                       Escape(result.chartProfile->SaveKey()) + "_" + stamp + ".jpg";
    return FolderOf(ProfileOf(result)) / name;
}

std::optional<std::string> ResultPhotos::EncodeWithin(const Picture& picture, size_t maxBytes) {
    if (picture.empty()) return std::nullopt;
    Picture current = picture;
    for (;;) {
        // All five qualities are tried at each size before the picture is halved. A 1000x60
        // picture that never fits is tried at 1000x60, 500x30 and 250x15, then given up because
        // its height is below 16.
        for (int quality : {85, 75, 65, 55, 45}) {
            auto bytes = EncodeJpeg(current, quality);
            if (!bytes) return std::nullopt;
            if (bytes->size() <= maxBytes) return bytes;
        }
        if (current.width() < 16 || current.height() < 16) return std::nullopt;
        if (!TextureTools::ThreadedScale(current, current.width() / 2, current.height() / 2, true))
            return std::nullopt;
    }
}

bool ResultPhotos::Save(const Result& result, const Picture& picture) {
    // Encoding comes before the write, so a picture that cannot be made small enough leaves an
    // older photo in place.
    auto bytes = EncodeWithin(picture);
    const fs::path path = PathOf(result);
    if (!bytes) {
        LogError("Result photo: cannot encode the photo of {0}", path.filename().string());
        return false;
    }
    if (!WriteFileAtomic(path, *bytes)) {
        LogError("Result photo: cannot write {0}", path.string());
        return false;
    }
    LogInfo("Result photo: kept {0} ({1} bytes)", path.filename().string(), bytes->size());
    return true;
}

bool ResultPhotos::Exists(const Result& result) {
    return FileExists(PathOf(result));
}

std::optional<Picture> ResultPhotos::Load(const Result& result) {
    const fs::path path = PathOf(result);
    if (!FileExists(path)) return std::nullopt;
    return LoadPicture(path);
}

bool ResultPhotos::Remove(const Result& result) {
    return Remove(result, result.date());
}

bool ResultPhotos::Remove(const Result& result, const DateTime& date) {
    const fs::path path = PathOf(result, date);
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    // fs::remove also returns false when there was no file, which is why existence is checked
    // first.
    if (!fs::remove(path, ec)) {
        LogError("Result photo: cannot delete {0} ({1})", path.string(), ec.message());
        return false;
    }
    LogInfo("Result photo: deleted {0}", path.filename().string());
    return true;
}

bool ResultPhotos::Move(const Result& result, const DateTime& oldDate) {
    // Call this after the result has its new date. Both paths take track and chart from the result
    // as it is now, so only a change of date can be followed.
    const fs::path from = PathOf(result, oldDate), to = PathOf(result);
    // A change within the minute, such as 14:05:10 to 14:05:50, gives the same path and needs no
    // rename.
    if (from == to) return true;
    std::error_code ec;
    if (!fs::exists(from, ec)) return true;
    fs::rename(from, to, ec);
    if (ec) {
        LogError("Result photo: cannot move {0} to {1} ({2})", from.string(), to.string(), ec.message());
        return false;
    }
    return true;
}

}  // namespace steplog
