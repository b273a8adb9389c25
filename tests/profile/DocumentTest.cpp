// The profile document: what a full document and a patch hold, and reading both back.

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "profile/Profile.h"
#include "tests/profile/ProfileTestData.h"

using namespace steplog;
using namespace steplog::testing;

namespace {

// Tests edit `profile`, take its JSON and read it into a second Profile over the same tracklist.
// The profile path does not exist, as documents are passed along in memory only.
class DocumentTest : public ::testing::Test {
protected:
    // Must stay the first member: the profile and both chart references are initialised from it,
    // and members are initialised in the order of declaration.
    Tracklist& tracklist = InstallCatalogue();
    Profile profile{tracklist, "P", "/nonexistent"};
    Chart& primeS18 = ChartOf(tracklist, "T1", "Prime", "S-18");
    Chart& primeD20 = ChartOf(tracklist, "T1", "Prime", "D-20");

    // The record takes ownership and the returned reference points at the stored result. The
    // default mark Avg is also the default of the document, so such a result without values is
    // written as an empty object.
    Result& AddResult(Chart& chart, const char* date, ResultMark mark = ResultMark::Avg,
                      const char* values = "") {
        ChartProfile& record = profile.GetOrCreateProfile(chart);
        auto result = std::make_unique<Result>(record);
        result->SetDate(At(date));
        result->SetMark(mark);
        result->SetValues(ResultValues(values));
        return record.AddResult(std::move(result));
    }
    // A new profile object reading `documents` in order, as a load does.
    std::unique_ptr<Profile> Reloaded(std::initializer_list<Json> documents) {
        auto loaded = std::make_unique<Profile>(tracklist, "P", "/nonexistent");
        loaded->CreateDefaultTags();
        // Only the first document is loaded as the main one, and the later ones go on top of it as
        // patches: {full, patch} becomes JLoad(full, true) and then JLoad(patch, false). Swapping
        // them would let the full document come after the changes.
        bool main = true;
        for (const Json& document : documents) {
            loaded->JLoad(document, main);
            main = false;
        }
        return loaded;
    }
    static const Json& Section(const Json& document, const char* name) { return document[name]; }
};

std::string Compact(const Json& json) {
    return WriteJson(json, JsonStyle::Compact);
}

}  // namespace

TEST_F(DocumentTest, FullDocumentLayoutAndRoundTrip) {
    SharedChartProfile& shared = profile.GetOrCreateSharedProfile(primeS18);
    shared.SetPriority(ChartPriority::P3);
    shared.SetAttitude(Attitude::L4);
    shared.estimatedLevel = 19;
    shared.notes = "say \"hi\" \\ #tag";
    profile.GetOrCreateProfile(ChartOf(tracklist, "T1", "XX", "S-21")).SetUnlockedQuietly(true);
    AddResult(primeS18, "05.03.19 14:07", ResultMark::Good, "1000 50 0 0 1 2 47 A");
    profile.GetOrCreateProfile(ChartOf(tracklist, "T2", "Prime", "S-10"));  // opened, never changed
    profile.recognizePerfects = true;
    profile.currentScreenName = "goal";
    profile.lastBackupDate = At("01.02.19 10:00");

    Json document = profile.JSaved(true);
    std::vector<std::string> members;
    // The names are gathered into a vector because their order is part of the expected layout, not
    // just their presence.
    for (const auto& m : document.Members()) members.push_back(m.name);
    EXPECT_EQ(members, (std::vector<std::string>{"version", "preferences", "lastBackupDate", "sharedCharts",
                                                 "charts", "results"}));
    EXPECT_EQ(document["version"].AsInt(), 2);
    EXPECT_EQ(
        Compact(document["sharedCharts"]),
        R"({"T1":{"Prime:S-18":{"attitude":"L4","priority":"P3","estimated":19,"notes":"say \"hi\" \\ #tag"}}})");
    EXPECT_EQ(Compact(document["charts"]), R"({"T1":{"XX:S-21":{"unlocked":true}}})");
    EXPECT_EQ(Compact(document["results"]),
              R"({"T1":{"Prime:S-18":{"05.03.19 14:07":{"mark":"Good","values":"1000 50 0 0 1 2 47 A"}}}})");
    EXPECT_FALSE(Compact(document).find("T2") != std::string::npos);  // untouched charts are left out
    const Json& preferences = document["preferences"];
    std::vector<std::string> prefs;
    for (const auto& m : preferences.Members()) prefs.push_back(m.name);
    EXPECT_EQ(prefs,
              (std::vector<std::string>{"mix", "workout", "goal", "attitude", "searchByName", "currentScreen",
                                        "recognizePerfects", "copyConditionsToNewResult", "allowTags"}));

    // Written as text and read back, the document is the same.
    auto loaded = Reloaded({*ReadJson(WriteJson(document)).value});
    EXPECT_EQ(Compact(loaded->JSaved(true)), Compact(document));
    // The shared records are keyed by the ID of the shared chart, which is 1 for S-18 of T1.
    SharedChartProfile* back = loaded->FindTrackProfile("T1")->sharedCharts.at(1).get();
    EXPECT_EQ(back->notes, "say \"hi\" \\ #tag");
    EXPECT_EQ(back->allResults().size(), 1u);
    // The document has no section for tags, so this count comes from the \"#tag\" found in the
    // notes while loading.
    EXPECT_EQ(loaded->FindTag("tag")->counter, 1);
    EXPECT_EQ(loaded->currentScreenName, "goal");
    EXPECT_TRUE(loaded->recognizePerfects);
}

// SavedText and JSaved followed by WriteJson are two ways to the same document and must agree to
// the byte, both for a full document and for a patch. A member added to one has to be added to the
// other, in the same place. The profile is compared empty, with records merely opened, and with
// filled and flagged records.
TEST_F(DocumentTest, TextIsTheWrittenDocument) {
    auto same = [&](const char* when) {
        for (bool full : {true, false})
            EXPECT_EQ(profile.SavedText(full), WriteJson(profile.JSaved(full)))
                << when << (full ? " full" : " patch");
    };
    same("empty");
    SharedChartProfile& shared = profile.GetOrCreateSharedProfile(primeS18);
    profile.GetOrCreateProfile(ChartOf(tracklist, "T2", "Prime", "S-10"));  // opened only
    same("opened only");
    shared.SetPriority(ChartPriority::Ban);
    shared.notes = "a \"b\" #c";
    shared.lastTimeRolled = At("01.03.19 12:00");
    shared.SetChangedDetails(true);
    ChartProfile& locked = profile.GetOrCreateProfile(ChartOf(tracklist, "T1", "XX", "S-21"));
    locked.SetUnlockedQuietly(true);
    locked.SetChangedDetails(true);
    AddResult(primeS18, "01.03.19 11:00", ResultMark::Good, "1 2 3 4 5 6 7 A");
    // A second result with the same date as the one before, so that both ways must treat equal
    // dates alike.
    AddResult(primeS18, "01.03.19 11:00", ResultMark::Bad);
    profile.GetOrCreateProfile(primeS18).SetChangedResults(true);
    // With no results to list, this flagged chart tests how the patch writes an emptied record.
    profile.GetOrCreateProfile(primeD20).SetChangedResults(true);  // flagged, no results
    profile.lastBackupDate = At("02.03.19 10:00");
    profile.mixFilter.ExcludeMix("NX");
    profile.workoutFilter.levels = {5, 9};
    same("records");
}

TEST_F(DocumentTest, PatchHoldsOnlyTheChangedChartWithAllItsResults) {
    AddResult(primeS18, "01.03.19 10:00");
    AddResult(primeD20, "01.03.19 11:00");
    // The profile is reloaded so that its records start without change flags; only what is flagged
    // below may then appear in the patch, and D-20 has to stay out.
    auto loaded = Reloaded({profile.JSaved(true)});
    ChartProfile& record = loaded->GetOrCreateProfile(primeS18);
    auto result = std::make_unique<Result>(record);
    result->SetDate(At("02.03.19 10:00"));
    result->SetMark(ResultMark::Bad);
    record.AddResult(std::move(result));
    // The patch goes by this flag, which is set by hand here since no snapshot watches the record.
    record.SetChangedResults(true);

    Json patch = loaded->JSaved(false);
    EXPECT_TRUE(patch.Contains("version"));
    EXPECT_TRUE(patch.Contains("preferences"));
    EXPECT_FALSE(patch.Contains("sharedCharts"));
    EXPECT_FALSE(patch.Contains("charts"));  // the unlock state did not change
    // The unchanged first result is repeated because a patch replaces the chart's whole list of
    // results. Its empty object is a result with the default mark Avg, not a deleted one.
    EXPECT_EQ(Compact(patch["results"]),
              R"({"T1":{"Prime:S-18":{"01.03.19 10:00":{},"02.03.19 10:00":{"mark":"Bad"}}}})");
}

TEST_F(DocumentTest, PatchOfClearedRecordsResetsThemToDefaults) {
    SharedChartProfile& shared = profile.GetOrCreateSharedProfile(primeS18);
    shared.SetPriority(ChartPriority::P2);
    shared.notes = "n";
    shared.estimatedLevel = 17;
    AddResult(primeS18, "01.03.19 10:00");
    // Taken before the edits, as the base on which the patch is applied further down.
    Json full = profile.JSaved(true);

    auto edited = Reloaded({full});
    SharedChartProfile& record = *edited->FindTrackProfile("T1")->sharedCharts.at(1);
    record.SetPriority(ChartPriority::Default);
    record.notes.clear();
    record.estimatedLevel = SharedChartProfile::NO_ESTIMATION;
    // Details and results are flagged separately, and each flag brings its own section into the
    // patch.
    record.SetChangedDetails(true);
    ChartProfile& chart = *record.charts.at(primeS18.mixT);
    chart.RemoveResult(*chart.mixResults().front());
    chart.SetChangedResults(true);
    Json patch = edited->JSaved(false);
    // An empty object is not the same as a missing one: a chart absent from the patch keeps what
    // it had, while an empty entry resets all its details, or clears its results.
    EXPECT_EQ(Compact(patch["sharedCharts"]), R"({"T1":{"Prime:S-18":{}}})");
    EXPECT_EQ(Compact(patch["results"]), R"({"T1":{"Prime:S-18":{}}})");

    auto reread = Reloaded({full, patch});
    SharedChartProfile& back = *reread->FindTrackProfile("T1")->sharedCharts.at(1);
    EXPECT_EQ(back.priority(), ChartPriority::Default);
    EXPECT_EQ(back.notes, "");
    EXPECT_EQ(back.estimatedLevel, SharedChartProfile::NO_ESTIMATION);
    EXPECT_TRUE(back.allResults().empty());
    // Once everything is back at its default, the full document leaves the section out altogether.
    EXPECT_FALSE(reread->JSaved(true).Contains("sharedCharts"));
}

TEST_F(DocumentTest, ResultsInTheSameMinuteBothSurvive) {
    AddResult(primeS18, "05.03.19 14:07", ResultMark::Bad, "900 1 2 3 4 5 6 B");
    AddResult(primeS18, "05.03.19 14:07", ResultMark::Good, "990 1 0 0 0 5 6 S");
    // Dates are written to the minute, so the date alone cannot tell these two results apart.
    // Going through text puts the JSON reader to the test as well, which must not let the second
    // result replace the first.
    std::string text = WriteJson(profile.JSaved(true));
    auto loaded = Reloaded({*ReadJson(text).value});
    const auto& results = loaded->FindTrackProfile("T1")->sharedCharts.at(1)->allResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]->values().score(), 900);
    EXPECT_EQ(results[1]->values().score(), 990);
    // Writing the reloaded profile must give the same text, so the order of the two results is
    // kept too.
    EXPECT_EQ(WriteJson(loaded->JSaved(true)), text);
}

TEST_F(DocumentTest, ChartsSharingAKeyKeepAllTheirResults) {
    Track& beta = *tracklist.FindTrack("T2");
    Chart& first = (*beta.ChartsInMix(Tracklist::MixByID("Prime")))[0];
    Chart& second = (*beta.ChartsInMix(Tracklist::MixByID("Prime")))[1];
    // Both charts are in the same mix and have the same text, so the document gives them the same
    // key. Without this the test would not reach the case it is about.
    ASSERT_EQ(first.text, second.text);
    AddResult(first, "01.03.19 10:00");
    AddResult(second, "02.03.19 10:00");
    AddResult(second, "03.03.19 10:00");
    auto loaded = Reloaded({*ReadJson(WriteJson(profile.JSaved(true))).value});
    EXPECT_EQ(loaded->ResultCount(), 3u);
    // After loading, the key leads to the first of the two charts, so its shared record holds all
    // three results: its own one and the two of the second chart.
    EXPECT_EQ(loaded->FindTrackProfile("T2")->sharedCharts.at(first.shared->ID)->allResults().size(), 3u);
}

TEST_F(DocumentTest, BanRolledAndMarks) {
    SharedChartProfile& shared = profile.GetOrCreateSharedProfile(primeS18);
    shared.SetPriority(ChartPriority::Ban);
    shared.lastTimeRolled = At("01.03.19 10:00");
    AddResult(primeS18, "01.03.19 11:00", ResultMark::None);
    // Banned writes both members; rolled before the last play is not written.
    EXPECT_EQ(Compact(profile.JSaved(true)["sharedCharts"]),
              R"({"T1":{"Prime:S-18":{"priority":"Ban","banned":true}}})");
    // 12:00 is later than the play at 11:00, so the roll date is now written; at 10:00 it was left
    // out.
    shared.lastTimeRolled = At("01.03.19 12:00");
    EXPECT_EQ(Compact(profile.JSaved(true)["sharedCharts"]),
              R"({"T1":{"Prime:S-18":{"rolled":"01.03.19 12:00","priority":"Ban","banned":true}}})");

    // Covers what the writer does not produce itself: \"banned\" beside a different priority,
    // \"lastTimeRolled\" in place of \"rolled\", and a mark of None.
    Json document = Parse(R"({"version": 2,
      "sharedCharts": {"T1": {"Prime:S-18": {"banned": true, "priority": "P4", "lastTimeRolled": "02.03.19 10:00"}}},
      "results": {"T1": {"Prime:S-18": {"01.03.19 10:00": {}, "01.03.19 10:05": {"mark": "None"},
                                        "01.03.19 10:10": {"mark": "Good"}}}}})");
    LogCapture log;
    auto loaded = Reloaded({document});
    SharedChartProfile& back = *loaded->FindTrackProfile("T1")->sharedCharts.at(1);
    // \"banned\" wins over the P4 that stands next to it.
    EXPECT_EQ(back.priority(), ChartPriority::Ban);
    EXPECT_EQ(back.lastTimeRolled, At("02.03.19 10:00"));
    ASSERT_EQ(back.allResults().size(), 3u);
    // A missing mark and a written None both load as Avg; the None is also logged as a warning.
    EXPECT_EQ(back.allResults()[0]->mark(), ResultMark::Avg);
    EXPECT_EQ(back.allResults()[1]->mark(), ResultMark::Avg);
    EXPECT_EQ(back.allResults()[2]->mark(), ResultMark::Good);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "Result of Alp @ T1  Prime:S-18 from 01.03.19 10:05 has None mark"));
}

TEST_F(DocumentTest, BadItemsAreLoggedAndSkippedTheRestLoads) {
    // Broken items stand beside good ones at several levels, so the test shows that an error ends
    // only the item it is in. For example, XX:S-21 is an array and is skipped, while Prime:D-20
    // after it still becomes unlocked.
    Json document = Parse(R"({"version": 7, "lastBackupDate": "not a date",
      "sharedCharts": {"nope": {"Prime:S-18": {"priority": "P1"}},
                       "T1": {"Prime:S-18": {"priority": "P9", "estimated": "high"}, "Prime:X-1": {"priority": "P2"},
                              "Bad:Key:Here": {}},
                       "T2": "not an object"},
      "charts": {"T1": {"XX:S-21": [1, 2], "Prime:D-20": {"unlocked": true}}},
      "results": {"T1": {"Prime:S-18": {"yesterday": {"values": "1 2 3 4 5 6 7 A"}, "01.03.19 10:00": 5},
                         "Prime:D-20": "broken"},
                  "OLD1": {"XX:S-18": {"01.03.19 10:00": {"conditions": 42, "score": "remark"}}}}})");
    LogCapture log;
    auto loaded = Reloaded({document});
    for (const char* message :
         {"Unknown profile version 7", "Track ID 'nope' not found", "Invalid enum value 'P9'",
          "Chart can't be found for 'Alpha' by key 'Prime:X-1'", "Chart key 'Bad:Key:Here' is invalid",
          "Trying to load track 'T2' from non-object", "Trying to load chart 'XX:S-21' from non-object",
          "Invalid DateTime 'yesterday'", "Trying to load results 'Prime:D-20' from non-object"})
        EXPECT_TRUE(log.Contains(LogLevel::Error, message)) << message;
    // A date that cannot be read leaves the backup date unset.
    EXPECT_FALSE(loaded->lastBackupDate);
    TrackProfile& track = *loaded->FindTrackProfile("T1");
    SharedChartProfile& s18 = *track.sharedCharts.at(1);
    // P9 and \"high\" are not valid values, so both fields keep their defaults while the record
    // itself is still created.
    EXPECT_EQ(s18.priority(), ChartPriority::Default);
    EXPECT_EQ(s18.estimatedLevel, SharedChartProfile::NO_ESTIMATION);
    EXPECT_TRUE(track.sharedCharts.at(2)->charts.at(primeD20.mixT)->unlocked());
    // Prime results: the bad date loads as the earliest date; a non-object record reads as defaults.
    const auto& primeResults = s18.charts.at(primeS18.mixT)->mixResults();
    ASSERT_EQ(primeResults.size(), 2u);
    // The earliest date sorts before 01.03.19, which puts this result first. Its values survive
    // the bad date: perfects is the seventh number, 7.
    EXPECT_EQ(primeResults[0]->date(), DateTime::MinValue());
    EXPECT_EQ(primeResults[0]->values().perfects(), 7);
    EXPECT_EQ(primeResults[1]->mark(), ResultMark::Avg);
    // The alternative track key loads into the current ID; "score" is the older name of the notes.
    const auto& xxResults = s18.charts.at(Tracklist::MixByID("XX"))->mixResults();
    ASSERT_EQ(xxResults.size(), 1u);
    EXPECT_EQ(xxResults[0]->notes(), "remark");
    // The conditions were the number 42, which is not taken as text.
    EXPECT_EQ(xxResults[0]->conditions(), "");
    EXPECT_EQ(s18.allResults().size(), 3u);
    // The unknown 7 is logged but not kept: after loading, the profile has the current version.
    EXPECT_EQ(loaded->version, 2);
}

TEST_F(DocumentTest, OlderLayoutUnderTracksOrTracklist) {
    // In this layout the results sit inside the record of their chart, next to its priority and
    // notes, instead of in a section of their own. The %s takes the name of the outer member.
    const char* layout = R"({"version": 1, "%s": {"T1": {
        "Prime:S-18": {"priority": "P2", "notes": "old", "results": {"01.03.19 10:00": {"mark": "Good"}}},
        "XX:S-18": {"results": {"02.03.19 10:00": {"mark": "Bad"}}}}}})";
    for (const char* member : {"tracks", "tracklist"}) {
        // Must hold the layout with the longer name filled in; snprintf would cut a longer text
        // short, and the JSON would no longer parse.
        char text[512];
        std::snprintf(text, sizeof text, layout, member);
        auto loaded = Reloaded({Parse(text)});
        SharedChartProfile& shared = *loaded->FindTrackProfile("T1")->sharedCharts.at(1);
        // The record under XX holds only results, so it does not reset what the Prime key gave.
        EXPECT_EQ(shared.priority(), ChartPriority::P2) << member;
        EXPECT_EQ(shared.notes, "old") << member;
        ASSERT_EQ(shared.allResults().size(), 2u) << member;
        // The last result is found by date across the mixes: 02.03.19 under XX is later than
        // 01.03.19 under Prime.
        EXPECT_EQ(shared.lastResultMark(), ResultMark::Bad) << member;
        EXPECT_EQ(loaded->version, 2);
    }
}

TEST_F(DocumentTest, PreferencesKeepTheirValuesWithoutThePreferencesMember) {
    // Both are set to the opposite of their defaults, so that a reset would show.
    profile.copyConditionsToNewResult = false;
    profile.allowTags = true;
    profile.JLoad(Parse(R"({"version": 2})"), true);
    EXPECT_FALSE(profile.copyConditionsToNewResult);
    EXPECT_TRUE(profile.allowTags);
    profile.JLoad(
        Parse(R"({"version": 2, "preferences": {"mix": {"mix": "Prime", "excludedMixes": ["NX"]}}})"), true);
    // Once the preferences member is there, fields missing from it go back to their defaults, true
    // for this one and false for allowTags. Only a document without the member leaves them alone.
    EXPECT_TRUE(profile.copyConditionsToNewResult);
    EXPECT_FALSE(profile.allowTags);
    EXPECT_EQ(profile.SelectedMixT(), Tracklist::MixByID("Prime"));
    EXPECT_EQ(Compact(profile.JSaved(true)["preferences"]["mix"]),
              R"({"mix":"Prime","excludedMixes":["NX"]})");
}
