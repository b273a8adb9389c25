#pragma once
// The command registry of steplog-cli and its one parser. A command file describes each of its
// commands (the words, the positional arguments, the typed options, a summary, help and examples)
// and registers it:
//   const Registration reg({.words = {"profile", "create"}, .args = {{"NAME", Complete::Profile}},
//                           .run = &RunCreate, .summary = "...", .examples = {"..."}});
// The dispatcher parses the line against that description before the handler runs, so every
// malformed line is refused in one place, with one format and exit 2:
//   steplog-cli: REASON; see steplog-cli COMMAND --help
// Handlers get the parsed line, print results on stdout and a one-line reason on stderr on
// failure, and return 0 (done) or 1 (the work could not be done). The usage line, the help, the
// manual page's command list, the README's usage block and the shell completion are all made from
// the same descriptions.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/DateTime.h"

namespace steplog::cli {

// --- Describing a command

// What an option's value must be; a value of another form is a usage error.
enum class Value {
    Flag,     // no value ("--json")
    Text,     // any text; `check` may refuse forms
    Integer,  // a decimal integer from `min` to `max`
    Choice,   // one of `choices`, without regard to letter case
    Mix,      // a mix name of the game ("XX", "Prime"), without regard to letter case
    Date,     // "2026-12-30 18:00", "2026-12-30T18:00" or "30.12.26 18:00"
    File,     // a path, or "-" for standard input
    Folder,   // a path to a folder
};

// What the shell's completion offers for a value.
enum class Complete { None, Profile, Mix, Track, File, Folder, Choices };

struct OptionSpec {
    std::string_view name;  // "--mix"
    Value kind = Value::Text;
    std::string_view help;                       // one line for the help and the manual page
    std::string_view valueName;                  // in the usage ("MIX"); a default by kind when empty
    std::vector<std::string_view> choices = {};  // Choice: the names as they are printed
    int64_t min = 0, max = 2147483647;           // Integer: the range
    bool required = false;
    bool repeatable = false;
    // Text: the reason a value is refused, empty when it is good.
    std::function<std::string(std::string_view)> check = {};
    Complete complete = Complete::None;  // for a Text value; other kinds complete by kind
};

enum class Arity { One, Optional, Many /* one or more */ };

struct ArgSpec {
    std::string_view name;  // "NAME", "FILE"
    Complete complete = Complete::None;
    Arity arity = Arity::One;
};

// Whether a command changes files: a failed write of its output then says the change was made.
enum class Effect { Reads, Writes };

class ParsedArgs;
using Handler = std::function<int(const ParsedArgs& args)>;

struct Command {
    std::vector<std::string> words;
    std::vector<ArgSpec> args = {};
    std::vector<OptionSpec> options = {};
    Handler run;
    std::string summary;                     // one line: what the command does
    std::string help = {};                   // the paragraph under it; lines of at most 78 columns
    std::vector<std::string> examples = {};  // whole command lines
    Effect effect = Effect::Reads;
    bool hidden = false;  // for the shell's completion script; not listed

    std::string Words() const;
    std::string Usage() const;  // "result add NAME --mix MIX ... [--json]"
    const OptionSpec* FindOption(std::string_view name) const;
};

std::vector<Command>& Commands();

struct Registration {
    explicit Registration(Command command) { Commands().push_back(std::move(command)); }
};

// The options every command takes, anywhere on the line.
const std::vector<OptionSpec>& GlobalOptions();

// --- The parsed line

struct OptionValue {
    std::string name;
    std::string text;    // as given
    int64_t number = 0;  // Integer
    int choice = -1;     // Choice: the index in `choices`; Mix: the mix's index in the game
    DateTime date;       // Date
};

class ParsedArgs {
public:
    std::vector<std::string> positional;
    std::vector<OptionValue> options;  // in command-line order, without the global options
    const Command* command = nullptr;

    bool Has(std::string_view name) const;
    // The text of an option given once; null when absent.
    const std::string* Get(std::string_view name) const;
    const OptionValue* Find(std::string_view name) const;
    std::vector<std::string> All(std::string_view name) const;
    // An Integer option; nothing when absent.
    std::optional<int64_t> Number(std::string_view name) const;
    // A Choice or Mix option's index; -1 when absent.
    int Choice(std::string_view name) const;
    std::optional<DateTime> Date(std::string_view name) const;
};

// Parses the arguments after the command words against the command's description; the global
// options found among them go to `globals`. A usage error prints its reason and gives nothing.
std::optional<ParsedArgs> ParseCommandLine(const Command& command, const std::vector<std::string>& args,
                                           std::vector<OptionValue>& globals);

// --- Dates

// "2026-12-30 18:00" or "2026-12-30T18:00", seconds may follow.
std::optional<DateTime> ParseIsoDateTime(std::string_view text);
// An ISO date as above or "30.12.26 18:00".
std::optional<DateTime> ParseDateArgument(std::string_view text);
// ISO 8601 local date-time with a four-digit year, to the minute: "2026-12-30T18:00".
std::string IsoDate(const DateTime& date);
// The same to the second: "2026-12-30T18:00:05".
std::string IsoDateSeconds(const DateTime& date);

// --- Refusals (one line on stderr each)

// "steplog-cli: <message>" on stderr; returns 1.
int Fail(const std::string& message);
// "steplog-cli: <reason>; see steplog-cli <words> --help"; returns 2. Empty `words`: the
// program's own help.
int UsageError(const std::string& reason, std::string_view words);
// The same for the command being run.
int UsageError(const std::string& reason, const ParsedArgs& args);

// --- Help

void PrintCommandHelp(const Command& command);
// The help of every command whose first word is `group` ("profile"); false when there is none.
bool PrintGroupHelp(std::string_view group);
void PrintProgramHelp();
// The commands' reference for the manual page (roff) or the README (Markdown).
std::string ManPageCommands();
std::string MarkdownUsage();

}  // namespace steplog::cli
