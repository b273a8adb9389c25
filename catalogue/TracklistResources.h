#pragma once
// The pictures that go with the catalogue: each track's banner and each chart's level icon, found by
// resource path. Banners are loaded once per path and kept for the whole run (a missing one is kept
// as none), so fast-scrolling lists can ask BannerIsCached and never wait for a load. Level icons
// are kept the same way. The pictures themselves come from the installed loader; without one every
// picture is none.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/Forward.h"
#include "catalogue/TracklistPicture.h"

namespace steplog {

class TracklistResources {
public:
    static constexpr std::string_view PlaceholderBannerName = "00_placeholder";
    static constexpr std::string_view UnknownLevelIconPath = "Levels/unknown";

    // Installs the loader and forgets every cached picture (they were made by the previous one).
    static void SetPictureLoader(TracklistPictureLoader loader);

    // --- Paths (relative to the resources, without extension)
    // "Banners/" + the banner name of the track's current header.
    static std::string bannerPath(const Track& track);
    // Co-op icon for more than one player; "Levels/unknown" for level 0 or below; the Single,
    // Single performance, Double or Double performance icon for tags "S", "Sp", "D", "Dp"; none
    // for any other tag.
    static std::optional<std::string> LevelIconPath(int playersCount, std::string_view tag, int level);

    // --- Pictures; none when the resource is missing
    static const TracklistPicture* LoadBanner(const Track& track, bool& wasCached);
    static const TracklistPicture* LoadBanner(const Track& track);
    static const TracklistPicture* LoadBanner(const Chart& chart);
    static bool BannerIsCached(const Track& track);
    static const TracklistPicture* PlaceholderBanner();
    static const TracklistPicture* LoadLevelIcon(const Chart& chart);
    static const TracklistPicture* LoadLevelIcon(int playersCount, std::string_view tag, int level);

private:
    using Cache = std::map<std::string, std::unique_ptr<TracklistPicture>, std::less<>>;
    static const TracklistPicture* LoadCached(Cache& cache, const std::string& path, bool& wasCached);

    static TracklistPictureLoader& loader_();
    static Cache& cachedBanners_();
    static Cache& cachedLevelIcons_();
    static std::optional<std::unique_ptr<TracklistPicture>>& placeholderBanner_();
};

}  // namespace steplog
