/*
 * Resolves a track's charts by mix or number, picks the header that fits a mix selection, and cuts
 * titles into search words. Chart lookups hand out pointers into the track's own containers, so
 * callers do not own them, and a failed lookup gives null. GetSharedChart is the exception,
 * creating the record it does not find.
 */
#include "catalogue/Track.h"

#include "catalogue/Tracklist.h"

#include "platform/base/UnicodeCase.h"

namespace steplog {

Chart* Track::FindChart(std::string_view mixID, std::string_view chartText) {
    int mixT = Tracklist::MixByID(mixID);
    if (mixT <= 0) return nullptr;
    auto* charts = ChartsInMix(mixT);
    if (!charts) return nullptr;
    for (Chart& chart : *charts)
        if (chart.text == chartText) return &chart;
    return nullptr;
}

SharedChart& Track::GetSharedChart(int chartID, int mixT) {
    // try_emplace builds a record only for a new number. Calls with mixes 5, 3 and 7 leave
    // fromMixT at 3, so mixes may arrive in any order.
    auto [it, created] = sharedCharts.try_emplace(chartID, this, chartID, mixT);
    if (!created && mixT < it->second.fromMixT) it->second.fromMixT = mixT;
    return it->second;
}

SharedChart* Track::FindSharedChart(int chartID) {
    auto it = sharedCharts.find(chartID);
    return it == sharedCharts.end() ? nullptr : &it->second;
}

std::vector<Chart>* Track::ChartsInMix(int mixT) {
    if (mixT < 0 || mixT >= static_cast<int>(MIX_COUNT)) return nullptr;
    auto& slot = mixCharts[static_cast<size_t>(mixT)];
    return slot ? &*slot : nullptr;
}

const std::vector<Chart>* Track::ChartsInMix(int mixT) const {
    return const_cast<Track*>(this)->ChartsInMix(mixT);
}

std::string Track::LowerCase(std::string_view text) {
    return LowerCaseUtf8(text);
}

std::string Track::WithoutAccents(std::string_view text) {
    return WithoutAccentsUtf8(text);
}

std::vector<std::string> Track::GetSearchWords(std::string_view title) {
    static const auto isSeparator = [] {
        std::array<bool, 256> table{};
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        for (char c : splitSeparators) table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    // Separators are ASCII, so splitting the UTF-8 bytes never cuts a character.
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(LowerCase(word));
        word.clear();
    };
    for (char c : title) {
        // An apostrophe vanishes without ending the word, so "Don't" becomes "dont".
        if (c == '\'') continue;
        if (isSeparator[static_cast<unsigned char>(c)]) {
            flush();
            continue;
        }
        word += c;
    }
    // The last word has no separator after it to flush it.
    flush();
    return words;
}

const TrackHeader& Track::HeaderFor(const MixSelection& selection) const {
    static const TrackHeader none;
    if (headers.empty()) return none;
    // Later headers win, and the first is the untested fallback. The empty check above keeps
    // size() - 1 from wrapping around.
    for (size_t i = headers.size() - 1; i >= 1; --i)
        if (headers[i].MatchesMixFilter(selection)) return headers[i];
    return headers.front();
}

// An index outside the table, such as -1, gives an empty view, as in the two methods below.
std::string_view Track::channel() const {
    int t = channelT();
    if (t < 0 || t >= static_cast<int>(Tracklist::TrackChannels.size())) return {};
    return Tracklist::TrackChannels[static_cast<size_t>(t)];
}

std::string_view Track::fromMixID() const {
    if (fromMixT < 0 || fromMixT >= static_cast<int>(Tracklist::MixIDs.size())) return {};
    return Tracklist::MixIDs[static_cast<size_t>(fromMixT)];
}

std::string_view Track::duration() const {
    if (durationT < 0 || durationT >= static_cast<int>(Tracklist::TrackDurations.size())) return {};
    return Tracklist::TrackDurations[static_cast<size_t>(durationT)];
}

std::string Track::ToString() const {
    return title + "  (" + ID + ")";
}

}  // namespace steplog
