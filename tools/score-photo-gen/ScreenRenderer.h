#pragma once
// Renders one synthetic photo of the arcade's result screen: a column of eight numeric lines on a
// dark textured background, labels on the left, then the camera's faults (perspective, blur,
// noise, glare, moire, low light, JPEG). Deterministic from its seed.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace steplog::photogen {

enum class Tier { Clean, Typical, Hard };
enum class CapturePath { Camera, Gallery };

// splitmix64: the same numbers on every platform and standard library.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Uniform(double a, double b) { return a + (b - a) * Uniform(); }
    int Int(int a, int bInclusive) { return a + static_cast<int>(Uniform() * (bInclusive - a + 1)); }
    bool Chance(double p) { return Uniform() < p; }
    double Normal();

private:
    uint64_t state_;
};

struct PhotoSpec {
    uint64_t seed = 1;
    Tier tier = Tier::Clean;
    CapturePath path = CapturePath::Camera;
    int width = 1280;  // of the photo as the recognizer gets it (landscape for the camera path)
    int height = 720;
    std::string fontFile;
    std::string labelFontFile;
    double proportionalFigures = 0;  // the share of photos whose digits take their own advances
};

struct PhotoTruth {
    // perfects, greats, goods, bads, misses, max combo, score, and the unread 8th line
    std::array<int, 8> values{};
    std::array<std::string, 8> texts;  // as drawn: padded counts, the score unpadded
    std::array<int, 8> dimmedZeros{};  // leading padding zeros drawn dimmer per line
    bool rightAligned = true;
};

struct Photo {
    cv::Mat rgb;  // 8-bit RGB, top row first
    PhotoTruth truth;
    int jpegQuality = 90;
};

const char* TierName(Tier tier);
Photo RenderPhoto(const PhotoSpec& spec);

// A whole result screen (title, stage, level, grade, labels, the column and the other numbers
// beside it) on a monitor with its bezel and lit rim, photographed in a wider picture: rolled up
// to 10 degrees, the screen filling 35 to 100 % of the photo or more, the column placed and
// scaled at random (5 to 90 % of the photo's height).
struct WholeScreenSpec {
    uint64_t seed = 1;
    Tier tier = Tier::Clean;
    bool turned = false;  // the camera's landscape picture, the screen turned a quarter counter-clockwise
    int width = 1600;     // of the photo as stored
    int height = 1200;
    std::string fontFile;
    std::string labelFontFile;
};

struct WholeScreenPhoto {
    cv::Mat rgb;  // 8-bit RGB, top row first
    PhotoTruth truth;
    int jpegQuality = 90;
    // The column's corners in the stored photo (x from the left, y from the top row): top-left,
    // top-right, bottom-right, bottom-left of the upright column.
    std::array<cv::Point2f, 4> column;
    double columnShare = 0;  // the column's height as a share of the upright photo's height
};

WholeScreenPhoto RenderWholeScreen(const WholeScreenSpec& spec);

}  // namespace steplog::photogen
