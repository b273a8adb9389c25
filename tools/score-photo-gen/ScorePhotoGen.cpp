// score-photo-gen: writes synthetic photos of the arcade's result screen and their true values.
//
//   score-photo-gen --out DIR --count N [--seed S] [--tier clean|typical|hard|mixed]
//                   [--path camera|gallery|mixed] [--fonts train|test|test-web] [--sizes 1280x720,...]
//                   [--prefix NAME] [--threads N] [--proportional SHARE]
//
// DIR gets NAME00000.jpg ... and labels.tsv (one line per photo: file, tier, path, font, width,
// height, perfects, greats, goods, bads, misses, max combo, score, the eight line texts as drawn,
// the dimmed padding zeros per line, the alignment). Photo i is made from seed S * 1000003 + i, so
// a set is the same wherever and however often it is made. --proportional sets that share of the
// photos in proportional figures (each digit its own advance; 0, the default, leaves every photo
// as it was without the option). The "test" and "test-web" fonts never
// appear in the "train" sets; training and test sets also use different seeds.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/pictures/PictureFiles.h"
#include "tools/score-photo-gen/ScreenRenderer.h"

using namespace steplog;
using namespace steplog::photogen;

namespace {

// Bold, black, condensed and display sans faces of Debian's font packages, at several weights and
// widths (tools/digit-trainer/install-fonts.sh installs the packages beyond the project's own).
#define WEBFONTS "/usr/local/share/steplog-webfonts/node_modules/@fontsource/"
// The list is indexed by a seeded draw, so adding, removing or reordering an entry changes which
// face a given seed gets. The WEBFONTS entries rely on adjacent string literals being joined, so
// the macro has to keep its closing slash. Any value of --fonts other than "test" or "test-web"
// selects this list.
const std::vector<std::string> TRAIN_FONTS = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Black.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-ExtraBold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-SemiBold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-CondensedBold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-CondensedBlack.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-ExtraCondensedBold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-SemiCondensedExtraBold.ttf",
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf",
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf",
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-ExtraBold.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf",
    "/usr/share/fonts/truetype/croscore/Arimo-Bold.ttf",
    "/usr/share/fonts/truetype/croscore/Cousine-Bold.ttf",
    "/usr/share/fonts/opentype/cantarell/Cantarell-Bold.otf",
    "/usr/share/fonts/opentype/cantarell/Cantarell-ExtraBold.otf",
    "/usr/share/fonts/truetype/firacode/FiraCode-Bold.ttf",
    "/usr/share/fonts/opentype/inter/Inter-Bold.otf",
    "/usr/share/fonts/opentype/inter/Inter-Black.otf",
    "/usr/share/fonts/opentype/inter/InterDisplay-ExtraBold.otf",
    "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf",
    "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf",
    "/usr/share/fonts/truetype/hack/Hack-Bold.ttf",
    "/usr/share/fonts/opentype/jura/Jura-Bold.otf",
    "/usr/share/fonts/opentype/b612/B612-Bold.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusSansNarrow-Bold.otf",
    "/usr/share/fonts/opentype/urw-base35/URWGothic-Demi.otf",
    "/usr/share/fonts/truetype/lato/Lato-Bold.ttf",
    "/usr/share/fonts/truetype/lato/Lato-Heavy.ttf",
    "/usr/share/fonts/truetype/lato/Lato-Black.ttf",
    "/usr/share/fonts/truetype/clear-sans/ClearSans-Bold.ttf",
    "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf",
    "/usr/share/fonts/truetype/manrope/Manrope-ExtraBold.ttf",
    "/usr/share/fonts/truetype/play/Play-Bold.ttf",
    "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf",
    "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf",
    "/usr/share/fonts/opentype/mplus/Mplus1-Black.otf",
    "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf",
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-ExtraBold.ttf",
    "/usr/share/fonts/truetype/beteckna/BetecknaGS-Bold.ttf",
    "/usr/share/fonts/truetype/beteckna/BetecknaGSCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/karmilla/Karmilla-Bold.ttf",
    "/usr/share/fonts/opentype/millimetre/millimetreA Extrablack 01.otf",
    "/usr/share/fonts/opentype/league-mono/LeagueMono-Bold.otf",
    "/usr/share/fonts/opentype/league-mono/LeagueMono-CondensedExtraBold.otf",
    // Narrower Debian faces.
    "/usr/share/fonts/truetype/noto/NotoSans-ExtraCondensedBlack.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-ExtraCondensedExtraBold.ttf",
    // Web font packages from the npm registry (tools/digit-trainer/install-fonts.sh): condensed,
    // narrow and display faces.
    WEBFONTS "antonio/files/antonio-latin-700-normal.woff",
    WEBFONTS "archivo-narrow/files/archivo-narrow-latin-700-normal.woff",
    WEBFONTS "asap-condensed/files/asap-condensed-latin-800-normal.woff",
    WEBFONTS "barlow-condensed/files/barlow-condensed-latin-700-normal.woff",
    WEBFONTS "barlow-condensed/files/barlow-condensed-latin-900-normal.woff",
    WEBFONTS "big-shoulders-display/files/big-shoulders-display-latin-800-normal.woff",
    WEBFONTS "chakra-petch/files/chakra-petch-latin-700-normal.woff",
    WEBFONTS "encode-sans-condensed/files/encode-sans-condensed-latin-800-normal.woff",
    WEBFONTS "exo-2/files/exo-2-latin-800-normal.woff",
    WEBFONTS "fira-sans-extra-condensed/files/fira-sans-extra-condensed-latin-800-normal.woff",
    WEBFONTS "ibm-plex-sans-condensed/files/ibm-plex-sans-condensed-latin-700-normal.woff",
    WEBFONTS "league-gothic/files/league-gothic-latin-400-normal.woff",
    WEBFONTS "orbitron/files/orbitron-latin-800-normal.woff",
    WEBFONTS "pt-sans-narrow/files/pt-sans-narrow-latin-700-normal.woff",
    WEBFONTS "rajdhani/files/rajdhani-latin-700-normal.woff",
    WEBFONTS "russo-one/files/russo-one-latin-400-normal.woff",
    WEBFONTS "saira-extra-condensed/files/saira-extra-condensed-latin-800-normal.woff",
    WEBFONTS "titillium-web/files/titillium-web-latin-900-normal.woff",
    // Faces whose 1 carries a long flag and no foot (condensed, rounded and geometric ones), so the
    // network learns that 1 apart from a leaning 7.
    WEBFONTS "fjalla-one/files/fjalla-one-latin-400-normal.woff",
    WEBFONTS "anton/files/anton-latin-400-normal.woff",
    WEBFONTS "montserrat/files/montserrat-latin-800-normal.woff",
    WEBFONTS "nunito/files/nunito-latin-800-normal.woff",
    WEBFONTS "kanit/files/kanit-latin-700-normal.woff",
    WEBFONTS "work-sans/files/work-sans-latin-800-normal.woff",
    WEBFONTS "teko/files/teko-latin-600-normal.woff",
    WEBFONTS "yanone-kaffeesatz/files/yanone-kaffeesatz-latin-700-normal.woff",
    WEBFONTS "urbanist/files/urbanist-latin-800-normal.woff",
    WEBFONTS "dm-sans/files/dm-sans-latin-800-normal.woff",
};
// Whole families kept out of every training set (Noto Sans Display, Liberation Sans Narrow, Cabin,
// Karla).
const std::vector<std::string> TEST_FONTS = {
    "/usr/share/fonts/truetype/noto/NotoSansDisplay-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf",
    "/usr/share/fonts/opentype/cabin/Cabin-Bold.otf",
    "/usr/share/fonts/truetype/karla/Karla-ExtraBold.otf",
};
// More whole families kept out of every training set, from the web font packages: condensed,
// rounded and geometric faces whose 1 carries a long flag (--fonts test-web).
const std::vector<std::string> TEST_WEB_FONTS = {
    WEBFONTS "khand/files/khand-latin-700-normal.woff",
    WEBFONTS "fredoka/files/fredoka-latin-700-normal.woff",
    WEBFONTS "outfit/files/outfit-latin-700-normal.woff",
    WEBFONTS "sora/files/sora-latin-700-normal.woff",
    WEBFONTS "figtree/files/figtree-latin-800-normal.woff",
};
// Faces for the words beside the numbers, used whatever --fonts says, so the split between
// training and test faces concerns the digits only. Order and length matter here too, since the
// choice is a seeded index.
const std::vector<std::string> LABEL_FONTS = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

// Converts the renderer's 8-bit, three-channel image into an opaque Picture. Rows are flipped
// because the matrix counts from the top and the Picture is filled from the other end: with 720
// rows, matrix row 0 lands at y = 719. The channels are copied in order, so the matrix must
// already hold red first, not OpenCV's usual blue first.
Picture ToPicture(const cv::Mat& rgb) {
    Picture p(rgb.cols, rgb.rows);
    for (int r = 0; r < rgb.rows; ++r) {
        // The Vec3b pointer is valid only for a CV_8UC3 matrix, which is what RenderPhoto delivers
        // after its final clamp to bytes.
        const auto* row = rgb.ptr<cv::Vec3b>(r);
        for (int x = 0; x < rgb.cols; ++x)
            p.SetPixel32(x, rgb.rows - 1 - r, {row[x][0], row[x][1], row[x][2], 255});
    }
    return p;
}

// Builds one comma-separated cell of labels.tsv from either strings or numbers: {1, 0, 2} becomes
// "1,0,2". ReadPhotoLabels splits the cell at the commas and skips the photo unless it finds eight
// parts, so items must not contain commas themselves.
std::string Join(const auto& items) {
    std::string s;
    // The branch has to be settled at compile time because std::to_string has no overload for
    // strings. The decay strips the const reference that decltype reports for the loop variable;
    // without it the comparison with std::string would never match.
    for (const auto& i : items) {
        // The separator depends on the text gathered so far and not on an index, so the first item
        // must not be empty. Numbers meet this, as even zero gives one character.
        if (!s.empty()) s += ',';
        if constexpr (std::is_same_v<std::decay_t<decltype(i)>, std::string>)
            s += i;
        else
            s += std::to_string(i);
    }
    return s;
}

// Returns the exit status so that callers can write "return Usage()". Status 2 marks a bad command
// line, apart from the 1 given for a missing font.
int Usage() {
    std::fprintf(
        stderr,
        "usage: score-photo-gen --out DIR --count N [--seed S] [--tier clean|typical|hard|mixed]\n"
        "       [--path camera|gallery|mixed] [--fonts train|test|test-web] [--sizes WxH,...] [--prefix "
        "NAME]\n"
        "       [--threads N] [--whole] [--proportional SHARE]\n"
        "--whole draws whole result screens on a monitor in a wider photo (default 1600x1200); their\n"
        "labels end with the column's corners in the photo (x, y from the top row; top-left first).\n");
    return 2;
}

}  // namespace

// Works in three stages: read the options and check the fonts, let a pool of threads render and
// save the photos, then write the labels once all threads have finished. The options are not
// changed after parsing, so the workers read them without locks.
int main(int argc, char** argv) {
    std::string out, tier = "mixed", path = "camera", fonts = "train", sizes = "", prefix = "photo";
    // hardware_concurrency may return 0 when the number of cores is unknown, hence the floor of
    // one thread.
    long count = 0, threads = std::max(1u, std::thread::hardware_concurrency());
    unsigned long long seed = 1;
    bool whole = false;
    double proportional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The one option without a value, so it is handled before the check that a value follows;
        // otherwise a trailing --whole would be refused.
        if (a == "--whole") {
            whole = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        // Advancing i here consumes the value, so the loop's own step moves on to the next option
        // name.
        const std::string v = argv[++i];
        if (a == "--out")
            out = v;
        else if (a == "--count")
            count = std::stol(v);
        else if (a == "--seed")
            seed = std::stoull(v);
        else if (a == "--tier")
            tier = v;
        else if (a == "--path")
            path = v;
        else if (a == "--fonts")
            fonts = v;
        else if (a == "--sizes")
            sizes = v;
        else if (a == "--prefix")
            prefix = v;
        else if (a == "--threads")
            threads = std::stol(v);
        else if (a == "--proportional")
            proportional = std::stod(v);
        else
            return Usage();
    }
    // Count starts at 0, so this also catches a command line that leaves out --count.
    if (out.empty() || count <= 0) return Usage();
    std::vector<std::pair<int, int>> sizeList;
    // Walks the list by character position. For "1280x720,768x1024" the first entry spans 0 to 8,
    // the second starts at 9 and ends at the text's length, 17, and start then becomes 18 and ends
    // the loop. An entry that does not parse or has a side of zero or less is dropped; if none is
    // left, the default sizes below apply.
    for (size_t start = 0; start < sizes.size();) {
        size_t end = sizes.find(',', start);
        if (end == std::string::npos) end = sizes.size();
        int w = 0, h = 0;
        if (std::sscanf(sizes.substr(start, end - start).c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            sizeList.emplace_back(w, h);
        start = end + 1;
    }
    const auto& fontList = fonts == "test" ? TEST_FONTS : fonts == "test-web" ? TEST_WEB_FONTS : TRAIN_FONTS;
    // The whole list is checked before anything is drawn, even for a small count, because any
    // photo may draw any entry. Leaving out absent faces instead would shift the indices and give
    // the same seed different photos on different machines.
    for (const std::string& f : fontList) {
        if (!std::filesystem::exists(f)) {
            std::fprintf(stderr,
                         "score-photo-gen: font %s is missing (tools/digit-trainer/install-fonts.sh)\n",
                         f.c_str());
            return 1;
        }
    }
    std::filesystem::create_directories(out);
    // One slot per photo, sized before the threads start. Each worker writes only the slot of the
    // index it claimed, so no lock is needed and the labels come out in photo order however the
    // threads interleave.
    std::vector<std::string> lines(static_cast<size_t>(count));
    std::atomic<long> next{0};
    auto work = [&] {
        // The atomic increment hands each index to exactly one worker. Every worker stops at its
        // first index past the end, so with 3 photos and 2 threads the counter finishes at 5.
        for (long i = next++; i < count; i = next++) {
            // Photo 5 of seed 1 gets 1000008. Neighbouring seeds stay apart for the first 1000003
            // photos; after that, seed 1 would run into the photos of seed 2.
            const uint64_t s = seed * 1000003ULL + static_cast<uint64_t>(i);
            // Choices made here come from a generator apart from the one the renderer starts with
            // spec.seed, so the two do not repeat each other's draws. The order of the draws is
            // part of the result: one added in between changes all the later choices. Tier, path
            // and size draw only when they have to choose, so fixing --tier can also change the
            // font a photo gets.
            Rng pick(s ^ 0xABCDEFULL);
            PhotoSpec spec;
            spec.seed = s;
            spec.proportionalFigures = proportional;
            // The tier is kept as text for the label line, while the renderer gets the enum. The
            // draw happens only for "mixed".
            const std::string t =
                tier == "mixed" ? std::vector<std::string>{"clean", "typical", "hard"}[pick.Int(0, 2)] : tier;
            spec.tier = t == "clean" ? Tier::Clean : t == "typical" ? Tier::Typical : Tier::Hard;
            const std::string p = path == "mixed" ? (pick.Chance(0.5) ? "camera" : "gallery") : path;
            spec.path = p == "gallery" ? CapturePath::Gallery : CapturePath::Camera;
            // Sizes given by the user win, then the whole-screen default, then the default of the
            // capture path. The later adjustments apply to whichever was chosen.
            if (!sizeList.empty()) {
                auto [w, h] =
                    sizeList[static_cast<size_t>(pick.Int(0, static_cast<int>(sizeList.size()) - 1))];
                spec.width = w;
                spec.height = h;
            } else if (whole) {
                spec.width = 1600;
                spec.height = 1200;
            } else if (spec.path == CapturePath::Camera) {
                spec.width = 1280;
                spec.height = 720;
            } else {
                spec.width = 768;
                spec.height = 1024;
            }
            // The gallery panel's frame is 3:4 (upright); its cut-out is about as tall as the photo's
            // longer side allows.
            if (!whole && spec.path == CapturePath::Gallery && (spec.width * 4 != spec.height * 3)) {
                // With 1280x720, tall is 1280 * 4 / 5 = 1024 and the width 768. A size already at
                // 3:4, such as the default 768x1024, gives 3072 on both sides of the test and is
                // left alone.
                const int tall = std::max(spec.width, spec.height) * 4 / 5;
                spec.height = tall;
                spec.width = tall * 3 / 4;
            }
            // Camera photos are always wide, because RenderPhoto draws an upright frame with the
            // two sides exchanged and then turns it a quarter. A listed 768x1024 therefore becomes
            // 1024x768 on this path.
            if (spec.path == CapturePath::Camera && spec.width < spec.height)
                std::swap(spec.width, spec.height);
            spec.fontFile = fontList[static_cast<size_t>(pick.Int(0, static_cast<int>(fontList.size()) - 1))];
            spec.labelFontFile =
                LABEL_FONTS[static_cast<size_t>(pick.Int(0, static_cast<int>(LABEL_FONTS.size()) - 1))];
            // This is the last draw from pick, so its being skipped for other photos disturbs no
            // other choice.
            if (whole && spec.path == CapturePath::Gallery && pick.Chance(0.6) && spec.width > spec.height)
                std::swap(spec.width, spec.height);  // a phone held upright
            Photo photo;
            std::string corners;
            // Both renderers end in the same Photo, so saving and labelling below need not know
            // which one ran. Only the whole-screen branch fills corners.
            if (whole) {
                WholeScreenSpec ws;
                ws.seed = spec.seed;
                ws.tier = spec.tier;
                ws.turned = spec.path == CapturePath::Camera;
                ws.width = spec.width;
                ws.height = spec.height;
                ws.fontFile = spec.fontFile;
                ws.labelFontFile = spec.labelFontFile;
                WholeScreenPhoto w = RenderWholeScreen(ws);
                photo.rgb = w.rgb;
                photo.truth = w.truth;
                photo.jpegQuality = w.jpegQuality;
                // Flattens the points into "x,y,x,y,..." with one decimal, in the order the
                // renderer gives them. ReadPhotoLabels accepts the cell only with exactly eight
                // numbers, that is four points.
                for (const auto& c : w.column) {
                    char xy[48];
                    std::snprintf(xy, sizeof xy, "%s%.1f,%.1f", corners.empty() ? "" : ",", c.x, c.y);
                    corners += xy;
                }
            } else {
                photo = RenderPhoto(spec);
            }
            char name[64];
            // Index 7 with the default prefix gives photo00007.jpg. Five digits is a minimum, so
            // larger indices simply get longer names.
            std::snprintf(name, sizeof name, "%s%05ld.jpg", prefix.c_str(), i);
            // A photo that cannot be saved leaves its slot empty, so labels.tsv never names it,
            // and the worker goes on with the next index.
            if (!SaveJpeg(ToPicture(photo.rgb), std::filesystem::path(out) / name, photo.jpegQuality)) {
                std::fprintf(stderr, "score-photo-gen: cannot write %s\n", name);
                continue;
            }
            const auto& v = photo.truth.values;
            // The column order is a contract with ReadPhotoLabels, which reads by position: name,
            // tier, path, font, width and height are fields 0 to 5. The name is wrapped in
            // std::string first because adding a tab to a plain char array would be pointer
            // arithmetic.
            std::string line = std::string(name) + '\t' + t + '\t' + p + '\t' +
                               std::filesystem::path(spec.fontFile).stem().string() + '\t' +
                               std::to_string(spec.width) + '\t' + std::to_string(spec.height);
            // Fields 6 to 12 hold the first seven values. The eighth, the calorie line, appears
            // only among the drawn texts in the next field.
            for (int k = 0; k < 7; ++k) line += '\t' + std::to_string(v[static_cast<size_t>(k)]);
            // These three cells bring the line to 16 fields, the least the reader accepts.
            // Whole-screen photos add the word "whole" and the corners, making 18.
            line += '\t' + Join(photo.truth.texts) + '\t' + Join(photo.truth.dimmedZeros) + '\t' +
                    (photo.truth.rightAligned ? "right" : "left") + (whole ? "\twhole\t" + corners : "") +
                    '\n';
            lines[static_cast<size_t>(i)] = std::move(line);
        }
    };
    std::vector<std::thread> pool;
    // Each worker gets its own FreeType library and faces through the thread-local Fonts instance,
    // so no face is shared between threads.
    for (long k = 0; k < threads; ++k) pool.emplace_back(work);
    // Joining has to come before the labels are written: it makes every slot complete and visible
    // here, and the workers refer to local variables of main.
    for (auto& th : pool) th.join();
    // Appending lets several runs with different prefixes build one set in the same folder.
    // Repeating a run there adds its lines a second time.
    std::ofstream labels(std::filesystem::path(out) / "labels.tsv", std::ios::app);
    for (const auto& line : lines) labels << line;
    return 0;
}
