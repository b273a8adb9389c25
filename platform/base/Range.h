#pragma once
// Closed ranges of numbers and colours: containment, ratio and interpolation. Level ranges of the
// chart filters and the colour scales of list rows are made of these.
//  - `from` <= `to` is not enforced;
//  - Contains takes an int for every numeric range, both ends included;
//  - Ratio is (value - from) / (to - from) in the arithmetic of the range's type (single precision
//    for the integer ranges), so a range with from == to gives an infinite or not-a-number ratio;
//  - Lerp gives nothing for a ratio below 0 or above 1; a not-a-number ratio is neither and gives
//    UnsafeLerp's value (`from` for the integer ranges, not-a-number for the others); a colour
//    range gives no colour for it;
//  - UnsafeLerp extrapolates.
// Converting a float to an integer is defined here for every input: not-a-number gives `from`, values
// beyond the integer type clamp to its limits.

#include <cstdint>
#include <optional>

#include "platform/base/Color.h"

namespace steplog {

// A float truncated toward zero into an integer type; not-a-number gives `nanValue`, values beyond
// the type's range clamp to its limits.
int32_t TruncateToInt32(double value, int32_t nanValue = 0);
int64_t TruncateToInt64(double value, int64_t nanValue = 0);

struct RangeInt {
    int32_t from = 0;
    int32_t to = 0;

    constexpr RangeInt() = default;
    constexpr RangeInt(int32_t lower, int32_t upper) : from(lower), to(upper) {}

    int32_t distance() const { return to - from; }
    bool Contains(int value) const { return from <= value && value <= to; }
    float Ratio(int32_t value) const;
    int32_t UnsafeLerp(float ratio) const;  // truncated toward zero
    std::optional<int32_t> Lerp(float ratio) const;

    bool operator==(const RangeInt& other) const = default;
};

struct RangeLong {
    int64_t from = 0;
    int64_t to = 0;

    constexpr RangeLong() = default;
    constexpr RangeLong(int64_t lower, int64_t upper) : from(lower), to(upper) {}

    int64_t distance() const { return to - from; }
    bool Contains(int value) const { return from <= value && value <= to; }
    float Ratio(int64_t value) const;
    int64_t UnsafeLerp(float ratio) const;
    std::optional<int64_t> Lerp(float ratio) const;

    bool operator==(const RangeLong& other) const = default;
};

struct RangeDouble {
    double from = 0;
    double to = 0;

    constexpr RangeDouble() = default;
    constexpr RangeDouble(double lower, double upper) : from(lower), to(upper) {}

    double distance() const { return to - from; }
    bool Contains(int value) const { return from <= value && value <= to; }
    float Ratio(double value) const;  // computed in double
    double UnsafeLerp(float ratio) const;
    std::optional<double> Lerp(float ratio) const;

    bool operator==(const RangeDouble& other) const = default;
};

struct RangeFloat {
    float from = 0;
    float to = 0;

    constexpr RangeFloat() = default;
    constexpr RangeFloat(float lower, float upper) : from(lower), to(upper) {}

    float distance() const { return to - from; }
    bool Contains(int value) const {
        return from <= static_cast<float>(value) && static_cast<float>(value) <= to;
    }
    float Ratio(float value) const;
    float UnsafeLerp(float ratio) const;
    std::optional<float> Lerp(float ratio) const;

    bool operator==(const RangeFloat& other) const = default;
};

struct RangeColor {
    Color from;
    Color to;

    constexpr RangeColor() = default;
    constexpr RangeColor(Color lower, Color upper) : from(lower), to(upper) {}

    // Channel by channel, alpha included.
    Color UnsafeLerp(float ratio) const;
    // Hue, saturation and value interpolated linearly (hue without taking the short way round the
    // colour circle); the result's alpha is 1.
    Color UnsafeHSVLerp(float ratio) const;
    std::optional<Color> Lerp(float ratio) const;
    std::optional<Color> HSVLerp(float ratio) const;
};

// Hexcone model, every component in 0..1, hue 0 = red.
struct HsvColor {
    float h = 0;
    float s = 0;
    float v = 0;
};
HsvColor RgbToHsv(const Color& color);
Color HsvToRgb(const HsvColor& hsv);  // alpha 1

}  // namespace steplog
