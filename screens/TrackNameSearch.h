#pragma once
// The name search as the player types, remembered: every query scored once is kept with the tracks
// it matched, so typing a letter only rescores the tracks that matched the query without it (a
// track that matches "abc" also matches "ab"), and Backspace finds its answer at once. The answers
// are those of Tracklist::FindTracks with the filter (same tracks, same order, the same scores left
// in the tracks); they are forgotten when the mix, region, duration or filter change.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace steplog {

class SearchByNameTrackFilter;
class Track;

class TrackNameSearch {
public:
    // The tracks matching the filter's query, best first.
    std::vector<Track*> Find(SearchByNameTrackFilter& filter);
    void Clear();
    size_t CachedQueries() const { return answers_.size(); }

private:
    struct Match {
        Track* track;
        int64_t score;
    };
    struct Answer {
        std::vector<Match> inCatalogueOrder;
        std::vector<Track*> sorted;
    };
    struct Context {
        const SearchByNameTrackFilter* filter = nullptr;
        int mixT = -2;
        int mixVersionIndex = -2;
        bool isOffline = false;
        std::string region;
        int durationT = -2;
        bool operator==(const Context&) const = default;
    };
    static constexpr size_t kMaxAnswers = 512;

    Context context_;
    std::vector<Track*> base_;  // the tracks passing mix and duration, catalogue order
    std::unordered_map<std::string, Answer> answers_;
};

}  // namespace steplog
