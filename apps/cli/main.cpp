// steplog-cli: the headless command line. Global options come first, then a command; each command
// lives in its own file and registers itself (CliCommands.h).

#include <cstdio>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"

using namespace steplog;

namespace {

void PrintUsage() {
    std::fprintf(
        stderr,
        "usage: steplog-cli [--data-dir DIR] [--resources DIR] [--now \"dd.MM.yy HH:mm\"] COMMAND ...\n"
        "commands:\n");
    for (const auto& command : cli::Commands()) std::fprintf(stderr, "  %s\n", command.usage.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    SetDefaultResourcesDirectory(STEPLOG_DEFAULT_RESOURCES);
    std::vector<std::string> args(argv + 1, argv + argc);
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto needValue = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "steplog-cli: %s needs a value\n", a.c_str());
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--data-dir") {
            auto v = needValue();
            if (!v) return 2;
            SetDataDirectory(*v);
        } else if (a == "--resources") {
            auto v = needValue();
            if (!v) return 2;
            SetResourcesDirectory(*v);
        } else if (a == "--now") {
            auto v = needValue();
            if (!v) return 2;
            auto now = ParseDateMinutes(*v);
            if (!now) {
                std::fprintf(stderr, "steplog-cli: --now wants \"dd.MM.yy HH:mm\", got \"%s\"\n", v->c_str());
                return 2;
            }
            DateTime::SetNow(*now);
        } else if (a == "-h" || a == "--help") {
            PrintUsage();
            return 0;
        } else {
            break;
        }
    }
    if (i >= args.size()) {
        PrintUsage();
        return 2;
    }
    // Commands are matched on their longest word prefix ("catalogue check", "profile create", "pick").
    const cli::Command* best = nullptr;
    size_t bestWords = 0;
    for (const auto& command : cli::Commands()) {
        size_t n = command.words.size();
        if (n <= args.size() - i && n > bestWords) {
            bool match = true;
            for (size_t w = 0; w < n; ++w) match = match && args[i + w] == command.words[w];
            if (match) {
                best = &command;
                bestWords = n;
            }
        }
    }
    if (!best) {
        std::fprintf(stderr, "steplog-cli: unknown command \"%s\"\n", args[i].c_str());
        PrintUsage();
        return 2;
    }
    std::vector<std::string> rest(args.begin() + static_cast<long>(i + bestWords), args.end());
    return best->run(rest);
}
