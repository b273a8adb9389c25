// A resize of the app's window, laid out and drawn at the new size: the toolkit's widget gallery
// (switch bar, level range selectors, buttons, toggles) over the whole screen, resized among sizes
// from 320 x 480 to 1600 x 1200 (headless, software renderer, density 1).
//   ninja bench_resize && ./bench/ui/bench_resize --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include "platform/engine/Harness.h"
#include "ui/Gallery.h"

namespace steplog {
namespace {

Harness* theHarness = nullptr;

void BM_ResizeLayoutAndDraw(benchmark::State& state) {
    Harness& h = *theHarness;
    std::vector<UIObject*> pages = BuildToolkitGalleryPages(h.Root());
    h.Frames(2);
    const int sizes[][2] = {{320, 480}, {1600, 1200}, {360, 640}, {1366, 768}, {414, 896}, {800, 1200}};
    size_t k = 0;
    for (auto _ : state) {
        const int* s = sizes[k++ % std::size(sizes)];
        h.Resize(s[0], s[1]);  // one frame: layout and drawing at the new size
    }
}
BENCHMARK(BM_ResizeLayoutAndDraw)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
}  // namespace steplog

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        steplog::Harness harness;
        steplog::theHarness = &harness;
        benchmark::RunSpecifiedBenchmarks();
        steplog::theHarness = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
