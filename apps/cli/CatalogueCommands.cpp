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
#include <chrono>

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

constexpr size_t kMaxCatalogueBytes = 256u << 20;

int RunCheck(const ParsedArgs& args) {
    std::string file = args.positional.empty() ? Tracklist::DefaultFilePath().string() : args.positional[0];

    // The problems are printed below from the report; the log would only repeat them.
    auto previous = SetLogSink([](LogLevel, std::string_view) {});
    TracklistLoadReport report;
    // Read with a bound, whatever the file is: a pipe, /dev/zero or a growing file would otherwise
    // be read until memory runs out. The load time counts the reading, as the app's load does.
    auto start = std::chrono::steady_clock::now();
    std::string error;
    auto text = ReadInputFile(file, kMaxCatalogueBytes, "a catalogue", error);
    if (!text) return SetLogSink(previous), Fail(error);
    std::unique_ptr<Tracklist> tracklist = Tracklist::LoadText(*text, &report);
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SetLogSink(previous);
    if (!report.readOk) return Fail(report.error);

    std::string shown = file == "-" ? "standard input" : file;
    if (args.Has("--json")) {
        Json o = Json::MakeObject();
        o.Add("catalogue", JsonText(shown));
        o.Add("mixes", static_cast<long long>(tracklist->mixes().size()));
        o.Add("tracks", static_cast<long long>(tracklist->tracks().size()));
        o.Add("sharedCharts", static_cast<long long>(tracklist->SharedChartCount()));
        o.Add("charts", static_cast<long long>(tracklist->ChartCount()));
        o.Add("tags", static_cast<long long>(tracklist->tags().size()));
        Json problems = Json::MakeArray();
        for (const auto& problem : report.problems) problems.Push(JsonText(problem));
        o.Add("problems", std::move(problems));
        o.Add("loadSeconds", report.seconds);
        PrintJson(o);
        return 0;
    }
    std::printf("catalogue: %s\n", shown.c_str());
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

// The mixes to show: the one asked for, or every mix with charts. Empty after a reason.
std::vector<int> MixesToShow(const ParsedArgs& args) {
    if (!CatalogueReadable()) return {};
    if (const std::string* mix = args.Get("--mix")) {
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

int RunFind(const ParsedArgs& args) {
    // As the search field passes it on: lower case by Unicode, blanks removed.
    std::string query;
    // Accents do not matter either: "eclair" finds "Éclair", "über" finds "Uber".
    for (char c : Track::WithoutAccents(Track::LowerCase(args.positional[0])))
        if (c != ' ') query += c;
    if (query.empty()) return UsageError("the query is empty", args);
    std::vector<int> mixes = MixesToShow(args);
    if (mixes.empty()) return 1;

    struct Found {
        const Track* track;
        int64_t score;
    };
    std::vector<Found> found;
    for (const Track* track : Tracklist::Instance().tracks()) {
        bool listed = std::any_of(mixes.begin(), mixes.end(), [&](int m) { return track->ChartsInMix(m); });
        if (!listed) continue;
        std::vector<std::string> words = track->titleSearchWords;
        for (std::string& word : words) word = Track::WithoutAccents(word);
        int64_t score = SearchByNameTrackFilter::TitlePartMatchScore(
            words, track->titleWithoutDuration != track->title, query);
        if (score < SearchByNameTrackFilter::NO_MATCH) found.push_back({track, score});
    }
    // As the name search lists them: best score, then the newer track, then the title.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.score != b.score) return a.score < b.score;
        if (a.track->fromMixT != b.track->fromMixT) return a.track->fromMixT > b.track->fromMixT;
        return a.track->title < b.track->title;
    });

    if (args.Has("--json")) {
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
        std::string shown = OneLine(args.positional[0]);
        if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
        std::fprintf(stderr, "steplog-cli: no title matches \"%s\"\n", shown.c_str());
    }
    return 0;
}

int RunCharts(const ParsedArgs& args) {
    std::vector<int> mixes = MixesToShow(args);
    if (mixes.empty()) return 1;
    const Track* track = MatchTrack(args.positional[0]);
    if (!track) return 1;

    if (args.Has("--json")) {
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
                    (args.Has("--mix") ? "that mix" : "any mix"));
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

const OptionSpec kMixOption = {.name = "--mix", .kind = Value::Mix, .help = "that mix only"};

const Registration check({
    .words = {"catalogue", "check"},
    .args = {{"FILE", Complete::File, Arity::Optional}},
    .options = {{.name = "--json",
                 .kind = Value::Flag,
                 .help = "{\"catalogue\", \"mixes\", \"tracks\", \"sharedCharts\", \"charts\", \"tags\", "
                         "\"problems\", \"loadSeconds\"}"}},
    .run = &RunCheck,
    .summary = "counts of a catalogue's mixes, tracks, charts and tags, its format problems, load time",
    .help = "  The catalogue the app would load when no FILE is given (- = standard input). Exit 1\n"
            "  when the file cannot be read or parsed; format problems alone do not fail it.",
    .examples = {"steplog-cli catalogue check ~/my/Tracklist.json"},
});
const Registration find({
    .words = {"catalogue", "find"},
    .args = {{"QUERY"}},
    .options = {kMixOption,
                {.name = "--json", .kind = Value::Flag, .help = "an array of tracks with their charts"}},
    .run = &RunFind,
    .summary = "tracks whose title matches, best first, with their IDs and charts",
    .help = "  QUERY is matched as in the app's name search: word beginnings in word order; letter\n"
            "  case, blanks and accents do not matter (\"eclair\" finds \"Eclair\" with its accent).\n"
            "  Per mix the charts follow, the level in brackets when the text does not say it.",
    .examples = {"steplog-cli catalogue find \"drioki exp\" --mix XX"},
});
const Registration charts({
    .words = {"catalogue", "charts"},
    .args = {{"TRACK_ID", Complete::Track}},
    .options = {kMixOption,
                {.name = "--json", .kind = Value::Flag, .help = "the track and its charts per mix"}},
    .run = &RunCharts,
    .summary = "every chart of one track, mix by mix",
    .help = "  One line per chart: MIX, chart text, mode, level, then UCS, the first version and\n"
            "  the unlock condition when there are any.",
    .examples = {"steplog-cli catalogue charts DriokiKrukathExpress --mix XX"},
});

}  // namespace
}  // namespace steplog::cli
