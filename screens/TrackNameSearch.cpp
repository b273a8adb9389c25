/*
 * Answers a name query in three tries: the remembered answer for the same query, a rescoring of
 * the tracks matched by a shorter beginning of it, or a scoring of base_. All remembered state
 * belongs to one Context, so it is dropped as a whole when any part of that differs.
 */
#include "screens/TrackNameSearch.h"

#include <algorithm>

#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "selection/MixFilter.h"
#include "selection/SearchByNameTrackFilter.h"

namespace steplog {

void TrackNameSearch::Clear() {
    context_ = Context{};
    base_.clear();
    answers_.clear();
}

std::vector<Track*> TrackNameSearch::Find(SearchByNameTrackFilter& filter) {
    const std::string& query = filter.processedText();
    if (query.empty()) return {};
    const MixFilter& mix = filter.mixFilter;
    Context now{&filter, mix.mixT, mix.versionIndex(), mix.isOffline, mix.region, filter.durationT};
    if (!(now == context_)) {
        Clear();
        context_ = now;
        // The qualified call keeps to the base class's condition, so base_ holds for every query
        // in this context.
        for (Track* track : Tracklist::Instance().tracks())
            if (filter.TrackFilter::TrackCondition(*track)) base_.push_back(track);
    }

    if (auto it = answers_.find(query); it != answers_.end()) {
        // The scores stay in the tracks as a fresh search leaves them.
        for (const Match& m : it->second.inCatalogueOrder) m.track->cachedTitleSearchScore = m.score;
        return it->second.sorted;
    }

    // Only the tracks that matched the longest remembered beginning of the query can match it.
    const std::vector<Match>* narrowed = nullptr;
    // With "ab" and "abc" remembered, "abcd" starts at length 3 and narrows from "abc". A
    // one-letter query starts at 0 and skips the loop.
    for (size_t length = query.size() - 1; length > 0 && !narrowed; --length)
        if (auto it = answers_.find(query.substr(0, length)); it != answers_.end())
            narrowed = &it->second.inCatalogueOrder;

    Answer answer;
    auto score = [&](Track* track) {
        int64_t s = SearchByNameTrackFilter::TitlePartMatchScore(*track, query);
        track->cachedTitleSearchScore = s;
        if (s < SearchByNameTrackFilter::NO_MATCH) answer.inCatalogueOrder.push_back({track, s});
    };
    if (narrowed)
        for (const Match& m : *narrowed) score(m.track);
    else
        for (Track* track : base_) score(track);
    answer.sorted.reserve(answer.inCatalogueOrder.size());
    for (const Match& m : answer.inCatalogueOrder) answer.sorted.push_back(m.track);
    filter.Sort(answer.sorted);

    // Clearing has to wait until here because narrowed points into answers_. At 512 answers the
    // whole memory goes, and the new answer starts it again.
    if (answers_.size() >= kMaxAnswers) answers_.clear();
    return answers_.emplace(query, std::move(answer)).first->second.sorted;
}

}  // namespace steplog
