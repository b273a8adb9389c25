// Logging a photo from the review queue in the whole app: the player picks a chart for a read
// 4000 x 3000 photo, the result dialog opens with its values, and the kept part of the photo shows
// in the dialog. Measured: the main thread's time in the tap's frame, and the longest frame until
// the photo shows (the UI must never be held for more than 16 ms). The dialog is then cancelled,
// which leaves the entry in the queue for the next iteration. logWithMs is the tap's own work
// before the frame draws; plainDialogFrameMs the frame of the same dialog opened without a photo.
//   ninja bench_queue_log && ./bench/capture/bench_queue_log --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "capture/panels/ReviewQueue.h"
#include "capture/panels/ReviewQueuePanel.h"
#include "catalogue/Chart.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/engine/Harness.h"
#include "platform/engine/UIObject.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/pictures/PictureOpenCv.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/AppNavigation.h"
#include "screens/ChartsList.h"
#include "screens/ResultCapture.h"
#include "screens/ResultDetailsPanel.h"
#include "screens/TracklistScreen.h"
#include "shell/AppPanels.h"
#include "shell/PanelRoot.h"

namespace steplog {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void BM_LogQueuedPhoto4000x3000(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("steplog-bench-queue-log-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Profiles");
    {
        Picture source = *LoadPicture(fs::path(STEPLOG_TEST_DATA_DIR) / "capture" / "whole-screen-00001.jpg");
        cv::Mat big;
        cv::resize(ToMat(source), big, cv::Size(4000, 3000), 0, 0, cv::INTER_CUBIC);
        Picture photo;
        FromMat(big, photo);
        SaveJpeg(photo, dir / "IMG_0001.jpg", 90);
    }
    SetDataDirectory(dir);
    Profiles::ReplaceInstance(std::make_unique<Profiles>(Tracklist::Instance(), dir / "Profiles" / ""));
    double tapMs = 0, longestMs = 0, logWithMs = 0, plainMs = 0;
    {
        Harness h(414, 896);
        PanelRoot& root = BuildApp(h.Root());
        h.Frames(2);
        h.Type("Bench");
        h.Key(Key::Enter);
        h.Frames(3);
        ResultCapture& capture = *ResultCapture::Instance();
        capture.AddToQueue({(dir / "IMG_0001.jpg").string()});
        ReviewQueue& queue = *capture.Queue();
        queue.WaitUntilRead();
        h.Frames(3);
        Chart* chart = root.tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
        SharedChartProfile* shared = &Profiles::Current()->GetOrCreateSharedProfile(*chart);
        ReviewQueuePanel& panel = *capture.queuePanel;
        UIObject* image = h.Root().Find("Result details/frame/content/form/content/photo/strip/image");
        auto shown = [&] { return image && image->ActiveInHierarchy(); };
        for (auto _ : state) {
            panel.Show(queue);
            h.Frames(2);
            panel.Choose(0);
            h.Frames(2);
            panel.onLog = [&](const QueuedPhoto& e, SharedChartProfile*) { capture.LogQueued(e, shared); };
            Clock::time_point start = Clock::now();
            panel.LogWith(0);
            const double logWith = Ms(start, Clock::now());
            logWithMs = std::max(logWithMs, logWith);
            h.Frames(1);
            const double tap = Ms(start, Clock::now());
            tapMs = std::max(tapMs, tap);
            longestMs = std::max(longestMs, tap);
            // Until the photo shows in the dialog (at most two seconds of frames).
            for (int frame = 0; frame < 120 && !shown(); ++frame) {
                usleep(16000);
                start = Clock::now();
                h.Frames(1);
                longestMs = std::max(longestMs, Ms(start, Clock::now()));
            }
            if (!shown()) state.SkipWithError("the photo never showed");
            root.resultDetailsPanel->panel()->Close();
            h.Frames(3);
            // For reference: the same dialog opened with no photo, as "Add result" opens it. Every
            // frame of the harness draws the whole window in software, which the tap's frame pays too.
            start = Clock::now();
            AppNavigation::Current()->ShowNewResultDetails(*shared, nullptr);
            h.Frames(1);
            plainMs = std::max(plainMs, Ms(start, Clock::now()));
            root.resultDetailsPanel->panel()->Close();
            h.Frames(3);
        }
    }
    state.counters["tapFrameMs"] = tapMs;
    state.counters["logWithMs"] = logWithMs;
    state.counters["plainDialogFrameMs"] = plainMs;
    state.counters["longestFrameMs"] = longestMs;
    SetDataDirectory(std::nullopt);
    fs::remove_all(dir);
}
BENCHMARK(BM_LogQueuedPhoto4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
}  // namespace steplog

int main(int argc, char** argv) {
    using namespace steplog;
    SetResourcesDirectory(std::filesystem::path(STEPLOG_RESOURCES_DIR));
    SetLogLevel(LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
