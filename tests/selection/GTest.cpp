// The tag-count shortcuts read the current profile of the profiles manager.

#include <gtest/gtest.h>

#include "profile/Profiles.h"
#include "selection/G.h"
#include "tests/selection/SelectionFixture.h"

namespace steplog::testing {
namespace {

// Installs a new manager over an emptied folder, so no profile is current. The calls must then
// answer null or false instead of following a null profile.
TEST(G, NothingPassesWithoutACurrentProfile) {
    Tracklist& tracklist = SelectionTracklist();
    auto storage = std::filesystem::temp_directory_path() / "steplog-selection-g-empty";
    // A folder left by an earlier run could otherwise bring stored profiles into the test.
    std::filesystem::remove_all(storage);
    Profiles::ReplaceInstance(std::make_unique<Profiles>(tracklist, storage));
    EXPECT_EQ(G::Profile(), nullptr);
    EXPECT_FALSE(G::TrackMixAndDurationOk(*tracklist.FindTrack("B")));
    EXPECT_EQ(G::MixCharts(*tracklist.FindTrack("B")), nullptr);
}

TEST(G, ShortcutsFollowTheCurrentWorkoutFilter) {
    Tracklist& tracklist = SelectionTracklist();
    auto storage = std::filesystem::temp_directory_path() / "steplog-selection-g";
    std::filesystem::remove_all(storage);
    Profiles& profiles = Profiles::ReplaceInstance(std::make_unique<Profiles>(tracklist, storage));
    Profile* profile = profiles.GetOrCreateProfile("Tagger");
    ASSERT_NE(profile, nullptr);
    // Creating a profile is not relied on to make it current; the switch is made explicitly before
    // anything reads it.
    profiles.SwitchTo(*profile);
    ASSERT_EQ(G::Profile(), profile);
    EXPECT_EQ(G::tracks().size(), 6u);

    Track& b = *tracklist.FindTrack("B");
    EXPECT_TRUE(G::TrackMixAndDurationOk(b));
    EXPECT_FALSE(G::TrackMixAndDurationOk(*tracklist.FindTrack("D")));  // regional
    profile->workoutFilter.durationT = 2;
    EXPECT_FALSE(G::TrackMixAndDurationOk(b));
    // The duration setting that has just rejected the track does not affect its chart list, which
    // still holds both charts.
    ASSERT_NE(G::MixCharts(b), nullptr);
    EXPECT_EQ(G::MixCharts(b)->size(), 2u);

    Chart& chart = *b.FindChart("XX", "S-18");
    profile->workoutFilter.SetModeID("Double");
    EXPECT_FALSE(G::ChartModeOk(chart));
    profile->workoutFilter.SetModeID("Single");
    EXPECT_TRUE(G::ChartModeOk(chart));

    Tag& tag = profile->FindOrCreateTag(100, "drill", "drill");
    EXPECT_FALSE(G::ChartHasTag(chart, tag));  // no record yet
    profile->GetOrCreateSharedProfile(chart).userTags.push_back(&tag);
    EXPECT_TRUE(G::ChartHasTag(chart, tag));
    // The catalogue is obtained by reference and used by other tests too, so the profile's links
    // to its charts are taken off at the end.
    profile->LinkCharts(false);
}

}  // namespace
}  // namespace steplog::testing
