// Records, their keys, catalogue links, change flags and user tags.

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "profile/Profile.h"
#include "tests/profile/ProfileTestData.h"

using namespace steplog;
using namespace steplog::testing;

namespace {

// Each test gets a new profile, detached from the catalogue until the test calls LinkCharts. The
// two charts are S-18 of track T1 in two mixes, which is why their records have a shared record in
// common.
class RecordsTest : public ::testing::Test {
protected:
    Tracklist& tracklist = InstallCatalogue();
    // The folder need not exist because these tests work on records in memory and neither load nor
    // save.
    Profile profile{tracklist, "P", "/nonexistent"};
    Chart& primeS18 = ChartOf(tracklist, "T1", "Prime", "S-18");
    Chart& xxS18 = ChartOf(tracklist, "T1", "XX", "S-18");
};

}  // namespace

TEST_F(RecordsTest, OneSharedRecordPerChartAcrossMixes) {
    profile.LinkCharts(true);
    ChartProfile& prime = profile.GetOrCreateProfile(primeS18);
    ChartProfile& xx = profile.GetOrCreateProfile(xxS18);
    EXPECT_NE(&prime, &xx);
    EXPECT_EQ(prime.sharedChartProfile(), xx.sharedChartProfile());
    EXPECT_EQ(&profile.GetOrCreateProfile(primeS18), &prime);
    EXPECT_EQ(primeS18.mixProfile, &prime);
    EXPECT_EQ(primeS18.shared->profile, prime.sharedChartProfile());
    EXPECT_EQ(primeS18.track()->profile, profile.FindTrackProfile("T1"));
    EXPECT_EQ(prime.SaveKey(), "Prime:S-18");
    EXPECT_EQ(prime.sharedChartProfile()->lastChangedFromMixT, Tracklist::MixByID("Prime"));

    // Unlinking clears the pointers at all three levels, mix chart, shared chart and track, so the
    // catalogue keeps none into a profile that is no longer linked.
    profile.LinkCharts(false);
    EXPECT_EQ(primeS18.mixProfile, nullptr);
    EXPECT_EQ(primeS18.shared->profile, nullptr);
    EXPECT_EQ(primeS18.track()->profile, nullptr);
}

TEST_F(RecordsTest, AnUnlinkedProfileLeavesTheCatalogueAlone) {
    profile.GetOrCreateProfile(primeS18);
    EXPECT_EQ(primeS18.mixProfile, nullptr);
    EXPECT_EQ(primeS18.shared->profile, nullptr);
}

TEST_F(RecordsTest, TrackKeysResolveAlternativeIDs) {
    // No record is created beforehand, so the lookup itself has to supply one, and it belongs to
    // the track's present ID: a key saved as OLD1 ends in the record of T1.
    TrackProfile* byOldID = profile.TrackProfileForKey("OLD1");
    EXPECT_NE(byOldID, nullptr);
    EXPECT_EQ(byOldID, profile.FindTrackProfile("T1"));
    LogCapture log;
    EXPECT_EQ(profile.TrackProfileForKey("nope"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Track ID 'nope' not found"));
}

TEST_F(RecordsTest, ChartKeys) {
    TrackProfile& track = profile.GetOrCreateTrackProfile(*tracklist.FindTrack("T1"));
    EXPECT_EQ(track.FindChartByKey("Prime:D-20"), &ChartOf(tracklist, "T1", "Prime", "D-20"));
    LogCapture log;
    // Two kinds of failure with different messages: a key without exactly one colon is malformed,
    // while one that splits into mix and chart but matches nothing in the track is reported with
    // the track's title.
    const struct {
        const char* key;
        const char* message;
    } bad[] = {
        {"Prime:S:18", "Chart key 'Prime:S:18' is invalid"},  // two colons
        {"PrimeS-18", "Chart key 'PrimeS-18' is invalid"},    // no colon
        {"Prime:S-99", "Chart can't be found for 'Alpha' by key 'Prime:S-99'"},
        {"1st:S-18", "Chart can't be found for 'Alpha' by key '1st:S-18'"},
    };
    for (const auto& c : bad) {
        EXPECT_EQ(track.FindChartByKey(c.key), nullptr) << c.key;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << c.key;
    }
}

TEST_F(RecordsTest, ChangeFlagsPropagateUpward) {
    ChartProfile& chart = profile.GetOrCreateProfile(primeS18);
    SharedChartProfile& shared = *chart.sharedChartProfile();
    TrackProfile& track = *shared.trackProfile();
    EXPECT_FALSE(profile.shouldSave());
    LogCapture log;
    // One call marks the mix chart, its shared record, the track and the profile, yet the details
    // flags stay clear, so changed results and changed details can be told apart.
    chart.SetChangedResults(true);
    EXPECT_TRUE(chart.changedResults());
    EXPECT_FALSE(chart.changedDetails());
    EXPECT_TRUE(shared.changed());
    EXPECT_FALSE(shared.changedDetails());
    EXPECT_TRUE(track.changed());
    EXPECT_TRUE(profile.shouldSave());
    EXPECT_TRUE(log.Contains("Results profile for Alpha  S-18 should be saved"));
    EXPECT_TRUE(log.Contains("Profile for Alpha  S-18 should be saved"));
    EXPECT_TRUE(log.Contains("shouldSaveProfile = True"));
    chart.SetChangedResults(false);  // clearing does nothing
    EXPECT_TRUE(chart.changedResults());
}

TEST_F(RecordsTest, ResultsListsAndLastResult) {
    ChartProfile& prime = profile.GetOrCreateProfile(primeS18);
    ChartProfile& xx = profile.GetOrCreateProfile(xxS18);
    SharedChartProfile& shared = *prime.sharedChartProfile();
    EXPECT_EQ(shared.lastResultMark(), ResultMark::None);
    EXPECT_FALSE(shared.lastTimePlayed());
    auto add = [](ChartProfile& c, const char* date, ResultMark mark) -> Result& {
        auto r = std::make_unique<Result>(c);
        r->SetDate(At(date));
        r->SetMark(mark);
        return c.AddResult(std::move(r));
    };
    // With the later date entered first, order of entry and order of date disagree: the last
    // result is the Bad one of 01.01.20 until the rebuild, then the Good one of 02.01.20.
    add(xx, "02.01.20 10:00", ResultMark::Good);
    Result& older = add(prime, "01.01.20 10:00", ResultMark::Bad);
    EXPECT_EQ(shared.lastResult(), &older);  // appended: the last entered
    shared.RebuildAllResults();              // as after loading: by date
    EXPECT_EQ(shared.lastResultMark(), ResultMark::Good);
    EXPECT_EQ(*shared.lastTimePlayed(), At("02.01.20 10:00"));
    // Removing through the mix record also takes the result out of the shared list without another
    // rebuild, leaving the one from XX.
    EXPECT_TRUE(prime.RemoveResult(older));
    EXPECT_EQ(shared.allResults().size(), 1u);
    EXPECT_TRUE(prime.mixResults().empty());
}

TEST_F(RecordsTest, DefaultTagsInOrder) {
    profile.CreateDefaultTags();
    ASSERT_NE(profile.FindTag("IPF-2019.male"), nullptr);
    EXPECT_EQ(profile.FindTag("IPF-2019.male")->order, Tag::kCatalogueOrder);
    // The number of spaces after the point grows with the level, from one at level 0 to six at
    // level 5, and the comparison is exact, so a change in spacing fails.
    const char* attitudeTags[][2] = {{"_L0", "0. Piece of cake"}, {"_L1", "1.  Warm-up"},
                                     {"_L2", "2.   Light"},       {"_L3", "3.    Medium"},
                                     {"_L4", "4.     Heavy"},     {"_L5", "5.      Extreme"}};
    for (auto& t : attitudeTags) {
        Tag* tag = profile.FindTag(t[0]);
        ASSERT_NE(tag, nullptr) << t[0];
        EXPECT_EQ(tag->descr, t[1]);
        EXPECT_EQ(tag->order, Tag::kAttitudeOrder);
    }
    // An existing tag keeps its order and description.
    EXPECT_EQ(profile.FindOrCreateTag(100, "_L0", "other").descr, "0. Piece of cake");
    // Without a description the name serves as one.
    EXPECT_EQ(profile.FindOrCreateTag(100, "fresh").descr, "fresh");
}

TEST_F(RecordsTest, NotesTagsWithPrefixesAndAttitude) {
    SharedChartProfile& shared = profile.GetOrCreateSharedProfile(ChartOf(tracklist, "T1", "Prime", "D-20"));
    shared.notes = "word #stamina.long, #fun";
    shared.SetAttitude(Attitude::L2);
    shared.ParseNotesTags();
    std::vector<std::string> names;
    for (Tag* tag : shared.userTags) names.push_back(tag->name);
    // A prefix that ends before a point comes ahead of its full tag, the comma ends a tag, and the
    // attitude adds its own tag last.
    EXPECT_EQ(names, (std::vector<std::string>{"stamina", "stamina.long", "fun", "_L2"}));
    for (Tag* tag : shared.userTags) EXPECT_EQ(tag->counter, 1) << tag->name;

    // Parsing again keeps the counters; an empty part still counts as a prefix.
    shared.notes = "#a..b";
    shared.SetAttitude(Attitude::Undefined);
    shared.ParseNotesTags();
    names.clear();
    for (Tag* tag : shared.userTags) names.push_back(tag->name);
    // In a..b the two points end the prefixes "a" and "a.", and the whole tag follows; _L2 is gone
    // because the attitude is now undefined.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a.", "a..b"}));
    EXPECT_EQ(profile.FindTag("fun")->counter, 0);
}

TEST_F(RecordsTest, CatalogueTagsCountAndUnusedTagsStopBeingRequired) {
    SharedChartProfile& shared = profile.GetOrCreateSharedProfile(primeS18);  // catalogue tag IPF-2019.male
    shared.notes = "#solo";
    shared.ParseNotesTags();
    // The catalogue's tag is split at the point like one from the notes, so both its prefix and
    // its full name count the chart.
    EXPECT_EQ(profile.FindTag("IPF-2019")->counter, 1);
    EXPECT_EQ(profile.FindTag("IPF-2019.male")->counter, 1);
    Tag& solo = *profile.FindTag("solo");
    profile.workoutFilter.RequireTag(solo, true);
    ASSERT_TRUE(profile.workoutFilter.TagIsRequired(solo));
    shared.notes = "";
    shared.ParseNotesTags();
    EXPECT_EQ(solo.counter, 0);
    // Reaching a count of zero also withdraws the requirement, so the filter does not go on asking
    // for a tag that is no longer in use.
    EXPECT_FALSE(profile.workoutFilter.TagIsRequired(solo));
}
