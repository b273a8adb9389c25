/*
 * Fills a scrolling list with one row per track and opens the charts grid of at most one row at a
 * time. UpdateContent binds the rows through TrackItem::Setup, which leaves each one closed, and
 * ShowChartsForItem then decides which is open. Charts are looked up and their cells filled only
 * when a row opens. Rows and cells are reused, so each Setup has to replace everything the earlier
 * track or chart left behind. Banners that are not decoded yet are picked up later by the row's
 * Update.
 */
#include "screens/TracksList.h"

#include <algorithm>

#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "catalogue/TracklistResources.h"
#include "platform/engine/App.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/LayoutElement.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Text.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/AppNavigation.h"
#include "screens/AppStyle.h"
#include "screens/BannerCache.h"
#include "screens/ChartInfo.h"
#include "screens/ScreenLayout.h"
#include "selection/G.h"
#include "selection/TrackFilter.h"
#include "ui/Builders.h"

namespace steplog {
namespace {

constexpr float kTrackRowHeight = 64;
constexpr float kCellSize = 52;

}  // namespace

// --- Chart cell

void TrackChartItem::Setup(Chart& shown) {
    chart = &shown;
    Object().SetName("chart");  // a reused cell may carry the name of a hidden one
    if (levelAndTypeIcon) levelAndTypeIcon->SetSprite(BannerCache::LevelIcon(shown));
}

void TrackChartItem::OnTap() {
    if (AppNavigation* root = AppNavigation::Current(); root && chart) root->ShowChartResults(*chart, false);
}

void TrackChartItem::Awake() {
    if (auto* button = Object().GetComponent<Button>()) button->onClick.AddListener([this] { OnTap(); });
}

// --- Track row

bool TrackItem::ChartComparer(const Chart* c1, const Chart* c2) {
    if (c1->modeT() != c2->modeT()) return c1->modeT() < c2->modeT();
    if (c1->tag != c2->tag) return c1->tag < c2->tag;
    // Within one mode and tag, levels 0, 7 and 12 come out as 7, 12, 0.
    auto level = [](const Chart* c) { return c->indicatedLevel <= 0 ? INT32_MAX : c->indicatedLevel; };
    return level(c1) < level(c2);
}

void TrackItem::Setup(TracksList& list, Track& track) {
    list_ = &list;
    Object().SetName("track");  // a reused row may carry the name of a hidden one
    track_ = &track;
    if (title) title->SetText(track.titleWithoutDuration);
    if (duration) duration->SetText(ChartInfo::DurationTag(track));
    if (banner) {
        std::string path = TracklistResources::bannerPath(track);
        SpritePtr sprite = BannerCache::Find(path);
        // Cleared before the new lookup, or Update could put the previous track's banner on a
        // reused row.
        pendingBanner_.clear();
        if (!sprite) {
            BannerCache::Request(path);
            sprite = BannerCache::Placeholder();
            pendingBanner_ = path;
        }
        banner->SetSprite(sprite);
    }
    // Closes a grid left open by the row's earlier track and brings the row's height back to 64.
    ShowCharts(false);
}

// The grid's own active flag is the open state. Passing null closes every row, as no row equals
// it.
void TrackItem::OnTap() {
    if (!list_) return;
    bool open = chartsGrid && chartsGrid->Object().ActiveSelf();
    list_->ShowChartsForItem(open ? nullptr : this);
}

void TrackItem::ShowCharts(bool on) {
    if (!chartsGrid) return;
    UIObject& grid = chartsGrid->Object();
    if (on && track_) {
        std::vector<Chart*> charts;
        if (const std::vector<Chart>* mixCharts = G::MixCharts(*track_))
            for (const Chart& c : *mixCharts) charts.push_back(const_cast<Chart*>(&c));
        // Charts that compare equal keep the order they have in the mix.
        std::stable_sort(charts.begin(), charts.end(), ChartComparer);
        std::vector<TrackChartItem*> cells = chartsGrid->SetupItems<TrackChartItem, Chart*>(
            charts, false, [](TrackChartItem& item, Chart* const& c) { item.Setup(*c); });
        // Cells wrap into rows as wide as the list.
        float width = Object().Transform().Size().x;
        int perRow = std::max(1, static_cast<int>((width > 0 ? width - 8 : 400) / (kCellSize + 4)));
        for (size_t i = 0; i < cells.size(); ++i) {
            int col = static_cast<int>(i) % perRow, line = static_cast<int>(i) / perRow;
            ObjGen(cells[i]->Object())
                .Place(4 + col * (kCellSize + 4), Unset, kCellSize, 4 + line * (kCellSize + 4), Unset,
                       kCellSize);
        }
        // Rounds up: 10 charts at 6 per line need 2 lines, and the grid becomes 2 * 56 + 4 = 116
        // high. No charts give a height of 4.
        int rows = (static_cast<int>(charts.size()) + perRow - 1) / perRow;
        if (auto* hints = grid.GetComponent<LayoutElement>())
            hints->SetPreferredHeight(rows * (kCellSize + 4) + 4);
    }
    grid.SetActive(on);
    // The row's height follows the grid's, so this comes after the grid's hint is set. With a grid
    // of 116 the open row is 180 high.
    if (auto* hints = Object().GetComponent<LayoutElement>()) {
        float gridHeight = 0;
        if (on)
            if (auto* g = grid.GetComponent<LayoutElement>()) gridHeight = g->PreferredHeight();
        hints->SetPreferredHeight(kTrackRowHeight + gridHeight);
    }
}

void TrackItem::Update() {
    // The banner is decoded off the main thread: look again each frame until it is in.
    if (pendingBanner_.empty() || !banner) return;
    // A found banner or a missing one ends the wait, the latter leaving the placeholder in place.
    // Otherwise another frame is requested, as the next look happens only when one runs.
    if (SpritePtr sprite = BannerCache::Find(pendingBanner_)) {
        banner->SetSprite(std::move(sprite));
        pendingBanner_.clear();
    } else if (BannerCache::IsMissing(pendingBanner_)) {
        pendingBanner_.clear();
    } else {
        App::RequestFrame();
    }
}

// Only the head toggles the row, so a tap on a chart cell does not close its grid. The head is
// found by name, which must match the one given in Build.
void TrackItem::Awake() {
    if (UIObject* head = Object().FindChild("head"))
        if (auto* button = head->GetComponent<Button>()) button->onClick.AddListener([this] { OnTap(); });
}

// --- List

TracksList& TracksList::Build(ObjGen node) {
    using namespace AppStyle;
    TracksList& list = node.AddComponent<TracksList>();
    ScreenLayout::ScrollList scroll = ScreenLayout::MakeScrollList(node, 4);
    ObjGen row = scroll.content("track").ItemHeight(kTrackRowHeight);
    row.MakeVerticalGroup(true, true, true, false).UpperLeft();
    ObjGen head = row("head").ItemHeight(kTrackRowHeight);
    head.MakeInvisibleButton();
    head("background", Pos::Full()).MakeRoundedRectR(6).Color("#F2F6FA");
    TrackItem& item = row.AddComponent<TrackItem>();
    head("banner", 4, Unset, 80, 4, 4).MakeImage().Get(item.banner);
    // The title ends 64 from the right edge, exactly where the duration's box begins (8 + 56).
    head("title", 92, 64, Unset, 0, 0).MakeLabel("bold.18").MiddleLeft().Color(kTextOnLight).Get(item.title);
    head("duration", Unset, 8, 56, 0, 0)
        .MakeLabel("bold.12")
        .MiddleRight()
        .Color(kSecondaryOnLight)
        .Get(item.duration);
    ObjGen grid = row("charts").ItemHeight(kCellSize + 8);
    ObjGen cell = grid("chart", 4, Unset, kCellSize, 4, Unset, kCellSize);
    cell.MakeInvisibleButton();
    TrackChartItem& chartItem = cell.AddComponent<TrackChartItem>();
    cell("icon", Pos::Full()).MakeImage().Get(chartItem.levelAndTypeIcon);
    chartItem.levelAndTypeIcon->SetPreserveAspect(true);
    // The grid is a list nested in the sample row, with the chart cell as its own sample.
    // ShowCharts places the cells.
    ItemsList* gridList = &grid.AddComponent<ItemsList>();
    gridList->content = grid.obj;
    gridList->sampleItem = cell.obj;
    item.chartsGrid = gridList;
    grid.Active(false);
    list.itemsList = &ScreenLayout::MakeItemsList(node, scroll, *row.obj);
    return list;
}

// The filter is kept by pointer and not owned, so it must outlive its use here.
void TracksList::Setup(TrackFilter* filter) {
    filter_ = filter;
    tracks_.clear();
}

void TracksList::UpdateContent(bool resetPosition) {
    if (!filter_ || !itemsList) return;
    UpdateContent(Tracklist::Instance().FindTracks(*filter_), resetPosition);
}

// Needs no filter, so found tracks can be shown without a call to Setup.
void TracksList::UpdateContent(std::vector<Track*> tracks, bool resetPosition) {
    if (!itemsList) return;
    tracks_ = std::move(tracks);
    TracksList* self = this;
    std::vector<TrackItem*> items = itemsList->SetupItems<TrackItem, Track*>(
        tracks_, resetPosition, [self](TrackItem& item, Track* const& t) { item.Setup(*self, *t); });
    // Stored before any row is opened, because ShowChartsForItem walks items_.
    items_.assign(items.begin(), items.end());
    if (!items_.empty() && items_.size() <= 3) ShowChartsForItem(items_.front());
}

void TracksList::ShowChartsForItem(TrackItem* item) {
    for (TrackItem* i : items_) i->ShowCharts(i == item);
}

}  // namespace steplog
