/*
 * Turns a command's arguments into checked, typed values and builds the help, man page and
 * Markdown texts from the same command descriptions. ParseCommandLine looks each option up in the
 * command and then among the global ones, has CheckValue fill in the typed value, and returns a
 * ParsedArgs that the command reads by option name. A refused line is reported through UsageError,
 * which prints with Fail and gives exit code 2 where Fail alone gives 1. Commands() is the shared
 * list behind it all; the help texts read it through Listed(), which leaves out hidden commands
 * and sorts, so the order of registration does not matter.
 */
#include "apps/cli/CliCommands.h"

#include <algorithm>
#include <cstdio>

#include "apps/cli/CliSupport.h"
#include "catalogue/Tracklist.h"

namespace steplog::cli {

namespace {

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A single "-" is not an option, as it stands for standard input. "--" does pass this test, and
// ParseCommandLine handles it before looking up names.
bool IsOptionLike(std::string_view arg) {
    return arg.size() > 1 && arg[0] == '-';
}

// A name given in the spec wins over the one derived from the kind. A choice without a name lists
// its values, so "day" and "week" show as "day|week".
std::string ValueName(const OptionSpec& spec) {
    if (!spec.valueName.empty()) return std::string(spec.valueName);
    switch (spec.kind) {
        case Value::Flag:
            return "";
        case Value::Integer:
            return "N";
        case Value::Choice: {
            std::string names;
            for (std::string_view c : spec.choices) names += (names.empty() ? "" : "|") + std::string(c);
            return names;
        }
        case Value::Mix:
            return "MIX";
        case Value::Date:
            return "DATE";
        case Value::File:
            return "FILE|-";
        case Value::Folder:
            return "DIR";
        case Value::Text:
            break;
    }
    return "TEXT";
}

std::string OptionUsage(const OptionSpec& spec) {
    std::string text(spec.name);
    if (spec.kind != Value::Flag) text += " " + ValueName(spec);
    return text;
}

std::vector<std::string> Names(const std::vector<OptionSpec>& specs) {
    std::vector<std::string> names;
    for (const auto& s : specs) names.emplace_back(s.name);
    return names;
}

// Matches whole names only, with no abbreviations. The result points into `specs`, so the vector
// must outlive it and must not grow meanwhile.
const OptionSpec* FindIn(const std::vector<OptionSpec>& specs, std::string_view name) {
    for (const auto& spec : specs)
        if (spec.name == name) return &spec;
    return nullptr;
}

// The mixes a chart can be in, as --mix takes them.
std::vector<std::string> GameMixNames() {
    std::vector<std::string> names;
    for (size_t mixT = Tracklist::FirstChartsMixT; mixT < Tracklist::MixIDs.size(); ++mixT)
        names.emplace_back(Tracklist::MixIDs[mixT]);
    return names;
}

// Includes the mixes before the first one with charts. CheckValue needs them only to word a
// refusal.
std::vector<std::string> AllMixNames() {
    return {Tracklist::MixIDs.begin(), Tracklist::MixIDs.end()};
}

// Checks one value against its option's kind; the reason when it is refused.
std::string CheckValue(const OptionSpec& spec, OptionValue& value) {
    // A reference to the value's own text, so it changes when a choice or mix rewrites value.text
    // below; nothing may read it as the user's spelling after that.
    const std::string& text = value.text;
    const std::string name(spec.name);
    switch (spec.kind) {
        case Value::Flag:
        case Value::Folder:
            // Only an empty name is refused here; whether the folder exists is left to the code
            // that uses it.
            if (spec.kind == Value::Folder && text.empty()) return name + " needs a folder";
            return "";
        case Value::Text:
            return spec.check ? spec.check(text) : "";
        case Value::File:
            if (text.empty()) return name + " needs a file (- for standard input)";
            return "";
        case Value::Integer: {
            // Twenty digits is the length of the largest 64-bit unsigned number,
            // 18446744073709551615. Signs and blanks are not digits, so "+5" and "-5" are refused.
            bool digits = !text.empty() && text.size() <= 20 &&
                          std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            uint64_t number = 0;
            if (digits)
                for (char c : text) {
                    // Unsigned arithmetic wraps, and dividing back exposes it: adding a twentieth
                    // 9 to nineteen of them gives a `next` whose tenth is no longer `number`, so
                    // the text is refused.
                    uint64_t next = number * 10 + static_cast<uint64_t>(c - '0');
                    if (next / 10 != number) digits = false;
                    number = next;
                }
            // The limits are compared as unsigned, so a spec must not have a negative minimum: it
            // would turn into a huge number and refuse everything.
            if (!digits || number < static_cast<uint64_t>(spec.min) ||
                number > static_cast<uint64_t>(spec.max)) {
                // The range from 0 to 2147483647 is worded as a count, since naming the upper
                // limit would tell the user little.
                std::string range = spec.max == 2147483647 && spec.min == 0
                                        ? "a count (0 or more)"
                                        : "a whole number from " + std::to_string(spec.min) + " to " +
                                              std::to_string(spec.max);
                return name + " wants " + range + ", got " + Quoted(text);
            }
            value.number = static_cast<int64_t>(number);
            return "";
        }
        case Value::Choice:
        case Value::Mix: {
            std::vector<std::string> names;
            if (spec.kind == Value::Mix)
                names = GameMixNames();
            else
                for (std::string_view c : spec.choices) names.emplace_back(c);
            // The index counts within `names`. For a mix that list starts at the first mix with
            // charts, so the index is not the mix number and MixByID has to supply it.
            int index = FindName(text, names);
            if (index >= 0) {
                value.choice =
                    spec.kind == Value::Mix ? Tracklist::MixByID(names[static_cast<size_t>(index)]) : index;
                // From here on the value carries the listed spelling, so commands can compare the
                // text without regard to how it was typed.
                value.text = names[static_cast<size_t>(index)];
                return "";
            }
            // A mix list is not spelled out in the message. A mix that exists but comes before the
            // first with charts is told where the range starts; any other text just "wants a mix".
            // The nearest names follow in either case.
            std::vector<std::string> nearest = NearestNames(text, names);
            std::string wanted = " wants " + JoinNames(names);
            if (spec.kind == Value::Mix)
                wanted = FindName(text, AllMixNames()) >= 0
                             ? " wants a mix from " + Quoted(names.front()) + " on"
                             : " wants a mix";
            std::string reason = name + wanted + ", got " + Quoted(text);
            if (!nearest.empty()) reason += " (did you mean " + JoinNames(nearest) + "?)";
            return reason;
        }
        case Value::Date: {
            auto date = ParseDateArgument(text);
            if (!date)
                return name + " wants a date such as \"2026-12-30 18:00\" or \"30.12.26 18:00\", got " +
                       Quoted(text);
            value.date = *date;
            return "";
        }
    }
    return "";
}

std::string GlobalUsage() {
    std::string text;
    for (const auto& spec : GlobalOptions()) text += "[" + OptionUsage(spec) + "] ";
    return text + "COMMAND ...";
}

bool IsVisible(const Command& command) {
    return !command.hidden;
}

}  // namespace

// --- Descriptions

std::vector<Command>& Commands() {
    // A local static exists from the first call on, so objects in other files can add commands
    // during static initialisation, whatever order those files are initialised in.
    static std::vector<Command> commands;
    return commands;
}

const std::vector<OptionSpec>& GlobalOptions() {
    // Built once and constant afterwards, so the pointers FindIn returns into it stay valid for
    // the rest of the run.
    static const std::vector<OptionSpec> options = {
        {.name = "--data-dir",
         .kind = Value::Folder,
         .help = "the data folder with the profiles (else $STEPLOG_DATA_DIR, else "
                 "$XDG_DATA_HOME/steplog, else ~/.local/share/steplog)"},
        {.name = "--resources",
         .kind = Value::Folder,
         .help = "the packaged catalogue, digit network and pictures (else $STEPLOG_RESOURCES)"},
        {.name = "--now",
         .kind = Value::Date,
         .help = "the clock for everything that reads the current time, as \"2026-12-30 18:00\""},
        {.name = "--verbose", .kind = Value::Flag, .help = "the log lines on the standard error"},
    };
    return options;
}

std::string Command::Words() const {
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::string Command::Usage() const {
    std::string text = Words();
    for (const ArgSpec& arg : args) {
        // Brackets mark what may be left out and dots what may be repeated: an optional FILE shows
        // as "[FILE]", a NAME that may come several times as "NAME...".
        std::string name(arg.name);
        text += " " + (arg.arity == Arity::Optional ? "[" + name + "]"
                       : arg.arity == Arity::Many   ? name + "..."
                                                    : name);
    }
    for (const OptionSpec& spec : options) {
        std::string part = OptionUsage(spec);
        // The dots are added after the brackets, so an optional, repeatable option reads "[--tag
        // TEXT]...".
        if (!spec.required) part = "[" + part + "]";
        if (spec.repeatable) part += "...";
        text += " " + part;
    }
    return text;
}

const OptionSpec* Command::FindOption(std::string_view name) const {
    return FindIn(options, name);
}

// --- The parsed line

const OptionValue* ParsedArgs::Find(std::string_view name) const {
    // Returns the first occurrence; All() is the way to read a repeatable option in full. Global
    // options are not found here, as ParseCommandLine puts them in a separate list.
    for (const auto& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

bool ParsedArgs::Has(std::string_view name) const {
    return Find(name) != nullptr;
}

// Null means the option was not given, while a given but empty value is a pointer to an empty
// string. The pointer lives only as long as this ParsedArgs.
const std::string* ParsedArgs::Get(std::string_view name) const {
    const OptionValue* option = Find(name);
    return option ? &option->text : nullptr;
}

std::vector<std::string> ParsedArgs::All(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& option : options)
        if (option.name == name) values.push_back(option.text);
    return values;
}

// Meant for options of the Integer kind: for other kinds the number keeps its starting value 0,
// which cannot be told from a typed 0.
std::optional<int64_t> ParsedArgs::Number(std::string_view name) const {
    const OptionValue* option = Find(name);
    return option ? std::optional<int64_t>(option->number) : std::nullopt;
}

// For a choice this is the position in the spec's list, for a mix the mix number. -1 stands for an
// option that was not given.
int ParsedArgs::Choice(std::string_view name) const {
    const OptionValue* option = Find(name);
    return option ? option->choice : -1;
}

std::optional<DateTime> ParsedArgs::Date(std::string_view name) const {
    const OptionValue* option = Find(name);
    return option ? std::optional<DateTime>(option->date) : std::nullopt;
}

// Goes through the arguments once, then checks required options and the number of positional ones.
// On refusal the reason has already been printed and nothing is returned, but globals read up to
// that point stay in `globals`.
std::optional<ParsedArgs> ParseCommandLine(const Command& command, const std::vector<std::string>& args,
                                           std::vector<OptionValue>& globals) {
    ParsedArgs parsed;
    // Kept as a pointer for later usage errors, so the command must outlive the parsed line.
    parsed.command = &command;
    const std::string words = command.Words();
    auto refuse = [&](const std::string& reason) {
        UsageError(reason, words);
        return std::nullopt;
    };
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" everything is positional, including a second "--" and words that look like
        // options.
        if (optionsEnded || !IsOptionLike(arg)) {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Splits at the first "=", so "--user=a=b" gives the value "a=b", and "--user=" gives an
        // empty value rather than a missing one. Words with a single dash are not split.
        if (size_t eq = arg.find('='); eq != std::string::npos && arg.compare(0, 2, "--") == 0) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // The command's own options are searched first, so one with the same name as a global
        // option takes precedence.
        const OptionSpec* spec = command.FindOption(name);
        bool global = false;
        if (!spec && (spec = FindIn(GlobalOptions(), name))) global = true;
        if (!spec) {
            // Suggestions draw on the command's and the global options alike, since either may
            // stand at this place on the line.
            std::vector<std::string> names = Names(command.options);
            for (const auto& g : GlobalOptions()) names.emplace_back(g.name);
            std::vector<std::string> nearest = NearestNames(name, names);
            std::string reason = "unknown option " + Quoted(name);
            if (!nearest.empty()) reason += " (did you mean " + JoinNames(nearest) + "?)";
            return refuse(reason);
        }
        std::vector<OptionValue>& into = global ? globals : parsed.options;
        bool given =
            std::any_of(into.begin(), into.end(), [&](const OptionValue& v) { return v.name == name; });
        // A global option may be given again (a wrapper's default, then the user's): the last wins.
        if (!spec->repeatable && given && !global) return refuse(name + " given twice");
        // The typed fields start at 0, -1 and an empty date; CheckValue later fills only the one
        // that belongs to the option's kind.
        OptionValue value{name, "", 0, -1, {}};
        if (spec->kind == Value::Flag) {
            if (inlineValue) return refuse(name + " takes no value");
            into.push_back(std::move(value));
            continue;
        }
        if (!inlineValue) {
            // The next argument is the value, unless it is another option of this command: then
            // the value was forgotten. "-" is a value (standard input).
            if (i + 1 >= args.size() || command.FindOption(args[i + 1]) ||
                FindIn(GlobalOptions(), args[i + 1]) || args[i + 1] == "--")
                return refuse(name + " needs a value");
            // Moving the index on keeps the value from being read again as an argument. A dashed
            // word that is no known option is accepted as the value; one that equals a known
            // option can be given as "--name=value".
            inlineValue = args[++i];
        }
        value.text = *inlineValue;
        // CheckValue may rewrite the text and fill typed fields, so the value is stored only after
        // it.
        if (std::string problem = CheckValue(*spec, value); !problem.empty()) return refuse(problem);
        into.push_back(std::move(value));
    }
    // Done after the whole line has been read, so a required option may stand anywhere on it.
    for (const OptionSpec& spec : command.options)
        if (spec.required && !parsed.Has(spec.name)) return refuse(std::string(spec.name) + " is required");

    // `least` counts the arguments that must be there, `most` all that are described. One optional
    // FILE gives 0 and 1; one argument of the Many kind gives 1 and no upper limit.
    size_t least = 0, most = 0;
    bool unbounded = false;
    for (const ArgSpec& arg : command.args) {
        least += arg.arity != Arity::Optional;
        ++most;
        unbounded |= arg.arity == Arity::Many;
    }
    if (parsed.positional.size() < least) {
        // The number of words given is the index of the first one lacking. This names the right
        // argument as long as optional ones are described after the required ones.
        const ArgSpec& missing = command.args[parsed.positional.size()];
        return refuse("missing argument " + std::string(missing.name));
    }
    if (!unbounded && parsed.positional.size() > most) {
        // "backups delet": a mistyped command of the group that this one heads.
        std::vector<std::string> longer;
        // Only a command without arguments can head such a group here; for others the extra word
        // is simply one too many. The candidates are exactly one word longer and start with this
        // command's words.
        if (most == 0)
            for (const Command& other : Commands())
                if (!other.hidden && other.words.size() == command.words.size() + 1 &&
                    std::equal(command.words.begin(), command.words.end(), other.words.begin()))
                    longer.push_back(other.Words());
        // Whole phrases are compared, so "backups delet" is measured against "backups delete" and
        // not against the last word alone.
        std::vector<std::string> nearest =
            NearestNames(command.Words() + " " + parsed.positional[most], longer);
        std::string reason = "unexpected argument " + Quoted(parsed.positional[most]);
        if (!nearest.empty()) reason += " (did you mean " + JoinNames(nearest) + "?)";
        return refuse(reason);
    }
    return parsed;
}

// --- Dates

std::optional<DateTime> ParseDateArgument(std::string_view text) {
    // The app's own date form is tried first, and the ISO form only when that one fails, so a text
    // both could read keeps the first meaning.
    if (auto date = ParseDateMinutes(text)) return date;
    return ParseIsoDateTime(text);
}

std::optional<DateTime> ParseIsoDateTime(std::string_view text) {
    // The length is tested first, which makes the fixed positions safe to index. 16 characters fit
    // "2026-12-30 18:00", 19 add the seconds, and only then is position 16 looked at.
    if ((text.size() != 16 && text.size() != 19) || text[4] != '-' || text[7] != '-' ||
        (text[10] != ' ' && text[10] != 'T') || text[13] != ':' || (text.size() == 19 && text[16] != ':'))
        return std::nullopt;
    // Reads exactly n digits and gives -1 for anything else, which the check below turns into a
    // refusal. At most four digits are read, so the int cannot overflow.
    auto number = [&](size_t at, size_t n) -> int {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    DateTime date{number(0, 4),  number(5, 2),  number(8, 2),
                  number(11, 2), number(14, 2), text.size() == 19 ? number(17, 2) : 0};
    // The year must be at least 1, which rejects both -1 and "0000". The other fields are tested
    // for -1 here, and IsValid() then judges the date as a whole.
    if (date.year < 1 || date.month < 0 || date.day < 0 || date.hour < 0 || date.minute < 0 ||
        date.second < 0 || !date.IsValid())
        return std::nullopt;
    return date;
}

std::string IsoDate(const DateTime& d) {
    char buffer[40];
    // Seconds are dropped and no time zone is written. With a four-digit year the result has 16
    // characters, a length and form ParseIsoDateTime reads back.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d", d.year, d.month, d.day, d.hour,
                  d.minute);
    return buffer;
}

std::string IsoDateSeconds(const DateTime& d) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                  d.minute, d.second);
    return buffer;
}

// --- Refusals

int Fail(const std::string& message) {
    // One line, whatever the message echoes of the input: control characters (line breaks,
    // terminal escapes) show as "?".
    std::string line = message;
    // The cast matters where char is signed: the bytes of non-ASCII UTF-8 letters would be
    // negative, fall below 0x20 and turn into question marks.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    std::fprintf(stderr, "steplog-cli: %s\n", line.c_str());
    // Returned so that a command can print and leave in one statement, "return Fail(...)".
    return 1;
}

int UsageError(const std::string& reason, std::string_view words) {
    // Gives for example "missing argument NAME; see steplog-cli restore --help". Fail's own result
    // is ignored, because a malformed line must exit with 2.
    Fail(reason + "; see steplog-cli " + (words.empty() ? "" : std::string(words) + " ") + "--help");
    return 2;
}

int UsageError(const std::string& reason, const ParsedArgs& args) {
    return UsageError(reason, args.command ? args.command->Words() : std::string());
}

// --- Help

namespace {

// `left` padded to `indent` columns, then `text` wrapped to `width` columns under itself.
std::string Hanging(std::string left, std::string_view text, size_t indent, size_t width = 80) {
    // A left part that fits is padded up to the text column; a longer one keeps its line to itself
    // and the text starts on the next. "usage:" with an indent of 7 thus gets one blank.
    if (left.size() <= indent)
        left.resize(indent, ' ');
    else
        left += "\n" + std::string(indent, ' ');
    size_t column = indent;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(at, end - at);
        // A line breaks only when it already holds a word, so a word wider than the whole line is
        // printed uncut and does not leave an empty line before it.
        if (column > indent && column + 1 + word.size() > width) {
            left += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (column > indent) {
            left += ' ';
            ++column;
        }
        left += word;
        column += word.size();
        // Skips the blank. After the last word this goes past the end of the text, which ends the
        // loop.
        at = end + 1;
    }
    return left + "\n";
}

void PrintOptions(const std::vector<OptionSpec>& options, const char* heading) {
    if (options.empty()) return;
    std::printf("%s\n", heading);
    for (const OptionSpec& spec : options)
        std::fputs(Hanging("  " + OptionUsage(spec), spec.help, 26).c_str(), stdout);
}

// The commands to list, in the order of their words.
std::vector<const Command*> Listed() {
    // The pointers refer to elements of Commands(), so they hold only while no command is added.
    std::vector<const Command*> listed;
    for (const Command& command : Commands())
        if (IsVisible(command)) listed.push_back(&command);
    // Word lists compare word by word, so "backup" comes before "backup settings", and both before
    // "backups".
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Command* a, const Command* b) { return a->words < b->words; });
    return listed;
}

}  // namespace

void PrintCommandHelp(const Command& command) {
    std::fputs(Hanging("usage:", "steplog-cli " + command.Usage(), 7).c_str(), stdout);
    std::printf("%s\n", command.summary.c_str());
    if (!command.help.empty()) std::printf("\n%s\n", command.help.c_str());
    if (!command.options.empty()) std::printf("\n");
    PrintOptions(command.options, "options:");
    if (!command.examples.empty()) {
        std::printf("\nexample%s:\n", command.examples.size() > 1 ? "s" : "");
        for (const auto& example : command.examples) std::printf("  %s\n", example.c_str());
    }
}

bool PrintGroupHelp(std::string_view group) {
    std::vector<const Command*> members;
    // Reads the first word unchecked, so every visible command must have at least one.
    for (const Command* command : Listed())
        if (command->words[0] == group) members.push_back(command);
    // Nothing has been printed when this returns false, so the caller is free to answer an unknown
    // group in its own way.
    if (members.empty()) return false;
    std::printf("steplog-cli %s: %zu command%s\n", std::string(group).c_str(), members.size(),
                members.size() == 1 ? "" : "s");
    for (const Command* command : members) {
        std::printf("\n");
        PrintCommandHelp(*command);
    }
    return true;
}

void PrintProgramHelp() {
    std::printf("usage: steplog-cli %s\n", GlobalUsage().c_str());
    std::printf("       steplog-cli --version | --help | help COMMAND\n");
    std::printf("Steplog's catalogue, profiles, results and photo reading without a window.\n\n");
    PrintOptions(GlobalOptions(), "global options (anywhere on the line):");
    std::printf("\ncommands:\n");
    // The two blanks after the words keep a gap before the summary: words that would come too
    // close to column 30 push the summary to the next line instead.
    for (const Command* command : Listed())
        std::fputs(Hanging("  " + command->Words() + "  ", command->summary, 30).c_str(), stdout);
    std::printf(
        "\n\"steplog-cli COMMAND --help\" (or \"help COMMAND\") tells more about one command, \"steplog-cli\n"
        "profile --help\" about a group. \"--\" ends the options; \"-\" as a file is standard input.\n"
        "Exit 0: done; 1: it could not be done; 2: the command line is malformed.\n");
}

namespace {

// Text for roff: backslashes doubled, hyphens as minus signs, a leading dot or quote guarded.
std::string Roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        // "--json" becomes "\-\-json", since roff may otherwise set a plain hyphen as a
        // typographic one, which breaks copying the option from the page.
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Roff takes a dot or an apostrophe at the start of a line as a request. The guard is added in
    // a second pass, because its own backslash would otherwise be escaped by the first.
    std::string guarded;
    bool lineStart = true;
    for (char c : out) {
        if (lineStart && (c == '.' || c == '\'')) guarded += "\\&";
        guarded += c;
        lineStart = c == '\n';
    }
    return guarded;
}

}  // namespace

std::string ManPageCommands() {
    std::string out;
    for (const Command* listed : Listed()) {
        const Command& command = *listed;
        std::string sentence = command.summary;
        // Only ASCII letters are raised, where the capital lies 32 below the small letter. The
        // full stop is added after the summary, so summaries are written without one.
        if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z')
            sentence[0] = static_cast<char>(sentence[0] - 32);
        out += ".TP\n.B " + Roff(command.Usage()) + "\n" + Roff(sentence) + ".\n";
        if (!command.help.empty()) {
            // One paragraph: the help's lines joined, their indent taken off.
            std::string help;
            for (size_t at = 0; at < command.help.size();) {
                // The last line has no line break; find then returns npos and the minimum makes
                // the end of the text its end.
                size_t end = std::min(command.help.find('\n', at), command.help.size());
                size_t start = command.help.find_first_not_of(' ', at);
                // On an empty or blank line the first character that is not a blank lies at or
                // beyond `end`, so the line adds nothing, not even a separator.
                if (start < end) help += (help.empty() ? "" : " ") + command.help.substr(start, end - start);
                at = end + 1;
            }
            out += Roff(help) + "\n";
        }
        // The font switch is put around the text after Roff() has escaped it; passing it through
        // as well would print the switch instead of applying it.
        for (const auto& example : command.examples) out += ".br\nExample: \\f(CW" + Roff(example) + "\\fR\n";
    }
    return out;
}

std::string MarkdownUsage() {
    // Four leading blanks make Markdown show the line as a code block, and the deeper indents
    // below keep the rest inside it.
    std::string out = "    steplog-cli " + GlobalUsage() + "\n";
    for (const Command* command : Listed()) {
        // The usage from column 6, wrapped at 100 under column 10; the summary under it.
        std::string usage = Hanging("", command->Usage(), 10, 100);
        // Takes off the ten blanks Hanging put in front and uses six instead. Only the first line
        // moves left, so wrapped usage lines stay at column 10.
        out += "      " + usage.substr(10);
        out += Hanging("", command->summary, 10, 100);
    }
    return out;
}

}  // namespace steplog::cli
