#pragma once
// A track's chart as such, numbered within its track and shared by every mix that lists it. What a
// player keeps about a chart (priority, notes, results) hangs off this record and so carries over
// from mix to mix.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Forward.h"

namespace steplog {

class SharedChart {
public:
    struct Note {
        enum class Kind { Critical = 0, Warning = 1 };
        Kind kind = Kind::Warning;
        std::string text;
        bool operator==(const Note& other) const = default;
    };

    SharedChart() = default;
    SharedChart(Track* owner, int chartID, int firstMixT) : track(owner), ID(chartID), fromMixT(firstMixT) {}

    // --- Derived values
    // The ChartTypes entry of modeT, or "" when the mode is not known.
    std::string_view modeID() const;
    // modeT = position of the text in ChartTypes, -1 when it is not one.
    void SetModeID(std::string_view id);
    // Track ID, ":", chart number ("Ev1x:3").
    std::string GlobalKey() const;
    // This chart as the track lists it for that mix, or none.
    Chart* FindChartInMix(int mixT) const;

    Track* track = nullptr;                      // owner
    int ID = 0;                                  // chart number within the track
    int fromMixT = -1;                           // earliest mix that lists this chart
    SharedChartProfile* profile = nullptr;       // the current profile's record, while linked
    int modeT = -1;                              // index into ChartTypes; -1 = not known
    int players = 1;                             // above 1 for co-op charts
    std::vector<Note> notes;                     // catalogue notes
    float suggestedLevel = 0;                    // 0 = no suggestion
    std::vector<std::string> tags;               // catalogue tags
    std::optional<std::string> oldStyleTypeTag;  // "NL", "FS" ... when such a tag decided the mode
};

}  // namespace steplog
