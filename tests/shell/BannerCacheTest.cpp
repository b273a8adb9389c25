#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Files.h"
#include "screens/BannerCache.h"

using namespace steplog;

namespace {

class BannerCacheTest : public ::testing::Test {
protected:
    BannerCacheTest() {
        SetResourcesDirectory(std::filesystem::path(STEPLOG_RESOURCES_DIR));
        BannerCache::Clear();
    }
};

TEST_F(BannerCacheTest, DecodesOffTheMainThreadAndKeepsTheResult) {
    std::string path = "Banners/00_placeholder";
    size_t mainBefore = BannerCache::MainThreadDecodes();
    size_t workerBefore = BannerCache::WorkerDecodes();
    EXPECT_EQ(BannerCache::Find(path), nullptr);
    BannerCache::Request(path);
    BannerCache::Request(path);  // asked twice, decoded once
    BannerCache::WaitIdle();
    SpritePtr banner = BannerCache::Find(path);
    ASSERT_NE(banner, nullptr);
    EXPECT_GT(banner->Width(), 0);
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
