// Accuracy per tier of our recognizer and of the Tesseract peer on the same held-out generated
// photos, with the time of each per photo (medians) and their ratio.
//
//   recognition_accuracy --photos DIR[,DIR...] [--network FILE] [--limit N]
//                        [--tesseract prepared|raw|levels|none] [--psm N] [--scale F] [--batch-timing yes]
//                        [--failures yes] [--dump DIR] [--decode-long-side N] [--decode-region strip|whole]
//                        [--margin M] [--agreement K] [--second-look VOTES] [--narrow-digit S] [--wide-one S]
//                        [--holes AREA]
//                        [--write-strips DIR]
//
// --failures lists every photo with a wrong value (read values in doubt marked "?", wrong ones not in
// doubt "!"); --dump also writes, for each of them, the
// prepared strip with the debug outlines and the recognizer's log lines into DIR.
// --decode-long-side: JPEGs are decoded reduced down to that long side, as the command line does
// (AndroidOCR::PHOTO_LONG_SIDE; 0 decodes at full size). --decode-region: "strip" (the default,
// as the command line does) decodes only the part of the photo that the strip is cut from.
// --write-strips DIR only writes Tesseract's strip of each photo there, as TIER-NAME.png (for
// cli-vs-tesseract.sh). --margin sets the recognizer's doubtful margin, --agreement its glyph agreement and
// --second-look the votes of its second look, --narrow-digit and --wide-one its digit widths, --holes its
// digit holes (RecognitionOptions; 0 turns any of them off), for choosing them on held-out photos.
//
// Tesseract (Debian's tesseract-ocr, run as a subprocess on a PNG) gets the same strip that the
// recognizer cuts: "raw" is the turned, cut and shrunk strip, "levels" the same as gray from its
// largest channel stretched from background to characters (which keeps coloured digits), "prepared"
// the strip after the recognizer's cut-off, blur and contrast; both are turned to dark digits on white and
// enlarged by --scale, with digits-only whitelisting. Its time is the subprocess's wall time, so it includes
// starting the process and loading its model; the recognizer's time is the whole recognition from a decoded
// photo, timed in a pass of its own. --batch-timing also runs Tesseract once per tier over all strips and
// reports its mean time per photo without the per-process start, against our mean.

#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"
#include "recognition/TextureTools.h"
#include "tools/score-photo-gen/PhotoLabels.h"

using namespace steplog;

namespace {

struct Tally {
    long values = 0, oursValues = 0, tessValues = 0, photos = 0, oursPhotos = 0, tessPhotos = 0;
    long secondRan = 0, secondUsed = 0, doubtful = 0, doubtfulWrong = 0, wrongNotDoubtful = 0;
    std::vector<double> oursMs, tessMs;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// The photos of a folder with a labels.jsonl (the validation photos made outside the project):
// one object per line with "file" (relative to the folder, its first part the tier), "path" and
// the seven values by name.
std::vector<photogen::PhotoLabel> ReadJsonLabels(const std::filesystem::path& folder) {
    std::vector<photogen::PhotoLabel> labels;
    auto text = ReadFile(folder / "labels.jsonl", 16u * 1024 * 1024);
    if (!text) return labels;
    static const char* names[7] = {"perfects", "greats", "goods", "bads", "misses", "maxCombo", "score"};
    for (const std::string& line : photogen::SplitLabels(*text, '\n')) {
        auto json = ReadJson(line);
        if (!json || !json.value->IsObject()) continue;
        const Json* file = json.value->Find("file");
        const Json* path = json.value->Find("path");
        if (!file || !path) continue;
        photogen::PhotoLabel l;
        l.file = folder / file->AsString();
        l.tier = std::filesystem::path(file->AsString()).begin()->string();
        l.path = path->AsString();
        for (size_t k = 0; k < 7; ++k) {
            const Json* v = json.value->Find(names[k]);
            l.values[k] = v ? v->AsInt(-1) : -1;
            l.texts[k] = std::to_string(l.values[k]);
        }
        labels.push_back(std::move(l));
    }
    return labels;
}

std::array<int, 7> RunTesseract(const std::filesystem::path& png, int psm, double& ms) {
    // The command holds only paths this program made and numbers; nothing from outside.
    const std::string command = "tesseract '" + png.string() + "' stdout --psm " + std::to_string(psm) +
                                " -c tessedit_char_whitelist=0123456789 2>/dev/null";
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::vector<int> numbers;
    for (const std::string& line : photogen::SplitLabels(out, '\n')) {
        std::string digits;
        for (char c : line)
            if (c >= '0' && c <= '9') digits += c;
        if (!digits.empty()) numbers.push_back(AndroidOCR::ParseDigits(digits));
    }
    std::array<int, 7> v;
    v.fill(-1);
    for (size_t i = 0; i < 7 && i < numbers.size(); ++i) v[i] = numbers[i];
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    std::string photos, network, tessMode = "prepared", dump, writeStrips;
    long limit = -1;
    int psm = 6;
    int decodeLongSide = AndroidOCR::PHOTO_LONG_SIDE;  // as the command line decodes photos
    double scale = 1.0;
    bool batchTiming = false, failures = false, stripRegion = true;
    RecognitionOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--photos")
            photos = v;
        else if (a == "--network")
            network = v;
        else if (a == "--limit")
            limit = std::stol(v);
        else if (a == "--tesseract")
            tessMode = v;
        else if (a == "--psm")
            psm = std::stoi(v);
        else if (a == "--scale")
            scale = std::stod(v);
        else if (a == "--batch-timing")
            batchTiming = v == "1" || v == "yes";
        else if (a == "--failures")
            failures = v == "1" || v == "yes";
        else if (a == "--dump")
            dump = v;
        else if (a == "--decode-long-side")
            decodeLongSide = std::stoi(v);
        else if (a == "--decode-region")
            stripRegion = v != "whole";
        else if (a == "--write-strips")
            writeStrips = v;
        else if (a == "--margin")
            options.doubtfulMargin = std::stod(v);
        else if (a == "--agreement")
            options.glyphAgreement = std::stod(v);
        else if (a == "--second-look")
            options.secondLookVotes = std::stoi(v);
        else if (a == "--narrow-digit")
            options.narrowDigit = std::stod(v);
        else if (a == "--wide-one")
            options.wideOne = std::stod(v);
        else if (a == "--holes")
            options.holeArea = std::stoi(v);
    }
    SetLogLevel(LogLevel::Error);
    AndroidOCR ocr = network.empty() ? AndroidOCR() : AndroidOCR(std::filesystem::path(network));
    if (!ocr.HasNetwork()) {
        std::fprintf(stderr, "recognition_accuracy: %s\n", ocr.LoadError().c_str());
        return 1;
    }
    ocr.options = options;
    const auto tmp = std::filesystem::temp_directory_path() / ("steplog-tess-" + std::to_string(::getpid()));
    std::filesystem::create_directories(tmp);
    if (!writeStrips.empty()) std::filesystem::create_directories(writeStrips);
    std::map<std::string, Tally> tiers;
    std::map<std::string, std::vector<std::filesystem::path>> strips;
    std::vector<photogen::PhotoLabel> labels;
    for (const std::string& dir : photogen::SplitLabels(photos, ',')) {
        long count = 0;
        auto folder = std::filesystem::exists(std::filesystem::path(dir) / "labels.jsonl")
                          ? ReadJsonLabels(dir)
                          : photogen::ReadPhotoLabels(dir);
        for (auto& l : folder) {
            if (limit >= 0 && count++ >= limit) break;
            labels.push_back(std::move(l));
        }
    }
    // Our recognitions run, and are timed, in a pass of their own over all photos, one after
    // another, as Tesseract's batch run goes; between Tesseract processes each would start with
    // cold caches. Their readings are kept for the tally below.
    // As the command line reads a photo: with --decode-region strip, only the strip's part of it,
    // and the strip cut from that part.
    auto load = [&](const photogen::PhotoLabel& l) {
        const bool camera = l.path == "camera";
        return LoadPicturePart(l.file, decodeLongSide, [&](int width, int height) {
            return stripRegion ? AndroidOCR::StripRegion(width, height, camera) : PictureRegion{};
        });
    };
    std::vector<std::optional<std::array<int, 7>>> readings(labels.size());
    std::vector<std::array<bool, 7>> doubts(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        const auto& l = labels[i];
        auto photo = load(l);
        if (!photo) continue;
        ResultValues got;
        const auto start = std::chrono::steady_clock::now();
        Picture strip;
        if (AndroidOCR::CutStrip(*photo, l.path == "camera")) strip = std::move(photo->picture);
        Task task = ocr.RecognizeStrip(strip, [&](const ResultValues& r) { got = r; });
        task.RunToCompletion();
        tiers[l.tier].oursMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        readings[i] = std::array<int, 7>{got.perfects(), got.greats(),   got.goods(), got.bads(),
                                         got.misses(),   got.maxCombo(), got.score()};
        Tally& t = tiers[l.tier];
        t.secondRan += ocr.SecondReadingRan();
        t.secondUsed += ocr.SecondReadingUsed();
        static const int order[7] = {ResultValues::PERFECTS, ResultValues::GREATS, ResultValues::GOODS,
                                     ResultValues::BADS,     ResultValues::MISSES, ResultValues::MAX_COMBO,
                                     ResultValues::SCORE};
        for (size_t k = 0; k < 7; ++k) {
            const bool doubtful = ocr.Doubtful()[static_cast<size_t>(order[k])];
            doubts[i][k] = doubtful;
            const bool wrong = (*readings[i])[k] != l.values[k];
            t.doubtful += doubtful;
            t.doubtfulWrong += doubtful && wrong;
            t.wrongNotDoubtful += wrong && !doubtful;
        }
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        if (!readings[i]) continue;
        const auto& l = labels[i];
        const std::array<int, 7>& mine = *readings[i];
        const bool camera = l.path == "camera";
        Tally& t = tiers[l.tier];
        // The photo again only for what needs its pixels: Tesseract's strip and the dump.
        std::optional<Picture> photo;
        if ((tessMode != "none" || !dump.empty()) && !(photo = LoadPicture(l.file, decodeLongSide))) continue;
        std::array<int, 7> theirs;
        theirs.fill(-1);
        if (tessMode != "none") {
            Picture strip = *photo;
            if (tessMode == "raw") {
                AndroidOCR::CutStrip(strip, camera);
            } else if (tessMode == "levels") {
                AndroidOCR::CutStrip(strip, camera);
                PrepareStage::StretchLargestChannel(strip);
            } else
                AndroidOCR::PrepareTexture(strip, camera);
            for (auto& p : strip.Pixels32()) {
                const auto g = static_cast<uint8_t>(255 - TextureTools::Gray(p));
                p = {g, g, g, 255};
            }
            TextureTools::BilinearThreadedScale(strip, static_cast<int>(strip.width() * scale),
                                                static_cast<int>(strip.height() * scale));
            const auto png = (writeStrips.empty() ? tmp : std::filesystem::path(writeStrips)) /
                             (l.tier + "-" + l.file.stem().string() + ".png");
            SavePng(strip, png);
            if (!writeStrips.empty()) continue;
            strips[l.tier].push_back(png);
            double ms = 0;
            theirs = RunTesseract(png, psm, ms);
            t.tessMs.push_back(ms);
        }
        bool allMine = true, allTheirs = true;
        for (size_t k = 0; k < 7; ++k) {
            ++t.values;
            t.oursValues += mine[k] == l.values[k];
            t.tessValues += theirs[k] == l.values[k];
            allMine = allMine && mine[k] == l.values[k];
            allTheirs = allTheirs && theirs[k] == l.values[k];
        }
        if (!dump.empty() && !allMine) {
            SetLogLevel(LogLevel::Info);
            std::vector<std::string> lines;
            {
                LogCapture capture;
                Picture debugPicture = *photo;
                Task again = ocr.RecognizeWithNeuralNetwork(
                    debugPicture, [](const ResultValues&) {}, camera, true);
                again.RunToCompletion();
                for (const auto& line : capture.Lines()) lines.push_back(line.text);
                std::filesystem::create_directories(dump);
                SavePng(debugPicture,
                        std::filesystem::path(dump) / (l.tier + "-" + l.file.stem().string() + ".png"));
            }
            SetLogLevel(LogLevel::Error);
            std::ofstream log(std::filesystem::path(dump) / (l.tier + "-" + l.file.stem().string() + ".log"));
            for (const auto& line : lines) log << line << '\n';
        }
        if ((failures || !dump.empty()) && !allMine) {
            std::string truth, read, dims;
            for (size_t k = 0; k < 7; ++k) {
                truth += " " + l.texts[k];
                // A value in doubt is marked "?"; a wrong one not in doubt (a silent error) "!".
                read += " " + std::to_string(mine[k]) +
                        (doubts[i][k]             ? "?"
                         : mine[k] != l.values[k] ? "!"
                                                  : "");
                dims += std::to_string(l.dimmedZeros[k]);
            }
            std::printf("%s\t%s\t%s\tdim %s\t%s\ttruth%s\tread%s\n", l.file.string().c_str(), l.path.c_str(),
                        l.font.c_str(), dims.c_str(), l.rightAligned ? "right" : "left", truth.c_str(),
                        read.c_str());
        }
        ++t.photos;
        t.oursPhotos += allMine;
        t.tessPhotos += allTheirs;
    }
    // Tesseract once over every strip of a tier (a list file): its time per photo without the
    // start of a process and the loading of its model for each photo.
    std::map<std::string, double> batchMs;
    if (batchTiming && tessMode != "none") {
        for (const auto& [tier, files] : strips) {
            const auto list = tmp / (tier + ".txt");
            {
                std::ofstream out(list);
                for (const auto& f : files) out << f.string() << '\n';
            }
            const std::string command = "tesseract '" + list.string() + "' stdout --psm " +
                                        std::to_string(psm) +
                                        " -c tessedit_char_whitelist=0123456789 > /dev/null 2>&1";
            const auto start = std::chrono::steady_clock::now();
            const int rc = std::system(command.c_str());
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (rc == 0 && !files.empty()) batchMs[tier] = ms / static_cast<double>(files.size());
        }
    }
    std::filesystem::remove_all(tmp);
    std::printf(
        "| tier | photos | ours: values right | ours: photos all 7 | Tesseract: values right | Tesseract: "
        "photos all 7 "
        "| ours median ms | Tesseract median ms | ratio | ours mean ms | Tesseract batch mean ms | batch "
        "ratio |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& [tier, t] : tiers) {
        const double om = Median(t.oursMs), tm = Median(t.tessMs);
        double mean = 0;
        for (double ms : t.oursMs) mean += ms;
        mean /= std::max<size_t>(1, t.oursMs.size());
        const double bm = batchMs.count(tier) ? batchMs.at(tier) : 0.0;
        std::printf(
            "| %s | %ld | %.2f%% | %.2f%% | %.2f%% | %.2f%% | %.2f | %.1f | %.0fx | %.2f | %.1f | %.1fx |\n",
            tier.c_str(), t.photos, 100.0 * t.oursValues / std::max(1L, t.values),
            100.0 * t.oursPhotos / std::max(1L, t.photos), 100.0 * t.tessValues / std::max(1L, t.values),
            100.0 * t.tessPhotos / std::max(1L, t.photos), om, tm, om > 0 ? tm / om : 0.0, mean, bm,
            mean > 0 ? bm / mean : 0.0);
    }
    std::printf(
        "\n| tier | second reading ran | its answer used | values in doubt | of them wrong | wrong, not in "
        "doubt "
        "|\n|---|---|---|---|---|---|\n");
    for (const auto& [tier, t] : tiers)
        std::printf("| %s | %ld of %ld | %ld | %ld | %ld | %ld |\n", tier.c_str(), t.secondRan, t.photos,
                    t.secondUsed, t.doubtful, t.doubtfulWrong, t.wrongNotDoubtful);
    return 0;
}
