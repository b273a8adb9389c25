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

// Shows and changes the stored settings that a profile's chart lists are built from. Both commands
// open the profile through OpenProfile, read-only for showing and for writing when setting, and
// end in the same output: JSON from FiltersJson or text from PrintFilters. Setting checks the
// command line first, then the profile name and the catalogue names, and last the tags, which are
// known only once the profile is loaded. Nothing is assigned before the last check has passed, so
// a refused command leaves the filters as they were. The mix belongs to the profile as a whole,
// while levels, mode and duration go to the one filter chosen by name.
std::string LevelsText(const RangeInt& levels) {
    if (levels.from < 0 || levels.to < 0) return "levels not set (lists nothing)";
    if (levels.from == levels.to) return "level " + std::to_string(levels.from);
    return "levels " + std::to_string(levels.from) + "-" + std::to_string(levels.to);
}

std::string ChartFilterText(const ChartFilter& filter) {
    std::string mode = filter.modeID(), duration = filter.durationID();
    return "mode " + (mode.empty() ? std::string("any") : mode) + ", duration " +
           (duration.empty() ? std::string("any") : duration) + ", " + LevelsText(filter.levels);
}

void PrintFilters(const Profile& profile) {
    const MixFilter& mix = profile.mixFilter;
    std::string version;
    // The mix may be unknown to the catalogue and the version index may lie outside its list; then
    // the mix is printed without a version. The test for >= 0 has to come before the cast, which
    // would turn -1 into a huge index.
    if (const Mix* m = Tracklist::Instance().FindMix(mix.mixT);
        m && mix.versionIndex() >= 0 && static_cast<size_t>(mix.versionIndex()) < m->versions.size())
        version = " " + m->versions[static_cast<size_t>(mix.versionIndex())];
    std::string excluded = mix.ExcludedMixesTextList();
    // The joined text is a temporary that lives until the printf statement ends, so its c_str() is
    // still valid while it is printed.
    std::printf("mix: %s%s%s\n", mix.mixID().c_str(), version.c_str(),
                excluded.empty() ? "" : (", excluded " + excluded).c_str());
    std::string tags;
    // OneLine keeps a tab or line break inside a tag name from splitting the line.
    for (const std::string& name : profile.workoutFilter.requiredTagNames())
        tags += (tags.empty() ? "" : " ") + OneLine(name);
    // Required tags stay stored while the profile has tags switched off, so they are listed with a
    // note and not left out.
    std::printf("workout: %s, tags %s%s\n", ChartFilterText(profile.workoutFilter).c_str(),
                tags.empty() ? "none" : tags.c_str(),
                !tags.empty() && !profile.allowTags ? " (not applied: tags are off in the preferences)" : "");
    std::printf("goal: %s, %s\n", std::string(profile.goalFilter.goalDescription()).c_str(),
                ChartFilterText(profile.goalFilter).c_str());
    // Undefined is a choice of its own here: it selects the charts that have no attitude and does
    // not mean "any".
    Attitude attitude = profile.attitudeFilter.attitude;
    std::printf("attitude: %s, %s\n", ChartFilterText(profile.attitudeFilter).c_str(),
                attitude == Attitude::Undefined ? "charts without attitude"
                                                : ("attitude " + std::string(EnumName(attitude))).c_str());
}

// Each member is what the filter's own JSaved gives, so this form follows the stored format and
// not the wording of PrintFilters. The note about tags being off is added only in the text form.
Json FiltersJson(const Profile& profile) {
    Json o = Json::MakeObject();
    o.Add("mix", profile.mixFilter.JSaved());
    o.Add("workout", profile.workoutFilter.JSaved());
    o.Add("goal", profile.goalFilter.JSaved());
    o.Add("attitude", profile.attitudeFilter.JSaved());
    return o;
}

int RunShow(const ParsedArgs& args) {
    Profile* profile = OpenProfile(args.positional[0], ProfileAccess::ReadOnly);
    if (!profile) return 1;
    if (args.Has("--json"))
        PrintJson(FiltersJson(*profile));
    else
        PrintFilters(*profile);
    return 0;
}

// "10-15" or "12"; levels from 0 to 99.
std::optional<RangeInt> ParseLevels(const std::string& text) {
    // "14-17" is cut at the first dash into 14 and 17; "12" has no dash, so the whole text serves
    // as both ends and gives 12-12.
    size_t dash = text.find('-');
    auto from = ParseCount(dash == std::string::npos ? text : text.substr(0, dash));
    auto to = ParseCount(dash == std::string::npos ? text : text.substr(dash + 1));
    // Both ends must have parsed before they are compared. Since FROM is at most TO, the one test
    // against 99 bounds both and keeps the casts below from losing anything.
    if (!from || !to || *from > *to || *to > 99) return std::nullopt;
    return RangeInt(static_cast<int32_t>(*from), static_cast<int32_t>(*to));
}

// The names a table option takes: the table's own, then "any" (-1).
std::vector<std::string_view> WithAny(const auto& table) {
    std::vector<std::string_view> names(table.begin(), table.end());
    // "any" has to stay last: TableIndex knows it only by its position, one past the table's own
    // names.
    names.emplace_back("any");
    return names;
}

// The table index of a choice made among WithAny's names: "any" gives -1.
int TableIndex(int choice, size_t tableSize) {
    // With a table of three names, choice 1 stays 1 and choice 3, the added "any", becomes -1.
    return static_cast<size_t>(choice) == tableSize ? -1 : choice;
}

// An empty answer accepts the value, any other text is the message to show. RunSet parses the same
// text again to get the range itself.
std::string CheckLevels(std::string_view text) {
    return ParseLevels(std::string(text))
               ? std::string()
               : "--levels wants FROM-TO with 0 <= FROM <= TO <= 99, got \"" + std::string(text) + "\"";
}

int RunSet(const ParsedArgs& args) {
    // --filter only picks the target, so given alone it changes as little as no option at all.
    if (args.options.empty() || (args.options.size() == 1 && args.Has("--filter")))
        return UsageError("nothing to set", args);
    const std::string* given = args.Get("--filter");
    const std::string filterName = given ? *given : "workout";
    // The tags below are written to workoutFilter whatever --filter names, so without this check
    // "--filter goal --tag X" would change a filter other than the one asked for.
    if ((args.Has("--tag") || args.Has("--no-tags")) && filterName != "workout")
        return UsageError("only the workout filter requires tags", args);
    if (args.Has("--tag") && args.Has("--no-tags"))
        return UsageError("give --tag or --no-tags, not both", args);
    std::optional<RangeInt> levels;
    if (const std::string* value = args.Get("--levels")) levels = ParseLevels(*value);
    if (!CheckProfileName(args.positional[0])) return 1;

    // Names are checked before the profile is loaded for writing.
    if (!CatalogueReadable()) return 1;
    // -2 stands for "option not given", because -1 is already taken by "any" and 0 and up are
    // table positions.
    int mixT = -2, modeT = -2, durationT = -2;
    if (const std::string* value = args.Get("--mix")) {
        // Only mixes from FirstSelectableMixT on are offered, also as suggestions for a typo. The
        // index that MatchName returns counts within this shortened list, so it is turned back
        // into a mix number through the name.
        std::vector<std::string> names;
        for (const auto& name : ChartMixNames())
            if (Tracklist::MixByID(name) >= Tracklist::FirstSelectableMixT) names.push_back(name);
        int index = MatchName("mix", *value, names);
        if (index < 0) return 1;
        mixT = Tracklist::MixByID(names[static_cast<size_t>(index)]);
    }
    if (args.Has("--mode")) modeT = TableIndex(args.Choice("--mode"), Tracklist::ChartTypes.size());
    if (args.Has("--duration"))
        durationT = TableIndex(args.Choice("--duration"), Tracklist::TrackDurations.size());

    // The settings alone change: no track's records are read, unless tags are named (the tags
    // are the ones the records' notes hold).
    const std::vector<std::string> noTracks;
    // A pointer to the empty list says that no track changes; null sets no such limit, which the
    // tags need.
    Profile* profile =
        OpenProfile(args.positional[0], ProfileAccess::Write, args.Has("--tag") ? nullptr : &noTracks);
    if (!profile) return 1;
    std::vector<Tag*> tags;
    if (args.Has("--tag")) {
        // Both lists are filled in the same loop, so one index from MatchName fits both. The Tag
        // pointers are borrowed: the profile keeps ownership.
        std::vector<std::string> names;
        std::vector<Tag*> all;
        for (const auto& [name, tag] : profile->tags()) {
            names.push_back(name);
            all.push_back(tag.get());
        }
        for (const std::string& tagName : args.All("--tag")) {
            int index = MatchName("tag", tagName, names);
            // An unknown tag ends the command while the earlier ones are merely collected, so the
            // required tags are not left half changed.
            if (index < 0) return 1;
            tags.push_back(all[static_cast<size_t>(index)]);
        }
    }

    ChartFilter& filter = FilterByName(*profile, filterName);
    if (mixT >= 0) {
        // As the mix selection sets it: the mix at its newest version, included again if it was
        // excluded.
        profile->mixFilter.SetMixID(Tracklist::MixIDs[static_cast<size_t>(mixT)]);
        profile->mixFilter.IncludeMix(Tracklist::MixIDs[static_cast<size_t>(mixT)]);
    }
    if (levels) filter.levels = *levels;
    // Compared with -2 and not with 0, because the -1 of "any" has to be stored too.
    if (modeT != -2) filter.modeT = modeT;
    if (durationT != -2) filter.durationT = durationT;
    if (args.Has("--tag") || args.Has("--no-tags")) {
        // The given tags replace the required ones: with A and B required, "--tag C" leaves only
        // C. For --no-tags the list is empty and clearing is all that happens.
        profile->workoutFilter.ClearRequiredTags();
        for (Tag* tag : tags) profile->workoutFilter.RequireTag(*tag, true);
    }
    // Levels, mode and duration are assigned as plain fields, so the profile is marked as changed
    // here, before SaveChanges is called.
    profile->SetShouldSave(true);
    if (!profile->SaveChanges())
        return Fail("cannot save profile \"" + profile->name() + "\"" + SaveProblemText());
    if (args.Has("--json"))
        PrintJson(FiltersJson(*profile));
    else
        PrintFilters(*profile);
    return 0;
}

// The choices must be names that FilterByName takes. The default is applied in RunSet, not by this
// description.
const OptionSpec kFilterOption = {
    .name = "--filter",
    .kind = Value::Choice,
    .help = "which filter: the tracklist screen's (default), the goal's or the attitude's",
    .choices = {"workout", "goal", "attitude"}};

const Registration kShow({
    .words = {"filter", "show"},
    .args = {{"NAME", Complete::Profile}},
    .options = {{.name = "--json", .kind = Value::Flag, .help = "the filters as the profile stores them"}},
    .run = &RunShow,
    .summary = "the mix and the workout, goal and attitude filters of a profile",
    .help = "  The workout filter is the tracklist screen's, the one pick uses unless told\n"
            "  otherwise.",
    .examples = {"steplog-cli filter show P1"},
});
// The mode and duration choices come from the same tables whose sizes RunSet hands to TableIndex,
// so positions agree. Effect::Writes marks the command as one that CheckDataFolder refuses on a
// read-only data folder.
const Registration kSet({
    .words = {"filter", "set"},
    .args = {{"NAME", Complete::Profile}},
    .options =
        {kFilterOption,
         {.name = "--mix", .kind = Value::Mix, .help = "the mix every filter lists, at its newest version"},
         {.name = "--levels",
          .help = "the level range; 12 is 12-12",
          .valueName = "FROM-TO",
          .check = CheckLevels},
         {.name = "--mode",
          .kind = Value::Choice,
          .help = "the play mode",
          .choices = WithAny(Tracklist::ChartTypes)},
         {.name = "--duration",
          .kind = Value::Choice,
          .help = "the track duration",
          .choices = WithAny(Tracklist::TrackDurations)},
         {.name = "--tag",
          .help = "a tag the workout filter requires",
          .valueName = "TAG",
          .repeatable = true},
         {.name = "--no-tags", .kind = Value::Flag, .help = "the workout filter requires no tags"},
         {.name = "--json", .kind = Value::Flag, .help = "the filters afterwards, as filter show --json"}},
    .run = &RunSet,
    .summary = "changes a filter of a profile and saves a patch",
    .help = "  The workout filter unless --filter names another. Tags apply while the profile\n"
            "  allows tags. Prints the filters afterwards.",
    .examples = {"steplog-cli filter set P1 --mix XX --levels 14-17 --mode double"},
    .effect = Effect::Writes,
});

}  // namespace
}  // namespace steplog::cli
