/*
 * Checks that a snapshot of a chart record notices later edits, flags the parts that changed and
 * raises the change notification. The snapshot is taken before the edit, and each SaveIfNeeded
 * call becomes the base for the next, so a repeated call without an edit raises nothing.
 */
#include <gtest/gtest.h>

#include "profile/ChartRecordSnapshot.h"
#include "profile/Notifications.h"
#include "profile/Profiles.h"
#include "tests/profile/ProfileTestData.h"

using namespace steplog;
using namespace steplog::testing;

namespace {

class ChartRecordSnapshotTest : public ::testing::Test {
protected:
    Tracklist& tracklist = InstallCatalogue();
    TempDir dir;
    FixedNow clock{DateTime{2019, 3, 5, 14, 7, 23}};
    Profiles profiles{tracklist, dir.path() / "Profiles"};
    Profile& profile = *profiles.CreateNewProfile("P");
    int notified = 0;
    // The event is static and outlives the fixture, while the listener captures `this`; TearDown
    // must remove it by this id.
    Event<>::Id listener = Notifications::onChartRecordChanged.Add([this] { ++notified; });

    void SetUp() override { profiles.SwitchTo(profile); }
    void TearDown() override { Notifications::onChartRecordChanged.Remove(listener); }
};

}  // namespace

TEST_F(ChartRecordSnapshotTest, NoChangeSavesNothing) {
    ChartProfile& record = profile.GetOrCreateProfile(ChartOf(tracklist, "T1", "Prime", "S-18"));
    ChartRecordSnapshot snapshot(record);
    // True also when there was nothing to save; the counter and the flags tell the two cases
    // apart.
    EXPECT_TRUE(snapshot.SaveIfNeeded());
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(profile.shouldSave());
    EXPECT_FALSE(record.sharedChartProfile()->changed());
}

TEST_F(ChartRecordSnapshotTest, ChangesAreFlaggedWhereTheyHappened) {
    Chart& xx = ChartOf(tracklist, "T1", "XX", "S-18");
    ChartProfile& prime = profile.GetOrCreateProfile(ChartOf(tracklist, "T1", "Prime", "S-18"));
    ChartProfile& record = profile.GetOrCreateProfile(xx);
    SharedChartProfile& shared = *record.sharedChartProfile();
    // The Prime record was created first, so the shared record starts out under Prime. This makes
    // the later move to XX visible.
    ASSERT_EQ(shared.lastChangedFromMixT, Tracklist::MixByID("Prime"));
    ChartRecordSnapshot snapshot(record);

    shared.lastTimeRolled = DateTime::Now();  // a random pick changes only the roll date
    EXPECT_TRUE(snapshot.SaveIfNeeded());
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(shared.changedDetails());
    EXPECT_EQ(shared.lastChangedFromMixT, xx.mixT);  // saved under the chart it was changed from
    EXPECT_FALSE(record.changedResults());
    EXPECT_FALSE(prime.changedResults());

    auto result = std::make_unique<Result>(record);
    result->SetDate(DateTime::Now());
    result->SetMark(ResultMark::Good);
    // Date and mark are set before the record takes ownership of the result.
    record.AddResult(std::move(result));
    EXPECT_TRUE(snapshot.SaveIfNeeded());
    EXPECT_TRUE(record.changedResults());
    EXPECT_FALSE(prime.changedResults());
    EXPECT_FALSE(record.changedDetails());
    EXPECT_EQ(notified, 2);
    EXPECT_TRUE(snapshot.SaveIfNeeded());  // nothing new
    EXPECT_EQ(notified, 2);
}
