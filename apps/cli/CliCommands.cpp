#include "apps/cli/CliCommands.h"

#include <cstdio>

namespace steplog::cli {

int Fail(const std::string& message) {
    // One line, whatever the message echoes of the input: control characters (line breaks,
    // terminal escapes) show as "?".
    std::string line = message;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    std::fprintf(stderr, "steplog-cli: %s\n", line.c_str());
    return 1;
}

}  // namespace steplog::cli
