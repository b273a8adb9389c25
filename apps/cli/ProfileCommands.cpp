// steplog-cli profile create | list | export, and result add.

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "catalogue/Chart.h"
#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "profile/ChartRecordSnapshot.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"

namespace steplog::cli {
namespace {

int Usage(const char* usage) {
    std::fprintf(stderr, "usage: steplog-cli %s\n", usage);
    return 2;
}

// Information lines would bury the one-line reason of a failure; problems with the data still show.
void QuietLog() {
    SetLogLevel(LogLevel::Warning);
}

// A name given on the command line must pass the name rule before it is used in a file path.
std::optional<int> CheckName(const std::string& name) {
    if (Profiles::IsValidProfileName(name)) return std::nullopt;
    return Fail("profile name \"" + name + "\" is not valid: " + Profiles::NameRuleProblem(name));
}

Profile* FindProfile(const std::string& name) {
    Profile* profile = Profiles::Instance().Find(name);
    if (!profile) Fail("no profile named \"" + name + "\"");
    return profile;
}

constexpr const char* kCreateUsage = "profile create NAME";
constexpr const char* kListUsage = "profile list";
constexpr const char* kExportUsage = "profile export NAME";
constexpr const char* kResultUsage =
    "result add NAME --mix MIX --track TRACK_ID --chart CHART_TEXT --mark Bad|Avg|Good [--values "
    "\"VALUES_TEXT\"] "
    "[--date \"dd.MM.yy HH:mm\"] [--conditions TEXT] [--notes TEXT]";

int RunCreate(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage(kCreateUsage);
    QuietLog();
    const std::string& name = args[0];
    if (auto failed = CheckName(name)) return *failed;
    Profiles& profiles = Profiles::Instance();
    if (std::string problem = profiles.NewProfileNameProblem(name); !problem.empty()) return Fail(problem);
    Profile* profile = profiles.CreateNewProfile(name);
    if (!profile) return Fail("cannot save the new profile \"" + name + "\"");
    std::printf("%s\t%s\n", profile->name().c_str(), profile->lastSaveStamp.c_str());
    return 0;
}

int RunList(const std::vector<std::string>& args) {
    if (!args.empty()) return Usage(kListUsage);
    QuietLog();
    for (const Profile* profile : Profiles::Instance().GetSortedList())
        std::printf("%s\t%s\n", profile->name().c_str(), profile->lastSaveStamp.c_str());
    return 0;
}

int RunExport(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage(kExportUsage);
    QuietLog();
    if (auto failed = CheckName(args[0])) return *failed;
    Profile* profile = FindProfile(args[0]);
    if (!profile) return 1;
    // Exporting only reads: no merged full file is written and no generation is rotated away.
    if (!profile->isLoaded() && !profile->LoadFromFiles(Profile::LoadMode::ReadOnly))
        return Fail("profile \"" + args[0] + "\" cannot be read");
    std::string text = WriteJson(profile->JSaved(true), JsonStyle::Indented);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int RunResultAdd(const std::vector<std::string>& args) {
    if (args.empty() || args[0].rfind("--", 0) == 0) return Usage(kResultUsage);
    QuietLog();
    const std::string& name = args[0];
    std::map<std::string, std::string> options;
    static const char* kKnown[] = {"--mix",    "--track", "--chart",      "--mark",
                                   "--values", "--date",  "--conditions", "--notes"};
    for (size_t i = 1; i < args.size(); i += 2) {
        bool known = false;
        for (const char* k : kKnown) known = known || args[i] == k;
        if (!known) {
            std::fprintf(stderr, "steplog-cli: unknown option \"%s\"\n", args[i].c_str());
            return Usage(kResultUsage);
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "steplog-cli: %s needs a value\n", args[i].c_str());
            return 2;
        }
        if (!options.emplace(args[i], args[i + 1]).second) {
            std::fprintf(stderr, "steplog-cli: %s given twice\n", args[i].c_str());
            return 2;
        }
    }
    for (const char* required : {"--mix", "--track", "--chart", "--mark"}) {
        if (!options.count(required)) {
            std::fprintf(stderr, "steplog-cli: %s is required\n", required);
            return Usage(kResultUsage);
        }
    }
    if (auto failed = CheckName(name)) return *failed;

    // Everything the catalogue can check is checked before the profile is loaded.
    Tracklist& tracklist = Tracklist::Instance();
    const std::string& mixID = options["--mix"];
    if (Tracklist::MixByID(mixID) < 0) return Fail("unknown mix \"" + mixID + "\"");
    const std::string& trackID = options["--track"];
    Track* track = tracklist.FindTrack(trackID);
    if (!track) track = tracklist.FindTrackByAltID(trackID);
    if (!track) return Fail("no track with ID \"" + trackID + "\"");
    Chart* chart = track->FindChart(mixID, options["--chart"]);
    if (!chart)
        return Fail("track \"" + track->ID + "\" has no chart \"" + options["--chart"] + "\" in mix \"" +
                    mixID + "\"");
    auto mark = EnumFromName<ResultMark>(options["--mark"]);
    if (!mark || *mark == ResultMark::None)
        return Fail("--mark wants Bad, Avg or Good, got \"" + options["--mark"] + "\"");
    std::optional<DateTime> date;
    if (options.count("--date")) {
        date = ParseDateMinutes(options["--date"]);
        if (!date) return Fail("--date wants \"dd.MM.yy HH:mm\", got \"" + options["--date"] + "\"");
    }

    Profile* profile = FindProfile(name);
    if (!profile) return 1;
    Profiles::Instance().SwitchTo(*profile);
    if (!profile->isLoaded()) return Fail("profile \"" + name + "\" cannot be read; nothing written");

    // As the result dialog saves a new result: a result of the chart's per-mix record, conditions
    // copied from the previous result when the profile wants that, appended to both result lists;
    // a chart still locked on the arcade counts as unlocked from now on.
    ChartProfile& chartProfile = profile->GetOrCreateProfile(*chart);
    ChartRecordSnapshot snapshot(chartProfile);
    auto result = std::make_unique<Result>(chartProfile);
    const Result* previous = chartProfile.sharedChartProfile_->lastResult();
    if (options.count("--conditions"))
        result->conditions_ = options["--conditions"];
    else if (previous && profile->copyConditionsToNewResult)
        result->conditions_ = previous->conditions_;
    if (options.count("--notes")) result->notes_ = options["--notes"];
    if (options.count("--values")) result->values_ = ResultValues(options["--values"]);
    result->mark_ = *mark;
    result->date_ = date ? *date : DateTime::Now();
    Result& added = chartProfile.AddResult(std::move(result));
    MixSelection selection = profile->CurrentMixSelection();
    if (chart->mixT != selection.mixT) {
        const Mix* mix = tracklist.FindMix(chart->mixT);
        selection = {chart->mixT, mix ? static_cast<int>(mix->versions.size()) - 1 : 0, selection.isOffline};
    }
    if (chart->IsLocked(selection)) chartProfile.unlocked_ = true;
    if (!snapshot.SaveIfNeeded()) return Fail("cannot save profile \"" + name + "\"");
    std::printf("%s\n", added.ToString().c_str());
    return 0;
}

const Registration kCreate({"profile", "create"}, kCreateUsage, &RunCreate);
const Registration kList({"profile", "list"}, kListUsage, &RunList);
const Registration kExport({"profile", "export"}, kExportUsage, &RunExport);
const Registration kResultAdd({"result", "add"}, kResultUsage, &RunResultAdd);

}  // namespace
}  // namespace steplog::cli
