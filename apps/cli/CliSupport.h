#pragma once
// What the commands of steplog-cli share: option parsing with one-line refusals, names matched
// without regard to letter case with a "did you mean" for typos, opening a profile without
// creating anything, and JSON on stdout.
//
// Exit codes: 0 done; 1 the command could not be done (an unknown profile, track or chart, a file
// that cannot be read, nothing to pick); 2 the command line is malformed (an unknown option, a
// value missing, a number that is not one).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"

namespace steplog {
class ChartFilter;
class Profile;
class Track;
}  // namespace steplog

namespace steplog::cli {

// --- Refusals (one line on stderr each)

// "steplog-cli: <reason>; see steplog-cli <command> --help"; returns 2. `usage` begins with the
// command's words.
int UsageError(const std::string& reason, std::string_view usage);

// --- Options

struct OptionSpec {
    std::string_view name;   // "--mix"
    bool takesValue = true;  // false: a switch such as "--json"
    bool repeatable = false;
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;  // in command-line order

    bool Has(std::string_view name) const;
    // The value of an option given once; null when absent.
    const std::string* Get(std::string_view name) const;
    std::vector<std::string> All(std::string_view name) const;
};

// Splits the arguments after the command words into positional arguments and options
// ("--name value" or "--name=value"). On a malformed line prints the reason and gives nothing;
// the caller then exits with 2. `positionalCount` is the number of positional arguments wanted
// (-1: any number).
std::optional<ParsedArgs> ParseArgs(const std::vector<std::string>& args,
                                    const std::vector<OptionSpec>& specs, int positionalCount,
                                    std::string_view usage);

// --- Names

// The position of `given` among `names`: the exact name first, else the only name equal to it
// without regard to letter case. -1 when none; then a reason is printed: the nearest names when
// they are close ("did you mean"), else the valid names (`kind` names the thing: "mix").
int MatchName(std::string_view kind, std::string_view given, const std::vector<std::string>& names);
// The same without a reason: -1 when none.
int FindName(std::string_view given, const std::vector<std::string>& names);
// The names closest to `given` (edit distance without regard to case), when close enough.
std::vector<std::string> NearestNames(std::string_view given, const std::vector<std::string>& names);
// "A, B or C"
std::string JoinNames(const std::vector<std::string>& names, std::string_view last = " or ");

// False after a reason when the catalogue could not be read at all (no mixes, no tracks).
bool CatalogueReadable();
// Mixes that have charts (from "Exceed" on, as the catalogue file defines them), oldest first.
std::vector<std::string> ChartMixNames();
// A track by ID or by an ID it was known by; null after a reason ("did you mean").
Track* MatchTrack(std::string_view id);
// A mix by name for a chart, a filter or a search: -1 (reason printed) when unknown.
int MatchMix(std::string_view given);

// --- Profiles

enum class ProfileAccess {
    ReadOnly,  // reads the files; writes, merges and creates nothing
    Write,     // loads as the app does (a patch is merged into a new full file)
};
// The named profile, loaded and made current; null after a one-line reason. Read-only opening of
// a data folder that has no profiles yet creates no folder.
Profile* OpenProfile(const std::string& name, ProfileAccess access);
// The name rule, checked before a name is used in a file path; the reason printed when broken.
bool CheckProfileName(const std::string& name);
// The chart lists of a profile by the names --filter takes: "workout" (the tracklist screen's),
// "goal", "attitude".
bool IsFilterName(std::string_view name);
ChartFilter& FilterByName(Profile& profile, std::string_view name);
// True when the data folder holds a profiles folder (reading commands create none).
bool ProfilesFolderExists();

// --- Output

// The value as standard JSON on one line of stdout.
void PrintJson(const Json& value);
// A plain text for a JSON tree (see JsonEscaped).
Json JsonText(std::string_view text);
// A text for one line of tab-separated output: control characters (tabs, line breaks, terminal
// escapes) become spaces.
std::string OneLine(std::string_view text);

}  // namespace steplog::cli
