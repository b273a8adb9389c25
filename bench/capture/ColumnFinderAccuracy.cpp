// How often the column finder lands on the column, and how the values read from whole photos
// compare with the same photos framed by hand (the column's true place, cut as the finder cuts).
//   column_finder_accuracy GENERATED_DIR...   folders of score-photo-gen --whole (labels.tsv)
//   column_finder_accuracy --gallery DIR...   upright cut-outs whose column stands in their central
//                                             strip (a hit: the found middle within a tenth of
//                                             the photo of the strip's middle, the height within 25 %)
// A hit on a generated photo: the found column's middle inside the true column, its height within
// a quarter of the true one; Overlap (intersection over union of the bounds) is printed for misses.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "capture/ColumnFinder.h"
#include "capture/ColumnReading.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/AndroidOCR.h"
#include "tools/score-photo-gen/PhotoLabels.h"

using namespace steplog;
namespace fs = std::filesystem;

namespace {

// Found corners count y up from the photo's bottom while the labels count it down from the top, so
// each found y is flipped with photoHeight before the two are compared. A tilted column is judged
// by the upright box around it, not by its own outline.
double Overlap(const FoundColumn& found, const std::array<double, 8>& truth, int photoHeight) {
    // Each array holds left, top, right, bottom. The huge starting values lose to the first
    // corner, so no corner needs special treatment.
    double f[4] = {1e18, 1e18, -1e18, -1e18}, t[4] = {1e18, 1e18, -1e18, -1e18};
    for (const PhotoPoint& p : found.corners) {
        f[0] = std::min(f[0], p.x), f[2] = std::max(f[2], p.x);
        f[1] = std::min(f[1], photoHeight - p.y), f[3] = std::max(f[3], photoHeight - p.y);
    }
    for (size_t k = 0; k < 4; ++k) {
        t[0] = std::min(t[0], truth[2 * k]), t[2] = std::max(t[2], truth[2 * k]);
        t[1] = std::min(t[1], truth[2 * k + 1]), t[3] = std::max(t[3], truth[2 * k + 1]);
    }
    // Boxes that don't meet give a negative span, which is held at zero. Without that, gaps of 10
    // and 20 px would multiply to an overlap of 200.
    const double ix = std::max(0.0, std::min(f[2], t[2]) - std::max(f[0], t[0]));
    const double iy = std::max(0.0, std::min(f[3], t[3]) - std::max(f[1], t[1]));
    const double inter = ix * iy;
    // The shared area lies in both boxes, so it is taken off once. Two 100 x 200 boxes set 50 px
    // apart sideways share 10000 of 30000, which gives 0.33.
    return inter / ((f[2] - f[0]) * (f[3] - f[1]) + (t[2] - t[0]) * (t[3] - t[1]) - inter);
}

// The found column's middle inside the true column's bounds, its height within a quarter of the
// true height.
bool LandsOn(const FoundColumn& found, const std::array<double, 8>& truth, int photoHeight) {
    double t[4] = {1e18, 1e18, -1e18, -1e18};
    for (size_t k = 0; k < 4; ++k) {
        t[0] = std::min(t[0], truth[2 * k]), t[2] = std::max(t[2], truth[2 * k]);
        t[1] = std::min(t[1], truth[2 * k + 1]), t[3] = std::max(t[3], truth[2 * k + 1]);
    }
    const double x = found.centre.x, y = photoHeight - found.centre.y;
    // Corner 3 lies down the side from corner 0, so this is the length along the column itself. It
    // stays right for a column lying on its side, where the box's vertical extent would be the
    // column's width.
    const double trueHeight = std::hypot(truth[6] - truth[0], truth[7] - truth[1]);
    const double height =
        std::hypot(found.corners[3].x - found.corners[0].x, found.corners[3].y - found.corners[0].y);
    // The edges of the box count as inside, but the height limits are strict: for a true height of
    // 400 px the found one must be above 300 and below 500.
    return x >= t[0] && x <= t[2] && y >= t[1] && y <= t[3] && std::fabs(height / trueHeight - 1) < 0.25;
}

// The column where the labels put it, as the finder would hand it over.
FoundColumn TrueColumn(const photogen::PhotoLabel& l, int photoHeight) {
    // Only turn, centre, roll and stripHeight are filled in. The corners keep their defaults, so
    // the result is good for cutting a strip but not for LandsOn or Overlap.
    FoundColumn c;
    c.turn = l.path == "camera" ? PhotoTurn::Clockwise : PhotoTurn::None;
    PhotoPoint p[4];
    // From here on y counts up from the bottom, as in the finder's own results; the angles below
    // depend on that.
    for (size_t k = 0; k < 4; ++k) p[k] = {l.column[2 * k], photoHeight - l.column[2 * k + 1]};
    c.centre = {(p[0].x + p[1].x + p[2].x + p[3].x) / 4, (p[0].y + p[1].y + p[2].y + p[3].y) / 4};
    const double topX = p[1].x - p[0].x, topY = p[1].y - p[0].y;  // the upright column's x axis
    const double sideX = p[3].x - p[0].x, sideY = p[3].y - p[0].y;
    // A quarter turn in radians for a camera photo, so that roll keeps just the tilt beyond it. A
    // top edge running straight up the photo has the angle pi/2 and so a roll of 0.
    const double axis = c.turn == PhotoTurn::None ? 0.0 : std::atan2(1.0, 0.0);
    c.roll = std::atan2(topY, topX) - axis;
    const double height = std::hypot(sideX, sideY), width = std::hypot(topX, topY);
    // The strip must be high enough for the column's height and also for its width, so the larger
    // need wins. With width 300 and height 690 the second is (300 + 50) * 7 / 3, about 817 px. The
    // product is a double before the division, so 7 / 3 is not cut to 2.
    c.stripHeight = std::max(height / ColumnFinder::kStripFill, (width + height / 13.8) * 7 / 3);
    return c;
}

// Returns 0 to 7, one for each value that matches exactly. The order here has to match the order
// in the labels' arrays, since the values are paired by index alone.
int Values(const ResultValues& v, const std::array<int, 7>& truth) {
    const int got[7] = {v.perfects(), v.greats(), v.goods(), v.bads(), v.misses(), v.maxCombo(), v.score()};
    int right = 0;
    for (size_t k = 0; k < 7; ++k) right += got[k] == truth[k];
    return right;
}

// A validation set's labels beside its folders: the values per file (labels.jsonl) and, when
// the renderer recorded it, the column's place (meta.jsonl, "column_px").
struct GalleryTruth {
    // Keyed by the "file" field, which main looks up as folder name, slash, file name. The four
    // numbers are left, top, right, bottom in pixels from the top.
    std::map<std::string, std::array<double, 4>> columns;
    std::map<std::string, std::array<int, 7>> values;
};

// Both files are looked for in the folder's parent, so neighbouring folders share them. A file
// that can't be opened yields no lines and leaves its map empty, and main then does without that
// truth.
GalleryTruth ReadGalleryTruth(const fs::path& folder) {
    GalleryTruth truth;
    // Lines that don't parse, or parse to something other than an object, are passed over without
    // ending the read.
    auto eachLine = [&](const fs::path& file, auto&& take) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (auto j = ReadJson(line); j && j.value->IsObject()) take(*j.value);
    };
    eachLine(folder.parent_path() / "meta.jsonl", [&](const Json& j) {
        const Json& c = j["column_px"];
        if (c.IsArray() && c.size() == 4)
            truth.columns[j["file"].AsString()] = {c[size_t{0}].AsDouble(), c[size_t{1}].AsDouble(),
                                                   c[size_t{2}].AsDouble(), c[size_t{3}].AsDouble()};
    });
    eachLine(folder.parent_path() / "labels.jsonl", [&](const Json& j) {
        const char* names[7] = {"perfects", "greats", "goods", "bads", "misses", "maxCombo", "score"};
        std::array<int, 7> v{};
        // The names stand in the order Values compares them. Each object line makes an entry, so
        // its photo counts as one with known values.
        for (size_t k = 0; k < 7; ++k) v[k] = j[names[k]].AsInt(-1);
        truth.values[j["file"].AsString()] = v;
    });
    return truth;
}

// The callback writes to a local by reference, so the task must finish before this returns. If the
// callback is never called, the default values come back.
ResultValues ReadStrip(AndroidOCR& ocr, Picture strip) {
    ResultValues values;
    Task task = ocr.RecognizeStrip(strip, [&](const ResultValues& v) { values = v; });
    task.RunToCompletion();
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    SetLogLevel(LogLevel::Error);
    SetDefaultResourcesDirectory(STEPLOG_DEFAULT_RESOURCES);
    AndroidOCR ocr;
    // Flags act on the folders after them and stay on: in "A --gallery B", A is read as a
    // generated folder and B as a gallery.
    bool gallery = false, each = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--gallery") {
            gallery = true;
            continue;
        }
        if (a == "--each") {  // the values right on each generated photo
            each = true;
            continue;
        }
        // Counted afresh for each folder, which gets a summary line of its own.
        int photos = 0, hits = 0, found = 0, wholeRight = 0, framedRight = 0, offWidth = 0;
        if (gallery) {
            GalleryTruth truth = ReadGalleryTruth(a);
            int valuesKnown = 0;
            for (const auto& e : fs::directory_iterator(a)) {
                // The match is exact, so ".jpeg" or ".JPG" files are left out.
                if (e.path().extension() != ".jpg") continue;
                auto photo = LoadPicture(e.path());
                if (!photo) continue;
                // Counted after loading, so a picture that can't be loaded doesn't lower the
                // percentages.
                ++photos;
                const std::string name = fs::path(a).filename().string() + "/" + e.path().filename().string();
                const auto place = truth.columns.find(name);
                const auto values = truth.values.find(name);
                // The framed reading comes before the search, so it also counts for photos on
                // which no column is found.
                if (values != truth.values.end()) {
                    ++valuesKnown;
                    framedRight += Values(
                        ReadStrip(ocr, StripToRead(*photo, PhotoPath::Gallery, false).strip), values->second);
                }
                auto c = ColumnFinder::Find(*photo, FinderOptionsFor(*photo, PhotoPath::Gallery));
                if (!c) {
                    std::printf("  none %s\n", e.path().filename().c_str());
                    continue;
                }
                ++found;
                // A photo without a found column never gets here but stays in valuesKnown, so all
                // seven of its values count as wrong for the finder.
                if (values != truth.values.end())
                    wholeRight +=
                        Values(ReadStrip(ocr, ColumnFinder::ColumnStrip(*photo, *c)), values->second);
                const double height =
                    std::hypot(c->corners[3].x - c->corners[0].x, c->corners[3].y - c->corners[0].y);
                bool hit;
                if (place != truth.columns.end()) {
                    // The column's ink where the renderer put it: x0, y0, x1, y1, y from the top.
                    const auto& t = place->second;
                    const double x = c->centre.x, y = photo->height() - c->centre.y;
                    hit = x >= t[0] && x <= t[2] && y >= t[1] && y <= t[3] &&
                          std::fabs(height / (t[3] - t[1]) - 1) < 0.25;
                } else {
                    // Without the column's place: it fills the central strip.
                    const double stripH = photo->height() * 0.9;
                    // On a 1000 x 2000 photo the middle must be less than 100 px from x 500 and
                    // less than 200 px from y 1000, and the strip's height between 1350 and 2250
                    // px. This compares stripHeight, not the column's height.
                    hit = std::fabs(c->centre.x - photo->width() * 0.5) < photo->width() * 0.1 &&
                          std::fabs(c->centre.y - photo->height() * 0.5) < photo->height() * 0.1 &&
                          std::fabs(c->stripHeight / stripH - 1) < 0.25;
                }
                hits += hit;
                if (!hit)
                    std::printf(
                        "  miss %s: turn %d, %d lines, %s, middle (%.0f, %.0f) of %dx%d, height %.0f px\n",
                        e.path().filename().c_str(), static_cast<int>(c->turn), c->linesFound,
                        c->rightAligned ? "right" : "left", c->centre.x, photo->height() - c->centre.y,
                        photo->width(), photo->height(), height);
            }
            // The floor of 1 keeps a folder without photos from dividing by zero. The wording
            // follows whether any place was read for the set, while the test above is chosen photo
            // by photo.
            std::printf("%s: %d photos, column found on %d, on the column %d (%.1f %%) by %s", a.c_str(),
                        photos, found, hits, 100.0 * hits / std::max(1, photos),
                        truth.columns.empty() ? "the central strip" : "the column's true place");
            // Each photo has seven values, so 10 photos with 63 right print 90.00 %.
            if (valuesKnown > 0)
                std::printf("; values right: the found column %.2f %%, the photo as framed %.2f %%",
                            100.0 * wholeRight / (7 * valuesKnown), 100.0 * framedRight / (7 * valuesKnown));
            std::printf("\n");
            continue;
        }
        for (const photogen::PhotoLabel& l : photogen::ReadPhotoLabels(a)) {
            if (!l.whole) continue;
            auto photo = LoadPicture(l.file);
            if (!photo) continue;
            ++photos;
            const PhotoPath path = l.path == "camera" ? PhotoPath::Camera : PhotoPath::Gallery;
            // The column anywhere on the photo (the generator places it at random, not in the
            // camera's frame), in the turn the photo's path gives.
            ColumnFinderOptions options;
            options.expectedTurn = path == PhotoPath::Camera ? PhotoTurn::Clockwise : PhotoTurn::None;
            PhotoReading whole = ReadPhoto(ocr, *photo, path, &options);
            // Added whether or not a column was found, using whatever values the reading returned.
            wholeRight += Values(whole.values, l.values);
            if (each)
                std::printf("  values %s: %d\n", l.file.filename().c_str(), Values(whole.values, l.values));
            if (whole.column) {
                ++found;
                const bool hit = LandsOn(*whole.column, l.column, photo->height());
                hits += hit;
                // LandsOn doesn't look at the width, so a hit can still be too wide or too narrow.
                // Such hits are counted apart and remain hits.
                if (hit) {
                    const FoundColumn& f = *whole.column;
                    const double w =
                        std::hypot(f.corners[1].x - f.corners[0].x, f.corners[1].y - f.corners[0].y) /
                        std::hypot(l.column[2] - l.column[0], l.column[3] - l.column[1]);
                    if (std::fabs(w - 1) > 0.25) {
                        ++offWidth;
                        std::printf("  width %.2f of the true on %s (%s, %s)\n", w, l.file.filename().c_str(),
                                    l.tier.c_str(), l.path.c_str());
                    }
                }
                if (!hit) {
                    const FoundColumn& f = *whole.column;
                    const double trueHeight =
                        std::hypot(l.column[6] - l.column[0], l.column[7] - l.column[1]);
                    const double height =
                        std::hypot(f.corners[3].x - f.corners[0].x, f.corners[3].y - f.corners[0].y);
                    std::printf(
                        "  miss %s (%s, %s, overlap %.2f): turn %d, %d lines, %s, width %.2f, height %.2f of "
                        "the true %.0f px, "
                        "middle (%.0f, %.0f) for (%.0f, %.0f)\n",
                        l.file.filename().c_str(), l.tier.c_str(), l.path.c_str(),
                        Overlap(f, l.column, photo->height()), static_cast<int>(f.turn), f.linesFound,
                        f.rightAligned ? "right" : "left",
                        std::hypot(f.corners[1].x - f.corners[0].x, f.corners[1].y - f.corners[0].y) /
                            std::hypot(l.column[2] - l.column[0], l.column[3] - l.column[1]),
                        height / trueHeight, trueHeight, f.centre.x, photo->height() - f.centre.y,
                        (l.column[0] + l.column[2] + l.column[4] + l.column[6]) / 4,
                        (l.column[1] + l.column[3] + l.column[5] + l.column[7]) / 4);
                }
            } else {
                std::printf("  none %s (%s, %s)\n", l.file.filename().c_str(), l.tier.c_str(),
                            l.path.c_str());
            }
            // Runs for every loaded photo, found or not, so both percentages below share the same
            // 7 * photos and their difference shows what finding the column costs.
            framedRight += Values(
                ReadStrip(ocr, ColumnFinder::ColumnStrip(*photo, TrueColumn(l, photo->height()))), l.values);
        }
        std::printf(
            "%s: %d photos, column found on %d, on the column %d (%.1f %%; %d of them off by more than a "
            "quarter "
            "in width); values right: whole photo %.2f %%, framed by its true place %.2f %%\n",
            a.c_str(), photos, found, hits, 100.0 * hits / std::max(1, photos), offWidth,
            100.0 * wholeRight / std::max(1, 7 * photos), 100.0 * framedRight / std::max(1, 7 * photos));
    }
    // The result is 0 however poor the accuracy, so a script has to read the printed figures.
    return 0;
}
