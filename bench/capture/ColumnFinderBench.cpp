// The column finder and the whole-photo reading on a phone's 4000 x 3000 photo of a whole result
// screen (the generator's 1600 x 1200 fixture enlarged), and the review queue reading 20 such
// photos: the time until all are read, and the longest the main thread spends in one frame's
// queue work (adding the photos, taking the readings).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "capture/ColumnFinder.h"
#include "capture/ColumnReading.h"
#include "capture/panels/ReviewQueue.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/pictures/PictureOpenCv.h"
#include "recognition/AndroidOCR.h"

namespace steplog {
namespace {

namespace fs = std::filesystem;

Picture BigPhoto() {
    static const Picture photo = [] {
        SetLogLevel(LogLevel::Error);
        SetDefaultResourcesDirectory(STEPLOG_DEFAULT_RESOURCES);
        Picture source = *LoadPicture(fs::path(STEPLOG_TEST_DATA_DIR) / "capture" / "whole-screen-00001.jpg");
        cv::Mat big;
        cv::resize(ToMat(source), big, cv::Size(4000, 3000), 0, 0, cv::INTER_CUBIC);
        Picture p;
        FromMat(big, p);
        return p;
    }();
    return photo;
}

void BM_FindColumn4000x3000(benchmark::State& state) {
    const Picture photo = BigPhoto();
    const ColumnFinderOptions options = FinderOptionsFor(photo, PhotoPath::Camera);
    for (auto _ : state) benchmark::DoNotOptimize(ColumnFinder::Find(photo, options));
}
BENCHMARK(BM_FindColumn4000x3000)->Unit(benchmark::kMillisecond);

void BM_WholePhotoToValues4000x3000(benchmark::State& state) {
    const Picture photo = BigPhoto();
    AndroidOCR ocr;
    for (auto _ : state) benchmark::DoNotOptimize(ReadPhoto(ocr, photo, PhotoPath::Camera, true));
}
BENCHMARK(BM_WholePhotoToValues4000x3000)->Unit(benchmark::kMillisecond);

// The framed photo read without the finder (the camera's central strip), for comparison.
void BM_FramedStripToValues4000x3000(benchmark::State& state) {
    const Picture photo = BigPhoto();
    AndroidOCR ocr;
    for (auto _ : state) benchmark::DoNotOptimize(ReadPhoto(ocr, photo, PhotoPath::Camera, false));
}
BENCHMARK(BM_FramedStripToValues4000x3000)->Unit(benchmark::kMillisecond);

void BM_QueueOf20Photos4000x3000(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("steplog-bench-queue-" + std::to_string(::getuid()));
    fs::create_directories(dir);
    if (!fs::exists(dir / "IMG_0019.jpg")) {
        SaveJpeg(BigPhoto(), dir / "IMG_0000.jpg", 90);
        for (int i = 1; i < 20; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
            fs::copy_file(dir / "IMG_0000.jpg", dir / name, fs::copy_options::overwrite_existing);
        }
    }
    std::vector<fs::path> photos;
    for (int i = 0; i < 20; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
        photos.push_back(dir / name);
    }
    double longestFrameMs = 0;
    for (auto _ : state) {
        fs::remove(dir / "queue.json");
        ReviewQueue queue(dir / "queue.json");
        auto frameStart = std::chrono::steady_clock::now();
        queue.Add(photos);
        auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
        longestFrameMs = std::max(longestFrameMs, ms(frameStart, std::chrono::steady_clock::now()));
        // The app's frames: one Poll each, about 60 a second.
        while (queue.StillReading() > 0) {
            usleep(16000);
            frameStart = std::chrono::steady_clock::now();
            queue.Poll();
            longestFrameMs = std::max(longestFrameMs, ms(frameStart, std::chrono::steady_clock::now()));
        }
    }
    state.counters["longestFrameMs"] = longestFrameMs;
}
BENCHMARK(BM_QueueOf20Photos4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace steplog

BENCHMARK_MAIN();
