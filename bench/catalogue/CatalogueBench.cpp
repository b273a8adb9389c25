// Catalogue load (read, parse, build) of the packaged sample catalogue, side by side with
// nlohmann::json only parsing the same bytes; and the memory the loaded catalogue keeps.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "catalogue/Tracklist.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"

namespace {

using namespace steplog;

const std::string& SampleBytes() {
    static const std::string bytes = [] {
        std::ifstream in(STEPLOG_SAMPLE_CATALOGUE, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return bytes;
}

struct QuietLog {
    QuietLog() { SetLogLevel(LogLevel::Error); }
    ~QuietLog() { SetLogLevel(LogLevel::Info); }
};

// Read the file, parse it and build every record: what the app does at start.
void CatalogueLoad(benchmark::State& state) {
    QuietLog quiet;
    size_t tracks = 0;
    for (auto _ : state) {
        auto tracklist = Tracklist::LoadFile(STEPLOG_SAMPLE_CATALOGUE);
        tracks = tracklist->tracks().size();
        benchmark::DoNotOptimize(tracklist.get());
        state.PauseTiming();  // the app never frees its catalogue
        tracklist.reset();
        state.ResumeTiming();
    }
    state.counters["tracks"] = static_cast<double>(tracks);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SampleBytes().size()));
}
BENCHMARK(CatalogueLoad)->Unit(benchmark::kMillisecond);

// The peer: nlohmann::json parsing the same bytes from memory, building nothing else.
void NlohmannParseOnly(benchmark::State& state) {
    const std::string& bytes = SampleBytes();
    for (auto _ : state) {
        auto json = nlohmann::json::parse(bytes);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(NlohmannParseOnly)->Unit(benchmark::kMillisecond);

// Our reader alone on the same bytes, to see where the load spends its time.
void JsonParseOnly(benchmark::State& state) {
    const std::string& bytes = SampleBytes();
    for (auto _ : state) {
        auto json = ReadJson(bytes);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(JsonParseOnly)->Unit(benchmark::kMillisecond);

// Heap bytes the loaded catalogue keeps, from the allocator's own count (everything freed after
// loading, such as the parsed JSON, is not counted).
int64_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

void CatalogueMemory(benchmark::State& state) {
    QuietLog quiet;
    const std::string& bytes = SampleBytes();
    int64_t kept = 0;
    for (auto _ : state) {
        int64_t before = HeapInUse();
        auto tracklist = Tracklist::LoadText(bytes);
        kept = HeapInUse() - before;
        benchmark::DoNotOptimize(tracklist.get());
        state.PauseTiming();
        tracklist.reset();
        state.ResumeTiming();
    }
    state.counters["catalogue_MB"] = static_cast<double>(kept) / (1024.0 * 1024.0);
}
BENCHMARK(CatalogueMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
