/*
 * Checks how the profile's filters are read from JSON and written back. The round-trip tests parse
 * a text with Parse, hand the result to a filter's JLoad by pointer, then compare JSaved,
 * flattened by Compact, with the expected text, so key order and left-out keys count as much as
 * the values. Other tests load unknown or ill-typed values and look at the resulting defaults and
 * the captured log. One test sends all five filters through a whole profile document into a second
 * profile.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "selection/AttitudeFilter.h"
#include "selection/GoalFilter.h"
#include "selection/MixFilter.h"
#include "selection/SearchByNameTrackFilter.h"
#include "selection/WorkoutFilter.h"
#include "tests/selection/SelectionFixture.h"

namespace steplog::testing {
namespace {

// A failed read is reported with the text and the parser's error but does not stop the test: the
// caller goes on with a default Json.
Json Parse(std::string_view text) {
    auto read = ReadJson(text);
    EXPECT_TRUE(read) << text << ": " << read.error;
    return read.value.value_or(Json());
}

std::string Compact(const Json& json) {
    return WriteJson(json, JsonStyle::Compact);
}

class FilterJson : public SelectionTest {};

TEST_F(FilterJson, DefaultFiltersWriteOnlyWhatIsAlwaysWritten) {
    // With nothing excluded the key is still written, as null rather than as an empty array.
    EXPECT_EQ(Compact(profile->mixFilter.JSaved()), R"({"mix":"XX","excludedMixes":null})");
    EXPECT_EQ(Compact(profile->workoutFilter.JSaved()), "{}");
    EXPECT_EQ(Compact(profile->attitudeFilter.JSaved()), "{}");
    EXPECT_EQ(Compact(profile->searchByNameFilter.JSaved()), "{}");
    EXPECT_EQ(Compact(profile->goalFilter.JSaved()), R"({"goal":"GetS"})");
}

TEST_F(FilterJson, RoundTripsKeepEveryStoredSetting) {
    profile->allowTags = true;
    // Both tags must exist before the load, because JLoad drops tag names the profile does not
    // know.
    profile->FindOrCreateTag(100, "warm", "warm");
    profile->FindOrCreateTag(100, "warm.up", "warm.up");
    const struct {
        TrackFilter* filter;
        const char* json;
    } cases[] = {
        {&profile->workoutFilter,
         R"({"duration":"Remix","mode":"Double","lowerLevel":10,"upperLevel":15,"requiredTags":["warm.up","warm"]})"},
        {&profile->attitudeFilter, R"({"mode":"Single","lowerLevel":3,"upperLevel":3,"attitude":"L3"})"},
        {&profile->goalFilter, R"({"duration":"Full","lowerLevel":20,"upperLevel":22,"goal":"Get15mpb"})"},
        {&profile->searchByNameFilter, R"({"duration":"Short","text":"al be"})"},
        // Only an upper level: each end is written on its own.
        {&profile->goalFilter, R"({"upperLevel":7,"goal":"GetS"})"},
    };
    for (const auto& c : cases) {
        Json in = Parse(c.json);
        // goalFilter is loaded twice, so its second row also proves that missing keys go back to
        // their defaults: the "Full" and the lower level 20 of the earlier row must be gone for
        // the output to match.
        c.filter->JLoad(&in);
        EXPECT_EQ(Compact(c.filter->JSaved()), c.json);
    }
    // The blank is kept in the saved text but cut from the processed one: "al be" is written back
    // as typed and becomes "albe" here.
    EXPECT_EQ(profile->searchByNameFilter.processedText(), "albe");
}

TEST_F(FilterJson, MixFilterRoundTripAndFlags) {
    Json in = Parse(R"({"mix":"Prime","excludedMixes":["NX","Fiesta"],"useChartLevelEstimations":false,
                        "useChartPriorities":false})");
    MixFilter& mix = profile->mixFilter;
    mix.JLoad(&in);
    EXPECT_EQ(mix.mixID(), "Prime");
    EXPECT_EQ(mix.mixVersionIndex, 1);  // Prime has two versions
    EXPECT_FALSE(mix.MixIsIncluded("NX"));
    // This list puts Fiesta before NX while the saved array has NX first, so the two orders must
    // not be mixed up.
    EXPECT_EQ(mix.ExcludedMixesTextList(), "Fiesta, NX");
    // The saved text holds no version index; loading the mix name sets it again.
    EXPECT_EQ(
        Compact(mix.JSaved()),
        R"({"mix":"Prime","excludedMixes":["NX","Fiesta"],"useChartLevelEstimations":false,"useChartPriorities":false})");

    // Reading again includes every mix first; a non-array excludes nothing.
    Json again = Parse(R"({"mix":"XX","excludedMixes":"NX"})");
    mix.JLoad(&again);
    EXPECT_EQ(mix.ExcludedMixesTextList(), "");
    // The flag's key is absent from the second document, so it returns from false to true.
    EXPECT_TRUE(mix.useChartLevelEstimations);
    EXPECT_EQ(mix.mixVersionIndex, 2);
}

TEST_F(FilterJson, AbsentMixObjectChangesNothing) {
    MixFilter& mix = profile->mixFilter;
    mix.SetMixID("Prime");
    mix.ExcludeMix("NX");
    // A null pointer means there is no mix object at all and keeps every setting, unlike an object
    // with missing keys, which resets the flags.
    mix.JLoad(nullptr);
    EXPECT_EQ(mix.mixID(), "Prime");
    EXPECT_FALSE(mix.MixIsIncluded("NX"));
}

TEST_F(FilterJson, UnknownMixNamesAreLoggedAndIgnored) {
    LogCapture log;
    Json in = Parse(R"({"mix":"Nope","excludedMixes":["NX","Later"]})");
    profile->mixFilter.JLoad(&in);
    EXPECT_EQ(profile->mixFilter.mixID(), "XX");
    // One unknown name does not spoil the array: "Later" is dropped and "NX" stays excluded.
    EXPECT_EQ(profile->mixFilter.ExcludedMixesTextList(), "NX");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nope"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Later"));
}

TEST_F(FilterJson, BadValuesTakeTheirDefaults) {
    LogCapture log;
    Json in =
        Parse(R"({"duration":"Long","mode":"Triple","lowerLevel":"x","attitude":"L9","goal":"GetAll"})");
    AttitudeFilter& attitude = profile->attitudeFilter;
    attitude.JLoad(&in);
    EXPECT_EQ(attitude.durationT, -1);
    EXPECT_EQ(attitude.modeT, -1);
    // The lower level is text instead of a number and the upper level is missing; both ends become
    // -1, which stands for no limit set.
    EXPECT_EQ(attitude.levels, RangeInt(-1, -1));
    EXPECT_EQ(attitude.attitude, Attitude::Undefined);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Invalid enum value 'L9'"));

    GoalFilter& goal = profile->goalFilter;
    // Starts from a goal other than the default, so that GetS below can come only from the load
    // and not from an untouched field.
    goal.goal = GoalFilter::Goal::Practice5S;
    goal.JLoad(&in);
    EXPECT_EQ(goal.goal, GoalFilter::Goal::GetS);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Invalid enum value 'GetAll'"));
}

TEST_F(FilterJson, RequiredTagsSkipUnknownNamesAndDuplicates) {
    profile->FindOrCreateTag(100, "a", "a");
    profile->FindOrCreateTag(100, "b", "b");
    WorkoutFilter& workout = profile->workoutFilter;
    Json in = Parse(R"({"requiredTags":["b","missing","a","b"]})");
    workout.JLoad(&in);
    // Four names leave two tags, in order of first appearance: "missing" is unknown and the second
    // "b" is a repeat. The assertion stops the test before the indexing below could run past the
    // end.
    ASSERT_EQ(workout.requiredTags().size(), 2u);
    EXPECT_EQ(workout.requiredTags()[0]->name, "b");
    EXPECT_EQ(workout.requiredTags()[1]->name, "a");

    // A document without the key leaves the list as it is; an empty array clears it.
    Json none = Parse("{}");
    workout.JLoad(&none);
    EXPECT_EQ(workout.requiredTags().size(), 2u);
    Json empty = Parse(R"({"requiredTags":[]})");
    workout.JLoad(&empty);
    EXPECT_TRUE(workout.requiredTags().empty());
}

TEST_F(FilterJson, FiltersTravelThroughTheProfileDocument) {
    // Comes before RequireTag names "_L3", since the test creates no tag of that name itself.
    profile->CreateDefaultTags();
    profile->mixFilter.SetMixID("Prime2");
    profile->mixFilter.ExcludeMix("NX");
    profile->workoutFilter.levels = {12, 14};
    profile->workoutFilter.RequireTag("_L3", true);
    profile->goalFilter.goal = GoalFilter::Goal::IPF2019female;
    profile->attitudeFilter.attitude = Attitude::L5;
    profile->searchByNameFilter.SetText("bra");
    Json document = profile->JSaved(true);

    // The second profile shares the track list, but its filter settings can come only from the
    // document.
    Profile loaded(*tracklist, "Loaded", storage);
    loaded.CreateDefaultTags();  // as every load from storage starts
    loaded.JLoad(document, true);
    EXPECT_EQ(Compact(loaded.mixFilter.JSaved()), Compact(profile->mixFilter.JSaved()));
    EXPECT_EQ(Compact(loaded.workoutFilter.JSaved()),
              R"({"lowerLevel":12,"upperLevel":14,"requiredTags":["_L3"]})");
    EXPECT_EQ(Compact(loaded.goalFilter.JSaved()), R"({"goal":"IPF2019female"})");
    EXPECT_EQ(loaded.attitudeFilter.attitude, Attitude::L5);
    EXPECT_EQ(loaded.searchByNameFilter.processedText(), "bra");
    EXPECT_EQ(loaded.mixFilter.mixVersionIndex, 0);
}

TEST_F(FilterJson, TextPropertiesLookUpTheirTables) {
    WorkoutFilter& f = profile->workoutFilter;
    f.SetDurationID("Full");
    f.SetModeID("Couple");
    EXPECT_EQ(f.durationT, 3);
    EXPECT_EQ(f.modeT, 2);
    f.SetDurationID("full");  // exact text only
    // A name that is not in the table clears the setting instead of keeping the earlier "Full".
    EXPECT_EQ(f.durationID(), "");
    profile->mixFilter.SetMixID("Prime2");
    EXPECT_EQ(profile->mixFilter.mixT, 24);
    EXPECT_EQ(profile->mixFilter.mixVersionIndex, 0);
}

}  // namespace
}  // namespace steplog::testing
