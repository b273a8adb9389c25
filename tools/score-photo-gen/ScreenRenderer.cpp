#include "tools/score-photo-gen/ScreenRenderer.h"

#include "tools/score-photo-gen/ScreenDrawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace steplog::photogen {

// Box-Muller transform: two uniform draws give one normal value with mean 0 and deviation 1.
// Uniform() can return 0, whose logarithm is infinite; the floor of 1e-12 limits the result to
// about 7.4 in size.
double Rng::Normal() {
    const double u1 = std::max(Uniform(), 1e-12), u2 = Uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

const char* TierName(Tier tier) {
    switch (tier) {
        case Tier::Clean:
            return "clean";
        case Tier::Typical:
            return "typical";
        case Tier::Hard:
            return "hard";
    }
    // Reached only by a value outside the enumerators, since the switch returns for all three
    // tiers.
    return "clean";
}

namespace {

constexpr int LINE_POSITIONS[8] = {4, 3, 3, 3, 3, 4, 8, 7};

}  // namespace

const char* LABELS[8] = {"PERFECT", "GREAT", "GOOD", "BAD", "MISS", "MAX COMBO", "SCORE", "CALORIE"};

// --- Fonts

GlyphMetrics MeasureDigits(FT_Face face) {
    FT_Set_Transform(face, nullptr, nullptr);
    FT_Set_Pixel_Sizes(face, 0, 200);
    FT_Load_Char(face, '0', FT_LOAD_RENDER);
    // FreeType gives the advance in 1/64 pixel, the bitmap's rows and width in whole pixels.
    return {face->glyph->bitmap.rows / 200.0, face->glyph->bitmap.width / 200.0,
            (face->glyph->advance.x / 64.0) / 200.0};
}

// Draws `text` with its first cell's left edge at x and its baseline at y; each character's ink
// sits centred in a cell `cell` pixels wide (cell <= 0: the font's own advances). The glyphs are
// condensed horizontally by `condense` and their strokes thickened by `embolden` pixels, as the
// arcade's narrow bold digits are. `colors` gives one colour per character.
void DrawText(cv::Mat& canvas, FT_Face face, double pixelSize, double condense, double embolden,
              const std::string& text, double x, double y, double cell, const std::vector<cv::Vec3f>& colors,
              double slant, const std::vector<double>& shifts, double spacing) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(4.0, std::round(pixelSize))));
    FT_Matrix m{static_cast<FT_Fixed>(condense * 65536.0), static_cast<FT_Fixed>(slant * 65536.0), 0, 65536};
    FT_Vector delta{0, 0};
    double pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        // A character's own shift within its cell: the uneven spacing of some faces and screens.
        const double shift = i < shifts.size() ? shifts[i] : 0.0;
        pen += shift;
        const double fracX = pen - std::floor(pen);
        delta.x = static_cast<FT_Pos>(fracX * 64.0);
        FT_Set_Transform(face, &m, &delta);
        if (FT_Load_Char(face, static_cast<FT_ULong>(static_cast<unsigned char>(text[i])),
                         FT_LOAD_NO_BITMAP) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        if (g->format == FT_GLYPH_FORMAT_OUTLINE && embolden > 0)
            FT_Outline_EmboldenXY(&g->outline, static_cast<FT_Pos>(embolden * 64.0),
                                  static_cast<FT_Pos>(embolden * 0.3 * 64.0));
        if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0) continue;
        const double adv = g->advance.x / 64.0;
        const int ox = cell > 0 ? static_cast<int>(std::floor(pen + (cell - g->bitmap.width) * 0.5))
                                : static_cast<int>(std::floor(pen)) + g->bitmap_left;
        const int oy = static_cast<int>(std::round(y)) - g->bitmap_top;
        const cv::Vec3f c = colors[std::min(i, colors.size() - 1)];
        for (unsigned r = 0; r < g->bitmap.rows; ++r) {
            const int yy = oy + static_cast<int>(r);
            if (yy < 0 || yy >= canvas.rows) continue;
            auto* row = canvas.ptr<cv::Vec3f>(yy);
            const unsigned char* src = g->bitmap.buffer + static_cast<long>(r) * g->bitmap.pitch;
            for (unsigned q = 0; q < g->bitmap.width; ++q) {
                const int xx = ox + static_cast<int>(q);
                if (xx < 0 || xx >= canvas.cols) continue;
                const float a = src[q] / 255.0f;
                row[xx] = row[xx] * (1.0f - a) + c * a;
            }
        }
        pen += (cell > 0 ? cell : adv + spacing) - shift;
    }
    FT_Set_Transform(face, nullptr, nullptr);
}

double TextAdvance(FT_Face face, double pixelSize, double condense, double slant, const std::string& text,
                   double spacing) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(4.0, std::round(pixelSize))));
    FT_Matrix m{static_cast<FT_Fixed>(condense * 65536.0), static_cast<FT_Fixed>(slant * 65536.0), 0, 65536};
    FT_Set_Transform(face, &m, nullptr);
    double width = 0;
    for (const char c : text) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(static_cast<unsigned char>(c)), FT_LOAD_NO_BITMAP) != 0)
            continue;
        width += face->glyph->advance.x / 64.0 + spacing;
    }
    FT_Set_Transform(face, nullptr, nullptr);
    return width;
}

// The coverage of `text` (as DrawText draws it) in the rows [top, top + rows) of a canvas `cols`
// wide, for the outline and the glow some themes draw around their digits.
cv::Mat TextCoverage(int cols, int top, int rows, FT_Face face, double pixelSize, double condense,
                     double embolden, const std::string& text, double x, double y, double cell, double slant,
                     const std::vector<double>& shifts, double spacing) {
    cv::Mat layer(rows, cols, CV_32FC3, cv::Scalar(0, 0, 0));
    DrawText(layer, face, pixelSize, condense, embolden, text, x, y - top, cell, {cv::Vec3f(1, 1, 1)}, slant,
             shifts, spacing);
    cv::Mat coverage;
    cv::extractChannel(layer, coverage, 0);
    return coverage;
}

// `text` drawn in its colours with the theme's look: the glow and the outline around it first,
// then the digits, then their gradient fill (with its darker band, when the look has one).
void DrawLookedText(cv::Mat& canvas, FT_Face face, double pixelSize, double condense, double embolden,
                    const std::string& text, double textX, double baseline, double cell,
                    const std::vector<cv::Vec3f>& colors, cv::Vec3f lineColor, double digitH,
                    const DigitLook& look, const std::vector<double>& shifts, double spacing) {
    const double slant = look.slant;
    if (look.outline || look.glow) {
        const int top = std::max(0, static_cast<int>(baseline - 1.6 * digitH));
        const int bottom = std::min(canvas.rows, static_cast<int>(baseline + 0.8 * digitH));
        if (bottom > top) {
            cv::Mat band = canvas.rowRange(top, bottom);
            const cv::Mat coverage =
                TextCoverage(canvas.cols, top, bottom - top, face, pixelSize, condense, embolden, text, textX,
                             baseline, cell, slant, shifts, spacing);
            if (look.glow) {
                cv::Mat halo;
                cv::GaussianBlur(coverage, halo, cv::Size(0, 0), look.glowRadius);
                for (int yy = 0; yy < band.rows; ++yy) {
                    auto* row = band.ptr<cv::Vec3f>(yy);
                    const float* h = halo.ptr<float>(yy);
                    for (int xx = 0; xx < band.cols; ++xx) row[xx] += lineColor * (look.glowStrength * h[xx]);
                }
            }
            if (look.outline) {
                cv::Mat ring;
                const int r = std::max(1, static_cast<int>(std::lround(look.outlineWidth)));
                cv::dilate(coverage, ring,
                           cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1)));
                for (int yy = 0; yy < band.rows; ++yy) {
                    auto* row = band.ptr<cv::Vec3f>(yy);
                    const float* o = ring.ptr<float>(yy);
                    for (int xx = 0; xx < band.cols; ++xx) row[xx] *= 1.0f - 0.9f * o[xx];
                }
            }
        }
    }
    DrawText(canvas, face, pixelSize, condense, embolden, text, textX, baseline, cell, colors, slant, shifts,
             spacing);
    if (look.gradient) {
        const int top = std::max(0, static_cast<int>(baseline - 1.2 * digitH));
        const int bottom = std::min(canvas.rows, static_cast<int>(baseline + 0.3 * digitH));
        if (bottom > top) {
            cv::Mat band = canvas.rowRange(top, bottom);
            const cv::Mat coverage =
                TextCoverage(canvas.cols, top, bottom - top, face, pixelSize, condense, embolden, text, textX,
                             baseline, cell, slant, shifts, spacing);
            for (int yy = 0; yy < band.rows; ++yy) {
                const double at = (top + yy - (baseline - digitH)) / digitH;
                const float t = static_cast<float>(std::clamp(at, 0.0, 1.0));
                cv::Vec3f g = look.gradientTop * (1.0f - t) + look.gradientBottom * t;
                if (look.bandWidth > 0 && std::fabs(at - look.bandAt) < look.bandWidth * 0.5)
                    g *= 1.0f - look.bandDepth;
                auto* row = band.ptr<cv::Vec3f>(yy);
                const float* c = coverage.ptr<float>(yy);
                for (int xx = 0; xx < band.cols; ++xx)
                    for (int k = 0; k < 3; ++k) row[xx][k] *= 1.0f - c[xx] + c[xx] * g[k];
            }
        }
    }
}

// --- Values

PhotoTruth DrawValues(Rng& rng) {
    PhotoTruth t;
    auto skewed = [&](int maxValue) {
        const double u = rng.Uniform();
        return static_cast<int>(std::floor(std::pow(u, rng.Chance(0.5) ? 1.0 : 2.0) * (maxValue + 1)));
    };
    const int perfects = std::min(1500, skewed(1500));
    const int greats = skewed(300), goods = skewed(80), bads = skewed(40), misses = skewed(60);
    // As on a real screen: perfects, greats and goods keep a combo going and a bad or a miss ends
    // it, so the longest combo is at most their sum, all of it without a break, and at least the
    // longest of the runs that the breaks leave.
    const int run = perfects + greats + goods, breaks = bads + misses;
    const int shortest = breaks == 0 ? run : (run + breaks) / (breaks + 1);
    const int maxCombo =
        std::min(9999, shortest + static_cast<int>(std::floor(rng.Uniform() * (run - shortest + 1))));
    int score;
    const double u = rng.Uniform();
    if (u < 0.12)
        score = rng.Int(1000000, 9999999);
    else if (u < 0.18)
        score = rng.Int(0, 99999);
    else
        score = rng.Int(100000, 1000000);
    const int calories = rng.Int(0, 99999);
    t.values = {perfects, greats, goods, bads, misses, maxCombo, score, calories};
    for (int i = 0; i < 8; ++i) {
        std::string s = std::to_string(t.values[static_cast<size_t>(i)]);
        if (i != 6)
            s = std::string(static_cast<size_t>(std::max(0, LINE_POSITIONS[i] - static_cast<int>(s.size()))),
                            '0') +
                s;
        t.texts[static_cast<size_t>(i)] = s;
    }
    return t;
}

// Scaling by the largest channel sets the brightness to full and keeps the hue: (0.6, 0.8, 0.4)
// becomes (0.75, 1, 0.5). A higher minChannel gives a paler tint. It must be above 0 to rule out a
// division by zero.
cv::Vec3f LightColor(Rng& rng, double minChannel) {
    cv::Vec3f c;
    for (int k = 0; k < 3; ++k) c[k] = static_cast<float>(rng.Uniform(minChannel, 1.0));
    const float top = std::max({c[0], c[1], c[2]});
    return c * (1.0f / top);  // the brightest channel at full
}

// A saturated colour: one channel at full, one of the others up to full, the third low (a blue,
// red, green, yellow, magenta or cyan line).
cv::Vec3f SaturatedColor(Rng& rng) {
    cv::Vec3f c;
    const int top = rng.Int(0, 2), second = (top + rng.Int(1, 2)) % 3;
    for (int k = 0; k < 3; ++k) c[k] = static_cast<float>(rng.Uniform(0.0, 0.3));
    c[top] = 1.0f;
    c[second] = static_cast<float>(rng.Chance(0.5) ? rng.Uniform(0.0, 0.3) : rng.Uniform(0.6, 1.0));
    return c;
}

// --- Background

void FillBackground(cv::Mat& canvas, Rng& rng, double digitHeight) {
    const cv::Vec3f a(static_cast<float>(rng.Uniform(0.0, 0.14)), static_cast<float>(rng.Uniform(0.0, 0.14)),
                      static_cast<float>(rng.Uniform(0.02, 0.2)));
    const cv::Vec3f b(static_cast<float>(rng.Uniform(0.0, 0.14)), static_cast<float>(rng.Uniform(0.0, 0.14)),
                      static_cast<float>(rng.Uniform(0.0, 0.16)));
    const double angle = rng.Uniform(0, 6.283185307179586);
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double diag = std::hypot(canvas.cols, canvas.rows);
    for (int y = 0; y < canvas.rows; ++y) {
        auto* row = canvas.ptr<cv::Vec3f>(y);
        for (int x = 0; x < canvas.cols; ++x) {
            // Position along the gradient's direction, measured from the centre. Dividing by the
            // diagonal keeps it within 0 to 1 at any angle, so the mix stays between the two
            // colours.
            const double t = 0.5 + ((x - canvas.cols * 0.5) * ca + (y - canvas.rows * 0.5) * sa) / diag;
            row[x] = a * static_cast<float>(1 - t) + b * static_cast<float>(t);
        }
    }
    // Texture: blurred noise at a few scales, sometimes a stripe or grid pattern.
    const int small = std::max(8, canvas.cols / 16);
    // A coarse grid that cubic enlargement turns into soft clouds. It has a sixteenth of the
    // canvas width and the same proportions: 720 x 1280 gives 45 x 80. The minimum of 8 keeps tiny
    // canvases usable.
    cv::Mat noise(std::max(8, canvas.rows * small / std::max(1, canvas.cols)), small, CV_32FC1);
    for (int y = 0; y < noise.rows; ++y)
        for (int x = 0; x < noise.cols; ++x) noise.at<float>(y, x) = static_cast<float>(rng.Uniform(-1, 1));
    cv::Mat big;
    cv::resize(noise, big, canvas.size(), 0, 0, cv::INTER_CUBIC);
    const float amp = static_cast<float>(rng.Uniform(0.01, 0.06));
    const bool stripes = rng.Chance(0.4);
    // Drawn whether or not there are stripes, so that the stripe choice alone does not move the
    // later random numbers.
    const double period = rng.Uniform(0.3, 1.5) * digitHeight, sAngle = rng.Uniform(0, 3.14159);
    const float sAmp = static_cast<float>(rng.Uniform(0.01, 0.05));
    for (int y = 0; y < canvas.rows; ++y) {
        auto* row = canvas.ptr<cv::Vec3f>(y);
        const float* n = big.ptr<float>(y);
        for (int x = 0; x < canvas.cols; ++x) {
            float v = amp * n[x];
            if (stripes)
                v += sAmp * static_cast<float>(
                                std::sin((x * std::cos(sAngle) + y * std::sin(sAngle)) / period * 6.283));
            // The same amount goes into all three channels, so the texture changes brightness and
            // not hue. Dark spots may fall slightly below 0 here; the final conversion clamps
            // them.
            row[x] += cv::Vec3f(v, v, v);
        }
    }
}

// --- Camera faults

void MotionBlur(cv::Mat& img, double length, double angle) {
    // Setting the lowest bit makes the size odd, so that the kernel has a centre pixel: a length
    // of 6 gives 7, and 4.2 gives 5.
    const int k = std::max(3, static_cast<int>(std::ceil(length)) | 1);
    cv::Mat kernel = cv::Mat::zeros(k, k, CV_32F);
    const double c = std::cos(angle), s = std::sin(angle);
    // Four samples per kernel pixel leave no gaps in the line. The middle sample has t = 0 and
    // falls on the centre, so the sum used as the divisor below is never zero.
    const int steps = k * 4;
    for (int i = 0; i <= steps; ++i) {
        const double t = (static_cast<double>(i) / steps - 0.5) * length;
        const int x = static_cast<int>(std::lround(k / 2 + t * c)),
                  y = static_cast<int>(std::lround(k / 2 + t * s));
        if (x >= 0 && y >= 0 && x < k && y < k) kernel.at<float>(y, x) += 1.0f;
    }
    // Weights that add up to 1 keep the picture's overall brightness.
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(img, img, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT);
}

Photo RenderPhoto(const PhotoSpec& spec) {
    Rng rng(spec.seed);
    const bool hard = spec.tier == Tier::Hard, typical = spec.tier == Tier::Typical,
               clean = spec.tier == Tier::Clean;
    // The upright frame the recognizer sees after turning: portrait for the camera path.
    const int cw = spec.path == CapturePath::Camera ? spec.height : spec.width;
    const int ch = spec.path == CapturePath::Camera ? spec.width : spec.height;
    const double stripH = std::round(ch * 0.9), stripW = std::floor(stripH * 3 / 7);
    const double stripX = (cw - stripW) * 0.5, stripY = (ch - stripH) * 0.5;

    Photo photo;
    photo.truth = DrawValues(rng);
    PhotoTruth& truth = photo.truth;
    truth.rightAligned = rng.Chance(0.6);
    FT_Face face = Fonts::Instance().Face(spec.fontFile);
    FT_Face labelFace =
        Fonts::Instance().Face(spec.labelFontFile.empty() ? spec.fontFile : spec.labelFontFile);
    const GlyphMetrics gm = MeasureDigits(face);

    // Layout in the upright frame; retried until the column, turned and warped, stays in the strip.
    double fill, pitchRatio, digitH, cell, colLeft, colTop, tracking;
    cv::Mat H;
    for (int attempt = 0;; ++attempt) {
        fill = hard ? rng.Uniform(0.78, 0.93) : rng.Uniform(0.80, 0.92);
        pitchRatio = rng.Uniform(1.80, 1.85);
        const double colH = fill * stripH;
        digitH = colH / (7 * pitchRatio + 1);
        tracking = rng.Uniform(0.04, 0.22);
        // A quarter of the faces are set narrow (condensed figures).
        cell = (rng.Chance(0.25) ? rng.Uniform(0.48, 0.62) : rng.Uniform(0.62, 0.85)) * digitH;
        // The framed strip holds the seven positions that a number can fill; the score line's
        // eighth position, always empty below ten million, may fall outside it.
        const double colW = 7 * cell;
        const double freeW = stripW - colW;
        colLeft = stripX + freeW * rng.Uniform(0.2, 0.8) - (truth.rightAligned ? cell : 0.0);
        colTop = stripY + (stripH - colH) * rng.Uniform(0.25, 0.75);
        // Perspective and rotation about the frame's centre.
        const double rot = (clean ? 0.0 : rng.Uniform(-1, 1) * (hard ? 3.5 : 1.2)) * 3.14159265 / 180;
        const double persp = clean ? 0.0 : hard ? rng.Uniform(0.01, 0.06) : rng.Uniform(0.0, 0.015);
        const double scale = clean ? 1.0 : rng.Uniform(0.98, 1.02);
        std::vector<cv::Point2f> src{{0, 0},
                                     {static_cast<float>(cw), 0},
                                     {static_cast<float>(cw), static_cast<float>(ch)},
                                     {0, static_cast<float>(ch)}};
        std::vector<cv::Point2f> dst;
        for (const auto& p : src) {
            double x = (p.x - cw * 0.5) * scale, y = (p.y - ch * 0.5) * scale;
            const double rx = x * std::cos(rot) - y * std::sin(rot),
                         ry = x * std::sin(rot) + y * std::cos(rot);
            dst.emplace_back(static_cast<float>(rx + cw * 0.5 + rng.Uniform(-1, 1) * persp * cw),
                             static_cast<float>(ry + ch * 0.5 + rng.Uniform(-1, 1) * persp * ch));
        }
        H = cv::getPerspectiveTransform(src, dst);
        const double colX = colLeft + (truth.rightAligned ? cell : 0.0);
        std::vector<cv::Point2f> corners{
            {static_cast<float>(colX - 0.3 * digitH), static_cast<float>(colTop - 0.3 * digitH)},
            {static_cast<float>(colX + colW + 0.3 * digitH), static_cast<float>(colTop - 0.3 * digitH)},
            {static_cast<float>(colX + colW + 0.3 * digitH),
             static_cast<float>(colTop + colH + 0.3 * digitH)},
            {static_cast<float>(colX - 0.3 * digitH), static_cast<float>(colTop + colH + 0.3 * digitH)}};
        std::vector<cv::Point2f> warped;
        cv::perspectiveTransform(corners, warped, H);
        bool inside = true;
        for (const auto& p : warped)
            inside = inside && p.x > stripX + 1 && p.x < stripX + stripW - 1 && p.y > stripY + 1 &&
                     p.y < stripY + stripH - 1;
        if (inside || attempt > 40) break;
    }

    cv::Mat canvas(ch, cw, CV_32FC3);
    FillBackground(canvas, rng, digitH);
    const double ambientLight = hard && rng.Chance(0.4) ? rng.Uniform(0.4, 0.7) : 1.0;
    canvas *= ambientLight;

    // Digits.
    const double pixelSize = digitH / gm.inkHeight;
    const double inkCell = cell - tracking * digitH;
    // Bold narrow digits: thicken the strokes, then condense the rest to the cell.
    // Stroke widths from the face's own to heavy.
    const double embolden = rng.Uniform(0.0, 0.10) * digitH;
    const double condense = std::clamp((inkCell - embolden) / (gm.inkWidth * pixelSize), 0.45, 1.15);
    const bool dimThemes = !clean && rng.Chance(0.5);
    const double dim = rng.Uniform(0.35, 0.75);
    const bool perLine = hard && rng.Chance(0.6);       // light tints, one per line
    const bool saturated = perLine && rng.Chance(0.5);  // or saturated colours, one per line
    const cv::Vec3f base = LightColor(rng, rng.Chance(0.5) ? 0.9 : 0.7);
    const double brightness = rng.Uniform(0.85, 1.0);
    DigitLook look;
    // Some faces lean: an italic-like shear of the digits, up to 12 degrees forward.
    look.slant = rng.Chance(0.3) ? rng.Uniform(-0.1, 0.22) : 0.0;
    // Some themes fill their digits with a gradient from top to bottom.
    look.gradient = !clean && rng.Chance(0.25);
    look.gradientTop = LightColor(rng, 0.5);
    look.gradientBottom = LightColor(rng, 0.5) * static_cast<float>(rng.Uniform(0.45, 1.0));
    // Uneven spacing: each character shifted in its cell by up to `jitter` of the digit height.
    const double jitter = rng.Chance(0.5) ? rng.Uniform(0.0, 0.05) * digitH : 0.0;
    // Some themes outline their digits in a dark stroke, or let them glow in their own colour.
    look.outline = rng.Chance(0.3);
    look.glow = rng.Chance(0.3);
    look.outlineWidth = rng.Uniform(0.03, 0.09) * digitH;
    look.glowRadius = rng.Uniform(0.08, 0.3) * digitH;
    look.glowStrength = static_cast<float>(rng.Uniform(0.2, 0.6));
    // Some themes set proportional figures: each digit takes its own advance (a 1 narrower than a
    // 0), so the digits leave the grid of cells and a line's length follows its digits. Drawn from
    // a generator of its own, so photos without them stay as they were.
    Rng figures(spec.seed ^ 0x50A7F16E5ULL);
    const bool proportional = spec.proportionalFigures > 0 && figures.Chance(spec.proportionalFigures);
    const double zeroAdvance = TextAdvance(face, pixelSize, condense, look.slant, "0", 0.0);
    const double spacing = proportional ? cell - zeroAdvance : 0.0;
    const double drawCell = proportional ? 0.0 : cell;
    for (int line = 0; line < 8; ++line) {
        const std::string& text = truth.texts[static_cast<size_t>(line)];
        const int positions = LINE_POSITIONS[line];
        const cv::Vec3f lineColor = (saturated ? SaturatedColor(rng)
                                     : perLine ? LightColor(rng, 0.7)
                                               : base) *
                                    static_cast<float>(brightness);
        std::vector<cv::Vec3f> colors(text.size(), lineColor);
        int dimmed = 0;
        if (dimThemes && line != 6) {
            for (size_t i = 0; i + 1 < text.size() && text[i] == '0'; ++i) {
                colors[i] = lineColor * static_cast<float>(dim);
                ++dimmed;
            }
        }
        truth.dimmedZeros[static_cast<size_t>(line)] = dimmed;
        const int firstPos = truth.rightAligned ? 8 - static_cast<int>(text.size()) : 0;
        (void)positions;
        const double baseline = colTop + digitH + line * pitchRatio * digitH;
        std::vector<double> shifts(text.size(), 0.0);
        if (jitter > 0)
            for (double& sh : shifts) sh = rng.Uniform(-1, 1) * jitter;
        const double textX =
            !proportional ? colLeft + firstPos * cell
            : truth.rightAligned
                ? colLeft + 8 * cell - TextAdvance(face, pixelSize, condense, look.slant, text, spacing)
                : colLeft;
        DrawLookedText(canvas, face, pixelSize, condense, embolden, text, textX, baseline, drawCell, colors,
                       lineColor, digitH, look, shifts, spacing);
        // Label to the left; the hard tier lets it reach into the strip.
        const double labelH = rng.Uniform(0.4, 0.62) * digitH;
        FT_Set_Transform(labelFace, nullptr, nullptr);
        const GlyphMetrics lm = MeasureDigits(labelFace);
        const double labelPixel = labelH / lm.inkHeight;
        const double labelW = std::strlen(LABELS[line]) * lm.advance * labelPixel * 1.1;
        double labelRight = truth.rightAligned ? colLeft - rng.Uniform(0.4, 1.2) * digitH
                                               : colLeft - rng.Uniform(0.4, 1.2) * digitH;
        if (hard && rng.Chance(0.5)) labelRight = stripX + rng.Uniform(0.2, 1.5) * digitH;
        labelRight = proportional ? std::min(labelRight, textX - 0.3 * cell)
                                  : std::min(labelRight, colLeft + (firstPos - 0.3) * cell);
        const cv::Vec3f labelColor = LightColor(rng, 0.4) * static_cast<float>(rng.Uniform(0.6, 1.0));
        DrawText(canvas, labelFace, labelPixel, 1.0, 0.0, LABELS[line], labelRight - labelW,
                 baseline - rng.Uniform(0.0, 0.3) * digitH, 0, {labelColor});
    }

    // Camera: perspective, focus and motion blur, glare, moire, light, noise, colour cast.
    cv::Mat img;
    cv::warpPerspective(canvas, img, H, canvas.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    const double px = digitH;  // fault sizes scale with the digits
    const double sigma = clean     ? rng.Uniform(0.0, 0.02) * px
                         : typical ? rng.Uniform(0.015, 0.05) * px
                                   : rng.Uniform(0.02, 0.06) * px;
    if (sigma > 0.3) cv::GaussianBlur(img, img, cv::Size(0, 0), sigma);
    if (hard && rng.Chance(0.6)) MotionBlur(img, rng.Uniform(0.03, 0.1) * px, rng.Uniform(0, 3.14159));
    const double glare = clean ? 0.0 : typical ? rng.Uniform(0.0, 0.25) : rng.Uniform(0.1, 0.4);
    const double gx = rng.Uniform(0, cw), gy = rng.Uniform(0, ch), gr = rng.Uniform(0.15, 0.5) * ch;
    const bool moire = hard ? rng.Chance(0.7) : typical && rng.Chance(0.2);
    // Interference stripes of a photographed monitor: a few per cent of brightness, wider than a stroke.
    const double mAmp = hard ? rng.Uniform(0.04, 0.12) : rng.Uniform(0.02, 0.05);
    const double mPeriod = rng.Uniform(0.25, 0.8) * px, mAngle = rng.Uniform(0, 3.14159),
                 mBend = rng.Uniform(-0.3, 0.3);
    // Low light: the room goes dark (the background above) and the sensor's gain doubles the
    // noise. The screen itself still glows and the phone meters on it, so it is exposed as in any
    // other photo; a dark room never makes the camera darken the screen.
    const bool lowLight = hard && rng.Chance(saturated ? 0.6 : 0.4);
    const double exposure = rng.Uniform(0.95, 1.05);
    const double noiseSigma = (clean     ? rng.Uniform(0.5, 2)
                               : typical ? rng.Uniform(2, 6)
                                         : rng.Uniform(4, 10)) /
                              255.0 * (lowLight ? 2.0 : 1.0);
    cv::Vec3f cast(1, 1, 1);
    if (!clean)
        for (int k = 0; k < 3; ++k) cast[k] = static_cast<float>(rng.Uniform(0.93, 1.0));
    cv::Mat out(img.size(), CV_8UC3);
    const double ma = std::cos(mAngle) / mPeriod, mb = std::sin(mAngle) / mPeriod;
    for (int y = 0; y < img.rows; ++y) {
        const auto* row = img.ptr<cv::Vec3f>(y);
        auto* dst = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < img.cols; ++x) {
            cv::Vec3f v = row[x];
            if (glare > 0) {
                const double d2 = ((x - gx) * (x - gx) + (y - gy) * (y - gy)) / (gr * gr);
                const float g = static_cast<float>(glare * std::exp(-d2));
                v += cv::Vec3f(g, g, g);
            }
            if (moire) {
                const double phase = (x * ma + y * mb) * 6.283185 + mBend * std::sin(y * 6.283185 / ch) * 20;
                v *= static_cast<float>(1.0 + mAmp * std::sin(phase));
            }
            v *= static_cast<float>(exposure);
            for (int k = 0; k < 3; ++k) {
                const double c = v[k] * cast[k] + noiseSigma * rng.Normal();
                dst[x][k] = static_cast<uint8_t>(std::clamp(c * 255.0 + 0.5, 0.0, 255.0));
            }
        }
    }
    // The camera's picture shows the upright screen turned a quarter counter-clockwise.
    if (spec.path == CapturePath::Camera) cv::rotate(out, out, cv::ROTATE_90_COUNTERCLOCKWISE);
    photo.rgb = out;
    photo.jpegQuality = clean ? rng.Int(88, 95) : typical ? rng.Int(70, 85) : rng.Int(50, 70);
    return photo;
}

}  // namespace steplog::photogen
