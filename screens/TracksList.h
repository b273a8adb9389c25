#pragma once
// Tracks as a list, each row with the track's banner, title and duration tag, and an expandable
// grid of the track's charts in the played mix (used by the search by name). Tapping a track opens
// its grid and closes the others; tapping it again closes it. A list of one to three tracks opens
// the first grid by itself. A chart of a grid opens the chart details.

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace steplog {

class Chart;
class Image;
class ItemsList;
class Text;
class Track;
class TrackFilter;
class UIObject;
class ObjGen;
class TracksList;

class TrackChartItem : public Component {
    STEPLOG_COMPONENT(TrackChartItem)
public:
    Chart* chart = nullptr;
    Ref<Image> levelAndTypeIcon = nullptr;

    void Setup(Chart& shown);
    void OnTap();
    void Awake() override;
};

class TrackItem : public Component {
    STEPLOG_COMPONENT(TrackItem)
public:
    Ref<Text> title = nullptr;
    Ref<Text> duration = nullptr;
    Ref<Image> banner = nullptr;
    Ref<ItemsList> chartsGrid = nullptr;

    void Setup(TracksList& list, Track& track);
    void OnTap();
    void ShowCharts(bool on);
    // Grid order: mode, then the chart's tag, then level (0 or below counts as the highest).
    static bool ChartComparer(const Chart* c1, const Chart* c2);

    void Awake() override;
    void Update() override;

private:
    Ref<TracksList> list_ = nullptr;
    Track* track_ = nullptr;
    std::string pendingBanner_;  // the banner being decoded for this row; "" = none
};

class TracksList : public Component {
    STEPLOG_COMPONENT(TracksList)
public:
    TrackFilter* filter() const { return filter_; }  // null before Setup
    const std::vector<Track*>& tracks() const { return tracks_; }
    const std::vector<Ref<TrackItem>>& items() const { return items_; }  // a row per track, in order
    Ref<ItemsList> itemsList = nullptr;

    // The list filling `node`.
    static TracksList& Build(ObjGen node);

    void Setup(TrackFilter* filter);
    void UpdateContent(bool resetPosition);
    // The same with the tracks already found (a remembered search).
    void UpdateContent(std::vector<Track*> tracks, bool resetPosition);
    void ShowChartsForItem(TrackItem* item);

private:
    TrackFilter* filter_ = nullptr;
    std::vector<Track*> tracks_;
    std::vector<Ref<TrackItem>> items_;
};

}  // namespace steplog
