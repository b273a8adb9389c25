#pragma once
// What the commands of steplog-cli share: names matched without regard to letter case with a
// "did you mean" for typos, opening a profile without creating anything, and JSON on stdout.
//
// Exit codes: 0 done; 1 the command could not be done (an unknown profile, track or chart, a file
// that cannot be read, nothing to pick); 2 the command line is malformed (an unknown option, a
// value missing, a number that is not one).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "platform/base/Json.h"

namespace steplog {
class ChartFilter;
class Profile;
class Track;
}  // namespace steplog

namespace steplog::cli {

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
struct Command;
// Refuses (said, exit 1) a data folder whose "Profiles" or "Imports" is a symbolic link or not a
// folder, and a read-only one for a command that writes; 0 when the command may go on.
int CheckDataFolder(const Command& command);

// ": REASON" of the last failed profile save ("" when it gave none), for "cannot save ..." lines.
std::string SaveProblemText();

// `onlyTrackID(s)`: a writing command that changes those tracks only, or none of them (the
// other records are read when the save needs them).
Profile* OpenProfile(const std::string& name, ProfileAccess access, std::string_view onlyTrackID = {});
Profile* OpenProfile(const std::string& name, ProfileAccess access,
                     const std::vector<std::string>* onlyTrackIDs);
// The name rule, checked before a name is used in a file path; the reason printed when broken.
bool CheckProfileName(const std::string& name);
// The chart lists of a profile by the names --filter takes: "workout" (the tracklist screen's),
// "goal", "attitude".
bool IsFilterName(std::string_view name);
ChartFilter& FilterByName(Profile& profile, std::string_view name);
// True when the data folder holds a profiles folder (reading commands create none).
bool ProfilesFolderExists();

// --- Input

// The bytes of FILE, or of standard input for "-"; nothing after filling `error` with a reason
// (no such file, a folder, more than `limit` bytes). `what` names what was wanted: "a CSV file".
std::optional<std::string> ReadInputFile(const std::string& file, size_t limit, std::string_view what,
                                         std::string& error);

// --- Completion

// Answers "steplog-cli __complete WORDS...": the candidates for the last word, one per line.
int RunCompleteWords(const std::vector<std::string>& words);

// --- Output

// The value as standard JSON on one line of stdout.
void PrintJson(const Json& value);
// A plain text for a JSON tree (see JsonEscaped).
Json JsonText(std::string_view text);
// "1 result", "2 results": the count and the word, plural unless the count is 1.
std::string Plural(long long count, std::string_view word);
// A text for one line of tab-separated output: control characters (tabs, line breaks, terminal
// escapes) become spaces.
std::string OneLine(std::string_view text);

}  // namespace steplog::cli
