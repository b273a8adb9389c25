#pragma once
// Where a chart's track sits on the arcade machine: the folder (by channel, level, mode and level,
// duration, or the mix in which the song first appeared) and the place inside it, for example
// folder "S 18", place 12 of 40. Folder order is the machine's: new tunes first (except on "XX"),
// then by channel, newer first mix first, then by the two-character prefix of the sorting ID
// descending, then by the sorting ID.
//
// The mix group tables are built by InitMixesGroups, the first listener of Tracklist::OnLoading(),
// so the first Tracklist::Instance() builds them before it reads the catalogue file. A program that
// never loads the instance (a catalogue made with ReplaceInstance or LoadText) has them built on
// first use; running it again changes nothing.

#include <array>
#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "selection/Forward.h"

namespace steplog {

struct ArcadeLocation {
    std::string label;  // folder label ("S 18", "lvl 24+", "Remix", "K-Pop", "Fiesta2")
    int position = 0;   // place of the chart's track, from 1; 0 when the track is not in the folder
    int total = 0;      // entries of the folder

    bool operator==(const ArcadeLocation& other) const = default;
};

// "S 18 12/40", for logs and test failures.
inline std::ostream& operator<<(std::ostream& out, const ArcadeLocation& location) {
    return out << location.label << " " << location.position << "/" << location.total;
}

class ArcadeTrackOrder {
public:
    static constexpr int LevelCap = 24;  // levels from 24 up share one folder

    // Channel orders: positions are the folder order; -1 stands for new tunes.
    static const std::array<int, 5> xxSortingOrder;   // K-Pop, Original, World, J-Music, Xross
    static const std::array<int, 6> oldSortingOrder;  // new tunes, Original, K-Pop, World, J-Music, Xross

    // mix index -> folder group number of every mix (one entry per MixIDs entry); only the six
    // selectable mixes have a table.
    static const std::map<int, std::vector<int>>& mixesGroups();
    static void InitMixesGroups();
    static bool mixesGroupsBuilt();  // InitMixesGroups has run
    static void InitMixChannels(std::string_view mixID, const std::vector<std::string_view>& splits);

    // --- Locations. slotIndex 0 is the main folder, any other slot the first-mix folder.
    static ArcadeLocation GetChartOrder(std::string_view mixID, int slotIndex, const Chart& chart);
    static ArcadeLocation GetDurationOrder(const Chart& chart);
    static ArcadeLocation GetChannelOrder(const Chart& chart);
    static ArcadeLocation GetMixOrder(const Chart& chart);
    static ArcadeLocation GetLevelOrder(const Chart& chart);
    static ArcadeLocation GetTypeLevelOrder(const Chart& chart, bool addRandomItem);

    // (position, total) among the catalogue's tracks of the chart's mix that pass the predicate.
    static std::pair<int, int> GetFilteredOrder(const Chart& chart,
                                                const std::function<bool(const Track&)>& trackPredicate);

    // --- Folder membership and order
    static bool TrackIsInMix(const Track& track, const Chart& chart);
    static bool TrackHasSameLevelArcadeChart(const Track& track, const Chart& chart);
    static bool TrackHasSameTypeLevelArcadeChart(const Track& track, const Chart& chart);
    // < 0 when t1 comes first, > 0 when t2 does, 0 when equal.
    static int CompareTracksSortOrder(const Track& t1, const Track& t2, int currentMixT);
    static int TrackChannelSortOrder(const Track& track, int mixT);
    static std::span<const int> MixSortingOrder(int mixT);
    static std::string_view TrackIDGroup(const Track& track);  // first two characters of sortingID
};

}  // namespace steplog
