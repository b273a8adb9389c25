// steplog-cli sessions and pick: the sessions view with EXP, and one chart drawn by the randomizer
// from the list a filter gives. Both only read the profile; --now fixes "now" for both.
//
//   sessions NAME [--json]
//     XX tracklist knowledge: 1234 EXP  (310 charts, 2210 results)      (or: ... No results, no EXP)
//     FROM - TO<TAB>N results<TAB>idle -LOST<TAB>+GAINED<TAB>EXP_AFTER EXP   one line per session,
//     newest first, at most 50; dates as "dd.MM.yy HH:mm"; "initial" in place of the idle loss for
//     the first session of all, "idle 0" when nothing decayed
//   pick NAME [--filter workout|goal|attitude] [--seed N] [--json]
//     TRACK_ID<TAB>MIX<TAB>CHART_TEXT<TAB>TITLE of one chart drawn from the filter's list (banned and
//     locked charts left out); exit 1 when the list offers nothing, saying which setting to change.
//     --seed makes the draw repeatable.

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "apps/cli/CliSupport.h"
#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Range.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "selection/AttitudeFilter.h"
#include "selection/ChartsListOrder.h"
#include "selection/Randomizer.h"
#include "selection/Sessions.h"
#include "selection/WorkoutFilter.h"

namespace steplog::cli {
namespace {

bool IsFirstSession(const Session& s) {
    return s.prevTo == DateTime::MinValue();
}

// The idle column: "initial" for the first session of all (nothing before it to lose), else the
// EXP lost meanwhile as a negative change ("idle -5"), or "idle 0" when nothing decayed.
std::string IdleText(const Session& s) {
    if (IsFirstSession(s)) return "initial";
    int64_t loss = s.idleLoss();
    if (loss == 0) return "idle 0";
    return (loss > 0 ? "idle -" : "idle +") + std::to_string(loss > 0 ? loss : -loss);
}

int RunSessions(const ParsedArgs& args) {
    Profile* profile = OpenProfile(args.positional[0], ProfileAccess::ReadOnly);
    if (!profile) return 1;
    Sessions::View view = Sessions::BuildSessionsView(*profile, profile->mixFilter.mixT, DateTime::Now());
    std::string mix = profile->mixFilter.mixID();
    if (args.Has("--json")) {
        Json out = Json::MakeObject();
        out.Add("mix", mix);
        out.Add("exp", static_cast<long long>(view.sessions.empty() ? 0 : view.expNow));
        out.Add("charts", static_cast<long long>(view.charts.size()));
        out.Add("results", static_cast<long long>(view.results.size()));
        Json list = Json::MakeArray();
        for (const Session& s : view.sessions) {
            Json o = Json::MakeObject();
            o.Add("from", IsoDate(s.from));
            o.Add("to", IsoDate(s.to));
            if (IsFirstSession(s))
                o.Add("prevTo", Json());
            else
                o.Add("prevTo", IsoDate(s.prevTo));
            o.Add("results", s.resultsCount());
            o.Add("idleLoss", static_cast<long long>(s.idleLoss()));
            o.Add("gain", static_cast<long long>(s.gain()));
            o.Add("exp", static_cast<long long>(s.scoreTo));
            list.Push(std::move(o));
        }
        out.Add("sessions", std::move(list));
        PrintJson(out);
        return 0;
    }
    if (view.sessions.empty()) {
        std::printf("%s tracklist knowledge: No results, no EXP\n", mix.c_str());
        return 0;
    }
    std::printf("%s tracklist knowledge: %lld EXP  (%s, %s)\n", mix.c_str(),
                static_cast<long long>(view.expNow),
                Plural(static_cast<int>(view.charts.size()), "chart").c_str(),
                Plural(static_cast<int>(view.results.size()), "result").c_str());
    // FROM - TO, results, EXP lost while idle before the session, EXP gained, EXP after it.
    for (const Session& s : view.sessions) {
        std::string from = FormatDateMinutes(s.from);
        std::string to = FormatDateMinutes(s.to);
        std::printf("%s - %s\t%s\t%s\t+%lld\t%lld EXP\n", from.c_str(), to.c_str(),
                    Plural(s.resultsCount(), "result").c_str(), IdleText(s).c_str(),
                    static_cast<long long>(s.gain()), static_cast<long long>(s.scoreTo));
    }
    return 0;
}

// The charts pick draws from, as the chart list offers them: listed, neither banned nor locked.
std::vector<Chart*> PickPool(const Profile& profile, ChartFilter& filter) {
    // Two steps: the tracklist gives what the filter matches, then RandomPool narrows that list
    // with the profile's mix filter. WhyNothingToPick counts its trials through this same
    // function, so the numbers it reports come from the pool a pick would draw from.
    return ChartsListOrder::RandomPool(Tracklist::Instance().FindCharts(filter), profile.mixFilter);
}

// Why a filter gives nothing to pick, and which setting to change. Tries each setting relaxed on
// the filter itself and puts it back: nothing is saved.
std::string WhyNothingToPick(Profile& profile, ChartFilter& filter, const std::string& filterName) {
    // The start of the command the user is told to type. The name is quoted so that one with
    // spaces stays a single argument, and --filter is left out for workout.
    const std::string set = "steplog-cli filter set \"" + profile.name() + "\"" +
                            (filterName == "workout" ? std::string() : " --filter " + filterName);
    const std::string subject = "the " + filterName + " filter of \"" + profile.name() + "\"";
    // An attitude filter set to an attitude lists that attitude's charts at any level.
    auto* attitude = dynamic_cast<AttitudeFilter*>(&filter);
    // A missing level range can therefore explain an empty list for the other filters, and for an
    // attitude filter only while it is still Undefined.
    bool levelsMatter = !attitude || attitude->attitude == Attitude::Undefined;
    if (levelsMatter && (filter.levels.from < 0 || filter.levels.to < 0))
        return subject + " has no level range; set one: " + set + " --levels 10-15";
    // The pool was already empty when this is called, so charts found here were dropped by the
    // second step of PickPool. This search also runs before closestLower and closestHigher are
    // read below.
    std::vector<Chart*> listed = Tracklist::Instance().FindCharts(filter);
    if (!listed.empty())
        return subject + " lists " + Plural(static_cast<int>(listed.size()), "chart") +
               ", all banned or locked; widen --levels or change --mode";
    std::string levels = std::to_string(filter.levels.from) + "-" + std::to_string(filter.levels.to);
    if (auto* workout = dynamic_cast<WorkoutFilter*>(&filter)) {
        std::string nearest;
        // INT_MIN and INT_MAX stand for "no such level" on their side, and that side is left out.
        // With 9 and 14 the text becomes "9 below, 14 above"; with neither, control goes on to the
        // trials.
        if (workout->closestLower != INT_MIN) nearest += std::to_string(workout->closestLower) + " below";
        if (workout->closestHigher != INT_MAX)
            nearest += (nearest.empty() ? "" : ", ") + std::to_string(workout->closestHigher) + " above";
        if (!nearest.empty())
            return subject + " lists no chart of levels " + levels +
                   " (nearest levels with charts: " + nearest + "); widen them: " + set + " --levels FROM-TO";
    }
    // One trial: the option text to suggest, the change that loosens the filter, and the change
    // that undoes it.
    struct Relaxed {
        const char* option;
        std::function<void()> relax;
        std::function<void()> restore;
    };
    // Copies taken before the first trial. The lambdas below hold references to these locals and
    // to the filter, so they must not be used after this function returns.
    const int mode = filter.modeT, duration = filter.durationT;
    const RangeInt range = filter.levels;
    // The order decides the advice, because the first trial that yields charts is reported. If
    // both a free mode and a wide level range would help, the user is told "--mode any".
    std::vector<Relaxed> tries = {
        {"--mode any", [&] { filter.modeT = -1; }, [&] { filter.modeT = mode; }},
        {"--duration any", [&] { filter.durationT = -1; }, [&] { filter.durationT = duration; }},
        {"--levels 1-99",
         [&] {
             filter.levels = RangeInt{1, 99};
         },
         [&] { filter.levels = range; }},
    };
    for (const Relaxed& r : tries) {
        r.relax();
        size_t count = PickPool(profile, filter).size();
        // Restored before the count is looked at, because the return below would otherwise leave
        // the filter loosened. It also means the next trial loosens one setting alone.
        r.restore();
        if (count > 0)
            return subject + " lists no chart to pick; with " + r.option + " it would list " +
                   Plural(static_cast<int>(count), "chart") + ": " + set + " " + r.option;
    }
    // No single change helped, so the mix is the remaining suggestion.
    return subject + " lists no chart to pick in " + profile.mixFilter.mixID() + "; try another mix: " + set +
           " --mix MIX";
}

int RunPick(const ParsedArgs& args) {
    const std::string* given = args.Get("--filter");
    const std::string filterName = given ? *given : "workout";
    std::optional<uint64_t> seed;
    if (auto number = args.Number("--seed")) seed = static_cast<uint64_t>(*number);
    Profile* profile = OpenProfile(args.positional[0], ProfileAccess::ReadOnly);
    if (!profile) return 1;

    ChartFilter& filter = FilterByName(*profile, filterName);
    std::vector<Chart*> pool = PickPool(*profile, filter);
    Random random = seed ? Random(*seed) : Random();
    Chart* picked = Randomizer::PickRandomChart(pool, DateTime::Now(), random.Source());
    if (!picked) return Fail(WhyNothingToPick(*profile, filter, filterName));
    const Track* track = picked->track();
    if (args.Has("--json")) {
        Json o = Json::MakeObject();
        o.Add("track", track ? track->ID : std::string());
        o.Add("mix", picked->mixID());
        o.Add("chart", picked->text);
        o.Add("title", track ? track->title : std::string());
        o.Add("mode", picked->modeID());
        o.Add("level", picked->indicatedLevel);
        PrintJson(o);
        return 0;
    }
    std::printf("%s\t%s\t%s\t%s\n", track ? OneLine(track->ID).c_str() : "",
                std::string(picked->mixID()).c_str(), OneLine(picked->text).c_str(),
                track ? OneLine(track->title).c_str() : "");
    return 0;
}

const Registration kSessions({
    .words = {"sessions"},
    .args = {{"NAME", Complete::Profile}},
    .options = {{.name = "--json",
                 .kind = Value::Flag,
                 .help = "one object with \"mix\", \"exp\", \"charts\", \"results\" and \"sessions\""}},
    .run = &RunSessions,
    .summary = "EXP now, then one line per session, newest first",
    .help = "  At most 50 sessions: FROM - TO<TAB>N results<TAB>idle -LOST<TAB>+GAINED<TAB>EXP_AFTER\n"
            "  EXP, in the profile's current mix. The first session of all says \"initial\" in place\n"
            "  of the idle loss; in JSON its \"prevTo\" (the end of the session before) is null.",
    .examples = {"steplog-cli sessions P1 --json"},
});
const Registration kPick({
    .words = {"pick"},
    .args = {{"NAME", Complete::Profile}},
    .options =
        {{.name = "--filter",
          .kind = Value::Choice,
          .help = "the list to draw from: the tracklist screen's (default), the goal's or the attitude's",
          .choices = {"workout", "goal", "attitude"}},
         {.name = "--seed", .kind = Value::Integer, .help = "makes the draw repeatable", .max = INT64_MAX},
         {.name = "--json",
          .kind = Value::Flag,
          .help = "{\"track\", \"mix\", \"chart\", \"title\", \"mode\", \"level\"}"}},
    .run = &RunPick,
    .summary = "one chart drawn by the randomizer from a filter's list",
    .help = "  TRACK_ID<TAB>MIX<TAB>CHART<TAB>TITLE; banned and locked charts are left out. When the\n"
            "  list offers nothing it says which filter setting to change.",
    .examples = {"steplog-cli pick P1 --seed 7 --json"},
});

}  // namespace
}  // namespace steplog::cli
