#include "catalogue/Track.h"

#include "catalogue/Tracklist.h"

#include <algorithm>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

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
    std::string out;
    out.reserve(text.size());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        if (c < 0x80) {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
            ++i;
            continue;
        }
        int32_t start = i;
        UChar32 code = 0;
        U8_NEXT(text.data(), i, length, code);
        if (code < 0) {  // not UTF-8: the bytes stand for themselves
            out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            continue;
        }
        char buffer[U8_MAX_LENGTH];  // room for any code point
        int32_t written = 0;
        U8_APPEND_UNSAFE(buffer, written, u_tolower(code));
        out.append(buffer, static_cast<size_t>(written));
    }
    return out;
}

std::string Track::WithoutAccents(std::string_view text) {
    bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 code = 0;
        U8_NEXT(text.data(), i, length, code);
        if (code < 0) {  // not UTF-8: the bytes stand for themselves
            out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            continue;
        }
        icu::UnicodeString decomposed;
        nfd->normalize(icu::UnicodeString(code), decomposed, status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            decomposed = icu::UnicodeString(code);
        }
        // The marks dropped, the rest composed again (a Hangul syllable decomposes into letters).
        icu::UnicodeString kept;
        for (int32_t k = 0; k < decomposed.length();) {
            UChar32 part = decomposed.char32At(k);
            k += U16_LENGTH(part);
            if (u_charType(part) != U_NON_SPACING_MARK) kept.append(part);
        }
        icu::UnicodeString composed = nfc->normalize(kept, status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            composed = kept;
        }
        composed.toUTF8String(out);
    }
    return out;
}

std::vector<std::string> Track::GetSearchWords(std::string_view title) {
    static const auto isSeparator = [] {
        std::array<bool, 256> table{};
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
        if (c == '\'') continue;
        if (isSeparator[static_cast<unsigned char>(c)]) {
            flush();
            continue;
        }
        word += c;
    }
    flush();
    return words;
}

const TrackHeader& Track::HeaderFor(const MixSelection& selection) const {
    static const TrackHeader none;
    if (headers.empty()) return none;
    for (size_t i = headers.size() - 1; i >= 1; --i)
        if (headers[i].MatchesMixFilter(selection)) return headers[i];
    return headers.front();
}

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
