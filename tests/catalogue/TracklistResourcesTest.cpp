/*
 * Checks which picture path a banner or level icon gets and that each path is loaded at most once,
 * whether or not a picture exists. A fake loader stands in for real pictures: it records each path
 * it is asked for and returns a picture only for the paths in a fixed set. The loader is shared by
 * the whole process, so the fixture sets it before each test and clears it afterwards.
 */
#include "catalogue/TracklistResources.h"

#include <gtest/gtest.h>

#include <set>

#include "catalogue/Tracklist.h"
#include "tests/catalogue/TracklistTestData.h"

namespace steplog {
namespace {

// Carries nothing but its path, so a test can tell which picture it was given.
struct FakePicture : TracklistPicture {
    explicit FakePicture(std::string p) : path(std::move(p)) {}
    std::string path;
};

// Pictures exist for the paths in `present`; counts every load.
class FakeResources : public ::testing::Test {
protected:
    void SetUp() override {
        TracklistResources::SetPictureLoader(
            [this](const std::string& path) -> std::unique_ptr<TracklistPicture> {
                // Recorded before the lookup, so a failed load counts too and a second attempt for
                // the same path would show.
                loads.push_back(path);
                if (!present.count(path)) return nullptr;
                return std::make_unique<FakePicture>(path);
            });
    }
    // The loader captured this fixture; left in place, it would use a destroyed object.
    void TearDown() override { TracklistResources::SetPictureLoader(nullptr); }

    static std::string PathOf(const TracklistPicture* picture) {
        // The cast is unchecked and holds only because the fixture's loader makes nothing but
        // FakePicture objects.
        return picture ? static_cast<const FakePicture*>(picture)->path : "none";
    }

    std::set<std::string> present{"Banners/00_placeholder", "Banners/own_banner", "Levels/Single/single_lv07",
                                  "Levels/unknown"};
    std::vector<std::string> loads;
};

// More than one player decides first, then a level of 0 or less gives the unknown icon, and only
// then does the tag choose the folder. Levels are padded to two digits, so 3 gives lv03; nullopt
// means there is no icon.
TEST(TracklistResourcesPaths, LevelIcons) {
    const struct {
        int players;
        const char* tag;
        int level;
        std::optional<std::string> path;
    } cases[] = {
        {1, "S", 7, "Levels/Single/single_lv07"},
        {1, "S", 24, "Levels/Single/single_lv24"},
        {1, "Sp", 3, "Levels/SinglePerf/sinper_lv03"},
        {1, "D", 28, "Levels/Double/double_lv28"},
        {1, "Dp", 10, "Levels/DoublePerf/douper_lv10"},
        {1, "S", 0, "Levels/unknown"},
        {1, "D", -3, "Levels/unknown"},
        {3, "CoOp", 0, "Levels/Co-Op/co-op_lv03"},  // players decide, whatever the level
        {2, "S", 15, "Levels/Co-Op/co-op_lv02"},
        {1, "NL", 9, std::nullopt},      // old-style tags have no icon
        {1, "CoOp", 5, std::nullopt},    // co-op with one player
        {1, "NL", 0, "Levels/unknown"},  // but level 0 is still the unknown icon
    };
    for (const auto& c : cases)
        EXPECT_EQ(TracklistResources::LevelIconPath(c.players, c.tag, c.level), c.path) << c.tag << c.level;
}

TEST_F(FakeResources, BannersAreLoadedOncePerPathAndMissingOnesAreCachedAsNone) {
    auto tl = testing::LoadTracks(R"(
        "own": {"channel": "Original", "banner": "own_banner"},
        "missing": {"channel": "Original"},
        "sameBanner": {"channel": "Original", "banner": "own_banner"})");
    const Track& own = *tl->FindTrack("own");
    const Track& missing = *tl->FindTrack("missing");
    EXPECT_EQ(TracklistResources::bannerPath(missing), "Banners/missing");
    EXPECT_FALSE(TracklistResources::BannerIsCached(missing));

    // Starts as true so that the false checked below can only come from the call itself.
    bool wasCached = true;
    EXPECT_EQ(TracklistResources::LoadBanner(missing, wasCached), nullptr);
    EXPECT_FALSE(wasCached);
    EXPECT_TRUE(TracklistResources::BannerIsCached(missing));
    EXPECT_EQ(TracklistResources::LoadBanner(missing, wasCached), nullptr);
    EXPECT_TRUE(wasCached);

    EXPECT_EQ(PathOf(TracklistResources::LoadBanner(own, wasCached)), "Banners/own_banner");
    EXPECT_FALSE(wasCached);
    // The cache goes by path, not by track: two tracks that name the same banner share one picture
    // object.
    EXPECT_EQ(TracklistResources::LoadBanner(*tl->FindTrack("sameBanner"), wasCached),
              TracklistResources::LoadBanner(own));
    EXPECT_TRUE(wasCached);
    EXPECT_EQ(loads, (std::vector<std::string>{"Banners/missing", "Banners/own_banner"}));
}

TEST_F(FakeResources, PlaceholderAndLevelIconsAreLoadedOnce) {
    EXPECT_EQ(PathOf(TracklistResources::PlaceholderBanner()), "Banners/00_placeholder");
    EXPECT_EQ(TracklistResources::PlaceholderBanner(), TracklistResources::PlaceholderBanner());
    // Three cases in one list: a normal level, level 0, and an old-style tag that has no icon
    // path.
    auto tl = testing::LoadTracks(
        R"("t": {"channel": "Original", "Prime": {"1": "S-7", "2": "S-0", "3": "NL-5"}})");
    const auto& charts = *tl->FindTrack("t")->ChartsInMix(23);
    EXPECT_EQ(PathOf(TracklistResources::LoadLevelIcon(charts[0])), "Levels/Single/single_lv07");
    EXPECT_EQ(PathOf(TracklistResources::LoadLevelIcon(charts[0])), "Levels/Single/single_lv07");
    EXPECT_EQ(PathOf(TracklistResources::LoadLevelIcon(charts[1])), "Levels/unknown");
    EXPECT_EQ(TracklistResources::LoadLevelIcon(charts[2]), nullptr);
    EXPECT_EQ(PathOf(TracklistResources::LoadBanner(charts[0])), "none");
    // Repeated calls add no entry, and NL-5 adds none either, because without a path the loader is
    // not asked. The banner comes from the chart's track, whose banner name defaults to its ID.
    EXPECT_EQ(loads, (std::vector<std::string>{"Banners/00_placeholder", "Levels/Single/single_lv07",
                                               "Levels/unknown", "Banners/t"}));
}

TEST(TracklistResourcesWithoutLoader, EveryPictureIsNone) {
    TracklistResources::SetPictureLoader(nullptr);
    Track t("t");
    // The banner name is read from a header, so this hand-built track needs one before
    // LoadBanner().
    t.headers.push_back({});
    EXPECT_EQ(TracklistResources::LoadBanner(t), nullptr);
    EXPECT_EQ(TracklistResources::PlaceholderBanner(), nullptr);
    EXPECT_EQ(TracklistResources::LoadLevelIcon(1, "S", 3), nullptr);
}

}  // namespace
}  // namespace steplog
