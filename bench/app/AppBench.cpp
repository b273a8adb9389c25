// The app's speed goals, with the sample catalogue and the large profile (3,000 charts with
// records, 20,000 results):
//  - ColdStart: the whole `steplog --headless --frames 1` process, start to exit (the first frame
//    drawn, then shut down);
//  - FilterChange: a duration, mode or level change re-lists the charts and draws the next frame;
//  - FlingXX: the charts list of the "XX" mix with every level, mode and duration (the longest
//    list), flung from top to bottom and back; the main thread's CPU time per frame, and no banner
//    decoded on the main thread;
//  - the resident memory after the whole list was scrolled (printed at the end).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/engine/Harness.h"
#include "platform/engine/ScrollView.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/BannerCache.h"
#include "screens/ChartsList.h"
#include "screens/TracklistScreen.h"
#include "shell/AppPanels.h"
#include "shell/PanelRoot.h"
#include "tools/large-profile/LargeProfileGen.h"
#include "ui/ToggleSwitcherGroup.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// this process's environment.
extern char** environ;

namespace steplog {
namespace {

// Set by MakeLargeProfile, passed to the child processes of BM_ColdStart and deleted at the end of
// main.
std::filesystem::path dataDir;
// Neither pointer owns anything: they refer to objects of the inner block in main, so the
// benchmarks may use them only while that block runs.
Harness* theHarness = nullptr;
PanelRoot* theRoot = nullptr;

// Counts only the calling thread's CPU time, so waiting and the work of other threads are left
// out. 2 s and 500,000,000 ns give 2.5.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Skips the six characters of the label; stol then passes over the blanks and stops at the unit
// after the number. Gives 0 if there is no such line.
long ResidentKilobytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The process id in the folder name keeps parallel runs apart, and leftovers of an earlier run
// with the same id are removed first.
void MakeLargeProfile() {
    dataDir = std::filesystem::temp_directory_path() / ("steplog-app-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir / "Profiles");
    SetDataDirectory(dataDir);
    Profiles& profiles = Profiles::Instance();
    Profile* large = profiles.GetOrCreateProfile("Large");
    profiles.SwitchTo(*large);
    FillLargeProfile(*large);
    // BM_ColdStart runs the app as a separate process, which can see this profile only through the
    // files on disk.
    large->SaveFull();
}

void BM_ColdStart(benchmark::State& state) {
    std::string data = dataDir.string();
    for (auto _ : state) {
        // The list must end with nullptr, and data has to outlive the call because only its
        // pointer is stored.
        const char* args[] = {STEPLOG_APP_BINARY, "--headless", "--frames", "1",
                              "--data-dir",       data.c_str(), nullptr};
        auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2 of the child goes to /dev/null, which keeps its log out of the benchmark's
        // output.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, args[0], &actions, nullptr, const_cast<char**>(args), environ) != 0) {
            state.SkipWithError("cannot start steplog");
            break;
        }
        int status = 0;
        // Blocks until the child has ended, so the time taken below includes its shutdown.
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        // A child ended by a signal counts as failed, just like one with a non-zero exit code.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("steplog failed");
    }
}
// UseManualTime makes the report use the value given to SetIterationTime; this process's own CPU
// time would say little about the child.
BENCHMARK(BM_ColdStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Looked up anew on each call and dereferenced unchecked, so theRoot must be set first.
TracklistScreen& Screen() {
    return *theRoot->tracklistScreen->Object().GetComponent<TracklistScreen>();
}

void BM_FilterChange(benchmark::State& state) {
    TracklistScreen& screen = Screen();
    const char* durations[] = {"Standard", "Short", "Remix", "Full"};
    const char* modes[] = {"Single", "Double"};
    int i = 0;
    size_t rows = 0;
    for (auto _ : state) {
        // Each step changes one filter in turn, and a filter's next value differs from its last. i
        // = 1 picks "Double", i = 2 levels 12 to 14, i = 3 "Full"; then i = 4 picks "Single", i =
        // 5 levels 15 to 17, i = 6 "Remix".
        ++i;
        switch (i % 3) {
            case 0:
                screen.SetTrackDuration(durations[i % 4]);
                break;
            case 1:
                screen.SetChartMode(modes[i % 2]);
                break;
            default:
                screen.ChangeLevelTo(10 + i % 8, 12 + i % 8);
                break;
        }
        theHarness->Frames(1);
        rows += screen.chartsList->Count();
    }
    // kAvgIterations divides the sum by the iterations, giving the average length of the list.
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond);

// Every chart of XX: any duration, any mode, all levels.
void ShowLongestList() {
    Profile* profile = Profiles::Current();
    profile->mixFilter.SetMixID("XX");
    WorkoutFilter& filter = profile->workoutFilter;
    filter.durationT = -1;
    filter.modeT = -1;
    filter.levels = RangeInt(1, 99);
    // The filters above are written straight into the profile, past the screen's setters, so the
    // list has to be rebuilt by hand.
    Screen().UpdateCharts(true);
    // Drawn before the callers enter their timed loops, so the first showing of the list is not
    // measured.
    theHarness->Frames(2);
}

void BM_FlingXX(benchmark::State& state) {
    ShowLongestList();
    TracklistScreen& screen = Screen();
    ScrollView* scroll = screen.chartsList->scrollView;
    // The count covers the whole process, so the starting value is subtracted at the end to leave
    // this benchmark's decodes.
    size_t mainDecodesBefore = BannerCache::MainThreadDecodes();
    int64_t frames = 0;
    double cpu = 0;
    bool down = true;
    for (auto _ : state) {
        // A fling: a fast drag, then inertia until the list stops or reaches its end.
        Vec2 from{200, down ? 800.f : 300.f}, to{200, down ? 300.f : 800.f};
        double start = ThreadCpuSeconds();
        theHarness->Drag(from, to, 4);
        int f = 0;
        // Runs until the inertia is used up, with 240 frames as the limit so that a list that
        // keeps moving can't hang the benchmark.
        while (f < 240 && (scroll->Velocity().y != 0 || scroll->IsDragging())) {
            theHarness->Frames(1);
            ++f;
        }
        cpu += ThreadCpuSeconds() - start;
        frames += f + 5;
        float pos = scroll->VerticalNormalizedPosition();
        // Position 0 is the bottom and 1 the top. The direction turns only close to an end, so a
        // long list takes several flings one way; the small margin allows for rounding.
        if (pos <= 0.001f) down = false;
        if (pos >= 0.999f) down = true;
    }
    // Seconds become milliseconds per frame: 0.05 s over 100 frames gives 0.5. The test avoids
    // dividing by zero.
    state.counters["cpu_ms_per_frame"] =
        benchmark::Counter(frames ? cpu * 1000 / static_cast<double>(frames) : 0);
    state.counters["rows"] = static_cast<double>(screen.chartsList->Count());
    state.counters["main_thread_banner_decodes"] =
        static_cast<double>(BannerCache::MainThreadDecodes() - mainDecodesBefore);
}
BENCHMARK(BM_FlingXX)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ScrollWholeListResident(benchmark::State& state) {
    ShowLongestList();
    ScrollView* scroll = Screen().chartsList->scrollView;
    for (auto _ : state) {
        // 201 stops from top to bottom, 0.005 apart; step 50 stands at 0.75. Two frames at each
        // stop let the rows there be shown.
        for (int step = 0; step <= 200; ++step) {
            scroll->SetVerticalNormalizedPosition(1.0f - static_cast<float>(step) / 200);
            theHarness->Frames(2);
        }
        // Banner work still under way is finished before the memory is read below.
        BannerCache::WaitIdle();
        theHarness->Frames(2);
    }
    state.counters["rows"] = static_cast<double>(Screen().chartsList->Count());
    state.counters["rss_mb"] = static_cast<double>(ResidentKilobytes()) / 1024.0;
}
// One pass is enough, as the result is the memory and not the time. The figure is for the whole
// process, including what earlier benchmarks left in memory.
BENCHMARK(BM_ScrollWholeListResident)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace steplog

int main(int argc, char** argv) {
    using namespace steplog;
    SetResourcesDirectory(std::filesystem::path(STEPLOG_RESOURCES_DIR));
    SetLogLevel(LogLevel::Warning);
    // Comes before BuildApp, so the app is built with the large profile already current.
    MakeLargeProfile();
    {
        // The inner block destroys the harness before the data folder is deleted below.
        Harness harness(414, 896);
        theHarness = &harness;
        theRoot = &BuildApp(harness.Root());
        harness.Frames(3);
        // Takes the library's own flags out of argv; filters and repetitions given there apply to
        // the run that follows.
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        theHarness = nullptr;
    }
    std::filesystem::remove_all(dataDir);
    return 0;
}
