#pragma once
// Search of tracks by title as the player types. A track matches when the query (blanks removed,
// compared exactly: title words are lower case, so upper-case letters never match) can be read as
// a sequence of word prefixes of the title, in word order. Each match gets a score - the sum over
// the query's characters of the index of the word they matched in, the duration suffix word
// counting tenfold - stored in Track::cachedTitleSearchScore; Sort orders by it.
//
// JSON adds {"text": "query as typed"} (only when not empty).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "selection/TrackFilter.h"

namespace steplog {

class SearchByNameTrackFilter : public TrackFilter {
public:
    SearchByNameTrackFilter(Profile& profile, MixFilter& mixFilter);

    // Any score at or above this means no match.
    static constexpr int64_t NO_MATCH = 2147483647;

    // The query as typed; setting it also updates processedText().
    const std::string& text() const { return text_; }
    void SetText(std::string_view query);
    // The query with every " " removed.
    const std::string& processedText() const { return processedText_; }

    // Empty query: false. Otherwise mix and duration, then the title score (stored in the track).
    bool TrackCondition(const Track& track) const override;
    void JLoad(const Json* json) override;
    void JSave(Json& json) const override;
    // Score ascending, then the track's first mix descending (newer first), then title ascending.
    void Sort(std::vector<Track*>& tracks) const override;

    // The best score of matching `query` against the title words (NO_MATCH or more when it does
    // not match). Takes time polynomial in the sizes of words and query.
    static int64_t TitlePartMatchScore(const Track& track, std::string_view query);
    // The same over plain words; `durationSuffix` says whether the last word is the duration label
    // (it counts tenfold).
    static int64_t TitlePartMatchScore(const std::vector<std::string>& words, bool durationSuffix,
                                       std::string_view query);

private:
    std::string text_;
    std::string processedText_;
};

}  // namespace steplog
