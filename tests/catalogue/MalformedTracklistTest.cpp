// Catalogue data that breaks the format: each problem is logged and reported, the item skipped or
// defaulted, and the rest of the catalogue loads.

#include <gtest/gtest.h>

#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "tests/catalogue/TracklistTestData.h"

namespace steplog {
namespace {

using testing::LoadTracks;

// Looks for a fragment, because a reported line also carries details that the tests do not spell
// out.
bool AnyContains(const std::vector<std::string>& lines, std::string_view fragment) {
    for (const auto& l : lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

TEST(MalformedTracklist, EachProblemIsReportedAndTheRestLoads) {
    // Each row breaks one thing in an otherwise plausible track. Rows ending in "skipped" expect
    // the item to be dropped; in others the faulty member falls back to a default.
    const struct {
        const char* track;    // the value of track "bad"
        const char* problem;  // fragment of the reported problem
    } cases[] = {
        {R"("just a text")", "is not an object; skipped"},
        {R"({"title": "x"})", "has no \"channel\""},
        {R"({"channel": "Polka"})", "unknown channel 'Polka'"},
        {R"({"channel": 3})", "\"channel\" is not a text"},
        {R"({"channel": "Original", "duration": "Medium"})", "unknown duration 'Medium'"},
        {R"({"channel": "Original", "title": ["x"]})", "\"title\" is not a text"},
        {R"({"channel": "Original", "altID": "one"})", "\"altID\" is not a list"},
        {R"({"channel": "Original", "altID": [1]})", "an \"altID\" entry is not a text"},
        {R"({"channel": "Original", "changes": []})", "\"changes\" is not an object"},
        {R"({"channel": "Original", "changes": {"Prime": 1}})", "change 'Prime' is not an object; skipped"},
        {R"({"channel": "Original", "changes": {"Prim": {}}})", "unknown mix 'Prim'"},
        {R"({"channel": "Original", "changes": {"Prime@9": {}}})", "unknown version '9'"},
        {R"({"channel": "Original", "changes": {"XX@1.00": {}}})",
         "unknown version '1.00'"},  // XX not in "mixes"
        {R"({"channel": "Original", "Prime": {"1": "S18"}})", "chart text 'S18' has no level part"},
        {R"({"channel": "Original", "Prime": {"one": "S-1"}})", "chart number 'one' is not a decimal number"},
        {R"({"channel": "Original", "Prime": {"1": 5}})", "neither a text nor an object"},
        {R"({"channel": "Original", "Prime": {"1": {"text": "S-1", "levelNum": "3"}}})",
         "\"levelNum\" is not a number"},
        {R"({"channel": "Original", "Prime": {"1": {"text": "S-1", "fromVer": 2}}})",
         "\"fromVer\" is not a text"},
        {R"({"channel": "Original", "Prime": {"1": {"text": "S-1", "isUCS": "yes"}}})",
         "\"isUCS\" is not true or false"},
        {R"({"channel": "Original", "XX": {"1": "S-1"}})", "mix 'XX', which \"mixes\" does not define"},
        {R"({"channel": "Original", "Prime": {"1": "S-1"}, "charts": {"2": {"players": 2}}})",
         "names chart '2', which no mix lists; skipped"},
        {R"({"channel": "Original", "Prime": {"1": "S-1"}, "charts": {"1": {"players": 0}}})",
         "\"players\" is not a count"},
        {R"({"channel": "Original", "Prime": {"1": "S-1"}, "charts": {"1": {"notes": {}}}})",
         "\"notes\" is not a list"},
        {R"({"channel": "Original", "Prime": {"1": "S-1"}, "charts": {"1": 7}})",
         "are not an object; skipped"},
        {R"({"channel": "Original", "fromMix": "Later"})", "unknown mix 'Later' in \"fromMix\""},
    };
    for (const auto& c : cases) {
        // A new capture and a new report for each row, so a message from an earlier row cannot
        // satisfy this one.
        LogCapture log;
        TracklistLoadReport report;
        // The broken track stands between two sound ones. Finding good2 afterwards shows that the
        // loader resumed at the right place, not merely that it had stored good1 before the
        // problem.
        auto tl =
            LoadTracks(std::string(R"("good1": {"channel": "Original", "Prime": {"1": "S-5"}}, "bad": )") +
                           c.track + R"(, "good2": {"channel": "World", "Prime": {"1": "D-6"}})",
                       &report);
        EXPECT_TRUE(report.readOk) << c.track;
        EXPECT_TRUE(AnyContains(report.problems, c.problem))
            << c.track << " -> " << ::testing::PrintToString(report.problems);
        // The same fragment must reach the log as a warning, since a caller may pass no report.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.problem)) << c.track;
        EXPECT_NE(tl->FindTrack("good1"), nullptr) << c.track;
        // Asserted rather than expected, because the next line dereferences the pointer.
        ASSERT_NE(tl->FindTrack("good2"), nullptr) << c.track;
        EXPECT_EQ(tl->FindTrack("good2")->ChartsInMix(23)->at(0).indicatedLevel, 6) << c.track;
    }
}

TEST(MalformedTracklist, DefaultsAfterAProblem) {
    // The first track combines three faults: no channel, a chart text without a dash, and details
    // for a chart that no mix lists. The other two share one ID.
    auto tl = LoadTracks(R"(
        "nochannel": {"Prime": {"1": "S18", "2": "S-1"}, "charts": {"3": {"players": 2}, "2": {"players": 2}}},
        "twice": {"channel": "Original", "title": "first"},
        "twice": {"channel": "World", "title": "second"})");
    Track& t = *tl->FindTrack("nochannel");
    // -1 marks an unknown channel, and its name then reads as empty.
    EXPECT_EQ(t.channelT(), -1);
    EXPECT_EQ(t.channel(), "");
    const auto& charts = *t.ChartsInMix(23);
    // The chart with the faulty text is kept, so both positions exist. The assertion protects the
    // indexing below.
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_EQ(charts[0].tag, "S18");  // the whole text is the tag, the level unknown
    EXPECT_FALSE(charts[0].levelText);
    EXPECT_EQ(charts[0].indicatedLevel, 0);
    EXPECT_EQ(t.sharedCharts.size(), 2u);  // the details of unlisted chart 3 created nothing
    EXPECT_EQ(t.sharedCharts.at(2).players, 2);
    // One for "nochannel" and one for both "twice" entries.
    EXPECT_EQ(tl->tracks().size(), 2u);
    EXPECT_EQ(tl->FindTrack("twice")->title, "first");  // a repeated track ID: the first counts
}

TEST(MalformedTracklist, BrokenMixesSection) {
    // The section is missing, then of the wrong type, then an object whose entries are each faulty
    // in their own way. The track lists no charts, so it depends on no mix and loads in all three.
    const char* texts[] = {
        R"({"tracklist": {"t": {"channel": "Original"}}})",
        R"({"mixes": [], "tracklist": {"t": {"channel": "Original"}}})",
        R"({"mixes": {"Prime": {}, "Mars": {"versions": []}, "XX": {"versions": [1, "b"]}}, "tracklist": {"t": {"channel": "Original"}}})",
    };
    for (const char* text : texts) {
        TracklistLoadReport report;
        auto tl = Tracklist::LoadText(text, &report);
        // A broken section is a problem within a readable catalogue, so readOk stays true.
        EXPECT_TRUE(report.readOk) << text;
        EXPECT_FALSE(report.problems.empty()) << text;
        EXPECT_EQ(tl->tracks().size(), 1u) << text;
    }
    TracklistLoadReport report;
    auto tl = Tracklist::LoadText(texts[2], &report);
    EXPECT_TRUE(AnyContains(report.problems, "Unknown mix 'Mars'"));
    EXPECT_TRUE(AnyContains(report.problems, "Mix 'Prime' has no \"versions\" list"));
    ASSERT_NE(tl->FindMix(25), nullptr);
    // The entry 1 is not a text and becomes an empty name instead of being dropped. Versions are
    // referred to by position, so "b" keeps index 1; removing the entry would shift it to 0.
    EXPECT_EQ(tl->FindMix(25)->versions, (std::vector<std::string>{"", "b"}));
}

TEST(MalformedTracklist, TextsThatAreNotACatalogue) {
    // Some of these are valid JSON, such as "[]" and the lone text, but a catalogue must be an
    // object at the top.
    const char* texts[] = {
        "",   "{", "[]", "\"text\"", "{\"mixes\": {}, \"tracklist\": {\"t\": {\"channel\": \"Original\"}",
        "nul"};
    for (const char* text : texts) {
        LogCapture log;
        TracklistLoadReport report;
        auto tl = Tracklist::LoadText(text, &report);
        EXPECT_FALSE(report.readOk) << text;
        EXPECT_FALSE(report.error.empty()) << text;
        // Even after a failure the loader returns a tracklist that can be asked for its tracks; it
        // is just empty.
        EXPECT_TRUE(tl->tracks().empty()) << text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "catalogue")) << text;
    }
}

TEST(MalformedTracklist, DeepNestingIsRejectedNotACrash) {
    std::string text = R"({"mixes": {}, "tracklist": {"t": {"channel": "Original", "x": )";
    // The brackets are never closed, so the text is invalid at any depth limit. What matters is
    // that the loader returns with a refusal, where recursion without a bound could exhaust the
    // stack.
    text += std::string(100000, '[');
    TracklistLoadReport report;
    auto tl = Tracklist::LoadText(text, &report);
    EXPECT_FALSE(report.readOk);
}

}  // namespace
}  // namespace steplog
