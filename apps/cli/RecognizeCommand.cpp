// steplog-cli recognize [--upright] [--json] FILE...
// Reads the seven values of a score-screen photo with the digit network. The camera path (a
// landscape photo showing the screen turned a quarter counter-clockwise) is the default;
// --upright reads an upright cut-out as the gallery panel hands it over. -1 = not read.
#ifdef STEPLOG_HAS_RECOGNITION

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"

namespace steplog::cli {

namespace {

int RunRecognize(const std::vector<std::string>& args) {
    bool upright = false, json = false;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (a == "--upright")
            upright = true;
        else if (a == "--json")
            json = true;
        else if (a.size() > 1 && a[0] == '-' && a != "-") {
            std::fprintf(
                stderr, "steplog-cli: unknown option \"%s\"\nusage: recognize [--upright] [--json] FILE...\n",
                a.c_str());
            return 2;
        } else
            files.push_back(a);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: recognize [--upright] [--json] FILE...\n");
        return 2;
    }
    // The recognizer's step-by-step log is for the app's log, not for this command's output.
    SetLogLevel(LogLevel::Error);
    AndroidOCR ocr;
    if (!ocr.HasNetwork()) return Fail(ocr.LoadError());
    int exitCode = 0;
    for (const std::string& file : files) {
        auto picture = LoadPicture(file);
        if (!picture) {
            std::fprintf(stderr, "steplog-cli: \"%s\" is not a readable JPEG or PNG picture\n", file.c_str());
            exitCode = 1;
            continue;
        }
        ResultValues values;
        const auto start = std::chrono::steady_clock::now();
        Task task = ocr.RecognizeWithNeuralNetwork(
            *picture, [&](const ResultValues& result) { values = result; }, !upright, false);
        task.RunToCompletion();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (json) {
            Json o = Json::MakeObject();
            o.Add("file", file);
            o.Add("perfects", values.perfects());
            o.Add("greats", values.greats());
            o.Add("goods", values.goods());
            o.Add("bads", values.bads());
            o.Add("misses", values.misses());
            o.Add("maxCombo", values.maxCombo());
            o.Add("score", values.score());
            o.Add("ms", std::round(ms * 100) / 100);
            std::printf("%s\n", WriteJson(o, JsonStyle::Compact).c_str());
        } else {
            std::printf(
                "%s\tperfects %d\tgreats %d\tgoods %d\tbads %d\tmisses %d\tmaxCombo %d\tscore %d\t%.2f ms\n",
                file.c_str(), values.perfects(), values.greats(), values.goods(), values.bads(),
                values.misses(), values.maxCombo(), values.score(), ms);
        }
    }
    return exitCode;
}

const Registration reg({"recognize"}, "recognize [--upright] [--json] FILE...", &RunRecognize);

}  // namespace

}  // namespace steplog::cli

#endif
