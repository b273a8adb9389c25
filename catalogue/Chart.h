#pragma once
// A shared chart as one mix lists it: the mix's own label ("S-18", "CoOp x3"), level, tempo and
// unlock rule. Lock state reads the current mix selection (MixSelection.h).

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Forward.h"
#include "catalogue/MixSelection.h"
#include "catalogue/SharedChart.h"
#include "platform/base/DateTime.h"

namespace steplog {

class Json;
class Result;
enum class ResultMark;
enum class Attitude;

class Chart {
public:
    static constexpr int NOT_UNLOCKED_VERSION = INT_MAX;  // unlockVersionIndex when not given

    // Out of line on purpose: a chart made with Chart() is then not zero-filled before its members
    // are initialised (the loader makes about ten thousand of them).
    Chart();

    // Reads one chart value of the mix mixT (a text, or an object with "text", "bpm", "fromVer",
    // "unlockDescr", "unlockVer", "levelNum", "isUCS"). `mix` gives the version names (none: every
    // version name reads as -1); trackBpm is the default tempo. Format problems are logged and
    // appended to `problems` when given; the chart is still read with defaults.
    static Chart Parse(SharedChart& sharedChart, int mixT, const Json& value, const Mix* mix,
                       const std::string& trackBpm, std::vector<std::string>* problems = nullptr);

    // --- Derived values
    Track* track() const { return shared ? shared->track : nullptr; }
    int modeT() const { return shared ? shared->modeT : -1; }
    std::string_view modeID() const;  // ChartTypes entry or ""
    std::string_view mixID() const;   // MixIDs entry of mixT
    SharedChartProfile* sharedProfile() const { return shared ? shared->profile : nullptr; }
    // The chart has an unlock condition and the selected version is before its unlock version.
    bool IsLockedOnArcade(const MixSelection& selection) const {
        return unlockCondition.has_value() && selection.mixVersionIndex < unlockVersionIndex;
    }
    bool isLockedOnArcade() const { return IsLockedOnArcade(CurrentMixSelection()); }
    // Title, two spaces, text.
    std::string ToString() const;

    // --- Values of the current profile's records. A chart without a record reads as untouched:
    // no dates, no result, mark None, not banned, attitude Undefined.
    std::optional<DateTime> lastTimePlayed() const;  // date of the shared record's last result
    std::optional<DateTime> lastTimeRolled() const;
    ResultMark lastResultMark() const;
    Result* lastResult() const;
    bool isBanned() const;
    Attitude attitude() const;
    // The player's estimate when there is one above 0, else indicatedLevel.
    int realLevel() const;
    // Locked on the arcade, and not unlocked by the player (or the player plays offline).
    bool IsLocked(const MixSelection& selection) const;
    bool isLocked() const { return IsLocked(CurrentMixSelection()); }
    // Locked on the arcade but unlocked by the player.
    bool WasUnlocked(const MixSelection& selection) const;
    bool wasUnlocked() const { return WasUnlocked(CurrentMixSelection()); }

    SharedChart* shared = nullptr;               // the chart as such
    ChartProfile* mixProfile = nullptr;          // the current profile's per-mix record, while linked
    int mixT = -1;                               // the mix
    std::string text;                            // "S-18", "D-??", "CoOp x2" ...
    std::string bpm;                             // the track's bpm unless the chart gives its own
    std::string tag;                             // part of text before the first "-", or "CoOp"
    bool isUCS = false;                          // a user-made chart of the arcade
    std::optional<std::string> unlockCondition;  // none = never locked
    int fromVersionIndex = 0;                    // first version of the mix with the chart; -1 = unknown name
    int unlockVersionIndex = NOT_UNLOCKED_VERSION;  // first version where it is unlocked
    std::optional<std::string> levelText;           // part of text after the first "-"
    int indicatedLevel = 0;                         // level shown by the arcade; 0 = unknown
};

}  // namespace steplog
