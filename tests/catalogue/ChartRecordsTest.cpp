// The chart values that read the linked profile's records.

#include <gtest/gtest.h>

#include "catalogue/Tracklist.h"
#include "profile/ChartProfile.h"
#include "profile/Enums.h"
#include "profile/Profile.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "tests/catalogue/TracklistTestData.h"

namespace steplog {
namespace {

// Each test gets its own fixture object, and with it a freshly loaded catalogue, so records linked
// in one test cannot reach another. tl must stay declared above the two references: members are
// initialised in order, and both refer to charts inside the catalogue tl owns.
class ChartRecords : public ::testing::Test {
protected:
    std::unique_ptr<Tracklist> tl = testing::LoadTracks(R"(
        "T": {"channel": "Original", "Prime": {"1": {"text": "S-17", "unlockDescr": "Clear 30 stages", "unlockVer": "2.00"},
                                               "2": "D-9"}})");
    // Mix 23 is Prime, whose versions are 1.00, 1.50 and 2.00. The locked chart's unlockVer "2.00"
    // is therefore version index 2, and indexes 0 and 1 come before it.
    Chart& locked = tl->FindTrack("T")->ChartsInMix(23)->at(0);
    Chart& plain = tl->FindTrack("T")->ChartsInMix(23)->at(1);
};

TEST_F(ChartRecords, WithoutARecordAChartIsUntouched) {
    EXPECT_EQ(plain.lastTimePlayed(), std::nullopt);
    EXPECT_EQ(plain.lastTimeRolled(), std::nullopt);
    EXPECT_EQ(plain.lastResultMark(), ResultMark::None);
    EXPECT_EQ(plain.lastResult(), nullptr);
    EXPECT_FALSE(plain.isBanned());
    EXPECT_EQ(plain.attitude(), Attitude::Undefined);
    EXPECT_EQ(plain.realLevel(), 9);
    EXPECT_FALSE(plain.IsLocked({23, 0, false}));
    EXPECT_TRUE(locked.IsLocked({23, 1, false}));
    EXPECT_FALSE(locked.IsLocked({23, 2, false}));  // unlocked on the arcade from that version
    EXPECT_FALSE(locked.WasUnlocked({23, 1, false}));
}

TEST_F(ChartRecords, RecordsDecideLevelBanAndUnlocks) {
    Profile profile(*tl, "P", "/nonexistent");
    profile.LinkCharts(true);
    ChartProfile& record = profile.GetOrCreateProfile(locked);
    ASSERT_EQ(locked.mixProfile, &record);
    SharedChartProfile& shared = *locked.sharedProfile();
    EXPECT_EQ(locked.realLevel(), 17);  // no estimate yet
    shared.estimatedLevel = 0;
    EXPECT_EQ(locked.realLevel(), 17);  // 0 is no estimate
    shared.estimatedLevel = 19;
    EXPECT_EQ(locked.realLevel(), 19);
    shared.SetPriority(ChartPriority::Ban);
    EXPECT_TRUE(locked.isBanned());
    shared.SetAttitude(Attitude::L3);
    EXPECT_EQ(locked.attitude(), Attitude::L3);
    shared.lastTimeRolled = DateTime{2024, 5, 1, 10, 0, 0};
    EXPECT_EQ(locked.lastTimeRolled(), shared.lastTimeRolled);

    // The two answers are separate: on an offline machine the chart is locked although WasUnlocked
    // stays true. At version index 2 WasUnlocked is false despite the player's unlock, because the
    // chart needs none there.
    const struct {
        bool unlocked;
        MixSelection selection;
        bool isLocked, wasUnlocked;
    } cases[] = {
        {false, {23, 1, false}, true, false},
        {true, {23, 1, false}, false, true},   // the player unlocked it
        {true, {23, 1, true}, true, true},     // an offline machine ignores the player's unlock
        {true, {23, 2, false}, false, false},  // no longer locked on the arcade
    };
    for (const auto& c : cases) {
        // The rows share one record, so each sets the unlock state it needs before asking.
        record.SetUnlockedQuietly(c.unlocked);
        EXPECT_EQ(locked.IsLocked(c.selection), c.isLocked)
            << c.unlocked << c.selection.mixVersionIndex << c.selection.isOffline;
        EXPECT_EQ(locked.WasUnlocked(c.selection), c.wasUnlocked)
            << c.unlocked << c.selection.mixVersionIndex;
    }
    // The profile is a local and dies before the fixture's catalogue, so its charts are unlinked
    // while the records they point to still exist.
    profile.LinkCharts(false);
}

}  // namespace
}  // namespace steplog
