#pragma once
// What loading a catalogue found: whether the file could be read and parsed at all, each format
// problem (as logged), and the time it took.

#include <string>
#include <vector>

namespace steplog {

struct TracklistLoadReport {
    bool readOk = false;  // the text was read and parsed as one JSON object
    std::string error;    // why not, when readOk is false
    std::vector<std::string>
        problems;        // each format problem, in file order; the item was skipped or defaulted
    double seconds = 0;  // read, parse and build
};

}  // namespace steplog

namespace steplog {

// Logs a format problem of the catalogue as a warning and, when given, appends it to `problems`.
void ReportTracklistProblem(std::vector<std::string>* problems, std::string message);

}  // namespace steplog
