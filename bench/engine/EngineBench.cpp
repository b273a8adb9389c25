#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "apps/gui/DemoGallery.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Harness.h"

namespace steplog {
namespace {

void Quiet() {
    SetLogLevel(LogLevel::Error);
    SetDefaultResourcesDirectory(STEPLOG_DEFAULT_RESOURCES);
}

// The list scrolls continuously from top to bottom and back, one frame per iteration.
void BM_ScrollList500(benchmark::State& state) {
    Quiet();
    Harness h(414, 896);
    UIObject* content = BuildDemoList(h.Root(), 500);
    auto* view = content->Parent()->GetComponent<ScrollView>();
    h.Frames(2);
    // One pass over the whole list first: every row has been seen (and its text rendered) once.
    const int framesPerPass = 600;
    auto positionAt = [&](int frame) {
        int f = frame % (2 * framesPerPass);
        float t = f < framesPerPass ? static_cast<float>(f) / framesPerPass
                                    : 2 - static_cast<float>(f) / framesPerPass;
        return 1 - t;
    };
    for (int f = 0; f <= framesPerPass; ++f) {
        view->SetVerticalNormalizedPosition(positionAt(f));
        h.Frames(1);
    }
    uint64_t rasterBefore = RenderContext::TextRasterizationCount();
    int frame = framesPerPass;
    int draws = 0;
    for (auto _ : state) {
        view->SetVerticalNormalizedPosition(positionAt(++frame));
        h.Frames(1);
        draws += h.GetApp().LastFrameDrawCalls();
    }
    state.counters["reRasterised"] =
        static_cast<double>(RenderContext::TextRasterizationCount() - rasterBefore);
    state.counters["drawCallsPerFrame"] = benchmark::Counter(draws, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollList500)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(600);

// Every row's two texts change, then the layout runs (the measured part).
void BM_LayoutAfterContentChange(benchmark::State& state) {
    Quiet();
    Harness h(414, 896);
    UIObject* content = BuildDemoList(h.Root(), 500);
    h.Frames(2);
    int generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RefreshDemoList(*content, ++generation);
        content->Child(0)->GetComponent<LayoutElement>()->SetPreferredHeight(72.0f + generation % 2);
        state.ResumeTiming();
        h.Layout();
    }
    benchmark::DoNotOptimize(content->Transform().Size());
}
BENCHMARK(BM_LayoutAfterContentChange)->Unit(benchmark::kMillisecond)->Iterations(50);

// From nothing to the first presented frame of the gallery: app start, scene build, first frame.
void BM_DemoColdStart(benchmark::State& state) {
    Quiet();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    for (auto _ : state) {
        Resources::ClearCache();
        AppOptions options;
        options.headless = true;
        App app(options);
        app.Init();
        BuildDemoGallery(app.Root());
        app.RunFrame();
    }
}
BENCHMARK(BM_DemoColdStart)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace steplog

BENCHMARK_MAIN();
