/*
 * Turns a track or chart into a resource path, looks the path up in a map and, on a miss, calls
 * the installed loader and stores what it gives. All state lives in function-local statics,
 * created on first use and shared by every caller, and nothing here takes a lock. The maps own the
 * pictures and callers get plain pointers, which stay valid until SetPictureLoader empties the
 * maps. Install the loader before the first request, because a miss without one is stored as none.
 */
#include "catalogue/TracklistResources.h"

#include <fmt/format.h>

#include "catalogue/Chart.h"
#include "catalogue/Track.h"

namespace steplog {

TracklistPictureLoader& TracklistResources::loader_() {
    static TracklistPictureLoader loader;
    return loader;
}

TracklistResources::Cache& TracklistResources::cachedBanners_() {
    static Cache cache;
    return cache;
}

TracklistResources::Cache& TracklistResources::cachedLevelIcons_() {
    static Cache cache;
    return cache;
}

// The outer optional tells whether a load was tried; a null pointer inside it means it was tried
// and gave nothing.
std::optional<std::unique_ptr<TracklistPicture>>& TracklistResources::placeholderBanner_() {
    static std::optional<std::unique_ptr<TracklistPicture>> placeholder;
    return placeholder;
}

void TracklistResources::SetPictureLoader(TracklistPictureLoader loader) {
    // Clearing also drops the stored misses, so paths asked for before a loader existed are tried
    // again. Pointers handed out earlier dangle after this.
    loader_() = std::move(loader);
    cachedBanners_().clear();
    cachedLevelIcons_().clear();
    placeholderBanner_().reset();
}

std::string TracklistResources::bannerPath(const Track& track) {
    return "Banners/" + track.bannerName();
}

std::optional<std::string> TracklistResources::LevelIconPath(int playersCount, std::string_view tag,
                                                             int level) {
    // The order of the checks matters: 3 players with tag "D" and level 0 give
    // "Levels/Co-Op/co-op_lv03", since tag and level are not looked at.
    if (playersCount > 1) return fmt::format("Levels/Co-Op/co-op_lv{0:02}", playersCount);
    // Comes before the tags, so an unfamiliar tag at level 0 still gets an icon.
    if (level <= 0) return std::string(UnknownLevelIconPath);
    // Levels are padded to two digits: 7 gives "single_lv07", 18 gives "single_lv18".
    if (tag == "S") return fmt::format("Levels/Single/single_lv{0:02}", level);
    if (tag == "Sp") return fmt::format("Levels/SinglePerf/sinper_lv{0:02}", level);
    if (tag == "D") return fmt::format("Levels/Double/double_lv{0:02}", level);
    if (tag == "Dp") return fmt::format("Levels/DoublePerf/douper_lv{0:02}", level);
    return std::nullopt;
}

const TracklistPicture* TracklistResources::LoadCached(Cache& cache, const std::string& path,
                                                       bool& wasCached) {
    auto it = cache.find(path);
    // A stored miss counts as cached too: wasCached is true and the result null, and the loader is
    // not called again.
    if (it != cache.end()) {
        wasCached = true;
        return it->second.get();
    }
    wasCached = false;
    auto& loader = loader_();
    auto picture = loader ? loader(path) : nullptr;
    // Map nodes do not move, so this pointer survives later insertions.
    return cache.emplace(path, std::move(picture)).first->second.get();
}

const TracklistPicture* TracklistResources::LoadBanner(const Track& track, bool& wasCached) {
    return LoadCached(cachedBanners_(), bannerPath(track), wasCached);
}

const TracklistPicture* TracklistResources::LoadBanner(const Track& track) {
    bool wasCached = false;
    return LoadBanner(track, wasCached);
}

const TracklistPicture* TracklistResources::LoadBanner(const Chart& chart) {
    const Track* track = chart.track();
    return track ? LoadBanner(*track) : nullptr;
}

bool TracklistResources::BannerIsCached(const Track& track) {
    const auto& cache = cachedBanners_();
    return cache.find(bannerPath(track)) != cache.end();
}

const TracklistPicture* TracklistResources::PlaceholderBanner() {
    auto& placeholder = placeholderBanner_();
    if (!placeholder) {
        auto& loader = loader_();
        placeholder = loader ? loader(fmt::format("Banners/{0}", PlaceholderBannerName)) : nullptr;
    }
    return placeholder->get();
}

const TracklistPicture* TracklistResources::LoadLevelIcon(const Chart& chart) {
    // A chart without shared data counts as single-player, so its tag and level choose the icon.
    return LoadLevelIcon(chart.shared ? chart.shared->players : 1, chart.tag, chart.indicatedLevel);
}

const TracklistPicture* TracklistResources::LoadLevelIcon(int playersCount, std::string_view tag, int level) {
    auto path = LevelIconPath(playersCount, tag, level);
    if (!path) return nullptr;
    bool wasCached = false;
    return LoadCached(cachedLevelIcons_(), *path, wasCached);
}

}  // namespace steplog
