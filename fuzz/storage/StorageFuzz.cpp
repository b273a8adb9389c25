// A profile's folder of files, laid out by the input: entries separated by kFileSeparator, each a
// first line with the file name after "F." and then the file's text, gzipped unless it starts with
// "RAW:" (then written as it stands, to reach damaged gzip). Then:
//  - a reading load never crashes and writes nothing;
//  - a profile that does not load and names an intact generation to restore can be restored from
//    it, and then loads with what that generation holds;
//  - a writing load (which merges a patch into a new full file) loses no result: a new process
//    loading the folder afterwards finds as many.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "profile/GZip.h"
#include "profile/Profile.h"

using namespace steplog;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCatalogue = R"({
  "mixes": {"Prime": {"versions": ["1.00", "2.00"]}, "XX": {"versions": ["1.00", "2.00"]}},
  "tracklist": {
    "T1": {"title": "Alpha", "channel": "Original", "altID": ["OLD1"],
           "Prime": {"1": "S-18", "2": "D-20"},
           "XX": {"1": "S-18", "3": {"text": "S-21", "unlockDescr": "Mission", "unlockVer": "2.00"}}},
    "T2": {"title": "Beta", "channel": "K-Pop", "Prime": {"1": "S-10"}}
  }
})";

constexpr std::string_view kFileSeparator = "\n#FILE#\n";
constexpr size_t kMaxFiles = 8;

void Check(bool condition) {
    if (!condition) std::abort();
}

const fs::path& Folder() {
    static const fs::path folder =
        fs::path("/dev/shm") / ("steplog-fuzz-storage-" + std::to_string(::getpid()));
    return folder;
}

void Clear() {
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    fs::create_directories(Folder(), ec);
}

// The files the input names; false when it names none that can be written.
bool LayOut(std::string_view input) {
    Clear();
    size_t files = 0;
    while (!input.empty() && files < kMaxFiles) {
        size_t end = input.find(kFileSeparator);
        std::string_view entry = input.substr(0, end);
        input =
            end == std::string_view::npos ? std::string_view() : input.substr(end + kFileSeparator.size());
        size_t newline = entry.find('\n');
        std::string_view tail = entry.substr(0, newline);
        std::string_view text =
            newline == std::string_view::npos ? std::string_view() : entry.substr(newline + 1);
        if (tail.empty() || tail.size() > 64 || tail.find('/') != std::string_view::npos ||
            tail.find('\0') != std::string_view::npos || tail == "." || tail == "..")
            continue;
        std::string bytes =
            text.substr(0, 4) == "RAW:" ? std::string(text.substr(4)) : GZip::CompressToBytes(text, 1);
        std::ofstream out(Folder() / ("F." + std::string(tail)), std::ios::binary);
        out << bytes;
        if (out.good()) ++files;
    }
    return files > 0;
}

std::string Listing() {
    std::string listing;
    for (const FileEntry& file : ListFiles(Folder())) listing += file.name + "\n";
    return listing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Tracklist& tracklist = []() -> Tracklist& {
        SetLogLevel(LogLevel::Error);
        SetLogSink([](LogLevel, std::string_view) {});
        DateTime::SetNow(DateTime{2026, 12, 25, 12, 0, 0});
        Folder();  // made before the handler that removes it, so that it outlives the handler
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Folder(), ec);
        });
        return Tracklist::ReplaceInstance(Tracklist::LoadText(kCatalogue));
    }();
    if (!LayOut(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    std::string before = Listing();

    Profile reading(tracklist, "F", Folder());
    bool loaded = reading.LoadFromFiles(Profile::LoadMode::ReadOnly);
    Check(Listing() == before);

    if (!loaded) {
        const std::string marker = "restore-generation \"F\" ";
        size_t at = reading.loadProblem().find(marker);
        if (at == std::string::npos) return 0;
        std::string stamp = reading.loadProblem().substr(at + marker.size(), 13);
        Profile restoring(tracklist, "F", Folder());
        if (!restoring.RestoreGeneration(stamp)) {
            // Only a generation of a newer version is refused: it is read-only.
            Check(restoring.loadProblem().find("newer version") != std::string::npos);
            return 0;
        }
        Profile restored(tracklist, "F", Folder());
        Check(restored.LoadFromFiles(Profile::LoadMode::ReadOnly));
        Check(restored.ResultCount() == restoring.ResultCount());
        return 0;
    }

    size_t results = reading.ResultCount();
    Profile writing(tracklist, "F", Folder());
    Check(writing.LoadFromFiles(Profile::LoadMode::Merge));
    Check(writing.ResultCount() == results);
    Profile again(tracklist, "F", Folder());
    Check(again.LoadFromFiles(Profile::LoadMode::ReadOnly));
    Check(again.ResultCount() == results);
    return 0;
}
