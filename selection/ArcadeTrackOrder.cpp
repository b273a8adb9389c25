/*
 * Works out where a chart's track stands in the song folders of an arcade machine: the folder's
 * label, the track's place counted from 1, and the number of entries. GetChartOrder chooses the
 * kind of folder from the slot, the track's duration and the mix. The chosen method supplies a
 * label and a test for membership, and GetFilteredOrder gathers the tracks that pass, sorts them
 * as the machine does and finds the chart's own track. Folders by first mix also need the group
 * tables, which are built on first use and then shared.
 */
#include "selection/ArcadeTrackOrder.h"

#include <algorithm>

#include <fmt/format.h>

#include "catalogue/Chart.h"
#include "catalogue/Tracklist.h"

namespace steplog {
namespace {

// Maps a mix index to a table that gives, for the index of a track's first mix, its folder number.
// A static inside a function is built on first call, so it is ready even for code that runs during
// start-up.
std::map<int, std::vector<int>>& GroupTables() {
    static std::map<int, std::vector<int>> tables;
    return tables;
}

bool& GroupsBuilt() {
    static bool built = false;
    return built;
}

bool LevelMatches(int level, int wanted) {
    // Levels from LevelCap up share one folder, so a wanted level of LevelCap + 1 is matched by a
    // chart at LevelCap too.
    if (wanted > ArcadeTrackOrder::LevelCap - 1) return level >= ArcadeTrackOrder::LevelCap;
    return level == wanted;
}

// A chart of `track` in the located chart's mix at the same level (and mode when asked), that is
// the located chart itself or is not locked.
bool TrackHasArcadeChart(const Track& track, const Chart& chart, bool sameMode) {
    if (track.durationT != 0) return false;  // only "Standard" tracks sit in level folders
    const std::vector<Chart>* charts = track.ChartsInMix(chart.mixT);
    if (!charts) return false;
    MixSelection selection = CurrentMixSelection();
    for (const Chart& ch : *charts) {
        if (!LevelMatches(ch.indicatedLevel, chart.indicatedLevel)) continue;
        if (sameMode && ch.modeT() != chart.modeT()) continue;
        // Compares addresses, so the located chart must be the catalogue's own object and not a
        // copy. Letting it through even when locked keeps its own track in the folder being
        // counted.
        if (&ch == &chart || !ch.IsLocked(selection)) return true;
    }
    return false;
}

ArcadeLocation Located(std::string label, std::pair<int, int> order) {
    return {std::move(label), order.first, order.second};
}

std::string_view TableEntry(std::span<const std::string_view> table, int index) {
    // Callers pass -1 for a chart without a track and get an empty label.
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return {};
    return table[static_cast<size_t>(index)];
}

}  // namespace

// A channel's index in these arrays is its rank in the folder. newtunesT at the front of the
// second one is also what TrackChannelSortOrder checks to put the mix's own tracks first.
const std::array<int, 5> ArcadeTrackOrder::xxSortingOrder{
    Tracklist::kpopT, Tracklist::originalT, Tracklist::worldT, Tracklist::jmusicT, Tracklist::xrossT};
const std::array<int, 6> ArcadeTrackOrder::oldSortingOrder{Tracklist::newtunesT, Tracklist::originalT,
                                                           Tracklist::kpopT,     Tracklist::worldT,
                                                           Tracklist::jmusicT,   Tracklist::xrossT};

const std::map<int, std::vector<int>>& ArcadeTrackOrder::mixesGroups() {
    if (!GroupsBuilt()) InitMixesGroups();
    return GroupTables();
}

// Each split names the last mix of a group, and a mix keeps the first group that reaches it.
// Splits at indices 2 and 5 give 1, 1, 1, 2, 2, 2 and then 0 for later mixes. The splits must
// therefore go upwards: one that lies at or below an earlier one adds no mix to its group.
void ArcadeTrackOrder::InitMixChannels(std::string_view mixID, const std::vector<std::string_view>& splits) {
    std::vector<int> groups(Tracklist::MixIDs.size(), 0);
    int group = 0;
    for (std::string_view split : splits) {
        ++group;
        int last = Tracklist::MixByID(split);
        for (int i = 0; i <= last; ++i)
            if (groups[static_cast<size_t>(i)] == 0) groups[static_cast<size_t>(i)] = group;
    }
    GroupTables()[Tracklist::MixByID(mixID)] = std::move(groups);
}

bool ArcadeTrackOrder::mixesGroupsBuilt() {
    return GroupsBuilt();
}

void ArcadeTrackOrder::InitMixesGroups() {
    // The flag guards the lazy call in mixesGroups. InitMixChannels writes to GroupTables directly
    // and does not come back through that check.
    GroupsBuilt() = true;
    InitMixChannels("Fiesta", {"OBG", "Extra", "Premiere3", "Zero", "NX2", "NXA", "Fiesta"});
    InitMixChannels("FiestaEX", {"OBG", "Extra", "Premiere3", "Zero", "NX2", "NXA", "Fiesta", "FiestaEX"});
    InitMixChannels("Fiesta2",
                    {"OBG", "Extra", "Premiere3", "Zero", "NX2", "NXA", "Fiesta", "FiestaEX", "Fiesta2"});
    InitMixChannels("Prime", {"Perfect", "Prex3", "Zero", "NXA", "Fiesta", "FiestaEX", "Fiesta2", "Prime"});
    // A mix left out of the list joins the next split: Fiesta has its own group in the Prime table
    // but shares one with FiestaEX here.
    InitMixChannels("Prime2", {"Perfect", "Prex3", "Zero", "NXA", "FiestaEX", "Fiesta2", "Prime", "Prime2"});
    InitMixChannels("XX", {"Perfect", "Prex3", "Zero", "NXA", "Fiesta2", "Prime", "Prime2", "XX"});
}

ArcadeLocation ArcadeTrackOrder::GetChartOrder(std::string_view mixID, int slotIndex, const Chart& chart) {
    // Outside slot 0 the folder is the one of the track's first mix, whatever the duration or mix.
    if (slotIndex != 0) return GetMixOrder(chart);
    const Track* track = chart.track();
    // Has to come before the level folders, since these accept just tracks with durationT 0 and
    // would not find this one. The mix is chosen by mixID here but by chart.mixT further on, so
    // both must name the same mix.
    if (track && track->durationT != 0) return GetDurationOrder(chart);
    if (mixID == "XX") return GetTypeLevelOrder(chart, true);
    if (mixID == "Prime2") return GetTypeLevelOrder(chart, false);
    if (mixID == "Prime") return GetLevelOrder(chart);
    return GetChannelOrder(chart);
}

ArcadeLocation ArcadeTrackOrder::GetDurationOrder(const Chart& chart) {
    const Track* own = chart.track();
    int durationT = own ? own->durationT : -1;
    return Located(std::string(TableEntry(Tracklist::TrackDurations, durationT)),
                   GetFilteredOrder(chart, [durationT](const Track& t) { return t.durationT == durationT; }));
}

ArcadeLocation ArcadeTrackOrder::GetChannelOrder(const Chart& chart) {
    const Track* own = chart.track();
    int channelT = own ? own->channelT() : -1;
    return Located(std::string(TableEntry(Tracklist::TrackChannels, channelT)),
                   GetFilteredOrder(chart, [channelT](const Track& t) { return t.channelT() == channelT; }));
}

ArcadeLocation ArcadeTrackOrder::GetMixOrder(const Chart& chart) {
    const Track* own = chart.track();
    if (!own) return {};
    const auto& tables = mixesGroups();
    auto table = tables.find(chart.mixT);
    // Tracks share a folder when their first mixes have the same number. An index outside the
    // table gives -1.
    auto groupOf = [&](int fromMixT) {
        if (table == tables.end()) return fromMixT;  // no folder table: each first mix is its own folder
        if (fromMixT < 0 || static_cast<size_t>(fromMixT) >= table->second.size()) return -1;
        return table->second[static_cast<size_t>(fromMixT)];
    };
    int ownGroup = groupOf(own->fromMixT);
    // The label names the track's own first mix, even when the folder spans several.
    return Located(std::string(own->fromMixID()),
                   GetFilteredOrder(chart, [&](const Track& t) { return groupOf(t.fromMixT) == ownGroup; }));
}

ArcadeLocation ArcadeTrackOrder::GetLevelOrder(const Chart& chart) {
    int level = chart.indicatedLevel;
    std::string label =
        level > LevelCap - 1 ? fmt::format("lvl {0}+", LevelCap) : fmt::format("lvl {0}", level);
    // Charts of any mode count here, unlike in GetTypeLevelOrder.
    return Located(std::move(label), GetFilteredOrder(chart, [&](const Track& t) {
                       return TrackHasSameLevelArcadeChart(t, chart);
                   }));
}

ArcadeLocation ArcadeTrackOrder::GetTypeLevelOrder(const Chart& chart, bool addRandomItem) {
    std::string_view mode = chart.modeID();
    // The first letter of the mode and the level: "Single" at level 7, when below LevelCap, gives
    // "S 7".
    std::string label(mode.substr(0, 1));
    int level = chart.indicatedLevel;
    label += level > LevelCap - 1 ? fmt::format(" {0}+", LevelCap) : fmt::format(" {0}", level);
    auto order =
        GetFilteredOrder(chart, [&](const Track& t) { return TrackHasSameTypeLevelArcadeChart(t, chart); });
    if (addRandomItem) {
        // The machine shows a random entry ahead of the tracks.
        ++order.first;
        ++order.second;
    }
    return Located(std::move(label), order);
}

std::pair<int, int> ArcadeTrackOrder::GetFilteredOrder(
    const Chart& chart, const std::function<bool(const Track&)>& trackPredicate) {
    std::vector<const Track*> candidates;
    for (const Track* t : Tracklist::Instance().tracks())
        if (TrackIsInMix(*t, chart) && trackPredicate(*t)) candidates.push_back(t);
    int mixT = chart.mixT;
    std::stable_sort(candidates.begin(), candidates.end(), [mixT](const Track* a, const Track* b) {
        return CompareTracksSortOrder(*a, *b, mixT) < 0;
    });
    const Track* own = chart.track();
    auto it = std::find(candidates.begin(), candidates.end(), own);
    // Tracks are matched by address. A place of 0 means that the chart's track is not in the
    // folder or that the chart has none.
    int position = it == candidates.end() ? 0 : static_cast<int>(it - candidates.begin()) + 1;
    return {position, static_cast<int>(candidates.size())};
}

bool ArcadeTrackOrder::TrackIsInMix(const Track& track, const Chart& chart) {
    if (!track.ChartsInMix(chart.mixT)) return false;
    const std::string& region = track.region();
    const Track* own = chart.track();
    // A track without a region counts everywhere; a regional one counts when the located chart's
    // track has the same region.
    return region.empty() || (own && region == own->region());
}

bool ArcadeTrackOrder::TrackHasSameLevelArcadeChart(const Track& track, const Chart& chart) {
    return TrackHasArcadeChart(track, chart, false);
}

bool ArcadeTrackOrder::TrackHasSameTypeLevelArcadeChart(const Track& track, const Chart& chart) {
    return TrackHasArcadeChart(track, chart, true);
}

// The order is channel rank, then first mix with the highest index ahead, then the ID's first two
// characters descending, then the whole ID ascending. With channel and mix equal, "1201", "1203"
// and "1105" stay in that order, because group "12" goes before "11".
int ArcadeTrackOrder::CompareTracksSortOrder(const Track& t1, const Track& t2, int currentMixT) {
    int c1 = TrackChannelSortOrder(t1, currentMixT);
    int c2 = TrackChannelSortOrder(t2, currentMixT);
    if (c1 != c2) return c1 < c2 ? -1 : 1;
    if (t1.fromMixT != t2.fromMixT) return t1.fromMixT > t2.fromMixT ? -1 : 1;
    int group = TrackIDGroup(t1).compare(TrackIDGroup(t2));
    if (group != 0) return group > 0 ? -1 : 1;
    int id = t1.sortingID.compare(t2.sortingID);
    return id < 0 ? -1 : id > 0 ? 1 : 0;
}

int ArcadeTrackOrder::TrackChannelSortOrder(const Track& track, int mixT) {
    std::span<const int> order = MixSortingOrder(mixT);
    // Rank -1 puts the mix's own tracks ahead of index 0. The XX order does not start with
    // newtunesT, so there they stay within their channels.
    if (order.front() == Tracklist::newtunesT && track.fromMixT == mixT) return -1;
    int channelT = track.channelT();
    auto it = std::find(order.begin(), order.end(), channelT);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

std::span<const int> ArcadeTrackOrder::MixSortingOrder(int mixT) {
    // The span refers to static arrays, so callers may keep it.
    if (mixT == Tracklist::MixByID("XX")) return xxSortingOrder;
    return oldSortingOrder;
}

std::string_view ArcadeTrackOrder::TrackIDGroup(const Track& track) {
    // The view points into the track's sortingID and is valid as long as that string is unchanged.
    // An ID shorter than two characters is its own group.
    return std::string_view(track.sortingID).substr(0, std::min<size_t>(2, track.sortingID.size()));
}

}  // namespace steplog
