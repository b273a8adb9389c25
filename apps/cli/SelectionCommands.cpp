// steplog-cli sessions and pick: the sessions view with EXP, and one chart drawn by the randomizer
// from the list a filter gives. Both only read the profile; --now fixes "now" for both.
//
//   sessions NAME
//     XX tracklist knowledge: 1234 EXP  (310 charts, 2210 results)      (or: ... No results, no EXP)
//     FROM - TO<TAB>N results<TAB>idle -LOST<TAB>+GAINED<TAB>EXP_AFTER EXP   one line per session,
//     newest first, at most 50; dates as "dd.MM.yy HH:mm"
//   pick NAME [--filter workout|goal|attitude] [--seed N]
//     TRACK_ID<TAB>MIX<TAB>CHART_TEXT<TAB>TITLE of one chart drawn from the filter's list (banned and
//     locked charts left out); exit 1 when the list offers nothing. --seed makes the draw repeatable.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "selection/ChartsListOrder.h"
#include "selection/Randomizer.h"
#include "selection/Sessions.h"

namespace steplog::cli {
namespace {

constexpr const char* kSessionsUsage = "sessions NAME";
constexpr const char* kPickUsage = "pick NAME [--filter workout|goal|attitude] [--seed N]";

int Usage(const char* usage) {
    std::fprintf(stderr, "usage: steplog-cli %s\n", usage);
    return 2;
}

// Loads the named profile without writing anything and makes it current. Null after a message.
Profile* OpenProfile(const std::string& name) {
    if (!Profiles::IsValidProfileName(name)) {
        Fail("profile name \"" + name + "\" is not valid: use ASCII letters, digits, spaces and underscores");
        return nullptr;
    }
    // The catalogue is made first so that it outlives the profiles manager at exit (the manager
    // unlinks the current profile from the catalogue's tracks when it is destroyed).
    Tracklist::Instance();
    Profiles& profiles = Profiles::Instance();
    Profile* profile = profiles.Find(name);
    if (!profile) {
        Fail("no profile named \"" + name + "\"");
        return nullptr;
    }
    if (!profile->isLoaded() && !profile->LoadFromFiles(Profile::LoadMode::ReadOnly)) {
        Fail("profile \"" + name + "\" cannot be read");
        return nullptr;
    }
    profiles.SwitchTo(*profile);
    return profile;
}

std::string Plural(int count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

int RunSessions(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage(kSessionsUsage);
    SetLogLevel(LogLevel::Warning);
    Profile* profile = OpenProfile(args[0]);
    if (!profile) return 1;
    Sessions::View view = Sessions::BuildSessionsView(*profile, profile->mixFilter.mixT, DateTime::Now());
    std::string mix = profile->mixFilter.mixID();
    if (view.sessions.empty()) {
        std::printf("%s tracklist knowledge: No results, no EXP\n", mix.c_str());
        return 0;
    }
    std::printf("%s tracklist knowledge: %lld EXP  (%zu charts, %zu results)\n", mix.c_str(),
                static_cast<long long>(view.expNow), view.charts.size(), view.results.size());
    // FROM - TO, results, EXP lost while idle before the session, EXP gained, EXP after it.
    for (const Session& s : view.sessions) {
        std::string from = FormatDateMinutes(s.from);
        std::string to = FormatDateMinutes(s.to);
        std::printf("%s - %s\t%s\tidle -%lld\t+%lld\t%lld EXP\n", from.c_str(), to.c_str(),
                    Plural(s.resultsCount(), "result").c_str(), static_cast<long long>(s.idleLoss()),
                    static_cast<long long>(s.gain()), static_cast<long long>(s.scoreTo));
    }
    return 0;
}

int RunPick(const std::vector<std::string>& args) {
    if (args.empty() || args[0].rfind("--", 0) == 0) return Usage(kPickUsage);
    std::string filterName = "workout";
    std::optional<uint64_t> seed;
    for (size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "steplog-cli: %s needs a value\n", args[i].c_str());
            return 2;
        }
        const std::string& value = args[i + 1];
        if (args[i] == "--filter") {
            if (value != "workout" && value != "goal" && value != "attitude") {
                std::fprintf(stderr, "steplog-cli: --filter wants workout, goal or attitude, got \"%s\"\n",
                             value.c_str());
                return 2;
            }
            filterName = value;
        } else if (args[i] == "--seed") {
            uint64_t parsed = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
            if (error != std::errc() || end != value.data() + value.size()) {
                std::fprintf(stderr, "steplog-cli: --seed wants a non-negative integer, got \"%s\"\n",
                             value.c_str());
                return 2;
            }
            seed = parsed;
        } else {
            std::fprintf(stderr, "steplog-cli: unknown option \"%s\"\n", args[i].c_str());
            return Usage(kPickUsage);
        }
    }
    SetLogLevel(LogLevel::Warning);
    Profile* profile = OpenProfile(args[0]);
    if (!profile) return 1;

    ChartFilter& filter = filterName == "goal"       ? static_cast<ChartFilter&>(profile->goalFilter)
                          : filterName == "attitude" ? static_cast<ChartFilter&>(profile->attitudeFilter)
                                                     : static_cast<ChartFilter&>(profile->workoutFilter);
    // As the chart list offers it: the listed charts that are neither banned nor locked.
    std::vector<Chart*> pool =
        ChartsListOrder::RandomPool(Tracklist::Instance().FindCharts(filter), profile->mixFilter);

    Random random = seed ? Random(*seed) : Random();
    Chart* picked = Randomizer::PickRandomChart(pool, DateTime::Now(), random.Source());
    if (!picked) return Fail("the " + filterName + " filter of \"" + args[0] + "\" lists no chart to pick");
    const Track* track = picked->track();
    std::printf("%s\t%s\t%s\t%s\n", track ? track->ID.c_str() : "", std::string(picked->mixID()).c_str(),
                picked->text.c_str(), track ? track->title.c_str() : "");
    return 0;
}

const Registration kSessions({"sessions"}, kSessionsUsage, &RunSessions);
const Registration kPick({"pick"}, kPickUsage, &RunPick);

}  // namespace
}  // namespace steplog::cli
