#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "capture/panels/PhotoPanel.h"
#include "capture/panels/PictureBrowserPanel.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/devices/camera/CameraBackends.h"
#include "platform/engine/Harness.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/UIObject.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/pictures/PictureOpenCv.h"
#include "ui/PopupPanelStack.h"

namespace steplog {
namespace {

namespace fs = std::filesystem;

void Quiet() {
    SetLogLevel(LogLevel::Error);
    SetDefaultResourcesDirectory(STEPLOG_DEFAULT_RESOURCES);
}

fs::path Fixture(const char* name) {
    return fs::path(STEPLOG_TEST_DATA_DIR) / "recognition" / name;
}

fs::path BenchFolder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("steplog-bench-" + name + "-" + std::to_string(::getuid()));
    return dir;
}

// Two score-screen pictures of 1280 x 720, played at 60 per second: every frame brings a new one.
fs::path CameraFolder() {
    fs::path dir = BenchFolder("camera");
    if (!fs::exists(dir / "b.jpg")) {
        fs::create_directories(dir);
        fs::copy_file(Fixture("typical-camera.jpg"), dir / "a.jpg", fs::copy_options::overwrite_existing);
        fs::copy_file(Fixture("hard-camera.jpg"), dir / "b.jpg", fs::copy_options::overwrite_existing);
    }
    return dir;
}

// 2,000 photos of a phone's size (4000 x 3000, a few megabytes each), as hard links of one file.
fs::path PhotoFolder() {
    fs::path dir = BenchFolder("photos");
    if (fs::exists(dir / "IMG_1999.jpg")) return dir;
    fs::create_directories(dir);
    Picture source = *LoadPicture(Fixture("typical-camera.jpg"));
    cv::Mat big;
    cv::resize(ToMat(source), big, cv::Size(4000, 3000), 0, 0, cv::INTER_CUBIC);
    Picture photo;
    FromMat(big, photo);
    SaveJpeg(photo, dir / "IMG_0000.jpg", 92);
    for (int i = 1; i < 2000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
        fs::create_hard_link(dir / "IMG_0000.jpg", dir / name);
    }
    return dir;
}

// The camera panel's live view: each frame takes the camera's new 1280 x 720 picture, converts and
// uploads it and draws the panel. Time is the main thread's CPU per frame.
void BM_LiveView720p(benchmark::State& state) {
    Quiet();
    Harness h(414, 896);
    h.Root().AddComponent<PopupPanelStack>();
    PhotoPanel& panel = PhotoPanel::Create(h.Root());
    CameraOptions options;
    options.framesPerSecond = 60;
    auto camera = std::make_shared<FileCamera>(CameraFolder(), options);
    panel.SetCamera(camera);
    panel.Show([](const ResultValues&) {});
    h.Frames(10);  // both pictures decoded and kept
    int updates = 0;
    for (auto _ : state) {
        h.Frames(1);
        updates += camera->DidUpdateThisFrame();
    }
    state.counters["newPicturesPerFrame"] = benchmark::Counter(updates, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LiveView720p)->Unit(benchmark::kMillisecond)->Iterations(300);

// The same screen without a camera picture arriving: what the view itself costs.
void BM_LiveViewStill(benchmark::State& state) {
    Quiet();
    Harness h(414, 896);
    h.Root().AddComponent<PopupPanelStack>();
    PhotoPanel& panel = PhotoPanel::Create(h.Root());
    CameraOptions options;
    options.framesPerSecond = 60;
    auto camera = std::make_shared<FileCamera>(CameraFolder(), options);
    panel.SetCamera(camera);
    panel.Show([](const ResultValues&) {});
    h.Frames(10);
    camera->Stop();
    for (auto _ : state) h.Frames(1);
}
BENCHMARK(BM_LiveViewStill)->Unit(benchmark::kMillisecond)->Iterations(300);

// A shot: from the tap to the values in their fields. "overheadMs" is that time less the
// recognition itself (copying the shot, stopping the camera, showing the still, filling fields).
void BM_ShotToValues(benchmark::State& state) {
    Quiet();
    Harness h(414, 896);
    h.Root().AddComponent<PopupPanelStack>();
    PhotoPanel& panel = PhotoPanel::Create(h.Root());
    CameraOptions options;
    options.framesPerSecond = 60;
    panel.SetCamera(std::make_shared<FileCamera>(CameraFolder(), options));
    panel.Show([](const ResultValues&) {});
    h.Frames(4);
    double overhead = 0, recognition = 0, total = 0;
    for (auto _ : state) {
        panel.OnTakeShot();
        state.PauseTiming();
        total += panel.lastShotToValuesMs;
        recognition += panel.lastRecognitionMs;
        overhead += panel.lastShotToValuesMs - panel.lastRecognitionMs;
        h.Frames(2);
        panel.OnRetake();
        h.Frames(3);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["shotToValuesMs"] = total / n;
    state.counters["recognitionMs"] = recognition / n;
    state.counters["overheadMs"] = overhead / n;
}
BENCHMARK(BM_ShotToValues)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The browser opened on 2,000 photos: wall time until every tile of the first screen shows its
// thumbnail (listing, decoding on the loader's threads, uploading).
void BM_BrowserFirstScreen(benchmark::State& state) {
    Quiet();
    const fs::path folder = PhotoFolder();
    PictureBrowserPanel::loaderThreads = static_cast<int>(state.range(0));
    Harness h(414, 896);
    h.Root().AddComponent<PopupPanelStack>();
    PictureBrowserPanel& browser = PictureBrowserPanel::Create(h.Root());
    size_t tiles = 0;
    for (auto _ : state) {
        browser.Open(folder);
        h.Frames(1);
        while (browser.ThumbnailsShown() < browser.VisibleTiles()) {
            usleep(500);
            h.Frames(1);
        }
        tiles = browser.VisibleTiles();
        state.PauseTiming();
        browser.Close();
        h.Frames(1);
        state.ResumeTiming();
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    state.counters["entries"] = static_cast<double>(browser.Entries().size());
}
// Argument: decoding threads (2 as on a two-core machine; 0 the loader's own choice here).
BENCHMARK(BM_BrowserFirstScreen)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

// Scrolling through the 2,000 photos, top to bottom and back: the main thread's time per frame
// (thumbnails decode on the loader's threads meanwhile).
void BM_BrowserScroll(benchmark::State& state) {
    Quiet();
    const fs::path folder = PhotoFolder();
    Harness h(414, 896);
    h.Root().AddComponent<PopupPanelStack>();
    PictureBrowserPanel& browser = PictureBrowserPanel::Create(h.Root());
    browser.Open(folder);
    h.Frames(2);
    ScrollView* view = browser.Scroll();
    const int framesPerPass = 1200;
    int frame = 0;
    for (auto _ : state) {
        int f = ++frame % (2 * framesPerPass);
        float t = f < framesPerPass ? static_cast<float>(f) / framesPerPass
                                    : 2 - static_cast<float>(f) / framesPerPass;
        view->SetVerticalNormalizedPosition(1 - t);
        h.Frames(1);
    }
    state.counters["thumbnailsShown"] = static_cast<double>(browser.ThumbnailsShown());
}
BENCHMARK(BM_BrowserScroll)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace
}  // namespace steplog

BENCHMARK_MAIN();
