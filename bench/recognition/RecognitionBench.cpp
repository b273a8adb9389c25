// Time of one recognition, end to end from a decoded photo, per photo size. The photos come from
// score-photo-gen (typical tier, camera path): bench/recognition/run.sh makes them and passes
// their folder in STEPLOG_BENCH_PHOTOS; each size's file is "<W>x<H>.jpg".

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"
#include "recognition/TextureTools.h"

using namespace steplog;

namespace {

const Picture* Photo(const std::string& name) {
    static std::map<std::string, std::optional<Picture>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        const char* dir = std::getenv("STEPLOG_BENCH_PHOTOS");
        it = cache.emplace(name, LoadPicture(std::filesystem::path(dir ? dir : ".") / (name + ".jpg"))).first;
    }
    return it->second ? &*it->second : nullptr;
}

AndroidOCR& Ocr() {
    static AndroidOCR ocr;
    return ocr;
}

void BM_Recognize(benchmark::State& state, const std::string& size) {
    SetLogLevel(LogLevel::Error);
    const Picture* photo = Photo(size);
    if (!photo || !Ocr().HasNetwork()) {
        state.SkipWithError("photo or network missing (run bench/recognition/run.sh)");
        return;
    }
    int score = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Picture copy = *photo;
        state.ResumeTiming();
        Task task = Ocr().RecognizeWithNeuralNetwork(
            copy, [&](const ResultValues& r) { score = r.score(); }, true);
        task.RunToCompletion();
        benchmark::DoNotOptimize(score);
    }
}

// A photo file to values, decoding included, as the command line reads it: a large JPEG is
// decoded at a reduced scale (AndroidOCR::PHOTO_LONG_SIDE), only the strip's part of it, and the
// strip made from its rows as they are decoded.
void BM_FileToValues(benchmark::State& state, const std::string& size) {
    SetLogLevel(LogLevel::Error);
    const char* dir = std::getenv("STEPLOG_BENCH_PHOTOS");
    const auto file = std::filesystem::path(dir ? dir : ".") / (size + ".jpg");
    if (!std::filesystem::exists(file) || !Ocr().HasNetwork()) {
        state.SkipWithError("photo or network missing (run bench/recognition/run.sh)");
        return;
    }
    int score = 0;
    for (auto _ : state) {
        auto strip = AndroidOCR::LoadStrip(file, true);
        Task task = Ocr().RecognizeStrip(*strip, [&](const ResultValues& r) { score = r.score(); });
        task.RunToCompletion();
        benchmark::DoNotOptimize(score);
    }
}

// Decoding alone: the full picture, and reduced to the recognizer's long side.
void BM_Decode(benchmark::State& state, const std::string& size) {
    const char* dir = std::getenv("STEPLOG_BENCH_PHOTOS");
    const auto file = std::filesystem::path(dir ? dir : ".") / (size + ".jpg");
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("photo missing (run bench/recognition/run.sh)");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(LoadPicture(file, static_cast<int>(state.range(0))));
}

// The parts of one 1280 x 720 recognition, to see where the time goes.
// Argument: the cores the scaler splits for (0 = the machine's).
void BM_PrepareStrip(benchmark::State& state) {
    TextureTools::SetScalerCores(static_cast<int>(state.range(0)));
    const Picture* photo = Photo("1280x720");
    if (!photo) {
        state.SkipWithError("photo missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Picture copy = *photo;
        state.ResumeTiming();
        AndroidOCR::PrepareTexture(copy, true);
    }
    TextureTools::SetScalerCores(0);
}

// The strip's operations on the 1280 x 720 photo: 0 the brightness cut-off, 1 the blur, 2 the
// contrast (each on the 171 x 400 strip as the step before leaves it), 3 turning, cutting and
// shrinking the photo to the strip on one core, 4 the same split over the machine's cores.
void BM_StripOperation(benchmark::State& state) {
    const Picture* photo = Photo("1280x720");
    if (!photo) {
        state.SkipWithError("photo missing");
        return;
    }
    Picture strip = *photo;
    AndroidOCR::CutStrip(strip, true);
    Picture cut = strip;
    TextureTools::SmoothBrightnessCutoff(cut, 140);
    Picture blurred = cut;
    TextureTools::Blur(blurred, 2);
    const Picture* inputs[] = {&strip, &cut, &blurred, photo, photo};
    for (auto _ : state) {
        state.PauseTiming();
        Picture copy = *inputs[state.range(0)];
        TextureTools::SetScalerCores(state.range(0) == 3 ? 1 : 0);
        state.ResumeTiming();
        switch (state.range(0)) {
            case 0:
                TextureTools::SmoothBrightnessCutoff(copy, 140);
                break;
            case 1:
                TextureTools::Blur(copy, 2);
                break;
            case 2:
                TextureTools::AdaptiveContrasting(copy, 2);
                break;
            default:
                AndroidOCR::CutStrip(copy, true);
                break;
        }
    }
    TextureTools::SetScalerCores(0);
}

void BM_FindWords(benchmark::State& state) {
    SetLogLevel(LogLevel::Error);
    const Picture* photo = Photo("1280x720");
    if (!photo) {
        state.SkipWithError("photo missing");
        return;
    }
    Picture prepared = *photo;
    AndroidOCR::PrepareTexture(prepared, true);
    for (auto _ : state) {
        state.PauseTiming();
        Picture copy = prepared;
        state.ResumeTiming();
        benchmark::DoNotOptimize(AndroidOCR::FindWords(copy));
    }
}

// Argument: the cores the scaler splits for (0 = the machine's).
void BM_DigitImage(benchmark::State& state) {
    TextureTools::SetScalerCores(static_cast<int>(state.range(0)));
    Picture prepared(171, 400, {40, 40, 40, 255});
    Picture scratch;
    for (auto _ : state)
        benchmark::DoNotOptimize(AndroidOCR::DigitInput(prepared, {50, 100, 14, 24}, scratch));
    TextureTools::SetScalerCores(0);
}

// The packaged network file as the linked network of neurons and synapses (what training uses).
std::optional<NeuralNetwork::NeuralNet> LinkedNetwork() {
    auto text = ReadFile(ResourcesDirectory() / AndroidOCR::NETWORK_FILE, 64u * 1024 * 1024);
    if (!text) return std::nullopt;
    auto backup = NeuralNetwork::JsonNetBackup::Read(*text);
    return backup ? backup->CreateNeuralNet() : std::nullopt;
}

void BM_NetworkCompute(benchmark::State& state) {
    static std::optional<NeuralNetwork::NeuralNet> net = LinkedNetwork();
    if (!net) {
        state.SkipWithError("network missing");
        return;
    }
    const std::vector<double> input(736, 0.5);
    for (auto _ : state) benchmark::DoNotOptimize(net->Compute(input));
}

// Reading the packaged network file into the form recognition evaluates, as every process that
// recognizes does once.
void BM_LoadNetwork(benchmark::State& state) {
    for (auto _ : state) {
        AndroidOCR ocr;
        if (!ocr.HasNetwork()) {
            state.SkipWithError("network missing");
            return;
        }
        benchmark::DoNotOptimize(ocr.flatNetwork.InputSize());
    }
}

void BM_FlatNetworkCompute(benchmark::State& state) {
    if (!Ocr().HasNetwork()) {
        state.SkipWithError("network missing");
        return;
    }
    const std::vector<double> input(736, 0.5);
    for (auto _ : state) benchmark::DoNotOptimize(Ocr().flatNetwork.Compute(input));
}

}  // namespace

BENCHMARK(BM_LoadNetwork)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recognize, 1280x720, std::string("1280x720"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recognize, 1920x1080, std::string("1920x1080"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recognize, 4000x3000, std::string("4000x3000"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FileToValues, 1280x720, std::string("1280x720"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FileToValues, 4000x3000, std::string("4000x3000"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, 4000x3000, std::string("4000x3000"))
    ->ArgName("minLongSide")
    ->Arg(0)
    ->Arg(AndroidOCR::PHOTO_LONG_SIDE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareStrip)->ArgName("cores")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripOperation)->ArgName("operation")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DigitImage)->ArgName("cores")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NetworkCompute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatNetworkCompute)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
