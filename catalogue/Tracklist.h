#pragma once
// The read-only catalogue of the arcade game: its mixes with their versions, its tracks with their
// charts per mix, and the catalogue tags. Built once from "Tracklist.json" and never changed
// afterwards, except for the links to the current profile's records (Track::profile,
// SharedChart::profile, Chart::mixProfile) that the profile code sets and clears.
//
// Tracklist::Instance() is the process-wide catalogue, loaded on first access from the data
// directory's "Tracklist.json" when there is one, else from the packaged resource. Tests, tools and
// the command line load their own with LoadText / LoadFile.

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/Chart.h"
#include "catalogue/Mix.h"
#include "catalogue/MixSelection.h"
#include "catalogue/SharedChart.h"
#include "catalogue/Track.h"
#include "catalogue/TrackHeader.h"
#include "catalogue/TracklistLoadReport.h"
#include "platform/base/Event.h"

namespace steplog {

class Tracklist {
public:
    // --- Fixed vocabularies; fields ending in T index them
    static constexpr std::array<std::string_view, 4> TrackDurations{"Standard", "Short", "Remix", "Full"};
    static constexpr std::array<std::string_view, 4> TrackDurationUILabels{"", "SHORT", "REMIX", "FULL"};
    static constexpr std::array<std::string_view, 4> TrackDurationShortUILabels{"", "S", "R", "F"};
    static constexpr std::array<std::string_view, 5> TrackChannels{"Original", "K-Pop", "World", "J-Music",
                                                                   "Xross"};
    static constexpr int newtunesT = -1;  // pseudo channel of the tracks new in a mix
    static constexpr int originalT = 0;
    static constexpr int kpopT = 1;
    static constexpr int worldT = 2;
    static constexpr int jmusicT = 3;
    static constexpr int xrossT = 4;
    static constexpr std::array<std::string_view, 26> MixIDs{
        "1st",       "2nd",     "OBG",    "OBG_SE",    "Collection", "Perfect", "Extra",   "Premiere", "Prex",
        "Premiere2", "Rebirth", "Prex2",  "Premiere3", "Prex3",      "Exceed",  "Exceed2", "Zero",     "NX",
        "NX2",       "NXA",     "Fiesta", "FiestaEX",  "Fiesta2",    "Prime",   "Prime2",  "XX"};
    static constexpr int FirstChartsMixT = 14;      // "Exceed": charts are read from this mix on
    static constexpr int FirstSelectableMixT = 20;  // "Fiesta": the first mix a player may choose
    static constexpr std::array<std::string_view, 3> ChartTypes{"Single", "Double", "Couple"};
    static constexpr std::array<std::string_view, 2> SingleTypeTags{"S", "Sp"};
    static constexpr std::array<std::string_view, 2> DoubleTypeTags{"D", "Dp"};
    static constexpr std::array<std::string_view, 6> SingleTypeOldTags{"NL", "HD", "CZ", "aNL", "aHD", "aCZ"};
    static constexpr std::array<std::string_view, 4> DoubleTypeOldTags{"FS", "NM", "aFS", "aNM"};

    static constexpr std::string_view Standard = "Standard";
    static constexpr std::string_view Short = "Short";
    static constexpr std::string_view Remix = "Remix";
    static constexpr std::string_view Full = "Full";
    static constexpr std::string_view Original = "Original";
    static constexpr std::string_view KPop = "K-Pop";
    static constexpr std::string_view World = "World";
    static constexpr std::string_view JMusic = "J-Music";
    static constexpr std::string_view Xross = "Xross";
    static constexpr std::string_view Single = "Single";
    static constexpr std::string_view Double = "Double";
    static constexpr std::string_view Couple = "Couple";
    static constexpr int SingleT = 0;
    static constexpr int DoubleT = 1;
    static constexpr int CoupleT = 2;

    static constexpr std::string_view FileName = "Tracklist.json";

    Tracklist() = default;
    Tracklist(const Tracklist&) = delete;
    Tracklist& operator=(const Tracklist&) = delete;

    // --- The process-wide catalogue
    // Loaded on first access (DefaultFilePath); a file that cannot be read or parsed is logged and
    // gives an empty catalogue.
    static Tracklist& Instance();
    // Makes `tracklist` the process-wide catalogue (tests and tools that want a small one).
    // Records of the previous catalogue stay alive until the process ends; no catalogue made the
    // instance is ever destroyed (not even at exit).
    static Tracklist& ReplaceInstance(std::unique_ptr<Tracklist> tracklist);
    // Raised before the catalogue file is read. Its first listener is the arcade order, which sets
    // up its mix groups here; further listeners run after it, in the order they were added.
    static Event<>& OnLoading();
    // The data directory's "Tracklist.json" when it exists, else the packaged one in the resources.
    static std::filesystem::path DefaultFilePath();
    // Loads DefaultFilePath(); when the player's own catalogue cannot be read or parsed, the
    // packaged one is loaded instead (logged), so the app never starts with an empty catalogue
    // while a good one ships with it. `report` describes the file finally loaded.
    static std::unique_ptr<Tracklist> LoadDefault(TracklistLoadReport* report = nullptr);

    // --- Loading. Never fails: a file that cannot be read or parsed gives an empty catalogue and
    // report->readOk false; format problems are logged, the item skipped or defaulted.
    static std::unique_ptr<Tracklist> LoadText(std::string_view text, TracklistLoadReport* report = nullptr);
    static std::unique_ptr<Tracklist> LoadFile(const std::filesystem::path& path,
                                               TracklistLoadReport* report = nullptr);

    // --- Lookups
    // Position of the name in MixIDs; -1 when absent.
    static int MixByID(std::string_view id);
    // The mix read from the file, or none.
    const Mix* FindMix(int mixT) const;
    const std::map<int, Mix>& mixes() const { return mixes_; }
    // Every track in file order.
    const std::vector<Track*>& tracks() const { return trackOrder_; }
    Track* FindTrack(std::string_view id) const;
    // By arcade ID or alternative ID.
    Track* FindTrackByAltID(std::string_view id) const;
    const std::unordered_map<std::string, Track*>& tracksByAltID() const { return tracksByAltID_; }
    // Every catalogue tag named by a shared chart, sorted.
    const std::set<std::string, std::less<>>& tags() const { return tags_; }

    size_t SharedChartCount() const;
    size_t ChartCount() const;

    // The tracks for which filter.TrackCondition(track) holds, in catalogue order, then put in
    // the filter's own order by filter.Sort(tracks).
    template <class TrackFilterT>
    std::vector<Track*> FindTracks(TrackFilterT& filter) const {
        std::vector<Track*> found;
        for (Track* track : trackOrder_)
            if (filter.TrackCondition(*track)) found.push_back(track);
        filter.Sort(found);
        return found;
    }
    // filter.Reset(), then the charts of the selected mix passing its two conditions.
    template <class ChartFilterT>
    std::vector<Chart*> FindCharts(ChartFilterT& filter) const {
        filter.Reset();
        return FindCharts([&](const Track& t) { return filter.TrackCondition(t); },
                          [&](const Chart& c) { return filter.ChartCondition(c); });
    }
    // For each track in catalogue order that passes trackCondition and has a chart list for the
    // selected mix, the charts of that list that pass chartCondition, in list order.
    template <class TrackCond, class ChartCond>
    std::vector<Chart*> FindCharts(TrackCond&& trackCondition, ChartCond&& chartCondition) const {
        return FindChartsInMix(CurrentMixSelection().mixT, trackCondition, chartCondition);
    }
    template <class TrackCond, class ChartCond>
    std::vector<Chart*> FindChartsInMix(int mixT, TrackCond&& trackCondition,
                                        ChartCond&& chartCondition) const {
        std::vector<Chart*> found;
        for (Track* track : trackOrder_) {
            auto* charts = track->ChartsInMix(mixT);
            if (!charts || !trackCondition(*track)) continue;
            for (Chart& chart : *charts)
                if (chartCondition(chart)) found.push_back(&chart);
        }
        return found;
    }

private:
    template <class Node>
    friend class TracklistBuilderT;

    std::map<int, Mix> mixes_;                                 // by mixT
    std::vector<std::unique_ptr<Track>> tracks_;               // owners, file order
    std::vector<Track*> trackOrder_;                           // the same, as handed out
    std::unordered_map<std::string_view, Track*> tracksByID_;  // keys view the tracks' IDs
    std::unordered_map<std::string, Track*> tracksByAltID_;
    std::set<std::string, std::less<>> tags_;
};

}  // namespace steplog
