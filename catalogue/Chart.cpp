#include "catalogue/Chart.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "catalogue/Mix.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "catalogue/TracklistLoadReport.h"
#include "platform/base/Json.h"

namespace steplog {
namespace {

template <size_t N>
bool IsOneOf(std::string_view tag, const std::array<std::string_view, N>& tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// A decimal integer with an optional sign and nothing else; none otherwise (also on overflow).
std::optional<int> ParseDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

Chart Chart::Parse(SharedChart& sharedChart, int mixT, const Json& value, const Mix* mix,
                   const std::string& trackBpm, std::vector<std::string>* problems) {
    Chart chart;
    chart.mixT = mixT;
    chart.shared = &sharedChart;
    auto where = [&] {
        return fmt::format("Track '{0}', mix {1}, chart {2}", sharedChart.track ? sharedChart.track->ID : "",
                           mixT >= 0 && mixT < static_cast<int>(Tracklist::MixIDs.size())
                               ? Tracklist::MixIDs[static_cast<size_t>(mixT)]
                               : std::string_view("?"),
                           sharedChart.ID);
    };

    const Json* bpm = nullptr;
    const Json* fromVer = nullptr;
    const Json* unlockDescr = nullptr;
    const Json* unlockVer = nullptr;
    const Json* levelNum = nullptr;
    const Json* isUCS = nullptr;
    if (value.IsString()) {
        chart.text = value.AsString();
    } else if (value.IsObject()) {
        // One pass over the members; the first of a repeated name counts, as in a lookup.
        const Json* text = nullptr;
        for (const auto& member : value.Members()) {
            const std::string& n = member.name;
            const Json** slot = n == "text"          ? &text
                                : n == "bpm"         ? &bpm
                                : n == "fromVer"     ? &fromVer
                                : n == "unlockDescr" ? &unlockDescr
                                : n == "unlockVer"   ? &unlockVer
                                : n == "levelNum"    ? &levelNum
                                : n == "isUCS"       ? &isUCS
                                                     : nullptr;
            if (slot && !*slot) *slot = &member.value;
        }
        if (text) {
            if (!text->IsString()) ReportTracklistProblem(problems, fmt::format("{0}: \"text\" is not a text", where()));
            chart.text = text->AsString();
        }
    } else {
        ReportTracklistProblem(problems, fmt::format("{0}: the chart is neither a text nor an object", where()));
    }

    static constexpr std::string_view coop = "CoOp";
    if (chart.text.starts_with(coop)) {
        sharedChart.modeT = Tracklist::CoupleT;
        chart.tag = coop;
    } else {
        size_t dash = chart.text.find('-');
        if (dash == std::string::npos) {
            // Without a dash there is no level part: the whole text is the tag, the level unknown.
            ReportTracklistProblem(problems,
                                   fmt::format("{0}: chart text '{1}' has no level part", where(), chart.text));
            chart.tag = chart.text;
        } else {
            chart.tag = chart.text.substr(0, dash);
            chart.levelText = chart.text.substr(dash + 1);
        }
        if (sharedChart.modeT == -1) {
            if (IsOneOf(chart.tag, Tracklist::SingleTypeTags)) {
                sharedChart.modeT = Tracklist::SingleT;
            } else if (IsOneOf(chart.tag, Tracklist::DoubleTypeTags)) {
                sharedChart.modeT = Tracklist::DoubleT;
            } else if (IsOneOf(chart.tag, Tracklist::SingleTypeOldTags)) {
                sharedChart.modeT = Tracklist::SingleT;
                sharedChart.oldStyleTypeTag = chart.tag;
            } else if (IsOneOf(chart.tag, Tracklist::DoubleTypeOldTags)) {
                sharedChart.modeT = Tracklist::DoubleT;
                sharedChart.oldStyleTypeTag = chart.tag;
            }
        }
    }

    auto readText = [&](const Json* member, std::string_view name) -> const std::string* {
        if (!member) return nullptr;
        if (!member->IsString()) {
            ReportTracklistProblem(problems, fmt::format("{0}: \"{1}\" is not a text", where(), name));
            return nullptr;
        }
        return &member->AsString();
    };
    auto readVersion = [&](const Json* member, std::string_view name, int fallback) {
        const std::string* id = readText(member, name);
        if (!id) return fallback;
        int index = mix ? mix->VersionByID(*id) : -1;
        if (index < 0)
            ReportTracklistProblem(problems, fmt::format("{0}: unknown version '{1}' in \"{2}\"", where(), *id, name));
        return index;
    };

    const std::string* ownBpm = readText(bpm, "bpm");
    chart.bpm = ownBpm ? *ownBpm : trackBpm;
    chart.fromVersionIndex = readVersion(fromVer, "fromVer", 0);
    if (const std::string* condition = readText(unlockDescr, "unlockDescr")) chart.unlockCondition = *condition;
    chart.unlockVersionIndex = readVersion(unlockVer, "unlockVer", NOT_UNLOCKED_VERSION);

    if (levelNum && levelNum->IsNumber()) {
        chart.indicatedLevel = levelNum->AsInt();
    } else {
        if (levelNum) ReportTracklistProblem(problems, fmt::format("{0}: \"levelNum\" is not a number", where()));
        chart.indicatedLevel = chart.levelText ? ParseDecimal(*chart.levelText).value_or(0) : 0;
    }

    if (isUCS) {
        if (!isUCS->IsBool()) ReportTracklistProblem(problems, fmt::format("{0}: \"isUCS\" is not true or false", where()));
        chart.isUCS = isUCS->AsBool();
    }
    return chart;
}

std::string_view Chart::modeID() const { return shared ? shared->modeID() : std::string_view(); }

std::string_view Chart::mixID() const {
    if (mixT < 0 || mixT >= static_cast<int>(Tracklist::MixIDs.size())) return {};
    return Tracklist::MixIDs[static_cast<size_t>(mixT)];
}

std::string Chart::ToString() const {
    const Track* t = track();
    return (t ? t->title : std::string()) + "  " + text;
}

}  // namespace steplog
