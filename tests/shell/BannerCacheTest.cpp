/*
 * Puts a small PNG through the static BannerCache to check that a request is decoded once on a
 * worker thread and that unusable paths are remembered as missing. The fixture writes the image to
 * its own folder and clears the cache before and after, since cache and resources directory are
 * shared by the whole process. Tests call Request, WaitIdle and Find in that order, because the
 * outcome is certain only after the wait.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/engine/Texture.h"
#include "screens/BannerCache.h"

using namespace steplog;

namespace {

// A resources folder of its own with one small banner.
class BannerCacheTest : public ::testing::Test {
protected:
    BannerCacheTest() {
        dir = std::filesystem::temp_directory_path() / ("steplog-banner-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "Banners");
        PixelImage image;
        image.width = 4;
        image.height = 2;
        // Four bytes a pixel: 4 * 2 * 4 = 32 bytes of value 200.
        image.rgba.assign(4 * 2 * 4, 200);
        SavePng(image, (dir / "Banners" / "Small.png").string());
        SetResourcesDirectory(dir);
        BannerCache::Clear();
    }
    ~BannerCacheTest() override {
        BannerCache::Clear();
        SetResourcesDirectory(std::nullopt);
        // The error_code overload reports a failed removal without throwing, which matters inside
        // a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

TEST_F(BannerCacheTest, DecodesOffTheMainThreadAndKeepsTheResult) {
    std::string path = "Banners/Small";
    // The counters outlive a test, so differences are compared rather than totals.
    size_t mainBefore = BannerCache::MainThreadDecodes();
    size_t workerBefore = BannerCache::WorkerDecodes();
    EXPECT_EQ(BannerCache::Find(path), nullptr);
    BannerCache::Request(path);
    BannerCache::Request(path);  // asked twice, decoded once
    BannerCache::WaitIdle();
    SpritePtr banner = BannerCache::Find(path);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->Width(), 4);
    EXPECT_EQ(BannerCache::WorkerDecodes() - workerBefore, 1u);
    EXPECT_EQ(BannerCache::MainThreadDecodes(), mainBefore);
    EXPECT_EQ(BannerCache::Load(path), banner) << "a decoded banner is not decoded again";
    EXPECT_EQ(BannerCache::MainThreadDecodes(), mainBefore);
}

TEST_F(BannerCacheTest, MissingAndEscapingPathsAreRememberedAsMissing) {
    for (const char* path : {"Banners/no such banner", "../../etc/passwd", "/etc/passwd", ""}) {
        BannerCache::Request(path);
        BannerCache::WaitIdle();
        EXPECT_EQ(BannerCache::Find(path), nullptr) << path;
        EXPECT_TRUE(BannerCache::IsMissing(path)) << path;
    }
}

}  // namespace
