#include "apps/cli/CliCommands.h"

#include <cstdio>

namespace steplog::cli {

int Fail(const std::string& message) {
    std::fprintf(stderr, "steplog-cli: %s\n", message.c_str());
    return 1;
}

}  // namespace steplog::cli
