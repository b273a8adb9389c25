#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "catalogue/Track.h"
#include "selection/SearchByNameTrackFilter.h"
#include "tests/selection/SelectionFixture.h"

namespace steplog::testing {
namespace {

using Words = std::vector<std::string>;
constexpr int64_t kNoMatch = SearchByNameTrackFilter::NO_MATCH;

// The score as the search has always defined it: every branch explored, nothing remembered.
int64_t PlainScore(const Words& words, bool suffix, std::string_view q, size_t w, size_t c, size_t k) {
    while (k < q.size()) {
        if (w >= words.size()) return kNoMatch;
        if (c < words[w].size() && words[w][c] == q[k]) {
            int64_t a = PlainScore(words, suffix, q, w, c + 1, k + 1);
            int64_t b = PlainScore(words, suffix, q, w + 1, 0, k);
            int64_t d = PlainScore(words, suffix, q, w + 1, 0, k + 1);
            int64_t cost = static_cast<int64_t>(w);
            if (suffix && w + 1 == words.size()) cost *= 10;
            return cost + std::min(a, std::min(b, d));
        }
        ++w;
        c = 0;
    }
    return 0;
}

TEST(TitlePartMatchScore, ScoresWordIndexesOfMatchedCharacters) {
    const struct {
        Words words;
        bool suffix;
        const char* query;
        int64_t expected;
        const char* why;
    } cases[] = {
        {{"abc", "bcd"}, false, "ab", 0, "both characters in word 0"},
        {{"xab", "abd"}, false, "ab", 2, "both characters in word 1, one point each"},
        {{"dont", "stop", "remix"}, false, "ds", 1, "d in word 0, s starts word 1"},
        {{"dont", "stop", "remix"}, true, "r", 20, "the duration word counts tenfold"},
        {{"dont", "stop"}, false, "", 0, "an empty query is consumed at once"},
        {{"alpha", "beat"}, false, "Al", kNoMatch, "upper case never matches lower-case words"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchByNameTrackFilter::TitlePartMatchScore(c.words, c.suffix, c.query), c.expected)
            << c.why;
}

TEST(TitlePartMatchScore, UnmatchableOrderGivesNoMatch) {
    Words words{"abc", "bcd"};
    // "da" cannot be read as prefixes in word order; failed branches add costs to the no-match mark.
    EXPECT_GE(SearchByNameTrackFilter::TitlePartMatchScore(words, false, "da"), kNoMatch);
    EXPECT_GE(SearchByNameTrackFilter::TitlePartMatchScore(words, false, "ac"),
              kNoMatch);  // c is not a prefix
}

TEST(TitlePartMatchScore, EqualsThePlainRecursion) {
    const struct {
        Words words;
        bool suffix;
        const char* query;
    } cases[] = {
        {{"a", "a", "a", "a", "a", "a"}, false, "aaaa"},
        {{"aa", "ab", "a", "ba", "aab"}, true, "aabaa"},
        {{"the", "thing", "that", "then"}, false, "ttth"},
        {{"x", "yx", "xy", "xxy"}, true, "xxyx"},
        {{"a", "b"}, false, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchByNameTrackFilter::TitlePartMatchScore(c.words, c.suffix, c.query),
                  PlainScore(c.words, c.suffix, c.query, 0, 0, 0))
            << c.query;
}

TEST(TitlePartMatchScore, RepeatedLettersReturnAtOnce) {
    // Thirty one-letter words and twenty times "a": the plain recursion branches three ways at
    // every matched character and would not finish in a lifetime.
    Words words(30, "a");
    std::string query(20, 'a');
    auto start = std::chrono::steady_clock::now();
    int64_t score = SearchByNameTrackFilter::TitlePartMatchScore(words, false, query);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(score, 190);  // words 0..19, one character each
    EXPECT_LT(seconds, 1.0);
}

TEST(TitlePartMatchScore, NonAsciiLettersMatchAsSixteenBitUnits) {
    Words words{"caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"};  // café, été
    EXPECT_EQ(SearchByNameTrackFilter::TitlePartMatchScore(words, false, "\xC3\xA9t"), 2);
    EXPECT_EQ(SearchByNameTrackFilter::TitlePartMatchScore(words, false, "caf\xC3\xA9"), 0);
}

// A player's own catalogue with accented and Hangul titles: the search words are lower case by
// Unicode, and a query lower-cased the same way (as the search field does) finds them.
TEST(TitlePartMatchScore, AccentedAndHangulTitles) {
    auto tl = Tracklist::LoadText(R"({"mixes": {"XX": {"versions": ["1.00"]}}, "tracklist": {
        "U": {"title": "Über CafÉ ROCK", "channel": "World", "XX": {"1": "S-5"}},
        "K": {"title": "사랑해 LOVE", "channel": "K-Pop", "XX": {"1": "S-7"}},
        "E": {"title": "ÉTÉ  [FULL]", "duration": "Full", "channel": "World", "XX": {"1": "S-9"}}}})");
    ASSERT_EQ(tl->tracks().size(), 3u);
    const Track& u = *tl->FindTrack("U");
    const Track& k = *tl->FindTrack("K");
    const Track& e = *tl->FindTrack("E");
    const struct {
        const Track* track;
        const char* typed;
        int64_t score;
    } cases[] = {
        {&u,
         "\xC3\xBC"
         "ber",
         0},  // über
        {&u,
         "\xC3\x9C"
         "BER",
         0},                     // ÜBER typed in capitals
        {&u, "caf\xC3\xA9", 4},  // café: all four characters in word 1
        {&u,
         "\xC3\xBC"
         "cr",
         1 + 2},                              // ü, c of café, r of rock
        {&u, "cafe", kNoMatch},               // e is not é
        {&k, "\xEC\x82\xAC\xEB\x9E\x91", 0},  // 사랑
        {&k,
         "\xEC\x82\xAC"
         "L",
         1},                             // 사 then the L of love
        {&k, "\xEB\x9E\x91", kNoMatch},  // 랑 starts no word
        {&e,
         "\xC3\xA9t\xC3\xA9"
         "f",
         10},  // été, then the duration word counts tenfold
    };
    for (const auto& c : cases) {
        std::string query = Track::LowerCase(c.typed);
        int64_t score = SearchByNameTrackFilter::TitlePartMatchScore(*c.track, query);
        if (c.score == kNoMatch)
            EXPECT_GE(score, kNoMatch) << c.typed;
        else
            EXPECT_EQ(score, c.score) << c.typed;
    }
}

class SearchByName : public SelectionTest {
protected:
    std::vector<std::string> Search(std::string_view query) {
        SearchByNameTrackFilter& f = profile->searchByNameFilter;
        f.SetText(query);
        std::vector<std::string> ids;
        for (const Track* track : tracklist->FindTracks(f)) ids.push_back(track->ID);
        return ids;
    }
};

TEST_F(SearchByName, BlankQueriesMatchNothing) {
    EXPECT_TRUE(Search("").empty());
    EXPECT_TRUE(Search("   ").empty());
    EXPECT_EQ(profile->searchByNameFilter.text(), "   ");
}

TEST_F(SearchByName, ListsMatchesByScoreThenNewerFirstMix) {
    // "b" starts "beat" (word 1 of A, score 1) and "bravo" (word 0 of B, score 0).
    EXPECT_EQ(Search("b"), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(T("A").cachedTitleSearchScore, 1);
    // "e": Echo (E, first mix Fiesta) scores 0 ... and nothing else starts a word with e.
    EXPECT_EQ(Search("e"), (std::vector<std::string>{"E"}));
    // Blanks are removed: "al b" is "alb".
    EXPECT_EQ(Search("al b"), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(Search("AL").empty());
}

TEST_F(SearchByName, RegionalTracksAndOtherDurationsAreSkipped) {
    EXPECT_TRUE(Search("delta").empty());
    profile->searchByNameFilter.durationT = 2;  // Remix
    EXPECT_EQ(Search("c"), (std::vector<std::string>{"C"}));
    EXPECT_TRUE(Search("a").empty());
}

TEST_F(SearchByName, SortBreaksTiesByFirstMixThenTitle) {
    std::vector<Track*> tracks{&T("B"), &T("E"), &T("F"), &T("A")};
    for (Track* t : tracks) t->cachedTitleSearchScore = 0;
    T("A").cachedTitleSearchScore = 3;
    profile->searchByNameFilter.Sort(tracks);
    // F (from Fiesta2) is newer than E (Fiesta); B (NX) is older; equal first mixes go by title.
    std::vector<std::string> ids;
    for (const Track* t : tracks) ids.push_back(t->ID);
    EXPECT_EQ(T("B").fromMixT, 17);
    EXPECT_EQ(ids, (std::vector<std::string>{"F", "E", "B", "A"}));
}

}  // namespace
}  // namespace steplog::testing
