// steplog-cli: the headless command line. Each command lives in its own file and registers its
// description (CliCommands.h); this file finds the command on the line, answers help and version,
// applies the global options, runs the command and checks that its output was written.

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "apps/cli/CliSupport.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Memory.h"
#include "platform/base/Version.h"

using namespace steplog;

namespace {

const cli::OptionSpec* FindGlobal(std::string_view name) {
    for (const auto& spec : cli::GlobalOptions())
        if (spec.name == name) return &spec;
    return nullptr;
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// The positions of the words that may name the command: the first arguments that are not
// options, skipping the global options (and their values) before and between them.
std::vector<size_t> LeadingWords(const std::vector<std::string>& args) {
    std::vector<size_t> words;
    for (size_t i = 0; i < args.size() && words.size() < 3; ++i) {
        const std::string& a = args[i];
        if (a == "--") break;
        if (a.size() > 1 && a[0] == '-') {
            std::string name = a.substr(0, a.find('='));
            const cli::OptionSpec* spec = FindGlobal(name);
            if (IsHelp(a) || a == "--version") continue;
            if (!spec) break;
            if (spec->kind != cli::Value::Flag && name.size() == a.size()) ++i;  // its value
            continue;
        }
        words.push_back(i);
    }
    return words;
}

// The command named by the words at those positions, the longest first ("backups delete",
// "backups"); `used` is the number of words it takes.
const cli::Command* FindCommand(const std::vector<std::string>& args, const std::vector<size_t>& at,
                                size_t& used) {
    const cli::Command* best = nullptr;
    for (const auto& command : cli::Commands()) {
        size_t n = command.words.size();
        if (n > at.size() || (best && n <= best->words.size())) continue;
        bool match = true;
        for (size_t w = 0; w < n && match; ++w) match = args[at[w]] == command.words[w];
        if (match) best = &command;
    }
    used = best ? best->words.size() : 0;
    return best;
}

bool IsGroup(const std::string& word) {
    for (const auto& command : cli::Commands())
        if (!command.hidden && command.words[0] == word) return true;
    return false;
}

int UnknownCommand(const std::vector<std::string>& args, const std::vector<size_t>& at) {
    // A known first word with a missing or mistyped second ("profile lsit") is compared with that
    // group's commands; anything else with every command.
    std::vector<std::string> group, all;
    const std::string& first = args[at[0]];
    for (const auto& command : cli::Commands()) {
        if (command.hidden) continue;
        all.push_back(command.Words());
        if (command.words.size() > 1 && command.words[0] == first) group.push_back(command.Words());
    }
    std::string given = first;
    std::vector<std::string> nearest;
    if (first == "version")
        return cli::UsageError("unknown command \"version\" (did you mean --version?)", "");
    if (!group.empty()) {
        if (at.size() < 2)
            return cli::UsageError("\"" + first + "\" needs a command: " + cli::JoinNames(group), first);
        given += " " + args[at[1]];
        nearest = cli::NearestNames(given, group);
    } else {
        // "profil lsit": the two words first, then the first alone ("pck").
        if (at.size() > 1) nearest = cli::NearestNames(given + " " + args[at[1]], all);
        if (!nearest.empty())
            given += " " + args[at[1]];
        else
            nearest = cli::NearestNames(given, all);
    }
    std::string reason = "unknown command \"" + given + "\"";
    if (!nearest.empty()) reason += " (did you mean " + cli::JoinNames(nearest) + "?)";
    return cli::UsageError(reason, IsGroup(first) ? first : "");
}

// "help", "help profile", "help result add".
int RunHelp(const std::vector<std::string>& topic) {
    if (topic.empty()) {
        cli::PrintProgramHelp();
        return 0;
    }
    std::vector<size_t> at;
    for (size_t i = 0; i < topic.size(); ++i) at.push_back(i);
    size_t used = 0;
    const cli::Command* command = FindCommand(topic, at, used);
    if (command && used == topic.size()) {
        cli::PrintCommandHelp(*command);
        return 0;
    }
    if (topic.size() == 1 && cli::PrintGroupHelp(topic[0])) return 0;
    return UnknownCommand(topic, at);
}

// Standard input, output and error that are closed are opened on /dev/null, so that no file the
// command opens later takes their place (a profile written to by printf). A closed output is
// refused: whatever the command said would be lost.
bool StandardStreamsOpen() {
    bool outputOpen = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
        if (fd == 1) outputOpen = false;
    }
    return outputOpen;
}

// A command lives for milliseconds: memory given back to the system while it runs is only asked
// for again, each page faulted in anew. So the heap grows in large steps, large blocks come from
// it too, nothing is handed back before the exit, and its first stretch is backed by huge pages
// (a backup of 160,000 results: a tenth of the page faults, about a third of its time).
void KeepMemoryForTheRun() {
    ReuseLargeBuffers();
#ifdef M_TOP_PAD
    ::mallopt(M_TOP_PAD, 64 << 20);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    KeepMemoryForTheRun();
    SetDefaultResourcesDirectory(STEPLOG_DEFAULT_RESOURCES);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!StandardStreamsOpen()) return cli::Fail("the standard output is closed; nothing done");

    if (!args.empty() && args[0] == "__complete") {
        SetLogSink([](LogLevel, std::string_view) {});
        return cli::RunCompleteWords({args.begin() + 1, args.end()});
    }
    std::vector<size_t> at = LeadingWords(args);
    bool help = false, version = false;
    for (const std::string& a : args) {
        if (a == "--") break;
        help |= IsHelp(a);
        version |= a == "--version";
    }
    if (!at.empty() && args[at[0]] == "help") {
        std::vector<std::string> topic;
        for (size_t i = at[0] + 1; i < args.size(); ++i)
            if (args[i].empty() || args[i][0] != '-') topic.push_back(args[i]);
        return RunHelp(topic);
    }
    if (at.empty()) {
        if (version) {
            std::printf("steplog-cli %s\n", kVersion);
            return 0;
        }
        if (help) {
            cli::PrintProgramHelp();
            return 0;
        }
        // The global options alone are still checked: "--now" without its value says so.
        const cli::Command none{.words = {},
                                .args = {{"COMMAND", cli::Complete::None, cli::Arity::Optional}}};
        std::vector<cli::OptionValue> globals;
        if (!cli::ParseCommandLine(none, args, globals)) return 2;
        return cli::UsageError("no command given", "");
    }
    size_t used = 0;
    const cli::Command* command = FindCommand(args, at, used);
    if (!command) {
        if (help && IsGroup(args[at[0]])) return cli::PrintGroupHelp(args[at[0]]), 0;
        return UnknownCommand(args, at);
    }
    if (help) {
        cli::PrintCommandHelp(*command);
        return 0;
    }

    // Everything but the command's words: its own arguments and the global options.
    std::vector<std::string> rest;
    for (size_t i = 0, w = 0; i < args.size(); ++i) {
        if (w < used && i == at[w]) {
            ++w;
            continue;
        }
        rest.push_back(args[i]);
    }
    std::vector<cli::OptionValue> globals;
    auto parsed = cli::ParseCommandLine(*command, rest, globals);
    if (!parsed) return 2;
    bool verbose = false;
    for (const cli::OptionValue& g : globals) {
        if (g.name == "--data-dir")
            SetDataDirectory(g.text);
        else if (g.name == "--resources")
            SetResourcesDirectory(g.text);
        else if (g.name == "--now")
            DateTime::SetNow(g.date);
        else if (g.name == "--verbose")
            verbose = true;
    }
    // The log is for finding out why; a command's answer and its one-line reason are the output.
    if (!verbose) SetLogSink([](LogLevel, std::string_view) {});

    std::error_code ec;
    std::filesystem::path data = DataDirectory();
    if (std::filesystem::exists(data, ec) && !std::filesystem::is_directory(data, ec))
        return cli::Fail("the data folder " + data.string() + " is not a folder");
    if (int refused = cli::CheckDataFolder(*command); refused != 0) return refused;
    int code = command->run(*parsed);

    // What the command printed must have reached its reader: a full disk or a closed pipe is a
    // failure, not a silent success.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::string reason = errno ? std::strerror(errno) : "write error";
        cli::Fail(
            "cannot write the output: " + reason +
            (code == 0 && command->effect == cli::Effect::Writes ? "; the change itself is saved" : ""));
        return 1;
    }
    return code;
}
