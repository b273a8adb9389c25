#pragma once
// A new result that was being typed when the app was paused, closed or stopped. It is kept beside
// the profile's files, "<profile name>.draft.json" (and the photo it was read from as
// "<profile name>.draft.jpg"), until the player saves or cancels that result; the next start opens
// the result dialog again with it. The fields are kept as typed, so nothing the player gave is lost
// even where it is not yet a valid value.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/DateTime.h"
#include "platform/pictures/Picture.h"
#include "profile/ResultValues.h"

namespace steplog {

struct ResultDraft {
    static constexpr int kFieldCount = ResultValues::VALUES_COUNT + 1;  // the values, then the grade

    std::string track;  // the track's ID
    std::string mix;    // the chart's mix ("XX") and text ("S-10"), as the profile keys charts
    std::string chart;
    DateTime date;
    std::array<std::string, kFieldCount> fields{};  // the texts of the value fields and the grade
    std::array<bool, kFieldCount> doubtful{};       // framed with a "?" when kept
    std::string mark;                               // "Bad", "Avg", "Good", or "" for none
    std::string conditions;
    std::string notes;
    // What the capture panels keep with it: the photo it was read from, and the review queue's
    // entry (the photo's path) it logs.
    std::shared_ptr<Picture> photo;
    std::string queueEntry;

    // The draft file of a profile kept in `storageDir` under `profileName`, and its photo.
    static std::filesystem::path FileFor(const std::filesystem::path& storageDir,
                                         const std::string& profileName);
    static std::filesystem::path PhotoFileFor(const std::filesystem::path& draftFile);

    // Writes the draft (and its photo, or removes an older one); false, logged, when it cannot.
    bool Write(const std::filesystem::path& file) const;
    // The draft kept in `file`, with its photo; none when there is none or it cannot be read
    // (logged).
    static std::optional<ResultDraft> Read(const std::filesystem::path& file);
    // Removes the draft and its photo.
    static void Remove(const std::filesystem::path& file);
};

}  // namespace steplog
