// What the browser benchmark (bench/web) times inside the page: recognition of a photo file, as
// the desktop's recognition benchmark does, with the page's threads and WebAssembly.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"

namespace {

using namespace steplog;

double MedianMs(std::vector<double> times) {
    if (times.empty()) return -1;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

extern "C" {

// Recognizes the photo at `path` `runs` times: "RECOGNIZE FILE SCORE", the medians in milliseconds
// of a recognition from the decoded photo and of the file to values (decoding at the recognizer's
// scale included), and the score read; "" when the photo or the network is missing.
EMSCRIPTEN_KEEPALIVE const char* steplog_time_recognition(const char* path, int runs) {
    static std::string answer;
    answer.clear();
    static AndroidOCR ocr;
    std::filesystem::path file(path);
    auto photo = LoadPicture(file);
    if (!photo || !ocr.HasNetwork()) return answer.c_str();
    SetLogLevel(LogLevel::Error);
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    std::vector<double> recognize, fileToValues;
    int score = -1;
    for (int i = 0; i < std::max(1, runs); ++i) {
        Picture copy = *photo;
        auto t0 = Clock::now();
        Task task = ocr.RecognizeWithNeuralNetwork(
            copy, [&](const ResultValues& r) { score = r.score(); }, true);
        task.RunToCompletion();
        recognize.push_back(ms(t0));

        t0 = Clock::now();
        auto part = LoadPicturePart(file, AndroidOCR::PHOTO_LONG_SIDE, [](int width, int height) {
            return AndroidOCR::StripRegion(width, height, true);
        });
        if (part) {
            AndroidOCR::CutStrip(*part, true);
            Task strip = ocr.RecognizeStrip(part->picture, [&](const ResultValues& r) { score = r.score(); });
            strip.RunToCompletion();
            fileToValues.push_back(ms(t0));
        }
    }
    SetLogLevel(LogLevel::Info);
    char text[96];
    std::snprintf(text, sizeof text, "%.1f %.1f %d", MedianMs(recognize), MedianMs(fileToValues), score);
    answer = text;
    return answer.c_str();
}

}  // extern "C"
