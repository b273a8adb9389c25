/*
 * Checks where an arcade machine would show a chart, given as the folder's label, the chart's
 * place in it and the number of entries. Most tests take charts from the fixture's small tracklist
 * and ask ArcadeTrackOrder for such a location. The lookups also depend on profile->mixFilter,
 * which is not passed to them, so a test has to set the mix or version before it asks. The last
 * two tests check the track ordering itself on tracks built by hand.
 */
#include <gtest/gtest.h>

#include "selection/ArcadeTrackOrder.h"
#include "tests/selection/SelectionFixture.h"

namespace steplog::testing {
namespace {

std::vector<int> Groups(std::string_view mixID) {
    return ArcadeTrackOrder::mixesGroups().at(Tracklist::MixByID(mixID));
}

TEST(ArcadeTrackOrderGroups, SplitListsGiveTheFolderGroups) {
    ArcadeTrackOrder::InitMixesGroups();  // again: changes nothing
    //                      1st .. Perfect | Extra .. Prex3 | Exceed..Zero | NX..NXA | Fiesta..Fiesta2 | Prime
    //                      | Prime2 | XX
    EXPECT_EQ(Groups("XX"), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2,
                                              2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 7, 8}));
    EXPECT_EQ(Groups("Prime2"), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2,
                                                  2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 7, 8, 0}));
    // Each list has 26 numbers, one for each mix from the oldest on, and 0 marks mixes newer than
    // the one asked for. XX has no zeros, Prime2 has one and Fiesta five, right after Fiesta's own
    // group 7.
    EXPECT_EQ(Groups("Fiesta"), (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3,
                                                  4, 4, 4, 4, 5, 5, 6, 7, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ArcadeTrackOrder::mixesGroups().size(), 6u);
}

class ArcadeTrackOrderTest : public SelectionTest {
protected:
    // Builds a track outside the tracklist, owned by the caller, with a single header that carries
    // the channel.
    static std::unique_ptr<Track> MakeTrack(std::string sortingID, int fromMixT, int channelT) {
        auto track = std::make_unique<Track>();
        track->sortingID = std::move(sortingID);
        track->fromMixT = fromMixT;
        track->headers.push_back(TrackHeader{0, 0, "", channelT, "banner"});
        return track;
    }
};

TEST_F(ArcadeTrackOrderTest, RemixTracksSitInTheDurationFolderEvenOnXX) {
    Chart& remix = C("C", "S-18");
    // The middle argument picks the kind of folder: 0 gives the main one, here by duration, and 1
    // the mix folder.
    EXPECT_EQ(ArcadeTrackOrder::GetChartOrder("XX", 0, remix), (ArcadeLocation{"Remix", 1, 1}));
    EXPECT_EQ(ArcadeTrackOrder::GetChartOrder("XX", 1, remix).label, "XX");
}

TEST_F(ArcadeTrackOrderTest, XXModeLevelFoldersCountTheRandomEntry) {
    // Single 18 on XX: A (K-Pop) first, then the Original tracks newest first mix first: F, E, B.
    // C is a remix and D regional; the random entry adds one to place and total.
    EXPECT_EQ(ArcadeTrackOrder::GetChartOrder("XX", 0, C("B", "S-18")), (ArcadeLocation{"S 18", 5, 5}));
    // Four charts count, in the order A, F, E, B. The random entry moves each down by one, so A is
    // 2 of 5 and B is 5 of 5.
    EXPECT_EQ(ArcadeTrackOrder::GetChartOrder("XX", 0, C("A", "S-18")), (ArcadeLocation{"S 18", 2, 5}));
    EXPECT_EQ(ArcadeTrackOrder::GetChartOrder("XX", 0, C("F", "D-24")), (ArcadeLocation{"D 24+", 2, 2}));
    // With false the random entry is left out: A's D-18 is first and F's second, so F is 2 of 2
    // and not 3 of 3.
    EXPECT_EQ(ArcadeTrackOrder::GetTypeLevelOrder(C("F", "D-18"), false), (ArcadeLocation{"D 18", 2, 2}));
}

TEST_F(ArcadeTrackOrderTest, LockedChartsOfOtherTracksDoNotCount) {
    // Level 24 and up share a folder; F's D-24 is unlocked from version 1.50.
    EXPECT_EQ(ArcadeTrackOrder::GetLevelOrder(C("A", "S-25")), (ArcadeLocation{"lvl 24+", 1, 2}));
    // Version index 0 locks both charts of the folder. Each lookup then counts only the chart it
    // was asked about, giving 1 of 1 where A's was 1 of 2.
    profile->mixFilter.mixVersionIndex = 0;
    EXPECT_EQ(ArcadeTrackOrder::GetLevelOrder(C("A", "S-25")), (ArcadeLocation{"lvl 24+", 1, 1}));
    // The located chart counts for its own track even while locked; A's S-25 stays locked.
    EXPECT_EQ(ArcadeTrackOrder::GetLevelOrder(C("F", "D-24")), (ArcadeLocation{"lvl 24+", 1, 1}));
}

TEST_F(ArcadeTrackOrderTest, PrimeUsesLevelFoldersAndOtherMixesChannels) {
    profile->mixFilter.SetMixID("Prime");
    EXPECT_EQ(ArcadeTrackOrder::GetChartOrder("Prime", 0, C("A", "D-18", "Prime")),
              (ArcadeLocation{"lvl 18", 1, 1}));
    profile->mixFilter.SetMixID("Fiesta2");
    // The third argument of C takes the chart as that mix lists it; here the main folder is the
    // channel.
    EXPECT_EQ(ArcadeTrackOrder::GetChartOrder("Fiesta2", 0, C("F", "S-18", "Fiesta2")),
              (ArcadeLocation{"Original", 1, 1}));
    EXPECT_EQ(ArcadeTrackOrder::GetChartOrder("Fiesta2", 1, C("F", "S-18", "Fiesta2")),
              (ArcadeLocation{"Fiesta2", 1, 1}));
}

TEST_F(ArcadeTrackOrderTest, MixFolderGroupsOlderMixes) {
    // On XX, NX (B) and Fiesta (E) are in different groups; Fiesta and Fiesta2 (F) share group 5.
    EXPECT_EQ(ArcadeTrackOrder::GetMixOrder(C("E", "S-18")), (ArcadeLocation{"Fiesta", 2, 2}));
    EXPECT_EQ(ArcadeTrackOrder::GetMixOrder(C("F", "S-18")), (ArcadeLocation{"Fiesta2", 1, 2}));
    EXPECT_EQ(ArcadeTrackOrder::GetMixOrder(C("B", "S-18")), (ArcadeLocation{"NX", 1, 1}));
}

TEST_F(ArcadeTrackOrderTest, NewTunesFirstExceptOnXX) {
    const int fiesta = Tracklist::MixByID("Fiesta");
    const int xx = Tracklist::MixByID("XX");
    auto fresh = MakeTrack("1501", fiesta, Tracklist::xrossT);
    auto old = MakeTrack("1502", fiesta - 3, Tracklist::originalT);
    // Lower numbers sort first. A track that is new in the given mix gets -1 and so precedes the
    // channels, here original with 1.
    EXPECT_EQ(ArcadeTrackOrder::TrackChannelSortOrder(*fresh, fiesta), -1);
    EXPECT_EQ(ArcadeTrackOrder::TrackChannelSortOrder(*old, fiesta), 1);
    EXPECT_LT(ArcadeTrackOrder::CompareTracksSortOrder(*fresh, *old, fiesta), 0);
    auto xxFresh = MakeTrack("1501", xx, Tracklist::xrossT);
    // On XX a new track keeps its channel's number, so this one sorts behind K-Pop, which has 0.
    EXPECT_EQ(ArcadeTrackOrder::TrackChannelSortOrder(*xxFresh, xx), 4);
    EXPECT_EQ(ArcadeTrackOrder::TrackChannelSortOrder(*MakeTrack("1", xx, Tracklist::kpopT), xx), 0);
}

TEST_F(ArcadeTrackOrderTest, WithinAChannelNewerMixThenPrefixDescendingThenID) {
    // The comparisons are made for Prime, which is newer than both first mixes, so none of these
    // tracks counts as a new tune.
    const int prime = Tracklist::MixByID("Prime");
    const int fiesta = Tracklist::MixByID("Fiesta");
    const int fiesta2 = Tracklist::MixByID("Fiesta2");
    auto newer = MakeTrack("0001", fiesta2, Tracklist::originalT);
    auto a1501 = MakeTrack("1501", fiesta, Tracklist::originalT);
    auto a1502 = MakeTrack("1502", fiesta, Tracklist::originalT);
    auto a1603 = MakeTrack("1603", fiesta, Tracklist::originalT);
    // The first mix outweighs the ID: "00" is the lowest prefix here, yet the Fiesta2 track goes
    // first.
    EXPECT_LT(ArcadeTrackOrder::CompareTracksSortOrder(*newer, *a1603, prime), 0);
    EXPECT_LT(ArcadeTrackOrder::CompareTracksSortOrder(*a1603, *a1501, prime), 0);  // "16" before "15"
    EXPECT_LT(ArcadeTrackOrder::CompareTracksSortOrder(*a1501, *a1502, prime), 0);
    EXPECT_EQ(ArcadeTrackOrder::CompareTracksSortOrder(*a1501, *a1501, prime), 0);
    EXPECT_EQ(ArcadeTrackOrder::TrackIDGroup(*a1603), "16");
}

}  // namespace
}  // namespace steplog::testing
