/*
 * Paints a synthetic result screen flat in its own pixels, then photographs it: the screen is
 * pasted into a bezel, warped onto a room background by one homography, and degraded with blur,
 * glare, moire and noise. The answer key is gathered on the way, with the values first, the
 * dimming counts while the lines are drawn, and the column's corners once the homography is known.
 * Sizes derive from the digit height, so text, margins and camera faults scale together. One
 * generator runs through the layout, the placement and the faults, so adding, removing or moving a
 * draw changes what follows it for the same seed.
 */
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/score-photo-gen/ScreenDrawing.h"
#include "tools/score-photo-gen/ScreenRenderer.h"

namespace steplog::photogen {

namespace {

constexpr double kPi = 3.14159265358979;

// Edges in screen pixels with y growing downwards, so y0 is the top. The comparisons are strict:
// boxes that merely share an edge do not overlap.
struct Box {
    double x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The ink box of `text` drawn at (x, baseline) with its font's own advances.
Box TextBox(FT_Face face, double pixelSize, const std::string& text, double x, double baseline) {
    // The width is an estimate, since every character is counted at the digits' advance plus 5 %.
    // The box ends at the baseline, so anything a glyph draws below it is not covered.
    const GlyphMetrics m = MeasureDigits(face);
    const double h = m.inkHeight * pixelSize;
    return {x, baseline - h, x + static_cast<double>(text.size()) * m.advance * pixelSize * 1.05, baseline};
}

// The first digit is drawn from 1 to 9, so the number never starts with a zero: a count of 2 gives
// 10 to 99. A count of 0 gives an empty string.
std::string Digits(Rng& rng, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + rng.Int(i == 0 ? 1 : 0, 9));
    return s;
}

}  // namespace

WholeScreenPhoto RenderWholeScreen(const WholeScreenSpec& spec) {
    Rng rng(spec.seed);
    const bool hard = spec.tier == Tier::Hard, clean = spec.tier == Tier::Clean;
    // The upright photo.
    const int pw = spec.turned ? spec.height : spec.width;
    // Layout and camera work happen in the upright frame, and the quarter turn comes last. A
    // turned photo stored as 1600 by 1200 is therefore rendered 1200 wide and 1600 high.
    const int ph = spec.turned ? spec.width : spec.height;

    WholeScreenPhoto photo;
    // This call supplies the values and their texts; the alignment and the dimmed zero counts are
    // filled in below, as they are decided.
    photo.truth = DrawValues(rng);
    PhotoTruth& truth = photo.truth;
    truth.rightAligned = rng.Chance(0.6);
    FT_Face face = Fonts::Instance().Face(spec.fontFile);
    FT_Face labelFace =
        Fonts::Instance().Face(spec.labelFontFile.empty() ? spec.fontFile : spec.labelFontFile);
    const GlyphMetrics gm = MeasureDigits(face);

    // The screen (16:9, sometimes 4:3) and the column's share of its height, so that the column
    // takes 5 to 90 % of the photo's height.
    const double aspect = rng.Chance(0.75) ? 16.0 / 9.0 : 4.0 / 3.0;
    double screenH = 0, columnShare = 0, roll = 0;
    // Drawn evenly in the logarithm, so each doubling is equally likely: shares of 5 to 10 % come
    // up as often as 40 to 80 %, and small columns are not rare.
    const double wanted = std::exp(rng.Uniform(std::log(0.05), std::log(0.9)));
    // The wanted share stays fixed while the split between screen and column is redrawn. With 0.4
    // wanted, a column share of 0.5 and a 1200 pixel high photo, the screen is 0.4 / 0.5 * 1200 =
    // 960 high.
    for (int attempt = 0; attempt < 50; ++attempt) {
        columnShare = rng.Uniform(0.3, 0.8);
        screenH = wanted / columnShare * ph;
        // The screen fills 35 % of the photo or more (on its longer side).
        const double fill = std::max(screenH * aspect / pw, screenH / ph);
        if (fill < 0.35) continue;
        break;
    }
    // Very small columns cannot pass the loop, because a share of at least 0.3 makes their screen
    // too small. The screen then gets its minimum size and the column shrinks inside it: 0.05
    // wanted in a 1600 by 1200 photo at 16:9 gives a screen 420 high and a column share of 0.05 *
    // 1200 / 420 = 0.143.
    if (std::max(screenH * aspect / pw, screenH / ph) < 0.35) {
        screenH = std::max(0.35 * ph, 0.35 * pw / aspect);
        columnShare = std::min(0.85, wanted * ph / screenH);
    }
    const int sh = std::max(64, static_cast<int>(screenH)), sw = static_cast<int>(sh * aspect);
    // Radians from here on. The screen itself is painted level; the roll enters when the monitor
    // is placed.
    roll = rng.Uniform(-1, 1) * (clean ? 3.0 : 10.0) * kPi / 180;

    // Column layout on the screen.
    const double pitchRatio = rng.Uniform(1.80, 1.85);
    const double colH = columnShare * sh;
    // Eight lines span seven pitches plus one digit height. A column 680 high at a ratio of 1.8
    // gives digits of 680 / 13.6 = 50 and a pitch of 90, and 7 * 90 + 50 is 680 again.
    const double digitH = colH / (7 * pitchRatio + 1);
    const double cell = rng.Uniform(0.62, 0.85) * digitH;
    const double tracking = rng.Uniform(0.04, 0.22);
    const double colW = 8 * cell;
    const double labelRoom = rng.Chance(0.85) ? 4.5 * digitH : 0.0;
    // When the column and its labels leave no slack, the inner maximum keeps the range from
    // turning round and holds the column within a pixel of its leftmost place.
    const double colLeft = std::max(
        0.0, rng.Uniform(0.03 * sw + labelRoom, std::max(0.03 * sw + labelRoom + 1, 0.95 * sw - colW)));
    const double colTop = rng.Uniform(0.04 * sh, std::max(0.04 * sh + 1, 0.97 * sh - colH));

    cv::Mat screen(sh, sw, CV_32FC3);
    FillBackground(screen, rng, digitH);
    std::vector<Box> taken;
    // The column's ink and its labels.
    const double pixelSize = digitH / gm.inkHeight;
    const double inkCell = cell - tracking * digitH;
    const double embolden = rng.Uniform(0.0, 0.10) * digitH;
    // Horizontal scale that makes a digit's ink, with its emboldening, fill the cell less the
    // tracking gap. For an ink cell of 30, emboldening of 2 and natural ink 35 wide, it is 28 / 35
    // = 0.8. The clamp limits the distortion, so with an extreme font the ink may miss the cell's
    // width.
    const double condense = std::clamp((inkCell - embolden) / (gm.inkWidth * pixelSize), 0.45, 1.15);
    const bool dimThemes = !clean && rng.Chance(0.5);
    // Some themes dim their padding zeros until they are hardly seen, or pad with nothing.
    const double dim = rng.Chance(0.3) ? rng.Uniform(0.0, 0.35) : rng.Uniform(0.35, 0.75);
    const bool perLine = hard && rng.Chance(0.6);
    const cv::Vec3f base = LightColor(rng, rng.Chance(0.5) ? 0.9 : 0.7);
    // The themes' looks: leaning digits, a glow, an outline, a gradient fill, some of them
    // crossed by a darker band that can split the digits' light in two.
    DigitLook look;
    look.slant = rng.Chance(0.3) ? rng.Uniform(-0.1, 0.22) : 0.0;
    look.gradient = !clean && rng.Chance(0.3);
    look.gradientTop = LightColor(rng, 0.5);
    look.gradientBottom = LightColor(rng, 0.5) * static_cast<float>(rng.Uniform(0.45, 1.0));
    if (look.gradient && rng.Chance(0.5)) {
        look.bandAt = rng.Uniform(0.3, 0.7);
        look.bandWidth = rng.Uniform(0.03, 0.12);
        look.bandDepth = static_cast<float>(rng.Uniform(0.4, 0.9));
    }
    look.outline = rng.Chance(0.3);
    look.glow = rng.Chance(0.3);
    // Widths and radii are multiples of the digit height, so a look keeps its proportions at any
    // column size.
    look.outlineWidth = rng.Uniform(0.03, 0.09) * digitH;
    look.glowRadius = rng.Uniform(0.08, 0.3) * digitH;
    look.glowStrength = static_cast<float>(rng.Uniform(0.2, 0.6));
    double inkLeft = 1e9, inkRight = -1e9;
    for (int line = 0; line < 8; ++line) {
        const std::string& text = truth.texts[static_cast<size_t>(line)];
        const cv::Vec3f lineColor = perLine ? LightColor(rng, 0.7) : base;
        std::vector<cv::Vec3f> colors(text.size(), lineColor);
        int dimmed = 0;
        if (dimThemes && line != 6)
            for (size_t i = 0; i + 1 < text.size() && text[i] == '0'; ++i, ++dimmed)
                colors[i] = lineColor * static_cast<float>(dim);
        truth.dimmedZeros[static_cast<size_t>(line)] = dimmed;
        // Shorter texts are shifted by whole cells to line up on the right: seven characters start
        // in cell 1. A text longer than eight would start left of the column.
        const int firstPos = truth.rightAligned ? 8 - static_cast<int>(text.size()) : 0;
        const double baseline = colTop + digitH + line * pitchRatio * digitH;
        const double textX = colLeft + firstPos * cell;
        inkLeft = std::min(inkLeft, textX);
        inkRight = std::max(inkRight, textX + static_cast<double>(text.size()) * cell);
        DrawLookedText(screen, face, pixelSize, condense, embolden, text, textX, baseline, cell, colors,
                       lineColor, digitH, look);
        if (labelRoom > 0) {
            const GlyphMetrics lm = MeasureDigits(labelFace);
            const double labelPixel = rng.Uniform(0.4, 0.62) * digitH / lm.inkHeight;
            // An estimated width with a tenth to spare. The label's start is backed up by it from
            // the right end, so labels of different lengths finish near the column instead of
            // running into it.
            const double labelW = std::strlen(LABELS[line]) * lm.advance * labelPixel * 1.1;
            const double labelRight = colLeft + firstPos * cell * 0 - rng.Uniform(0.4, 1.0) * digitH;
            DrawText(screen, labelFace, labelPixel, 1.0, 0.0, LABELS[line], labelRight - labelW, baseline, 0,
                     {LightColor(rng, 0.4) * static_cast<float>(rng.Uniform(0.6, 1.0))});
        }
    }
    // Spans the widest line's cells rather than all eight, so the reported corners hug the text
    // when no line is full length.
    const Box column{inkLeft, colTop, inkRight, colTop + colH};
    // Reserves the column with its label room and a margin before anything else is placed, which
    // is what keeps the unforced texts below off the digits.
    taken.push_back({column.x0 - labelRoom - 0.5 * digitH, column.y0 - 0.6 * digitH, column.x1 + 0.5 * digitH,
                     column.y1 + 0.6 * digitH});

    // The other numbers of a result screen, in the digits' face or the labels'.
    auto place = [&](const std::string& text, double height, FT_Face f, double x, double baseline,
                     cv::Vec3f color, bool force) {
        const GlyphMetrics m = MeasureDigits(f);
        const double px = height / m.inkHeight;
        const Box b = TextBox(f, px, text, x, baseline);
        // Unforced text is refused if it leaves the screen or meets a reserved box. Forced text
        // skips both tests, but its box is still recorded, so later texts avoid it.
        if (!force) {
            if (b.x0 < 0 || b.y0 < 0 || b.x1 > sw || b.y1 > sh) return false;
            for (const Box& t : taken)
                if (t.Overlaps(b)) return false;
        }
        taken.push_back(b);
        DrawText(screen, f, px, 1.0, height * 0.04, text, x, baseline, 0, {color});
        return true;
    };
    const double scoreBaseline = colTop + digitH + 6 * pitchRatio * digitH;
    // A best score right beside the score, close to it in size and value.
    if (rng.Chance(0.6)) {
        // The clamp keeps the result from going negative and within seven digits: a score of 30000
        // with a draw of -50000 becomes 0.
        const int best = std::clamp(truth.values[6] + rng.Int(-50000, 50000), 0, 9999999);
        place(std::to_string(best), digitH * rng.Uniform(0.7, 1.0), face,
              inkRight + rng.Uniform(1.0, 2.5) * digitH, scoreBaseline, LightColor(rng, 0.6), true);
    }
    // A rival's difference beside another line.
    if (rng.Chance(0.5)) {
        const int line = rng.Int(0, 7);
        // Gets a single try and is simply left out if it meets the best score or the screen's
        // edge.
        place((rng.Chance(0.5) ? "+" : "-") + Digits(rng, rng.Int(2, 6)), digitH * rng.Uniform(0.5, 0.9),
              face, inkRight + rng.Uniform(1.0, 3.0) * digitH, colTop + digitH + line * pitchRatio * digitH,
              LightColor(rng, 0.5), false);
    }
    // Title, stage, level, BPM, clear rate, player level, date and time, anywhere free.
    const std::string others[] = {"STAGE 0" + std::to_string(rng.Int(1, 9)),
                                  "LV." + std::to_string(rng.Int(1, 99)),
                                  "BPM " + std::to_string(rng.Int(80, 220)),
                                  std::to_string(rng.Int(50, 99)) + "." + Digits(rng, 2) + "%",
                                  "D" + std::to_string(rng.Int(5, 28)),
                                  "2027.0" + std::to_string(rng.Int(1, 9)) + ".1" +
                                      std::to_string(rng.Int(0, 9)) + " 1" + std::to_string(rng.Int(0, 9)) +
                                      ":" + Digits(rng, 2),
                                  "TRACK " + std::to_string(rng.Int(1, 40)),
                                  std::to_string(rng.Int(100000, 999999))};
    for (const std::string& text : others) {
        const double h = digitH * rng.Uniform(0.5, 1.4);
        // The height is fixed per text, while each try draws a new spot, face and colour. After
        // eight refusals the text is left out, so a crowded screen shows fewer of them.
        for (int tries = 0; tries < 8; ++tries)
            if (place(text, h, rng.Chance(0.5) ? face : labelFace, rng.Uniform(0, sw * 0.9),
                      rng.Uniform(h, sh), LightColor(rng, 0.5) * static_cast<float>(rng.Uniform(0.7, 1.0)),
                      false))
                break;
    }
    // The grade letter, large.
    {
        const char* grades[] = {"SSS", "SS", "S", "A", "B", "C", "D", "F"};
        const std::string g = grades[rng.Int(0, 7)];
        const double h = digitH * rng.Uniform(2.0, 5.0);
        for (int tries = 0; tries < 8; ++tries)
            if (place(g, h, face, rng.Uniform(inkRight + digitH, sw * 0.95), rng.Uniform(h, sh),
                      LightColor(rng, 0.3), false))
                break;
    }

    // The monitor: the screen inside a dark bezel with a lit rim, on a room background.
    const int bezel = std::max(4, static_cast<int>(sh * rng.Uniform(0.03, 0.08)));
    cv::Mat monitor(sh + 2 * bezel, sw + 2 * bezel, CV_32FC3, cv::Scalar::all(rng.Uniform(0.02, 0.12)));
    // From here the screen's pixels sit one bezel further right and down, so column coordinates
    // need the bezel added before they are used on the monitor.
    screen.copyTo(monitor(cv::Rect(bezel, bezel, sw, sh)));
    const cv::Vec3f rim = LightColor(rng, 0.3) * static_cast<float>(rng.Uniform(0.4, 1.0));
    const int rimWidth = std::max(1, bezel / 6);
    // The rectangle runs along the middle of the bezel: with a bezel of 40 it starts at 20 and
    // ends 20 short of the monitor's far edge.
    cv::rectangle(monitor, cv::Rect(bezel / 2, bezel / 2, sw + bezel, sh + bezel),
                  cv::Scalar(rim[0], rim[1], rim[2]), rimWidth);

    cv::Mat room(ph, pw, CV_32FC3);
    {
        // A separate generator paints the room's texture, so however many numbers that takes, the
        // main sequence is not moved.
        Rng roomRng(spec.seed ^ 0x5151ULL);
        FillBackground(room, roomRng, ph / 10.0);
        room = room * rng.Uniform(1.0, 2.5) + cv::Scalar::all(rng.Uniform(0.0, 0.2));
    }
    // Where the monitor stands in the photo: the screen's middle placed so that the column
    // stays inside, rolled about it, with a little perspective.
    const double persp = clean ? 0.0 : hard ? rng.Uniform(0.01, 0.04) : rng.Uniform(0.0, 0.015);
    const double cosR = std::cos(roll), sinR = std::sin(roll);
    cv::Mat H;
    std::vector<cv::Point2f> colCorners;
    // The column's middle and half extents about the monitor's middle once rolled: the monitor's
    // middle is drawn so that the column's middle falls where the whole column fits.
    const double mcx = (column.x0 + column.x1) * 0.5 + bezel - monitor.cols * 0.5;
    const double mcy = (column.y0 + column.y1) * 0.5 + bezel - monitor.rows * 0.5;
    const double colOffX = mcx * cosR - mcy * sinR, colOffY = mcx * sinR + mcy * cosR;
    // Half the upright bounding box of the rolled column. At 280 by 680 and 10 degrees the half
    // width is about 197 instead of 140, because the tall side leans into it.
    const double halfW = 0.5 * (std::fabs((column.x1 - column.x0) * cosR) + std::fabs(colH * sinR));
    const double halfH = 0.5 * (std::fabs((column.x1 - column.x0) * sinR) + std::fabs(colH * cosR));
    auto within = [&](double half, double size) {
        // Leaves room for the margin tested below and for the perspective shift. If the column is
        // too large for any range, it is centred instead.
        const double lo = half + 1.5 * digitH + persp * sw, hi = size - lo;
        return lo < hi ? rng.Uniform(lo, hi) : size * 0.5;
    };
    for (int attempt = 0; attempt < 60; ++attempt) {
        // The draw places the column's middle; subtracting its rolled offset turns that into the
        // place of the monitor's middle, about which the corners are rotated.
        const double cx = within(halfW, pw) - colOffX, cy = within(halfH, ph) - colOffY;
        std::vector<cv::Point2f> src{{0, 0},
                                     {static_cast<float>(monitor.cols), 0},
                                     {static_cast<float>(monitor.cols), static_cast<float>(monitor.rows)},
                                     {0, static_cast<float>(monitor.rows)}};
        std::vector<cv::Point2f> dst;
        for (const auto& p : src) {
            const double x = p.x - monitor.cols * 0.5, y = p.y - monitor.rows * 0.5;
            dst.emplace_back(static_cast<float>(x * cosR - y * sinR + cx + rng.Uniform(-1, 1) * persp * sw),
                             static_cast<float>(x * sinR + y * cosR + cy + rng.Uniform(-1, 1) * persp * sh));
        }
        // The same matrix maps the column's corners and later warps the pixels. Keep it that way,
        // or the reported corners drift from the drawn digits.
        H = cv::getPerspectiveTransform(src, dst);
        const std::vector<cv::Point2f> c{
            {static_cast<float>(column.x0 + bezel), static_cast<float>(column.y0 + bezel)},
            {static_cast<float>(column.x1 + bezel), static_cast<float>(column.y0 + bezel)},
            {static_cast<float>(column.x1 + bezel), static_cast<float>(column.y1 + bezel)},
            {static_cast<float>(column.x0 + bezel), static_cast<float>(column.y1 + bezel)}};
        cv::perspectiveTransform(c, colCorners, H);
        // The column and a margin of a line around it inside the photo.
        const float m = static_cast<float>(digitH);
        // If no attempt passes, the last placement stands and the margin is not guaranteed. A
        // column 1080 high in a 1200 high photo has digits of about 79 and can leave only 60 above
        // and below.
        bool inside = true;
        for (const auto& p : colCorners)
            inside = inside && p.x > m && p.y > m && p.x < pw - m && p.y < ph - m;
        if (inside) break;
    }
    cv::Mat img = room.clone();
    // The transparent border mode leaves pixels outside the monitor untouched, so the image must
    // already hold the room.
    cv::warpPerspective(monitor, img, H, img.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);

    // Camera faults.
    const double px = digitH;
    const double sigma = clean  ? rng.Uniform(0.0, 0.02) * px
                         : hard ? rng.Uniform(0.02, 0.06) * px
                                : rng.Uniform(0.015, 0.05) * px;
    // Sigma follows the digit height, and below 0.3 pixels the blur is skipped. The zero size lets
    // OpenCV choose the kernel from sigma.
    if (sigma > 0.3) cv::GaussianBlur(img, img, cv::Size(0, 0), sigma);
    if (hard && rng.Chance(0.5)) MotionBlur(img, rng.Uniform(0.03, 0.08) * px, rng.Uniform(0, kPi));
    const double glare = clean ? 0.0 : rng.Uniform(0.0, hard ? 0.35 : 0.2);
    // At a distance of gr from its centre the glare has fallen to about 37 % of its peak.
    const double gx = rng.Uniform(0, pw), gy = rng.Uniform(0, ph), gr = rng.Uniform(0.15, 0.5) * ph;
    const bool moire = hard ? rng.Chance(0.6) : !clean && rng.Chance(0.2);
    const double mAmp = hard ? rng.Uniform(0.04, 0.1) : rng.Uniform(0.02, 0.05);
    const double mPeriod = rng.Uniform(0.25, 0.8) * px, mAngle = rng.Uniform(0, kPi);
    // Drawn in 8-bit steps and divided by 255, because the image is still in floats where 1.0 is
    // full brightness.
    const double noiseSigma = (clean  ? rng.Uniform(0.5, 2)
                               : hard ? rng.Uniform(4, 10)
                                      : rng.Uniform(2, 6)) /
                              255.0;
    cv::Mat out(img.size(), CV_8UC3);
    // Cycles per pixel along x and y, so the stripes repeat every mPeriod pixels in the direction
    // of mAngle. At angle 0 and period 20, ma is 0.05 and x = 20 completes one wave.
    const double ma = std::cos(mAngle) / mPeriod, mb = std::sin(mAngle) / mPeriod;
    for (int y = 0; y < img.rows; ++y) {
        const auto* row = img.ptr<cv::Vec3f>(y);
        auto* dst = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < img.cols; ++x) {
            // The order matters: moire scales the glare as well, and noise is added last,
            // separately for each channel. Clamping comes before the cast, since converting an
            // out-of-range float to a byte is undefined. A value of 0.5 without noise gives 127.5
            // + 0.5 = 128.
            cv::Vec3f v = row[x];
            if (glare > 0) {
                const float g = static_cast<float>(
                    glare * std::exp(-((x - gx) * (x - gx) + (y - gy) * (y - gy)) / (gr * gr)));
                v += cv::Vec3f(g, g, g);
            }
            if (moire) v *= static_cast<float>(1.0 + mAmp * std::sin((x * ma + y * mb) * 2 * kPi));
            for (int k = 0; k < 3; ++k)
                dst[x][k] = static_cast<uint8_t>(
                    std::clamp((v[k] + noiseSigma * rng.Normal()) * 255.0 + 0.5, 0.0, 255.0));
        }
    }
    for (size_t k = 0; k < 4; ++k) photo.column[k] = colCorners[k];
    if (spec.turned) {
        // Upright (X, Y) lands at (Y, pw - 1 - X) in the picture turned a quarter counter-clockwise.
        cv::rotate(out, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        // The corners turn with the pixels but keep their order: the first is still the upright
        // column's top-left, now at the lower left of the stored picture.
        for (auto& p : photo.column) p = cv::Point2f(p.y, static_cast<float>(pw) - p.x);
    }
    photo.rgb = out;
    // The share as laid out, before roll and perspective: 0.5 of a screen 960 high in a photo 1200
    // high is 0.4.
    photo.columnShare = colH / sh * screenH / ph;
    // Only recorded here; the returned pixels have not been through JPEG.
    photo.jpegQuality = clean ? rng.Int(85, 95) : hard ? rng.Int(55, 75) : rng.Int(70, 88);
    return photo;
}

}  // namespace steplog::photogen
