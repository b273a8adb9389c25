/*
 * Picks the strip of a photo to read and runs the recognizer on it. StripOf tries the column
 * finder when it is given options and otherwise cuts the central strip; ReadStrip runs recognition
 * to its end and gathers values, doubtful names and the strip. ReadPhoto joins the two and, when a
 * found column leaves doubts, reads the central strip as well and keeps one of the two readings
 * whole.
 */
#include "capture/ColumnReading.h"

#include "recognition/AndroidOCR.h"

namespace steplog {

ColumnFinderOptions FinderOptionsFor(const Picture& photo, PhotoPath path) {
    ColumnFinderOptions options;
    if (path == PhotoPath::Gallery) return options;
    options.expectedTurn = PhotoTurn::Clockwise;
    // The camera's frame in the upright picture: 0.9 of its height, 3/7 of that wide, centred.
    // The column counts when its middle lies inside it.
    const double uprightW = photo.height(), uprightH = photo.width();
    if (uprightW > 0 && uprightH > 0) {
        // A 1920x1080 camera picture is 1080 wide and 1920 high once upright, so frameW is 1920 *
        // 0.9 * 3 / 7 / 1080, about 0.686, and the area runs from about 0.157 to 0.843 across. The
        // cap at 1 keeps the area within the picture's width.
        const double frameW = std::min(1.0, uprightH * 0.9 * 3 / 7 / uprightW);
        options.nearArea = std::array<double, 4>{0.5 - frameW / 2, 0.05, 0.5 + frameW / 2, 0.95};
    }
    return options;
}

namespace {

PhotoStrip StripOf(const Picture& photo, PhotoPath path, const ColumnFinderOptions* options) {
    PhotoStrip out;
    if (options) {
        // A camera shot's column near the frame first, then anywhere on the photo.
        ColumnFinderOptions nearElseAnywhere = *options;
        nearElseAnywhere.elsewhereWhenNoneNear = true;
        out.column = ColumnFinder::Find(photo, nearElseAnywhere);
        if (out.column) {
            out.strip = ColumnFinder::ColumnStrip(photo, *out.column);
            if (!out.strip.empty()) return out;
            // The column is dropped when no strip can be cut from it, so a set column means that
            // the strip came from it.
            out.column.reset();
        }
    }
    out.strip = photo;
    if (!AndroidOCR::CutStrip(out.strip, path == PhotoPath::Camera)) out.strip = Picture();
    return out;
}

struct StripReading {
    ResultValues values;
    std::vector<std::string> doubtful;
    Picture strip;
};

StripReading ReadStrip(AndroidOCR& ocr, Picture strip) {
    StripReading r;
    r.strip = std::move(strip);
    // The callback writes into the local r, so the task has to finish before r is returned; the
    // doubtful names are fetched only after the run.
    Task task = ocr.RecognizeStrip(r.strip, [&](const ResultValues& v) { r.values = v; });
    task.RunToCompletion();
    r.doubtful = ocr.DoubtfulNames();
    return r;
}

Picture CentralStrip(const Picture& photo, PhotoPath path) {
    Picture strip = photo;
    if (!AndroidOCR::CutStrip(strip, path == PhotoPath::Camera)) return {};
    return strip;
}

}  // namespace

PhotoStrip StripToRead(const Picture& photo, PhotoPath path, bool find) {
    if (!find) return StripOf(photo, path, nullptr);
    const ColumnFinderOptions options = FinderOptionsFor(photo, path);
    return StripOf(photo, path, &options);
}

PhotoReading ReadPhoto(AndroidOCR& ocr, const Picture& photo, PhotoPath path, bool find) {
    if (!find) return ReadPhoto(ocr, photo, path, nullptr);
    const ColumnFinderOptions options = FinderOptionsFor(photo, path);
    return ReadPhoto(ocr, photo, path, &options);
}

PhotoReading ReadPhoto(AndroidOCR& ocr, const Picture& photo, PhotoPath path,
                       const ColumnFinderOptions* options) {
    PhotoReading out;
    PhotoStrip first = StripOf(photo, path, options);
    out.column = first.column;
    StripReading reading = ReadStrip(ocr, std::move(first.strip));
    out.readColumn = out.column.has_value();
    if (out.column && !reading.doubtful.empty()) {
        StripReading central = ReadStrip(ocr, CentralStrip(photo, path));
        const bool centralWins = path == PhotoPath::Camera
                                     ? central.doubtful.size() <= reading.doubtful.size()
                                     : central.doubtful.size() < reading.doubtful.size();
        if (centralWins) {
            reading = std::move(central);
            // Only readColumn changes here: out.column still tells what was found, though the
            // values are now the central strip's.
            out.readColumn = false;
        }
    }
    out.values = reading.values;
    out.doubtful = std::move(reading.doubtful);
    out.strip = std::move(reading.strip);
    return out;
}

}  // namespace steplog
