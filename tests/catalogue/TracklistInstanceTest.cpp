// The process-wide catalogue; its own test program, because the first Instance() loads it once.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "catalogue/Tracklist.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "selection/ArcadeTrackOrder.h"

namespace steplog {
namespace {

TEST(TracklistInstance, FirstAccessSetsUpTheArcadeOrderThenLoadsThePackagedFile) {
    auto root = std::filesystem::temp_directory_path() / "steplog-catalogue-instance";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "resources");
    std::filesystem::create_directories(root / "data");
    std::ofstream(root / "resources" / "Tracklist.json")
        << R"({"mixes": {"XX": {"versions": ["1.00"]}}, "tracklist": {"only": {"channel": "Original", "XX": {"1": "S-1"}}}})";
    SetResourcesDirectory(root / "resources");
    SetDataDirectory(root / "data");

    int raised = 0;
    size_t tracksSeenWhileLoading = 99;
    bool groupsBuiltWhileLoading = false;
    EXPECT_FALSE(ArcadeTrackOrder::mixesGroupsBuilt());
    Tracklist::OnLoading().Add([&] {
        ++raised;
        // The arcade order listens first: its groups are there before the file is read.
        groupsBuiltWhileLoading = ArcadeTrackOrder::mixesGroupsBuilt();
        // The empty catalogue is already the instance: no second load, no recursion.
        tracksSeenWhileLoading = Tracklist::Instance().tracks().size();
    });
    LogCapture log;
    // Asked for by several threads at once (the app reads it on a thread while the window is
    // made): read once, and every thread gets the whole catalogue.
    std::array<Tracklist*, 4> seen{};
    std::array<size_t, 4> tracksSeen{};
    {
        std::vector<std::jthread> askers;
        for (size_t i = 0; i < seen.size(); ++i)
            askers.emplace_back([&, i] {
                seen[i] = &Tracklist::Instance();
                tracksSeen[i] = seen[i]->tracks().size();
            });
    }
    Tracklist& tl = Tracklist::Instance();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], &tl);
        EXPECT_EQ(tracksSeen[i], 1u);
    }
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "listed twice"));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(tracksSeenWhileLoading, 0u);
    EXPECT_TRUE(groupsBuiltWhileLoading);
    EXPECT_EQ(ArcadeTrackOrder::mixesGroups().at(Tracklist::MixByID("XX"))[0], 1);
    EXPECT_EQ(tl.tracks().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Loaded 1 tracks in "));
    EXPECT_EQ(&Tracklist::Instance(), &tl);
    EXPECT_EQ(raised, 1);

    SetResourcesDirectory(std::nullopt);
    SetDataDirectory(std::nullopt);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace steplog
