// steplog-cli filter show | set: the settings of a profile's chart lists, as the tracklist screen,
// the goal workout and the attitude workout keep them, so that pick works on a new profile.
//
//   filter show NAME [--json]
//   filter set NAME [--filter workout|goal|attitude] [--mix MIX] [--levels FROM-TO] [--mode MODE|any]
//                   [--duration DURATION|any] [--tag TAG]... [--no-tags]
// Setting saves a patch, as the app does after a change of its filters, and shows the result.

#include <cstdio>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "apps/cli/CliSupport.h"
#include "apps/cli/ResultRows.h"
#include "catalogue/Mix.h"
#include "catalogue/Tracklist.h"
#include "profile/Profile.h"
#include "profile/Tag.h"

namespace steplog::cli {
namespace {

// Two commands, one that prints a profile's filter settings and one that changes them, meet in
// PrintFilters, so a change is reported in the same form as a query. Showing opens the profile
// read-only and stops there. Setting goes through stages: the shape of the command line, then
// names the catalogue knows, then the profile opened for writing, then tag names, which only the
// loaded profile can supply. Filter fields are assigned after all of these have passed, and the
// save follows. Handlers return 2 for a malformed line and 1 for a failure, after a reason was
// printed.
constexpr const char* kShowUsage = "filter show NAME [--json]";
constexpr const char* kSetUsage =
    "filter set NAME [--filter workout|goal|attitude] [--mix MIX] [--levels FROM-TO] "
    "[--mode single|double|couple|any] [--duration standard|short|remix|full|any] [--tag TAG]... [--no-tags]";

// One negative bound is enough to count as not set. Equal bounds collapse: 12 and 12 give "level
// 12", 10 and 15 give "levels 10-15".
std::string LevelsText(const RangeInt& levels) {
    if (levels.from < 0 || levels.to < 0) return "levels not set (lists nothing)";
    if (levels.from == levels.to) return "level " + std::to_string(levels.from);
    return "levels " + std::to_string(levels.from) + "-" + std::to_string(levels.to);
}

// An empty ID is printed as "any", the same word that filter set takes for --mode and --duration.
std::string ChartFilterText(const ChartFilter& filter) {
    std::string mode = filter.modeID(), duration = filter.durationID();
    return "mode " + (mode.empty() ? std::string("any") : mode) + ", duration " +
           (duration.empty() ? std::string("any") : duration) + ", " + LevelsText(filter.levels);
}

void PrintFilters(const Profile& profile) {
    const MixFilter& mix = profile.mixFilter;
    // Stays empty when the mix is not found or the stored index lies outside its versions. The
    // test for a negative index must come before the cast, since -1 as size_t would be a huge
    // number.
    std::string version;
    if (const Mix* m = Tracklist::Instance().FindMix(mix.mixT);
        m && mix.mixVersionIndex >= 0 && static_cast<size_t>(mix.mixVersionIndex) < m->versions.size())
        version = " " + m->versions[static_cast<size_t>(mix.mixVersionIndex)];
    std::string excluded = mix.ExcludedMixesTextList();
    // The joined temporary string lives until the whole printf call ends, so its c_str() is still
    // valid while printing.
    std::printf("mix: %s%s%s\n", mix.mixID().c_str(), version.c_str(),
                excluded.empty() ? "" : (", excluded " + excluded).c_str());
    std::string tags;
    // OneLine keeps a tag name with a line break from splitting the workout line in two.
    for (const Tag* tag : profile.workoutFilter.requiredTags())
        tags += (tags.empty() ? "" : " ") + OneLine(tag->name);
    // Required tags are listed even when the profile has tags switched off, with a note, because
    // they stay stored and only their effect is suspended.
    std::printf("workout: %s, tags %s%s\n", ChartFilterText(profile.workoutFilter).c_str(),
                tags.empty() ? "none" : tags.c_str(),
                !tags.empty() && !profile.allowTags ? " (not applied: tags are off in the preferences)" : "");
    std::printf("goal: %s, %s\n", std::string(profile.goalFilter.goalDescription()).c_str(),
                ChartFilterText(profile.goalFilter).c_str());
    // Undefined is a real choice here, the charts that have no attitude yet, so it gets its own
    // wording instead of the enum's name.
    Attitude attitude = profile.attitudeFilter.attitude;
    std::printf("attitude: %s, %s\n", ChartFilterText(profile.attitudeFilter).c_str(),
                attitude == Attitude::Undefined ? "charts without attitude"
                                                : ("attitude " + std::string(EnumName(attitude))).c_str());
}

// The three chart lists use the names that --filter takes as keys; the mix stands beside them
// because they share it. Each value is what the filter's own JSaved gives.
Json FiltersJson(const Profile& profile) {
    Json o = Json::MakeObject();
    o.Add("mix", profile.mixFilter.JSaved());
    o.Add("workout", profile.workoutFilter.JSaved());
    o.Add("goal", profile.goalFilter.JSaved());
    o.Add("attitude", profile.attitudeFilter.JSaved());
    return o;
}

// ParseArgs is asked for exactly one positional argument, so positional[0] exists once parsing has
// succeeded.
int RunShow(const std::vector<std::string>& args) {
    auto parsed = ParseArgs(args, {{"--json", false}}, 1, kShowUsage);
    if (!parsed) return 2;
    Profile* profile = OpenProfile(parsed->positional[0], ProfileAccess::ReadOnly);
    if (!profile) return 1;
    if (parsed->Has("--json"))
        PrintJson(FiltersJson(*profile));
    else
        PrintFilters(*profile);
    return 0;
}

// "10-15" or "12"; levels from 0 to 99.
std::optional<RangeInt> ParseLevels(const std::string& text) {
    // Without a dash both ends are read from the whole text, so "12" becomes 12-12. With one,
    // "10-15" is cut at position 2 into "10" and "15".
    size_t dash = text.find('-');
    auto from = ParseCount(dash == std::string::npos ? text : text.substr(0, dash));
    auto to = ParseCount(dash == std::string::npos ? text : text.substr(dash + 1));
    // Limiting the upper end to 99 limits the lower one too, as it may not be greater; the casts
    // below therefore cannot overflow. "15-10" and "0-100" are both refused.
    if (!from || !to || *from > *to || *to > 99) return std::nullopt;
    return RangeInt(static_cast<int32_t>(*from), static_cast<int32_t>(*to));
}

// The position of a table entry matched by name, "any" giving -1; -2 after a reason.
int MatchEntryOrAny(std::string_view kind, const std::string& given, const auto& table) {
    std::vector<std::string> names;
    for (std::string_view entry : table) names.emplace_back(entry);
    // "any" goes last so that the table's entries keep their own positions. With a table of three
    // entries, 0 to 2 are returned as they are and index 3 becomes -1.
    names.emplace_back("any");
    int index = MatchName(kind, given, names);
    // MatchName reports no match as -1, which here already means "any", so a failure is moved to
    // -2.
    if (index < 0) return -2;
    return index == static_cast<int>(names.size()) - 1 ? -1 : index;
}

int RunSet(const std::vector<std::string>& args) {
    auto parsed = ParseArgs(args,
                            {{"--filter"},
                             {"--mix"},
                             {"--levels"},
                             {"--mode"},
                             {"--duration"},
                             {"--tag", true, true},
                             {"--no-tags", false}},
                            1, kSetUsage);
    if (!parsed) return 2;
    // --filter alone only says which list is meant and changes nothing, so it counts as an empty
    // request.
    if (parsed->options.empty() || (parsed->options.size() == 1 && parsed->Has("--filter")))
        return UsageError("nothing to set", kSetUsage);
    const std::string* given = parsed->Get("--filter");
    const std::string filterName = given ? *given : "workout";
    if (!IsFilterName(filterName))
        return UsageError("--filter wants workout, goal or attitude, got \"" + filterName + "\"", kSetUsage);
    // Tags are written to the workout filter directly further down, not through the list chosen by
    // --filter, so another list must be refused here.
    if ((parsed->Has("--tag") || parsed->Has("--no-tags")) && filterName != "workout")
        return UsageError("only the workout filter requires tags", kSetUsage);
    if (parsed->Has("--tag") && parsed->Has("--no-tags"))
        return UsageError("give --tag or --no-tags, not both", kSetUsage);
    std::optional<RangeInt> levels;
    if (const std::string* value = parsed->Get("--levels")) {
        levels = ParseLevels(*value);
        if (!levels)
            return UsageError("--levels wants FROM-TO with 0 <= FROM <= TO <= 99, got \"" + *value + "\"",
                              kSetUsage);
    }
    if (!CheckProfileName(parsed->positional[0])) return 1;

    // Names are checked before the profile is loaded for writing.
    if (!CatalogueReadable()) return 1;
    // -2 means the option was not given. -1 cannot serve for that, because it is the value stored
    // for "any".
    int mixT = -2, modeT = -2, durationT = -2;
    if (const std::string* value = parsed->Get("--mix")) {
        std::vector<std::string> names;
        // Mixes below FirstSelectableMixT are left out, so an index into names is not a mixT. The
        // matched name has to be turned back into one through MixByID.
        for (const auto& name : ChartMixNames())
            if (Tracklist::MixByID(name) >= Tracklist::FirstSelectableMixT) names.push_back(name);
        int index = MatchName("mix", *value, names);
        if (index < 0) return 1;
        mixT = Tracklist::MixByID(names[static_cast<size_t>(index)]);
    }
    if (const std::string* value = parsed->Get("--mode")) {
        modeT = MatchEntryOrAny("mode", *value, Tracklist::ChartTypes);
        if (modeT == -2) return 1;
    }
    if (const std::string* value = parsed->Get("--duration")) {
        durationT = MatchEntryOrAny("duration", *value, Tracklist::TrackDurations);
        if (durationT == -2) return 1;
    }

    // Opening for writing can itself write a merged full file, which is why every check that can
    // do without the profile comes earlier.
    Profile* profile = OpenProfile(parsed->positional[0], ProfileAccess::Write);
    if (!profile) return 1;
    std::vector<Tag*> tags;
    if (parsed->Has("--tag")) {
        // names and all are filled in step, so the index MatchName finds in one picks the tag in
        // the other. An unknown tag returns before any filter is touched.
        std::vector<std::string> names;
        std::vector<Tag*> all;
        for (const auto& [name, tag] : profile->tags()) {
            names.push_back(name);
            all.push_back(tag.get());
        }
        for (const std::string& tagName : parsed->All("--tag")) {
            int index = MatchName("tag", tagName, names);
            if (index < 0) return 1;
            tags.push_back(all[static_cast<size_t>(index)]);
        }
    }

    // A reference into the profile: the assignments below change the profile itself, and options
    // that were not given leave their fields alone.
    ChartFilter& filter = FilterByName(*profile, filterName);
    // The mix belongs to the profile, not to one chart list, so --mix takes effect for all lists
    // whatever --filter names.
    if (mixT >= 0) {
        // As the mix selection sets it: the mix at its newest version, included again if it was
        // excluded.
        profile->mixFilter.SetMixID(Tracklist::MixIDs[static_cast<size_t>(mixT)]);
        profile->mixFilter.IncludeMix(Tracklist::MixIDs[static_cast<size_t>(mixT)]);
    }
    if (levels) filter.levels = *levels;
    if (modeT != -2) filter.modeT = modeT;
    if (durationT != -2) filter.durationT = durationT;
    if (parsed->Has("--tag") || parsed->Has("--no-tags")) {
        // Clearing first makes --tag replace the earlier set instead of adding to it. With
        // --no-tags the vector is empty, the loop does nothing and the set stays cleared.
        profile->workoutFilter.ClearRequiredTags();
        for (Tag* tag : tags) profile->workoutFilter.RequireTag(*tag, true);
    }
    // The fields above were assigned directly, so the change is flagged by hand before saving.
    profile->SetShouldSave(true);
    if (!profile->SaveChanges()) return Fail("cannot save profile \"" + profile->name() + "\"");
    PrintFilters(*profile);
    return 0;
}

const Registration kShow(
    {"filter", "show"}, kShowUsage, &RunShow,
    "  The mix and the settings of the workout (tracklist screen, used by pick), goal and\n"
    "  attitude filters; --json: them as the profile stores them. Example:\n"
    "    steplog-cli filter show P1");
// The help repeats rules kept in code: the workout default is set in RunSet, and 12 meaning 12-12
// comes from ParseLevels. Change them together.
const Registration kSet(
    {"filter", "set"}, kSetUsage, &RunSet,
    "  Changes a filter of the profile and saves a patch; the workout filter unless\n"
    "  --filter names another. --mix sets the mix every filter lists (at its newest\n"
    "  version); --levels 12 is 12-12; --tag (repeatable) sets the tags the workout filter\n"
    "  requires, --no-tags clears them (tags apply while the profile allows tags).\n"
    "  Example:\n"
    "    steplog-cli filter set P1 --mix XX --levels 14-17 --mode double");

}  // namespace
}  // namespace steplog::cli
