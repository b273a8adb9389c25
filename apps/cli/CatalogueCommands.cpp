// steplog-cli catalogue check [FILE]: loads a catalogue (the one the app would load when no FILE is
// given) and prints its counts, every format problem found and the load time. Exit 1 when the file
// cannot be read or parsed; format problems alone do not fail the check.
//
// catalogue find QUERY [--mix MIX] [--json]: tracks whose title matches as in the app's name search
// (the query as a sequence of word beginnings, in word order; letter case and blanks do not
// matter), best match first, with their charts per mix.
// catalogue charts TRACK_ID [--mix MIX] [--json]: every chart of one track, mix by mix.

#include <cstdio>
#include <string>
#include <vector>

#include <algorithm>
#include <charconv>

#include "apps/cli/CliCommands.h"
#include "apps/cli/CliSupport.h"
#include "catalogue/Chart.h"
#include "catalogue/Mix.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "selection/SearchByNameTrackFilter.h"

namespace steplog::cli {
namespace {

int RunCheck(const std::vector<std::string>& args) {
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: steplog-cli catalogue check [FILE]\n");
        return 2;
    }
    std::filesystem::path path = args.empty() ? Tracklist::DefaultFilePath() : std::filesystem::path(args[0]);

    // The problems are printed below from the report; the log would only repeat them.
    auto previous = SetLogSink([](LogLevel, std::string_view) {});
    TracklistLoadReport report;
    auto tracklist = Tracklist::LoadFile(path, &report);
    SetLogSink(previous);
    if (!report.readOk) return Fail(report.error);

    std::printf("catalogue: %s\n", path.string().c_str());
    std::printf("mixes: %zu\n", tracklist->mixes().size());
    std::printf("tracks: %zu\n", tracklist->tracks().size());
    std::printf("shared charts: %zu\n", tracklist->SharedChartCount());
    std::printf("charts: %zu\n", tracklist->ChartCount());
    std::printf("tags: %zu\n", tracklist->tags().size());
    std::printf("problems: %zu\n", report.problems.size());
    for (const auto& problem : report.problems) std::printf("  %s\n", problem.c_str());
    std::printf("load time: %s sec\n", FormatSeconds(report.seconds).c_str());
    return 0;
}

constexpr const char* kFindUsage = "catalogue find QUERY [--mix MIX] [--json]";
constexpr const char* kChartsUsage = "catalogue charts TRACK_ID [--mix MIX] [--json]";
const std::vector<OptionSpec> kListOptions = {{"--mix"}, {"--json", false}};

// The mixes to show: the one asked for, or every mix with charts. Empty after a reason.
std::vector<int> MixesToShow(const ParsedArgs& parsed) {
    if (!CatalogueReadable()) return {};
    if (const std::string* mix = parsed.Get("--mix")) {
        int mixT = MatchMix(*mix);
        return mixT < 0 ? std::vector<int>{} : std::vector<int>{mixT};
    }
    std::vector<int> mixes;
    for (const auto& name : ChartMixNames()) mixes.push_back(Tracklist::MixByID(name));
    return mixes;
}

// "S-18"; the level follows in brackets when the text does not say it ("D-?? (20)", "CoOp x2").
std::string ChartLabel(const Chart& chart) {
    int textLevel = -1;
    if (chart.levelText) {
        const std::string& t = *chart.levelText;
        auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), textLevel);
        if (error != std::errc() || end != t.data() + t.size()) textLevel = -1;
    }
    std::string label = OneLine(chart.text);
    if (chart.indicatedLevel > 0 && chart.indicatedLevel != textLevel)
        label += " (" + std::to_string(chart.indicatedLevel) + ")";
    return label;
}

std::string VersionName(int mixT, int versionIndex) {
    const Mix* mix = Tracklist::Instance().FindMix(mixT);
    if (!mix || versionIndex < 0 || static_cast<size_t>(versionIndex) >= mix->versions.size()) return "";
    return mix->versions[static_cast<size_t>(versionIndex)];
}

Json ChartJson(const Chart& chart) {
    Json o = Json::MakeObject();
    o.Add("chart", chart.text);
    o.Add("mode", chart.modeID());
    o.Add("level", chart.indicatedLevel);
    if (chart.isUCS) o.Add("ucs", true);
    if (chart.fromVersionIndex > 0) o.Add("fromVersion", VersionName(chart.mixT, chart.fromVersionIndex));
    if (chart.unlockCondition) {
        o.Add("unlock", *chart.unlockCondition);
        if (chart.unlockVersionIndex != Chart::NOT_UNLOCKED_VERSION)
            o.Add("unlockedFromVersion", VersionName(chart.mixT, chart.unlockVersionIndex));
    }
    return o;
}

// {"track", "title", "artist", "mixes": [{"mix", "charts": [...]}]} over the mixes shown.
Json TrackJson(const Track& track, const std::vector<int>& mixes) {
    Json o = Json::MakeObject();
    o.Add("track", track.ID);
    o.Add("title", track.title);
    o.Add("artist", track.artist);
    Json list = Json::MakeArray();
    for (int mixT : mixes) {
        const auto* charts = track.ChartsInMix(mixT);
        if (!charts) continue;
        Json mix = Json::MakeObject();
        mix.Add("mix", Tracklist::MixIDs[static_cast<size_t>(mixT)]);
        Json chartList = Json::MakeArray();
        for (const Chart& chart : *charts) chartList.Push(ChartJson(chart));
        mix.Add("charts", std::move(chartList));
        list.Push(std::move(mix));
    }
    o.Add("mixes", std::move(list));
    return o;
}

int RunFind(const std::vector<std::string>& args) {
    auto parsed = ParseArgs(args, kListOptions, 1, kFindUsage);
    if (!parsed) return 2;
    // As the search field passes it on: lower case by Unicode, blanks removed.
    std::string query;
    for (char c : Track::LowerCase(parsed->positional[0]))
        if (c != ' ') query += c;
    if (query.empty()) return UsageError("the query is empty", kFindUsage);
    std::vector<int> mixes = MixesToShow(*parsed);
    if (mixes.empty()) return 1;

    struct Found {
        const Track* track;
        int64_t score;
    };
    std::vector<Found> found;
    for (const Track* track : Tracklist::Instance().tracks()) {
        bool listed = std::any_of(mixes.begin(), mixes.end(), [&](int m) { return track->ChartsInMix(m); });
        if (!listed) continue;
        int64_t score = SearchByNameTrackFilter::TitlePartMatchScore(*track, query);
        if (score < SearchByNameTrackFilter::NO_MATCH) found.push_back({track, score});
    }
    // As the name search lists them: best score, then the newer track, then the title.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.score != b.score) return a.score < b.score;
        if (a.track->fromMixT != b.track->fromMixT) return a.track->fromMixT > b.track->fromMixT;
        return a.track->title < b.track->title;
    });

    if (parsed->Has("--json")) {
        Json list = Json::MakeArray();
        for (const Found& f : found) list.Push(TrackJson(*f.track, mixes));
        PrintJson(list);
        return 0;
    }
    for (const Found& f : found) {
        std::printf("%s\t%s\n", OneLine(f.track->ID).c_str(), OneLine(f.track->title).c_str());
        for (int mixT : mixes) {
            const auto* charts = f.track->ChartsInMix(mixT);
            if (!charts) continue;
            std::string line;
            for (const Chart& chart : *charts) line += (line.empty() ? "" : ", ") + ChartLabel(chart);
            std::printf("  %s: %s\n", std::string(Tracklist::MixIDs[static_cast<size_t>(mixT)]).c_str(),
                        line.c_str());
        }
    }
    if (found.empty()) {
        std::string shown = OneLine(parsed->positional[0]);
        if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
        std::fprintf(stderr, "steplog-cli: no title matches \"%s\"\n", shown.c_str());
    }
    return 0;
}

int RunCharts(const std::vector<std::string>& args) {
    auto parsed = ParseArgs(args, kListOptions, 1, kChartsUsage);
    if (!parsed) return 2;
    std::vector<int> mixes = MixesToShow(*parsed);
    if (mixes.empty()) return 1;
    const Track* track = MatchTrack(parsed->positional[0]);
    if (!track) return 1;

    if (parsed->Has("--json")) {
        PrintJson(TrackJson(*track, mixes));
        return 0;
    }
    // MIX, chart, mode, level, then what else the arcade says of it.
    std::string out = OneLine(track->ID) + "\t" + OneLine(track->title) + "\n";
    bool any = false;
    for (int mixT : mixes) {
        const auto* charts = track->ChartsInMix(mixT);
        if (!charts) continue;
        for (const Chart& chart : *charts) {
            any = true;
            std::string extra;
            if (chart.isUCS) extra += "\tUCS";
            if (chart.fromVersionIndex > 0) extra += "\tfrom " + VersionName(mixT, chart.fromVersionIndex);
            if (chart.unlockCondition) {
                extra += "\tunlock: " + OneLine(*chart.unlockCondition);
                if (chart.unlockVersionIndex != Chart::NOT_UNLOCKED_VERSION)
                    extra += " (unlocked from " + VersionName(mixT, chart.unlockVersionIndex) + ")";
            }
            out += std::string(Tracklist::MixIDs[static_cast<size_t>(mixT)]) + "\t" + OneLine(chart.text) +
                   "\t" + std::string(chart.modeID()) + "\t" + std::to_string(chart.indicatedLevel) + extra +
                   "\n";
        }
    }
    if (!any)
        return Fail("track \"" + track->ID + "\" has no charts in " +
                    (parsed->Has("--mix") ? "that mix" : "any mix"));
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

const Registration check({"catalogue", "check"}, "catalogue check [FILE]", &RunCheck);
const Registration find(
    {"catalogue", "find"}, kFindUsage, &RunFind,
    "  Tracks whose title matches QUERY as in the app's name search, best first, with\n"
    "  their track IDs and, per mix, their charts (the level in brackets when the chart's\n"
    "  text does not say it). --mix shows one mix only. Example:\n"
    "    steplog-cli catalogue find \"drioki exp\" --mix XX");
const Registration charts({"catalogue", "charts"}, kChartsUsage, &RunCharts,
                          "  One line per chart: MIX, chart text, mode, level, then UCS, the first version\n"
                          "  and the unlock condition when there are any. Example:\n"
                          "    steplog-cli catalogue charts DriokiKrukathExpress --mix XX");

}  // namespace
}  // namespace steplog::cli
