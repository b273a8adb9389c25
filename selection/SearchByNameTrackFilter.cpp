/*
 * Finds tracks by matching typed text against the words of their titles and ranks the matches by
 * score. SetText strips the blanks, TrackCondition scores each track that passes the base filter
 * and leaves the score on the track, and Sort reads it from there. Sort therefore has to follow a
 * TrackCondition pass with the current text. Scoring is a memoised recursion over words, run on
 * plain bytes when everything is ASCII and on UTF-16 units otherwise.
 */
#include "selection/SearchByNameTrackFilter.h"

#include <algorithm>

#include "catalogue/Track.h"
#include "profile/JSU.h"

namespace steplog {
namespace {

// Texts are matched as 16-bit character units, so a non-ASCII letter counts once per unit it
// takes in UTF-16, whatever its length in UTF-8.
void AppendUtf16(std::string_view text, std::u16string& out) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow. A stray continuation byte gets 0
        // and is passed through as its own value.
        size_t extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC0 && c < 0xE0 ? 1 : 0;
        uint32_t code = extra == 3 ? (c & 0x07u) : extra == 2 ? (c & 0x0Fu) : extra == 1 ? (c & 0x1Fu) : c;
        // The last byte needed must lie inside the text; otherwise the loop below does not run and
        // nothing past the end is read.
        bool ok = i + extra < text.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0u) == 0x80u;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29
            // = 0xE9.
            code = (code << 6) | (next & 0x3Fu);
        }
        if (!ok) {  // malformed or cut sequence: the byte stands for itself
            code = c;
            extra = 0;
        }
        if (code >= 0x10000u) {
            // Splits the code into a surrogate pair: 0x1F600 leaves 0xF600, which gives 0xD83D and
            // 0xDE00.
            code -= 0x10000u;
            out.push_back(static_cast<char16_t>(0xD800u + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00u + (code & 0x3FFu)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += 1 + extra;
    }
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The best score of matching query[k..] from character c of word w on, memoised on (w, c, k):
// each state is scored once, so the time is (total word length) x (query length) at most.
template <class CharT>
class MatchScorer {
public:
    // Only a reference to `words` is kept, so the vector must outlive the scorer. Words of 2 and 3
    // characters get offsets 0 and 3 and a total of 7; with a query of 2 that makes 7 x 3 = 21
    // memo slots.
    MatchScorer(const std::vector<std::basic_string_view<CharT>>& words, bool durationSuffix,
                std::basic_string_view<CharT> query)
        : words_(words), durationSuffix_(durationSuffix), query_(query) {
        offsets_.reserve(words.size() + 1);
        size_t total = 0;
        for (const auto& word : words) {
            offsets_.push_back(total);
            total += word.size() + 1;
        }
        offsets_.push_back(total);
        memo_.assign(total * (query.size() + 1), kUnknown);
    }

    int64_t Score(size_t w, size_t c, size_t k) {
        // Words without a match at their character c are skipped iteratively, as the plain
        // recursion does; only the states where a character matches branch.
        while (k < query_.size()) {
            // Callers add their word costs on top of this, so a failed match can come back above
            // NO_MATCH; test with `<`, not for equality.
            if (w >= words_.size()) return SearchByNameTrackFilter::NO_MATCH;
            const auto& word = words_[w];
            if (c < word.size() && word[c] == query_[k]) {
                // The reference survives the recursive calls below because memo_ is not resized
                // after construction.
                int64_t& slot = memo_[(offsets_[w] + c) * (query_.size() + 1) + k];
                if (slot != kUnknown) return slot;
                // The three ways on are to stay in this word, to skip the word without using the
                // character, or to use it and move to the next word. For words "final" and
                // "audition", the query "fa" takes f at cost 0 and a at cost 1, scoring 1, while
                // "fi" scores 0.
                int64_t a = Score(w, c + 1, k + 1);
                int64_t b = Score(w + 1, 0, k);
                int64_t d = Score(w + 1, 0, k + 1);
                int64_t cost = static_cast<int64_t>(w);
                // As the last of three words, the duration label costs 20 per match instead of 2.
                if (durationSuffix_ && w + 1 == words_.size()) cost = static_cast<int64_t>(w) * 10;
                slot = cost + std::min(a, std::min(b, d));
                return slot;
            }
            ++w;
            c = 0;
        }
        return 0;
    }

private:
    static constexpr int64_t kUnknown = -1;  // scores are never negative
    const std::vector<std::basic_string_view<CharT>>& words_;
    bool durationSuffix_;
    std::basic_string_view<CharT> query_;
    std::vector<size_t> offsets_;
    std::vector<int64_t> memo_;
};

int64_t ScoreWords(const std::vector<std::string>& words, bool durationSuffix, std::string_view query) {
    if (query.empty()) return 0;
    bool ascii = IsAscii(query);
    for (const auto& word : words) ascii = ascii && IsAscii(word);
    // Query and words must be in the same units to be comparable, so a single non-ASCII word sends
    // all of them down the wide path.
    if (ascii) {
        std::vector<std::string_view> views(words.begin(), words.end());
        return MatchScorer<char>(views, durationSuffix, query).Score(0, 0, 0);
    }
    std::vector<std::u16string> wide(words.size());
    for (size_t i = 0; i < words.size(); ++i) AppendUtf16(words[i], wide[i]);
    std::u16string wideQuery;
    AppendUtf16(query, wideQuery);
    // The views point into `wide`, so they are taken only once all its strings are complete.
    std::vector<std::u16string_view> views(wide.begin(), wide.end());
    return MatchScorer<char16_t>(views, durationSuffix, wideQuery).Score(0, 0, 0);
}

}  // namespace

SearchByNameTrackFilter::SearchByNameTrackFilter(Profile& owner, MixFilter& sharedMixFilter)
    : TrackFilter(owner, sharedMixFilter) {}

void SearchByNameTrackFilter::SetText(std::string_view query) {
    text_ = std::string(query);
    processedText_.clear();
    for (char c : text_)
        if (c != ' ') processedText_.push_back(c);
}

bool SearchByNameTrackFilter::TrackCondition(const Track& track) const {
    if (processedText_.empty()) return false;
    if (!TrackFilter::TrackCondition(track)) return false;
    int64_t score = TitlePartMatchScore(track, processedText_);
    // Stored for failed matches too, but left untouched by the early returns above, so a track
    // rejected there keeps the score of an earlier search.
    track.cachedTitleSearchScore = score;
    return score < NO_MATCH;
}

void SearchByNameTrackFilter::JLoad(const Json* json) {
    TrackFilter::JLoad(json);
    SetText(JSU::DecodedOptionalString(json, "text", ""));
}

void SearchByNameTrackFilter::JSave(Json& json) const {
    TrackFilter::JSave(json);
    // The text is saved with its blanks, and JLoad decodes it and goes through SetText to rebuild
    // processedText_.
    if (!text_.empty()) json.Add("text", JSU::Encode(text_));  // typed by the player
}

void SearchByNameTrackFilter::Sort(std::vector<Track*>& tracks) const {
    std::stable_sort(tracks.begin(), tracks.end(), [](const Track* a, const Track* b) {
        if (a->cachedTitleSearchScore != b->cachedTitleSearchScore)
            return a->cachedTitleSearchScore < b->cachedTitleSearchScore;
        if (a->fromMixT != b->fromMixT) return a->fromMixT > b->fromMixT;
        return a->title < b->title;
    });
}

int64_t SearchByNameTrackFilter::TitlePartMatchScore(const Track& track, std::string_view query) {
    // The two titles differ only when there is a duration label, which makes the last word count
    // tenfold.
    return ScoreWords(track.titleSearchWords, track.titleWithoutDuration != track.title, query);
}

int64_t SearchByNameTrackFilter::TitlePartMatchScore(const std::vector<std::string>& words,
                                                     bool durationSuffix, std::string_view query) {
    return ScoreWords(words, durationSuffix, query);
}

}  // namespace steplog
