#pragma once
// The drawing pieces of the score-screen renderers: fonts, digits and labels, the values, the
// screen's background and the camera's motion blur. Shared by the column renderer (the framed
// strip) and the whole-screen renderer (the result screen on a monitor in a wider photo).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tools/score-photo-gen/ScreenRenderer.h"

namespace steplog::photogen {

// The labels of the eight lines, top to bottom.
extern const char* LABELS[8];

class Fonts {
public:
    static Fonts& Instance() {
        thread_local Fonts fonts;
        return fonts;
    }
    FT_Face Face(const std::string& file) {
        auto it = faces_.find(file);
        if (it != faces_.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, file.c_str(), 0, &face) != 0)
            throw std::runtime_error("cannot open font " + file);
        faces_[file] = face;
        return face;
    }

private:
    Fonts() {
        if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("FreeType does not start");
    }
    // Each drawing thread has its own library; it goes, with every face it opened, when the
    // thread ends.
    ~Fonts() { FT_Done_FreeType(library_); }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    FT_Library library_ = nullptr;
    std::map<std::string, FT_Face> faces_;
};

struct GlyphMetrics {
    double inkHeight;  // of '0' per pixel size unit
    double inkWidth;   // of '0' per pixel size unit
    double advance;    // of '0' per pixel size unit
};

GlyphMetrics MeasureDigits(FT_Face face);
// Draws `text` with its first cell's left edge at x and its baseline at y; each character's ink
// sits centred in a cell `cell` pixels wide (cell <= 0: the font's own advances, each widened by
// `spacing` pixels, as proportional figures). The glyphs are condensed horizontally by `condense`
// and their strokes thickened by `embolden` pixels. `colors` gives one colour per character (the
// last repeats).
void DrawText(cv::Mat& canvas, FT_Face face, double pixelSize, double condense, double embolden,
              const std::string& text, double x, double y, double cell, const std::vector<cv::Vec3f>& colors,
              double slant = 0, const std::vector<double>& shifts = {}, double spacing = 0);
cv::Mat TextCoverage(int cols, int top, int rows, FT_Face face, double pixelSize, double condense,
                     double embolden, const std::string& text, double x, double y, double cell, double slant,
                     const std::vector<double>& shifts, double spacing = 0);
// The width DrawText gives `text` with the font's own advances (cell <= 0).
double TextAdvance(FT_Face face, double pixelSize, double condense, double slant, const std::string& text,
                   double spacing);
// How a theme draws its digits beyond their colours.
struct DigitLook {
    double slant = 0;  // an italic-like shear
    bool outline = false, glow = false;
    double outlineWidth = 0, glowRadius = 0;  // pixels
    float glowStrength = 0;
    // A fill from top to bottom; some themes cross it with a darker band (at `bandAt` of the
    // digit's height from its top, `bandWidth` of it wide, darker by `bandDepth`).
    bool gradient = false;
    cv::Vec3f gradientTop, gradientBottom;
    double bandAt = 0.5, bandWidth = 0;
    float bandDepth = 0;
};
void DrawLookedText(cv::Mat& canvas, FT_Face face, double pixelSize, double condense, double embolden,
                    const std::string& text, double textX, double baseline, double cell,
                    const std::vector<cv::Vec3f>& colors, cv::Vec3f lineColor, double digitH,
                    const DigitLook& look, const std::vector<double>& shifts = {}, double spacing = 0);
PhotoTruth DrawValues(Rng& rng);
cv::Vec3f LightColor(Rng& rng, double minChannel);
void FillBackground(cv::Mat& canvas, Rng& rng, double digitHeight);
void MotionBlur(cv::Mat& img, double length, double angle);

}  // namespace steplog::photogen
