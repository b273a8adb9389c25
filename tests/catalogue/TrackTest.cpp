/*
 * Checks what a Track derives from its catalogue entry: the header in force for the selected mix
 * and version, titles, sorting IDs, search words and its charts by mix. Tests of loaded tracks
 * pass a JSON fragment to LoadTracks, which wraps it in a catalogue of Exceed, Fiesta2 and Prime
 * (mixes 14, 22 and 23); the text functions and GetSharedChart are called directly. Tracks and
 * charts found through a Tracklist are used only while it lives. The selected mix is state outside
 * the track, so a test that needs one sets it through SelectedMix, which puts the previous source
 * back.
 */
#include "catalogue/Track.h"

#include <gtest/gtest.h>

#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "tests/catalogue/TracklistTestData.h"

namespace steplog {
namespace {

using testing::LoadTracks;

// A scope guard: while it lives, the selection source answers with one fixed mix and version on a
// machine that is not offline. Guards must end in the reverse order of their creation, which block
// scope gives, or an older source would be put back over a newer one.
class SelectedMix {
public:
    SelectedMix(int mixT, int version) {
        // The lambda copies both numbers, since it is called long after the constructor's
        // parameters are gone.
        previous_ = SetMixSelectionSource([=] { return MixSelection{mixT, version, false}; });
    }
    ~SelectedMix() { SetMixSelectionSource(previous_); }

private:
    MixSelectionSource previous_;
};

TEST(Track, ChangesInheritFromTheChangeBeforeAndApplyFromTheirMixAndVersion) {
    auto tl = LoadTracks(R"(
        "T": {"channel": "Original", "region": "", "banner": "t_base",
              "changes": {"Fiesta2": {"channel": "K-Pop", "banner": "t_f2"},
                          "Prime@1.50": {"region": "KR"}}})");
    const Track& t = *tl->FindTrack("T");
    // The base entry is a header too, so two changes make three headers.
    ASSERT_EQ(t.headers.size(), 3u);
    const TrackHeader& prime = t.headers[2];
    EXPECT_EQ(prime.mixT, 23);
    EXPECT_EQ(prime.mixVersionIndex, 1);
    EXPECT_EQ(prime.channelT, Tracklist::kpopT);  // inherited from the Fiesta2 change
    EXPECT_EQ(prime.bannerName, "t_f2");
    EXPECT_EQ(prime.region, "KR");

    // The last header whose mix and version are not after the selection applies. The mix is
    // compared first: {21, 5} still gets the base, as version 5 of an earlier mix does not reach a
    // Fiesta2 change at version 0.
    const struct {
        int mixT, version;
        const char* banner;
        const char* region;
    } cases[] = {
        {23, 1, "t_f2", "KR"},  // Prime at the change's version
        {23, 2, "t_f2", "KR"},  // a later Prime version
        {23, 0, "t_f2", ""},    // Prime before the change's version: the Fiesta2 header
        {22, 0, "t_f2", ""},    // Fiesta2
        {21, 5, "t_base", ""},  // an earlier mix: the base
        {-1, 0, "t_base", ""},  // nothing selected
    };
    for (const auto& c : cases) {
        SelectedMix selected(c.mixT, c.version);
        EXPECT_EQ(t.bannerName(), c.banner) << c.mixT << "@" << c.version;
        EXPECT_EQ(t.region(), c.region) << c.mixT << "@" << c.version;
    }
    // Mix 24 comes after every change, so the last header stays in force, with the channel
    // inherited from Fiesta2.
    SelectedMix prime2(24, 0);
    EXPECT_EQ(t.channel(), "K-Pop");
}

TEST(Track, HeadersAreSortedByMixThenVersionKeepingFileOrderOfEquals) {
    auto tl = LoadTracks(R"(
        "T": {"channel": "Original",
              "changes": {"Prime@2.00": {"banner": "p2"}, "Fiesta2": {"banner": "f2"}, "Prime": {"region": "X"}}})");
    const auto& h = tl->FindTrack("T")->headers;
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].bannerName, "T");  // the base header's banner defaults to the track ID
    EXPECT_EQ(h[1].bannerName, "f2");
    EXPECT_EQ(h[2].region, "X");
    // A change inherits from the change read before it in the file, not from its sorted neighbour.
    EXPECT_EQ(h[2].bannerName, "f2");
    EXPECT_EQ(h[3].bannerName, "p2");
    EXPECT_EQ(h[3].mixVersionIndex, 2);
}

TEST(Track, TitlesDurationAndDerivedValues) {
    auto tl = LoadTracks(R"(
        "full": {"channel": "Original", "title": "Night Parade  [FULL]", "duration": "Full"},
        "std": {"channel": "Original", "title": "Don't Stop (Remix)  []"},
        "short": {"channel": "Original", "title": "Long Name", "shortTitle": "Long\nName"},
        "none": {"channel": "Original"})");
    const Track& full = *tl->FindTrack("full");
    // The bracketed duration goes together with the blanks before it. Without a shortTitle in the
    // file, the result serves as the short title too.
    EXPECT_EQ(full.titleWithoutDuration, "Night Parade");
    EXPECT_EQ(full.shortTitle, "Night Parade");
    EXPECT_EQ(full.duration(), "Full");
    const Track& standard = *tl->FindTrack("std");
    // A track without a duration gets type 0. Its empty "[]" is cut from the title, while
    // "(Remix)" belongs to the name and stays; ToString keeps the title as written.
    EXPECT_EQ(standard.durationT, 0);
    EXPECT_EQ(standard.titleWithoutDuration, "Don't Stop (Remix)");
    EXPECT_EQ(standard.ToString(), "Don't Stop (Remix)  []  (std)");
    EXPECT_EQ(tl->FindTrack("short")->shortTitle, "Long Name");  // backslash-n becomes a space
    const Track& none = *tl->FindTrack("none");
    EXPECT_EQ(none.title, "");
    EXPECT_EQ(none.artist, "");
    EXPECT_EQ(none.bpm, "");
    // With neither charts nor a fromMix there is no first mix: the index is -1 and its ID is
    // empty.
    EXPECT_EQ(none.fromMixT, -1);
    EXPECT_EQ(none.fromMixID(), "");
}

TEST(Track, SortingIDFollowsTheArcadeID) {
    auto tl = LoadTracks(R"(
        "a": {"channel": "Original", "arcadeID": "15A1"},
        "b": {"channel": "Original", "arcadeID": "A01"},
        "c": {"channel": "Original", "arcadeID": "123"},
        "d": {"channel": "Original"},
        "e": {"channel": "Original", "arcadeID": "15A1", "sortingID": "zz"})");
    // An arcade ID of four characters is taken as it is. The shorter ones get a blank in front,
    // which sorts before digits and letters, and an explicit sortingID overrides the arcade ID.
    EXPECT_EQ(tl->FindTrack("a")->sortingID, "15A1");
    EXPECT_EQ(tl->FindTrack("b")->sortingID, " A01");
    EXPECT_EQ(tl->FindTrack("c")->sortingID, " 123");  // three characters are too short
    EXPECT_EQ(tl->FindTrack("d")->sortingID, "d");
    EXPECT_EQ(tl->FindTrack("e")->sortingID, "zz");
}

TEST(Track, SearchWords) {
    // Literals are split after some escapes because a hex escape takes every hex digit that
    // follows: "\x9Cber" would read the b and e as part of the number.
    const struct {
        const char* title;
        std::vector<std::string> words;
    } cases[] = {
        {"Don't Stop (Remix)", {"dont", "stop", "remix"}},
        {"", {}},
        {"  --A_b+c&d!e?f.g,h/i\\j[k]l{m}n<o>p~q@r#s$t%u^v*w:x;y\"z  ",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
          "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"}},
        {"\xC3\x9C"
         "ber Caf\xC3\x89 ROCK",
         {"\xC3\xBC"
          "ber",
          "caf\xC3\xA9", "rock"}},                                                // Über CafÉ ROCK
        {"\xEC\x82\xAC\xEB\x9E\x91 LOVE", {"\xEC\x82\xAC\xEB\x9E\x91", "love"}},  // 사랑 LOVE
        {"Caf\xC3 NOIR", {"caf\xC3", "noir"}},  // a cut character stays as its bytes
    };
    // Apostrophes vanish and join their neighbours ("Don't" gives "dont"), other punctuation
    // separates words, and runs of separators give no empty words. Accents are kept here, only
    // lower-cased.
    for (const auto& c : cases) EXPECT_EQ(Track::GetSearchWords(c.title), c.words) << c.title;
}

TEST(Track, LowerCaseByUnicode) {
    const struct {
        const char* text;
        const char* lower;
    } cases[] = {
        {"ABC xyz 019", "abc xyz 019"},
        {"\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C", "\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC"},  // ÀÉÎÕÜ
        {"\xCE\x91\xCE\x92\xCE\x93", "\xCE\xB1\xCE\xB2\xCE\xB3"},                                  // ΑΒΓ
        {"\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"},                                  // ПРИ
        {"\xEF\xBC\xA1\xEF\xBC\xA2", "\xEF\xBD\x81\xEF\xBD\x82"},                          // fullwidth ＡＢ
        {"\xEC\x82\xAC\xEB\x9E\x91\xED\x95\xB4", "\xEC\x82\xAC\xEB\x9E\x91\xED\x95\xB4"},  // 사랑해, no case
        {"\xE3\x81\x82\xF0\x9F\x8E\xB5", "\xE3\x81\x82\xF0\x9F\x8E\xB5"},  // あ and a note sign
        {"A\xFF"
         "B\xC3",
         "a\xFF"
         "b\xC3"},  // not UTF-8: kept
        {"", ""},
    };
    // Bytes that are not UTF-8 pass through one by one, and the letters around them are still
    // lower-cased.
    for (const auto& c : cases) EXPECT_EQ(Track::LowerCase(c.text), c.lower) << c.text;
}

TEST(Track, WithoutAccents) {
    const struct {
        const char* text;
        const char* plain;
    } cases[] = {
        {"\xC3\x89"
         "clair caf\xC3\xA9",
         "Eclair cafe"},  // precomposed É, é
        {"e\xCC\x81"
         "clair",
         "eclair"},  // e and a combining acute
        {"\xC3\xBC"
         "ber \xC3\xB1"
         "and\xC3\xBA",
         "uber nandu"},                                            // ü ñ ú
        {"\xEC\x82\xAC\xEB\x9E\x91", "\xEC\x82\xAC\xEB\x9E\x91"},  // Hangul syllables stay whole
        {"\xE3\x82\xAC", "\xE3\x82\xAB"},                          // ガ: its voicing mark is one too
        {"plain", "plain"},
        {"A\xFF"
         "\xC3",
         "A\xFF"
         "\xC3"},  // not UTF-8: kept
    };
    // Only the marks go; letter case stays, so É becomes E and not e. Precomposed and combining
    // spellings give the same text.
    for (const auto& c : cases) EXPECT_EQ(Track::WithoutAccents(c.text), c.plain) << c.text;
}

TEST(Track, FindChartAndFromMix) {
    auto tl = LoadTracks(R"(
        "T": {"channel": "Original", "Exceed": {"1": "S-3"}, "Fiesta2": [], "Prime": {"1": "S-4", "2": "S-4"}},
        "U": {"channel": "Original", "Prime": {"1": "S-4"}, "fromMix": "NX"})");
    Track& t = *tl->FindTrack("T");
    // The earliest mix with a chart list counts, here Exceed (14). For U the file's fromMix wins
    // over its only list, in Prime.
    EXPECT_EQ(t.fromMixT, 14);
    EXPECT_EQ(tl->FindTrack("U")->fromMixT, Tracklist::MixByID("NX"));
    EXPECT_EQ(tl->FindTrack("U")->fromMixID(), "NX");
    EXPECT_EQ(t.ChartsInMix(22), nullptr);  // a list that is not an object gives no charts
    Chart* first = t.FindChart("Prime", "S-4");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->shared->ID, 1);  // the first of equal texts
    EXPECT_EQ(t.FindChart("Prime", "S-5"), nullptr);
    EXPECT_EQ(t.FindChart("1st", "S-4"), nullptr);
    EXPECT_EQ(t.FindChart("Unknown", "S-4"), nullptr);
    EXPECT_EQ(t.FindChart("XX", "S-4"), nullptr);  // no list for that mix
    // An index without a chart list gives null, so the -1 of a track without a first mix can be
    // passed on unchecked.
    EXPECT_EQ(t.ChartsInMix(-1), nullptr);
    EXPECT_EQ(t.ChartsInMix(26), nullptr);
}

TEST(Track, GetSharedChartCreatesOnceAndMovesFromMixBack) {
    Track t("T");
    // The arguments are the chart's ID and a mix. Asking again with the later mix 25 leaves 23 as
    // the first one, and the earlier 15 replaces it. All three calls reach the one object, so a
    // reference taken earlier sees the change.
    SharedChart& a = t.GetSharedChart(3, 23);
    EXPECT_EQ(a.track, &t);
    EXPECT_EQ(a.fromMixT, 23);
    EXPECT_EQ(&t.GetSharedChart(3, 25), &a);
    EXPECT_EQ(a.fromMixT, 23);
    t.GetSharedChart(3, 15);
    EXPECT_EQ(a.fromMixT, 15);
    EXPECT_EQ(a.GlobalKey(), "T:3");
    EXPECT_EQ(t.sharedCharts.size(), 1u);
}

}  // namespace
}  // namespace steplog
