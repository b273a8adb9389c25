#pragma once
// One song of the catalogue: titles, artist, tempo, its per-mix headers (channel, region, banner),
// its charts as such (sharedCharts) and its chart list per mix (mixCharts).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Chart.h"
#include "catalogue/Forward.h"
#include "catalogue/MixSelection.h"
#include "catalogue/SharedChart.h"
#include "catalogue/TrackHeader.h"

namespace steplog {

class Track {
public:
    static constexpr size_t MIX_COUNT = 26;  // entries of Tracklist::MixIDs
    // The characters that split a title into search words ("&" is listed twice on purpose: the
    // set is kept exactly as the name search has always used it).
    static constexpr std::string_view splitSeparators = " -_+&'\"!?.,/\\[]{}()<>~@#$%^&*:;";

    Track() = default;
    explicit Track(std::string id) : ID(std::move(id)) {}
    Track(const Track&) = delete;  // charts point at the shared charts inside
    Track& operator=(const Track&) = delete;

    // --- Lookups
    // The first chart of the mix's list with that text; none for "1st", unknown mixes and mixes
    // the track has no list for.
    Chart* FindChart(std::string_view mixID, std::string_view chartText);
    // The shared chart with that number, created if missing; an earlier mixT moves fromMixT back.
    SharedChart& GetSharedChart(int chartID, int mixT);
    SharedChart* FindSharedChart(int chartID);
    // The chart list of a mix, or none when the track has none there (or mixT is out of range).
    std::vector<Chart>* ChartsInMix(int mixT);
    const std::vector<Chart>* ChartsInMix(int mixT) const;
    // Title words for the name search: apostrophes removed, lower-cased (LowerCase), split at
    // splitSeparators, empty pieces dropped.
    static std::vector<std::string> GetSearchWords(std::string_view title);
    // Every letter of a UTF-8 text in lower case by Unicode ("Über CafÉ" gives "über café"; Hangul
    // and other scripts without case stay as they are); bytes that are not UTF-8 are kept. The
    // search field passes the typed query through it, so a query matches the title words whatever
    // case it is typed in.
    static std::string LowerCase(std::string_view text);
    // The text with its accents and other combining marks taken off ("Éclair" gives "Eclair",
    // "ü" gives "u"): decomposed by Unicode, marks dropped. Bytes that are not UTF-8 are kept.
    static std::string WithoutAccents(std::string_view text);

    // --- Derived values (through the header current for the selection)
    // From the last header down to the second, the first that matches; else the first.
    const TrackHeader& HeaderFor(const MixSelection& selection) const;
    const TrackHeader& currentHeader() const { return HeaderFor(CurrentMixSelection()); }
    const std::string& region() const { return currentHeader().region; }
    int channelT() const { return currentHeader().channelT; }
    std::string_view channel() const;  // TrackChannels entry, "" when unknown
    const std::string& bannerName() const { return currentHeader().bannerName; }
    std::string_view fromMixID() const;  // MixIDs entry of fromMixT, "" when none
    std::string_view duration() const;   // TrackDurations entry, "" when unknown
    // Title, two spaces, "(", ID, ")".
    std::string ToString() const;

    std::string ID;                       // the track's key in the file
    std::vector<std::string> altIDs;      // other IDs the track was known by; empty = none
    std::optional<std::string> arcadeID;  // the number on the arcade machine
    std::string sortingID;                // key for the arcade order
    std::string title;
    std::string shortTitle;  // for narrow places
    std::string titleWithoutDuration;
    std::vector<std::string> titleSearchWords;
    std::vector<TrackHeader> headers;            // base first, then changes by mix and version
    mutable int64_t cachedTitleSearchScore = 0;  // scratch value of the name search
    std::string artist;
    std::string bpm;                          // as written; may be a range
    int fromMixT = -1;                        // mix where the track first appeared; -1 = no charts
    int durationT = 0;                        // index into TrackDurations; -1 = unknown
    std::map<int, SharedChart> sharedCharts;  // by chart number
    std::array<std::optional<std::vector<Chart>>, MIX_COUNT> mixCharts;  // none = no list for that mix
    TrackProfile* profile = nullptr;  // the current profile's record, while linked
};

}  // namespace steplog
