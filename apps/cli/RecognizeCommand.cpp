// steplog-cli recognize [--upright] [--find] [--json] FILE...
// Reads the seven values of a score-screen photo with the digit network. The camera path (a
// landscape photo showing the screen turned a quarter counter-clockwise) is the default;
// --upright reads an upright cut-out as the gallery panel hands it over. -1 = not read.
// --find looks for the score column on the whole photo first (a photo from a phone's gallery, the
// screen anywhere on it, upright or turned) and reads it where it stands, as the capture panels
// do; the central strip is read when no column is found.
// --json writes one standard JSON object per file and line: the file, the seven values,
// "doubtful" (the names of the values that failed a check or hold a doubtful digit) and the time,
// or the file and "error" for a file that cannot be read.
#ifdef STEPLOG_HAS_RECOGNITION

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "apps/cli/CliSupport.h"
#include "capture/ColumnReading.h"
#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"

namespace steplog::cli {

namespace {

constexpr size_t kMaxPhotoBytes = 64u << 20;

// Standard JSON text: quotes, backslashes and control characters escaped, and bytes that are not
// UTF-8 (a file name can hold any) written as U+FFFD, so every line parses.
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\u{:04x}", c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // The length of a well-formed sequence starting here, 0 when it is not one.
            size_t len = c >= 0xc2 && c <= 0xdf   ? 2
                         : c >= 0xe0 && c <= 0xef ? 3
                         : c >= 0xf0 && c <= 0xf4 ? 4
                                                  : 0;
            if (len && i + len <= n) {
                for (size_t k = 1; k < len; ++k)
                    if ((p[i + k] & 0xc0) != 0x80) len = 0;
                if (len >= 3) {
                    const unsigned c1 = p[i + 1];
                    if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 > 0x9f) || (c == 0xf0 && c1 < 0x90) ||
                        (c == 0xf4 && c1 > 0x8f))
                        len = 0;  // overlong forms, surrogates, beyond U+10FFFF
                }
            } else {
                len = 0;
            }
            if (len) {
                out.append(s, i, len);
                i += len;
            } else {
                out += "\\ufffd";
                ++i;
            }
        }
    }
    return out + "\"";
}

// "column":{"corners":[[x,y],...],"turn":"none"|"clockwise"|"counterClockwise","read":BOOL}, or
// "column":null, followed by a comma. Corners in photo pixels, y from the top row as image viewers
// count; "read" is false when the central strip's reading was kept instead (fewer values in doubt).
// `scale`: the photo was decoded at 1/scale of its size.
std::string ColumnJson(const std::optional<FoundColumn>& column, bool read, int photoHeight, int scale) {
    if (!column) return "\"column\":null,";
    std::string corners;
    for (const PhotoPoint& p : column->corners)
        corners += fmt::format("{}[{:.1f},{:.1f}]", corners.empty() ? "" : ",", p.x * scale,
                               (photoHeight - p.y) * scale);
    const char* turn = column->turn == PhotoTurn::None        ? "none"
                       : column->turn == PhotoTurn::Clockwise ? "clockwise"
                                                              : "counterClockwise";
    return fmt::format("\"column\":{{\"corners\":[{}],\"turn\":\"{}\",\"read\":{}}},", corners, turn,
                       read ? "true" : "false");
}

int RunRecognize(const ParsedArgs& args) {
    const bool upright = args.Has("--upright"), json = args.Has("--json"), find = args.Has("--find");
    const std::vector<std::string>& files = args.positional;
    if (std::count(files.begin(), files.end(), "-") > 1)
        return UsageError("standard input (-) can be read once", args);
    // The recognizer's log lines (a few per photo: the boxes found, the grid's additions, the
    // digits read by each reading) reach stderr with --verbose, for a bug report.
    // The digit network is read once, after the first photo is decoded, from its binary form: a
    // fraction of a millisecond, less than a thread to read it beside the decoding costs.
    std::unique_ptr<AndroidOCR> loaded;
    int exitCode = 0;
    for (const std::string& file : files) {
        const auto start = std::chrono::steady_clock::now();
        // The finder looks at the whole photo; otherwise only the strip is made, from the rows of
        // its part of the photo as they are decoded.
        std::optional<ReducedPicture> part;
        std::optional<Picture> strip;
        std::optional<std::string> bytes;
        if (file == "-") {
            std::string error;
            bytes = ReadInputFile(file, kMaxPhotoBytes, "a photo", error);
        }
        if (find) {
            // A gallery photo is decoded as the gallery panel and the review queue decode it; a
            // camera picture whole, as the camera panel takes its frame.
            const int longSide = upright ? kWholePhotoLongSide : 0;
            if (file != "-")
                part = LoadPictureReduced(file, longSide);
            else if (bytes)
                part = DecodePictureReduced(*bytes, longSide);
        } else {
            if (file != "-")
                strip = AndroidOCR::LoadStrip(file, !upright);
            else if (bytes)
                strip = AndroidOCR::DecodeStrip(*bytes, !upright);
        }
        bytes.reset();
        if (!loaded) {
            loaded = std::make_unique<AndroidOCR>();
            if (!loaded->HasNetwork()) return Fail(loaded->LoadError());
        }
        AndroidOCR& ocr = *loaded;
        if (find ? !part : !strip) {
            std::error_code ec;
            const std::string why = file == "-" ? "not a readable JPEG or PNG picture"
                                    : std::filesystem::is_regular_file(file, ec)
                                        ? "not a readable JPEG or PNG picture"
                                    : std::filesystem::is_directory(file, ec) ? "a folder, not a picture"
                                    : std::filesystem::exists(file, ec)       ? "not a regular file"
                                                                              : "no such file";
            if (json)
                std::printf("{\"file\":%s,\"error\":%s}\n", JsonString(file).c_str(),
                            JsonString(why).c_str());
            Fail((file == "-" ? std::string("standard input") : "\"" + file + "\"") + " is " + why);
            exitCode = 1;
            continue;
        }
        // A photo too small for a strip reads nothing, as the recognizer reads it.
        std::optional<FoundColumn> column;
        bool columnRead = false;
        const int photoHeight = find ? part->picture.height() : 0, photoScale = find ? part->reduction : 1;
        ResultValues values;
        std::vector<std::string> doubtfulNames;
        if (find) {
            PhotoReading reading =
                ReadPhoto(ocr, part->picture, upright ? PhotoPath::Gallery : PhotoPath::Camera, true);
            part.reset();
            values = reading.values;
            doubtfulNames = std::move(reading.doubtful);
            column = reading.column;
            columnRead = reading.readColumn;
        } else {
            Task task = ocr.RecognizeStrip(*strip, [&](const ResultValues& result) { values = result; });
            task.RunToCompletion();
            strip.reset();
            doubtfulNames = ocr.DoubtfulNames();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        bool anyRead = false;
        for (int v : values.array) anyRead |= v >= 0;
        if (json) {
            std::string doubtful;
            for (const std::string& name : doubtfulNames)
                doubtful += (doubtful.empty() ? "" : ",") + JsonString(name);
            std::printf(
                "{\"file\":%s,\"perfects\":%d,\"greats\":%d,\"goods\":%d,\"bads\":%d,\"misses\":%d,"
                "\"maxCombo\":%d,\"score\":%d,\"doubtful\":[%s],%s\"ms\":%.2f}\n",
                JsonString(file).c_str(), values.perfects(), values.greats(), values.goods(), values.bads(),
                values.misses(), values.maxCombo(), values.score(), doubtful.c_str(),
                find ? ColumnJson(column, columnRead, photoHeight, photoScale).c_str() : "", ms);
        } else {
            std::string doubtful;
            for (const std::string& name : doubtfulNames) doubtful += (doubtful.empty() ? "" : ",") + name;
            std::printf(
                "%s\tperfects %d\tgreats %d\tgoods %d\tbads %d\tmisses %d\tmaxCombo %d\tscore "
                "%d\t%.2f ms%s%s\n",
                file.c_str(), values.perfects(), values.greats(), values.goods(), values.bads(),
                values.misses(), values.maxCombo(), values.score(), ms, doubtful.empty() ? "" : "\tdoubtful ",
                doubtful.c_str());
        }
        std::fflush(stdout);
        if (find && !column && anyRead)
            Fail("no score column found on " +
                 (file == "-" ? std::string("standard input") : "\"" + file + "\"") +
                 "; the central strip was read");
        if (!anyRead) {
            Fail("nothing was read on " + (file == "-" ? std::string("standard input") : "\"" + file + "\"") +
                 "; is it a photo of the score screen" + (upright ? "" : " (or an upright one: --upright)") +
                 "?");
            exitCode = 1;
        }
    }
    return exitCode;
}

const Registration reg({
    .words = {"recognize"},
    .args = {{"FILE", Complete::File, Arity::Many}},
    .options = {{.name = "--upright",
                 .kind = Value::Flag,
                 .help = "an upright cut-out, as the gallery panel reads it (default: a landscape photo)"},
                {.name = "--find",
                 .kind = Value::Flag,
                 .help = "find the score column on the whole photo (upright or turned) and read it there"},
                {.name = "--json",
                 .kind = Value::Flag,
                 .help = "JSON Lines: one object per file, in the order given"}},
    .run = &RunRecognize,
    .summary = "reads the values of score-screen photos (JPEG or PNG; - = standard input)",
    .help = "  The camera path by default: a landscape photo turned a quarter clockwise. One line\n"
            "  per file: the seven values (-1 = not read), the time and the doubtful values. With\n"
            "  --json each line is one object with \"file\", \"perfects\", \"greats\", \"goods\",\n"
            "  \"bads\", \"misses\", \"maxCombo\", \"score\", \"doubtful\" and \"ms\", or \"file\" and\n"
            "  \"error\". With --find the column is looked for on the whole photo first (a phone's\n"
            "  gallery photo: the screen anywhere, upright or turned) and --json adds \"column\": its\n"
            "  corners in the photo (x, y from the top row) and the turn, or null when none was\n"
            "  found and the central strip was read. Exit 1 when a file cannot be read or nothing\n"
            "  was read on it.",
    .examples = {"steplog-cli recognize --json photo1.jpg photo2.jpg",
                 "steplog-cli recognize --find --json IMG_2041.jpg"},
});

}  // namespace

}  // namespace steplog::cli

#endif
