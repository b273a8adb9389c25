// steplog-cli catalogue check [FILE]: loads a catalogue (the one the app would load when no FILE is
// given) and prints its counts, every format problem found and the load time. Exit 1 when the file
// cannot be read or parsed; format problems alone do not fail the check.

#include <cstdio>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"

namespace steplog::cli {
namespace {

int RunCheck(const std::vector<std::string>& args) {
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: steplog-cli catalogue check [FILE]\n");
        return 2;
    }
    std::filesystem::path path = args.empty() ? Tracklist::DefaultFilePath() : std::filesystem::path(args[0]);

    // The problems are printed below from the report; the log would only repeat them.
    auto previous = SetLogSink([](LogLevel, std::string_view) {});
    TracklistLoadReport report;
    auto tracklist = Tracklist::LoadFile(path, &report);
    SetLogSink(previous);
    if (!report.readOk) return Fail(report.error);

    std::printf("catalogue: %s\n", path.string().c_str());
    std::printf("mixes: %zu\n", tracklist->mixes().size());
    std::printf("tracks: %zu\n", tracklist->tracks().size());
    std::printf("shared charts: %zu\n", tracklist->SharedChartCount());
    std::printf("charts: %zu\n", tracklist->ChartCount());
    std::printf("tags: %zu\n", tracklist->tags().size());
    std::printf("problems: %zu\n", report.problems.size());
    for (const auto& problem : report.problems) std::printf("  %s\n", problem.c_str());
    std::printf("load time: %s sec\n", FormatSeconds(report.seconds).c_str());
    return 0;
}

const Registration check({"catalogue", "check"}, "catalogue check [FILE]", &RunCheck);

}  // namespace
}  // namespace steplog::cli
