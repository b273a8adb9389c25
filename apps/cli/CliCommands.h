#pragma once
// The command registry of steplog-cli. A command file defines its handlers and registers them with
//   static const cli::Registration reg({"profile", "create"}, "profile create NAME", &RunCreate);
// Handlers get the arguments after the command words, print results on stdout, a one-line reason
// on stderr on failure, and return the exit code (0 success, 1 failure, 2 usage error).
// "--help" after the command words is answered by the dispatcher from `usage` and `help`.

#include <functional>
#include <string>
#include <vector>

namespace steplog::cli {

using Handler = std::function<int(const std::vector<std::string>& args)>;

struct Command {
    std::vector<std::string> words;
    std::string usage;
    Handler run;
    std::string help;  // lines shown under the usage by "steplog-cli COMMAND --help"; may be empty
};

inline std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

struct Registration {
    Registration(std::vector<std::string> words, std::string usage, Handler run, std::string help = {}) {
        Commands().push_back({std::move(words), std::move(usage), std::move(run), std::move(help)});
    }
};

// Prints "steplog-cli: <message>" on stderr and returns 1.
int Fail(const std::string& message);

}  // namespace steplog::cli
