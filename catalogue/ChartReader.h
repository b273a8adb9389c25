/*
 * Turns one chart value of a mix into a Chart, with one template serving both node types.
 * ReadChart first gathers the members, then splits the text into tag and level, settles the mode
 * on the shared chart, and last fills in tempo, versions and level with their defaults. Since the
 * mode lives on the SharedChart, what one mix's text settles is seen when the next mix's chart is
 * read. A format problem is reported with its place and reading goes on, so a chart always comes
 * out.
 */
#pragma once
// Reads one chart value of a mix; shared by Chart::Parse (over a Json value) and the catalogue
// loader (over its flat tape). Node is JsonNodeView or JsonTape::Node.

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "catalogue/Chart.h"
#include "catalogue/Mix.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "catalogue/TracklistLoadReport.h"

namespace steplog {
namespace chart_reader {

template <size_t N>
bool IsOneOf(std::string_view tag, const std::array<std::string_view, N>& tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// A decimal integer with an optional sign and nothing else; none otherwise (also on overflow).
inline std::optional<int> ParseDecimal(std::string_view text) {
    // from_chars takes a leading minus but not a plus, so a plus is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Names the place of a problem; a missing track gives an empty ID and a mixT outside MixIDs gives
// "?", so it also works on a half-filled chart.
inline std::string Where(const SharedChart& sharedChart, int mixT) {
    return fmt::format("Track '{0}', mix {1}, chart {2}", sharedChart.track ? sharedChart.track->ID : "",
                       mixT >= 0 && mixT < static_cast<int>(Tracklist::MixIDs.size())
                           ? Tracklist::MixIDs[static_cast<size_t>(mixT)]
                           : std::string_view("?"),
                       sharedChart.ID);
}

}  // namespace chart_reader

// Fills `chart` (a default-constructed one) from a chart value: a text, or an object with "text",
// "bpm", "fromVer", "unlockDescr", "unlockVer", "levelNum", "isUCS".
template <class Node>
void ReadChart(Chart& chart, SharedChart& sharedChart, int mixT, Node value, const Mix* mix,
               const std::string& trackBpm, std::vector<std::string>* problems) {
    using chart_reader::IsOneOf;
    chart.mixT = mixT;
    chart.shared = &sharedChart;
    // A lambda, so that the place is formatted only when there is a problem to report.
    auto where = [&] { return chart_reader::Where(sharedChart, mixT); };

    // These stay absent when the chart is a plain text, and the code below then takes the default
    // for each.
    Node bpm, fromVer, unlockDescr, unlockVer, levelNum, isUCS;
    if (value.IsString()) {
        chart.text = value.AsString();
    } else if (value.IsObject()) {
        // One pass over the members; the first of a repeated name counts, as in a lookup.
        Node text;
        value.ForEachMember([&](std::string_view n, Node member) {
            // A member with another name gets no slot and is ignored without a report.
            Node* slot = n == "text"          ? &text
                         : n == "bpm"         ? &bpm
                         : n == "fromVer"     ? &fromVer
                         : n == "unlockDescr" ? &unlockDescr
                         : n == "unlockVer"   ? &unlockVer
                         : n == "levelNum"    ? &levelNum
                         : n == "isUCS"       ? &isUCS
                                              : nullptr;
            if (slot && !*slot) *slot = member;
        });
        // This tests presence, not type: a "text" member that is JSON null is present and gets
        // reported as not a text.
        if (text) {
            if (!text.IsString())
                ReportTracklistProblem(problems, fmt::format("{0}: \"text\" is not a text", where()));
            chart.text = text.AsString();
        }
    } else {
        ReportTracklistProblem(problems,
                               fmt::format("{0}: the chart is neither a text nor an object", where()));
    }

    static constexpr std::string_view coop = "CoOp";
    // text and tag are views into chart.text, so chart.text must not change before the tag is
    // copied into chart.tag below.
    std::string_view text = chart.text;
    std::string_view tag;
    if (text.starts_with(coop)) {
        // A co-op text sets the mode even when an earlier mix has already settled another one; the
        // other tags only fill in a mode that is still -1.
        sharedChart.modeT = Tracklist::CoupleT;
        tag = coop;
    } else {
        size_t dash = text.find('-');
        if (dash == std::string_view::npos) {
            // Without a dash there is no level part: the whole text is the tag, the level unknown.
            ReportTracklistProblem(problems,
                                   fmt::format("{0}: chart text '{1}' has no level part", where(), text));
            tag = text;
        } else {
            tag = text.substr(0, dash);
            // Only the first dash splits: "S-18" gives tag "S" and level text "18", and any later
            // dash stays in the level text.
            chart.levelText.emplace(text.substr(dash + 1));
        }
        // The first recognized tag settles the mode for every later reading without the co-op
        // prefix. An unrecognized tag leaves -1, so another mix's text can still decide it.
        if (sharedChart.modeT == -1) {
            if (IsOneOf(tag, Tracklist::SingleTypeTags)) {
                sharedChart.modeT = Tracklist::SingleT;
            } else if (IsOneOf(tag, Tracklist::DoubleTypeTags)) {
                sharedChart.modeT = Tracklist::DoubleT;
            } else if (IsOneOf(tag, Tracklist::SingleTypeOldTags)) {
                sharedChart.modeT = Tracklist::SingleT;
                // The old tag is kept only when it decided the mode; if the mode was already
                // known, this branch is not reached.
                sharedChart.oldStyleTypeTag.emplace(tag);
            } else if (IsOneOf(tag, Tracklist::DoubleTypeOldTags)) {
                sharedChart.modeT = Tracklist::DoubleT;
                sharedChart.oldStyleTypeTag.emplace(tag);
            }
        }
    }
    chart.tag = tag;

    // A text member; none (and a problem) when it is there but not a text.
    auto readText = [&](Node member, std::string_view name) -> std::optional<std::string_view> {
        if (!member) return std::nullopt;
        if (!member.IsString()) {
            ReportTracklistProblem(problems, fmt::format("{0}: \"{1}\" is not a text", where(), name));
            return std::nullopt;
        }
        return member.AsString();
    };
    auto readVersion = [&](Node member, std::string_view name, int fallback) {
        auto id = readText(member, name);
        // The fallback covers a member that is absent or not a text. A text that names no version
        // of the mix gives -1 instead, as does any name when mix is null.
        if (!id) return fallback;
        int index = mix ? mix->VersionByID(*id) : -1;
        if (index < 0)
            ReportTracklistProblem(problems,
                                   fmt::format("{0}: unknown version '{1}' in \"{2}\"", where(), *id, name));
        return index;
    };

    if (auto ownBpm = readText(bpm, "bpm"))
        chart.bpm = *ownBpm;
    else
        chart.bpm = trackBpm;
    chart.fromVersionIndex = readVersion(fromVer, "fromVer", 0);
    if (auto condition = readText(unlockDescr, "unlockDescr")) chart.unlockCondition.emplace(*condition);
    // Without "unlockVer" the index is INT_MAX, so a chart with an unlock condition counts as
    // locked in every real version. An unknown name gives -1, which no version index from 0 up is
    // below, so that chart does not count as locked.
    chart.unlockVersionIndex = readVersion(unlockVer, "unlockVer", Chart::NOT_UNLOCKED_VERSION);

    if (levelNum && levelNum.IsNumber()) {
        chart.indicatedLevel = levelNum.AsInt();
    } else {
        if (levelNum)
            ReportTracklistProblem(problems, fmt::format("{0}: \"levelNum\" is not a number", where()));
        chart.indicatedLevel = chart.levelText ? chart_reader::ParseDecimal(*chart.levelText).value_or(0) : 0;
    }

    if (isUCS) {
        if (!isUCS.IsBool())
            ReportTracklistProblem(problems, fmt::format("{0}: \"isUCS\" is not true or false", where()));
        chart.isUCS = isUCS.AsBool();
    }
}

}  // namespace steplog
