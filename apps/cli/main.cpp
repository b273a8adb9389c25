// steplog-cli: the headless command line. Global options come first, then a command; each command
// lives in its own file and registers itself (CliCommands.h).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "apps/cli/CliSupport.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Version.h"

using namespace steplog;

namespace {

constexpr const char* kGlobalUsage =
    "[--data-dir DIR] [--resources DIR] [--now \"dd.MM.yy HH:mm\"] [--verbose] COMMAND ...";

void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: steplog-cli %s\ncommands:\n", kGlobalUsage);
    // The list is read from the registered commands, so a new command shows up here without an
    // edit.
    for (const auto& command : cli::Commands()) std::fprintf(out, "  %s\n", command.usage.c_str());
    std::fprintf(
        out,
        "\"steplog-cli COMMAND --help\" tells more about one command. Exit 0: done; 1: it could not\n"
        "be done; 2: the command line is malformed. Log lines go to stderr only with --verbose.\n");
}

void PrintCommandHelp(const cli::Command& command) {
    std::printf("usage: steplog-cli %s\n", command.usage.c_str());
    if (!command.help.empty()) std::printf("%s\n", command.help.c_str());
}

// {"catalogue", "check"} becomes "catalogue check", the form that UnknownCommand compares with
// what was typed.
std::string Words(const cli::Command& command) {
    std::string text;
    for (const auto& word : command.words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The command whose words start `args` at `from`, the longest first ("catalogue check", "pick").
const cli::Command* FindCommand(const std::vector<std::string>& args, size_t from) {
    const cli::Command* best = nullptr;
    for (const auto& command : cli::Commands()) {
        size_t n = command.words.size();
        // The subtraction is unsigned, so `from` must not exceed args.size(); main checks this
        // before both calls. A command with more words than are left can't match, and one no
        // longer than the best so far can't beat it, so on a tie the first one found stays.
        if (n > args.size() - from || (best && n <= best->words.size())) continue;
        bool match = true;
        for (size_t w = 0; w < n && match; ++w) match = args[from + w] == command.words[w];
        if (match) best = &command;
    }
    return best;
}

int UnknownCommand(const std::vector<std::string>& args, size_t from) {
    // A known first word with a missing or mistyped second ("profile lsit") is compared with that
    // group's commands; anything else with every command.
    std::vector<std::string> group, all;
    for (const auto& command : cli::Commands()) {
        all.push_back(Words(command));
        // Single-word commands are kept out of the group, so it is filled only when the first word
        // is the start of a longer command.
        if (command.words.size() > 1 && command.words[0] == args[from]) group.push_back(Words(command));
    }
    std::string given = args[from];
    std::vector<std::string> nearest;
    if (!group.empty()) {
        // A group word with nothing after it, such as a bare "profile", is answered with the list
        // of its commands instead of a guess.
        if (from + 1 >= args.size())
            return cli::Fail("\"" + given + "\" needs a command: " + cli::JoinNames(group)), 2;
        given += " " + args[from + 1];
        nearest = cli::NearestNames(given, group);
    } else {
        // "profil lsit": the two words first, then the first alone ("pck").
        if (from + 1 < args.size()) nearest = cli::NearestNames(given + " " + args[from + 1], all);
        // The second word is quoted in the message only if the pair resembled a command. For "pck
        // P1" it may be just an argument, so the first word is then tried alone and quoted alone.
        if (!nearest.empty())
            given += " " + args[from + 1];
        else
            nearest = cli::NearestNames(given, all);
    }
    std::string reason = "unknown command \"" + given + "\"";
    if (!nearest.empty())
        reason += "; did you mean " + cli::JoinNames(nearest) + "?";
    else
        reason += "; see steplog-cli --help";
    // The comma drops what Fail returns and makes the exit code 2, since an unknown command counts
    // as a malformed command line.
    return cli::Fail(reason), 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the options are read, so that --resources can still name another folder.
    SetDefaultResourcesDirectory(STEPLOG_DEFAULT_RESOURCES);
    std::vector<std::string> args(argv + 1, argv + argc);
    bool verbose = false;
    size_t i = 0;
    // Options take effect in the order given, and the first error, --version or --help ends the
    // run. The loop leaves `i` at the first word that is not an option, where the command starts.
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on to the value, and the loop's own ++i then steps past it. `a` still refers
        // to the option, so messages name the right word. Null means that the error was already
        // reported and only the exit code is left to return.
        auto needValue = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                cli::UsageError(a + " needs a value", kGlobalUsage);
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--data-dir") {
            auto v = needValue();
            if (!v) return 2;
            if (v->empty()) return cli::UsageError("--data-dir needs a folder", kGlobalUsage);
            SetDataDirectory(*v);
        } else if (a == "--resources") {
            auto v = needValue();
            if (!v) return 2;
            SetResourcesDirectory(*v);
        } else if (a == "--now") {
            auto v = needValue();
            if (!v) return 2;
            auto now = ParseDateMinutes(*v);
            if (!now)
                return cli::UsageError("--now wants \"dd.MM.yy HH:mm\", got \"" + *v + "\"", kGlobalUsage);
            // Replaces the current time for the whole process before a command runs.
            DateTime::SetNow(*now);
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--version") {
            std::printf("steplog-cli %s\n", kVersion);
            return 0;
        } else if (a == "-h" || a == "--help") {
            PrintUsage(stdout);
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            return cli::UsageError("unknown option \"" + a + "\"", kGlobalUsage);
        } else {
            // A lone "-" or an empty argument also ends up here and is then looked up as a
            // command.
            break;
        }
    }
    if (i >= args.size()) return cli::UsageError("no command given; see steplog-cli --help", kGlobalUsage);
    if (args[i] == "help") {
        if (i + 1 >= args.size()) {
            PrintUsage(stdout);
            return 0;
        }
        // The words after "help" are matched like a command line, so two-word commands and the
        // suggestions for mistyped ones work here too.
        const cli::Command* command = FindCommand(args, i + 1);
        if (!command) return UnknownCommand(args, i + 1);
        PrintCommandHelp(*command);
        return 0;
    }

    // The log is for finding out why; a command's answer and its one-line reason are the output.
    if (!verbose) SetLogSink([](LogLevel, std::string_view) {});

    const cli::Command* command = FindCommand(args, i);
    if (!command) return UnknownCommand(args, i);
    // Only what follows the command's own words is passed on: for "catalogue check X" two words
    // are skipped and the command sees "X".
    std::vector<std::string> rest(args.begin() + static_cast<long>(i + command->words.size()), args.end());
    // Help wins wherever it stands among the arguments, and it is answered before the command or
    // the data folder is touched.
    for (const auto& a : rest)
        if (a == "--help" || a == "-h") {
            PrintCommandHelp(*command);
            return 0;
        }

    // With an error_code these calls report a failure instead of throwing. A folder that does not
    // exist yet passes; only an existing path of another kind is refused.
    std::error_code ec;
    std::filesystem::path data = DataDirectory();
    if (std::filesystem::exists(data, ec) && !std::filesystem::is_directory(data, ec))
        return cli::Fail("the data folder " + data.string() + " is not a folder");
    return command->run(rest);
}
