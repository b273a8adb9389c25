// steplog-cli completion bash: the shell's completion, answered from the command descriptions.
// The script it prints is small: on each Tab it asks "steplog-cli __complete WORDS..." for the
// candidates of the last word (commands, options, choices, mixes, profile names, track IDs), and
// lets the shell list files and folders where a command wants one.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "apps/cli/CliSupport.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"

namespace steplog::cli {
namespace {

constexpr const char* kBashScript =
    R"(# bash completion for steplog-cli                   -*- shell-script -*-
# Made by "steplog-cli completion bash"; the candidates come from steplog-cli itself.
_steplog_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} answer IFS=$'\n'
    local -a answers
    COMPREPLY=()
    answers=($("${COMP_WORDS[0]}" __complete "${COMP_WORDS[@]:1:COMP_CWORD}" 2>/dev/null)) || return 0
    for answer in "${answers[@]}"; do
        case $answer in
            __files__) COMPREPLY+=($(compgen -f -- "$cur")); compopt -o filenames 2>/dev/null ;;
            __folders__) COMPREPLY+=($(compgen -d -- "$cur")); compopt -o filenames 2>/dev/null ;;
            *) COMPREPLY+=("$answer") ;;
        esac
    done
}
complete -F _steplog_cli steplog-cli
)";

int RunCompletion(const ParsedArgs& args) {
    if (args.positional[0] != "bash")
        return UsageError("there is a completion for bash only, not \"" + args.positional[0] + "\"", args);
    std::fwrite(kBashScript, 1, std::char_traits<char>::length(kBashScript), stdout);
    return 0;
}

// A word as the shell holds it while it is typed: backslashes and quotes not yet taken off.
std::string Unescaped(std::string_view word) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '\\' && i + 1 < word.size()) {
            out += word[++i];
        } else if (word[i] != '"' && word[i] != '\'') {
            out += word[i];
        }
    }
    return out;
}

// A candidate as the shell should insert it: blanks and the shell's special characters escaped.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::string_view(" \t\"'\\$`!&;|<>()*?[]#~{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// Names are matched in any letter case ("--mark g" offers "Good").
bool StartsWithAnyCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

const OptionSpec* FindIn(const std::vector<OptionSpec>& specs, std::string_view name) {
    for (const auto& spec : specs)
        if (spec.name == name) return &spec;
    return nullptr;
}

std::vector<std::string> ProfileNames() {
    std::vector<std::string> names;
    if (!ProfilesFolderExists()) return names;
    for (const Profile* profile : Profiles::Instance().GetSortedList()) names.push_back(profile->name());
    return names;
}

std::vector<std::string> TrackIDs(std::string_view prefix) {
    std::vector<std::string> ids;
    for (const Track* track : Tracklist::Instance().tracks())
        if (StartsWithAnyCase(track->ID, prefix)) ids.push_back(track->ID);
    return ids;
}

std::vector<std::string> MixNames() {
    std::vector<std::string> names;
    for (size_t mixT = Tracklist::FirstChartsMixT; mixT < Tracklist::MixIDs.size(); ++mixT)
        names.emplace_back(Tracklist::MixIDs[mixT]);
    return names;
}

// The candidates for a value of this kind; "__files__" and "__folders__" leave it to the shell.
std::vector<std::string> Candidates(Complete complete, Value kind,
                                    const std::vector<std::string_view>& choices, std::string_view prefix) {
    if (kind == Value::Choice) return {choices.begin(), choices.end()};
    if (kind == Value::Mix || complete == Complete::Mix) return MixNames();
    if (kind == Value::File || complete == Complete::File) return {"__files__"};
    if (kind == Value::Folder || complete == Complete::Folder) return {"__folders__"};
    if (complete == Complete::Profile) return ProfileNames();
    if (complete == Complete::Track) return TrackIDs(prefix);
    return {};
}

int RunComplete(const std::vector<std::string>& words) {
    // The words before the one being completed, and that one.
    std::vector<std::string> before(words.begin(), words.empty() ? words.end() : words.end() - 1);
    const std::string current = words.empty() ? "" : Unescaped(words.back());
    std::vector<std::string> commandWords, positional;
    const OptionSpec* pendingValue = nullptr;
    const Command* command = nullptr;
    bool optionsEnded = false;
    auto findOption = [&](std::string_view name) -> const OptionSpec* {
        if (command)
            if (const OptionSpec* spec = command->FindOption(name)) return spec;
        return FindIn(GlobalOptions(), name);
    };
    for (const std::string& raw : before) {
        std::string word = Unescaped(raw);
        if (pendingValue) {
            if (pendingValue->name == "--data-dir") SetDataDirectory(word);
            if (pendingValue->name == "--resources") SetResourcesDirectory(word);
            pendingValue = nullptr;
            continue;
        }
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            const OptionSpec* spec = findOption(word.substr(0, word.find('=')));
            if (spec && spec->kind != Value::Flag && word.find('=') == std::string::npos) pendingValue = spec;
            continue;
        }
        if (!command) {
            commandWords.push_back(word);
            for (const Command& c : Commands())
                if (c.words == commandWords) command = &c;
            // "backup" is a command and the start of "backup settings": the next word decides.
            continue;
        }
        positional.push_back(word);
    }
    // A command of one word followed by a word that makes a longer one ("backups delete").
    if (command && !positional.empty()) {
        std::vector<std::string> longer = command->words;
        longer.push_back(positional.front());
        for (const Command& c : Commands())
            if (c.words == longer) {
                command = &c;
                positional.erase(positional.begin());
                break;
            }
    }

    std::vector<std::string> candidates;
    bool escape = true;
    if (pendingValue) {
        candidates = Candidates(pendingValue->complete, pendingValue->kind, pendingValue->choices, current);
    } else if (!optionsEnded && !current.empty() && current[0] == '-') {
        if (command)
            for (const OptionSpec& spec : command->options) candidates.emplace_back(spec.name);
        for (const OptionSpec& spec : GlobalOptions()) candidates.emplace_back(spec.name);
        candidates.emplace_back("--help");
        if (!command) candidates.emplace_back("--version");
    } else if (!command || (command->words.size() == 1 && positional.empty() && commandWords.size() == 1)) {
        // A command word: the first, or the second of a group.
        size_t at = command ? 1 : commandWords.size();
        std::vector<std::string> typed(commandWords.begin(), commandWords.begin() + static_cast<long>(at));
        if (typed.size() == 1 && typed[0] == "help") typed.clear();
        for (const Command& c : Commands()) {
            if (c.hidden || c.words.size() <= typed.size()) continue;
            if (!std::equal(typed.begin(), typed.end(), c.words.begin())) continue;
            candidates.push_back(c.words[typed.size()]);
        }
        if (at == 0) candidates.emplace_back("help");
        // A one-word command also takes its first argument here ("backup NAME").
        if (command && !command->args.empty())
            for (std::string& c : Candidates(command->args[0].complete, Value::Text, {}, current))
                candidates.push_back(c);
    } else {
        size_t index = positional.size();
        const ArgSpec* arg = nullptr;
        if (index < command->args.size())
            arg = &command->args[index];
        else if (!command->args.empty() && command->args.back().arity == Arity::Many)
            arg = &command->args.back();
        if (arg) candidates = Candidates(arg->complete, Value::Text, {}, current);
    }

    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::string out;
    for (const std::string& c : candidates) {
        bool marker = c == "__files__" || c == "__folders__";
        if (!marker && !StartsWithAnyCase(c, current)) continue;
        out += (escape && !marker ? Escaped(c) : c) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// The commands' reference as the manual page (roff) and the README (Markdown) show it; the build
// writes the manual page from it and a test holds the README to it.
int RunReference(const ParsedArgs& args) {
    const std::string& format = args.positional[0];
    std::string text = format == "man" ? ManPageCommands() : format == "markdown" ? MarkdownUsage() : "";
    if (text.empty()) return UsageError("the formats are man and markdown", args);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const Registration kReference({
    .words = {"__reference"},
    .args = {{"FORMAT"}},
    .run = &RunReference,
    .summary = "the commands' reference for the manual page or the README",
    .hidden = true,
});

const Registration kCompletion({
    .words = {"completion"},
    .args = {{"SHELL"}},
    .run = &RunCompletion,
    .summary = "prints the shell's completion script (bash)",
    .help = "  The package installs it; for a copy built by hand, source it from ~/.bashrc.",
    .examples = {"source <(steplog-cli completion bash)"},
});

}  // namespace

// Used by main before any parsing: every word after "__complete" is the line being typed, the
// last one the word being completed (possibly empty).
int RunCompleteWords(const std::vector<std::string>& words) {
    return RunComplete(words);
}

}  // namespace steplog::cli
