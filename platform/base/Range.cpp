/*
 * Maps values to ratios and back for integer, floating-point and colour ranges. Ratio gives the
 * position of a value between the two ends without clamping, UnsafeLerp blends the ends for
 * whatever ratio it gets, and Lerp checks the ratio first and then calls UnsafeLerp. Integer
 * results go through a shared truncation that clamps to the type. Colours blend either channel by
 * channel or by way of hue, saturation and value, using the two conversions at the end.
 */
#include "platform/base/Range.h"

#include <cmath>
#include <limits>

namespace steplog {
namespace {

// Numeric ranges: only a ratio below 0 or above 1 gives no value; not-a-number is neither, so
// Lerp gives what UnsafeLerp gives for it (`from` for the integer ranges, not-a-number for the
// others).
bool RatioOutside(float ratio) {
    return ratio < 0.0f || ratio > 1.0f;
}

// Colours: a ratio that does not lie within 0..1 (not-a-number included) gives no colour.
bool RatioWithin(float ratio) {
    return ratio >= 0.0f && ratio <= 1.0f;
}

__extension__ typedef __int128 Int128;

// Converting an out-of-range double is undefined, so the limits are tested before the cast. As a
// double, the int64_t maximum rounds up to 2^63, which the >= test still catches. A float blend
// that ends at the int32_t maximum rounds to 2147483648 and comes back as 2147483647.
template <class Int>
Int TruncateTo(double value, Int nanValue) {
    if (std::isnan(value)) return nanValue;
    double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (truncated >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(truncated);
}

}  // namespace

int32_t TruncateToInt32(double value, int32_t nanValue) {
    return TruncateTo<int32_t>(value, nanValue);
}
int64_t TruncateToInt64(double value, int64_t nanValue) {
    return TruncateTo<int64_t>(value, nanValue);
}

// --- RangeInt

float RangeInt::Ratio(int32_t value) const {
    // Differences in 64 bits: the ends may be far apart without overflowing.
    return static_cast<float>(int64_t{value} - from) / static_cast<float>(int64_t{to} - from);
}

int32_t RangeInt::UnsafeLerp(float ratio) const {
    // The fraction is dropped toward zero: from 0 to 10, ratio 0.25 gives 2.5 and so 2; from -10
    // to 0 it gives -7.5 and so -7.
    float v = (1.0f - ratio) * static_cast<float>(from) + ratio * static_cast<float>(to);
    return TruncateToInt32(v, from);
}

std::optional<int32_t> RangeInt::Lerp(float ratio) const {
    if (RatioOutside(ratio)) return std::nullopt;
    return UnsafeLerp(ratio);
}

// --- RangeLong

float RangeLong::Ratio(int64_t value) const {
    // Differences in 128 bits are exact for any ends, far apart or close together above 2^53;
    // only the quotient is rounded.
    return static_cast<float>(Int128{value} - from) / static_cast<float>(Int128{to} - from);
}

int64_t RangeLong::UnsafeLerp(float ratio) const {
    float v = (1.0f - ratio) * static_cast<float>(from) + ratio * static_cast<float>(to);
    return TruncateToInt64(v, from);
}

std::optional<int64_t> RangeLong::Lerp(float ratio) const {
    if (RatioOutside(ratio)) return std::nullopt;
    return UnsafeLerp(ratio);
}

// --- RangeDouble

float RangeDouble::Ratio(double value) const {
    // Subtracts in double and narrows only the quotient. In the range 0 to 10, the value 15 gives
    // 1.5, for which Lerp returns no value.
    return static_cast<float>((value - from) / (to - from));
}

double RangeDouble::UnsafeLerp(float ratio) const {
    float inverse = 1.0f - ratio;
    return static_cast<double>(inverse) * from + static_cast<double>(ratio) * to;
}

std::optional<double> RangeDouble::Lerp(float ratio) const {
    if (RatioOutside(ratio)) return std::nullopt;
    return UnsafeLerp(ratio);
}

// --- RangeFloat

float RangeFloat::Ratio(float value) const {
    // With equal finite ends this divides by zero: not-a-number for a value at the ends, infinity
    // for other finite values.
    return (value - from) / (to - from);
}

float RangeFloat::UnsafeLerp(float ratio) const {
    return (1.0f - ratio) * from + ratio * to;
}

std::optional<float> RangeFloat::Lerp(float ratio) const {
    if (RatioOutside(ratio)) return std::nullopt;
    return UnsafeLerp(ratio);
}

// --- RangeColor

Color RangeColor::UnsafeLerp(float ratio) const {
    float inverse = 1.0f - ratio;
    return {from.r * inverse + to.r * ratio, from.g * inverse + to.g * ratio, from.b * inverse + to.b * ratio,
            from.a * inverse + to.a * ratio};
}

Color RangeColor::UnsafeHSVLerp(float ratio) const {
    // Hue is blended as a plain number, not along the shorter way round the circle: halfway from
    // 0.9 to 0.1 is 0.5.
    HsvColor a = RgbToHsv(from);
    HsvColor b = RgbToHsv(to);
    float inverse = 1.0f - ratio;
    return HsvToRgb({a.h * inverse + b.h * ratio, a.s * inverse + b.s * ratio, a.v * inverse + b.v * ratio});
}

std::optional<Color> RangeColor::Lerp(float ratio) const {
    if (!RatioWithin(ratio)) return std::nullopt;
    return UnsafeLerp(ratio);
}

std::optional<Color> RangeColor::HSVLerp(float ratio) const {
    if (!RatioWithin(ratio)) return std::nullopt;
    return UnsafeHSVLerp(ratio);
}

// --- HSV

HsvColor RgbToHsv(const Color& color) {
    float maxC = std::fmax(color.r, std::fmax(color.g, color.b));
    float minC = std::fmin(color.r, std::fmin(color.g, color.b));
    float delta = maxC - minC;
    HsvColor hsv;
    hsv.v = maxC;
    // Black has a maximum of 0, so the test avoids dividing by zero.
    hsv.s = maxC > 0.0f ? delta / maxC : 0.0f;
    if (delta <= 0.0f) {
        hsv.h = 0.0f;
    } else {
        float h;
        // Exact comparison works because fmax returns one of its arguments. For (0, 0.5, 1) blue
        // is largest: -0.5 + 4 gives 3.5, and so hue 0.583.
        if (maxC == color.r) {
            h = (color.g - color.b) / delta;
            // Reds leaning toward blue come out negative: (1, 0, 0.5) gives -0.5, which moves to
            // 5.5 and so hue 0.917.
            if (h < 0.0f) h += 6.0f;
        } else if (maxC == color.g) {
            h = (color.b - color.r) / delta + 2.0f;
        } else {
            h = (color.r - color.g) / delta + 4.0f;
        }
        hsv.h = h / 6.0f;
    }
    return hsv;
}

Color HsvToRgb(const HsvColor& hsv) {
    float h = hsv.h - std::floor(hsv.h);  // hue wraps round the circle
    // An infinite or not-a-number hue is not-a-number by now; without the reset, the cast to int
    // below would be undefined.
    if (std::isnan(h)) h = 0.0f;
    float s = hsv.s;
    float v = hsv.v;
    if (s <= 0.0f) return {v, v, v, 1.0f};
    float sector = h * 6.0f;
    int i = static_cast<int>(std::floor(sector));
    if (i >= 6) i = 0;
    float f = sector - static_cast<float>(i);
    // Within a sector p is the lowest channel, while q falls and t rises as f grows. Sector
    // position 3.5 with full saturation and value gives p 0 and q 0.5, and case 3 returns (0, 0.5,
    // 1).
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
        case 0:
            return {v, t, p, 1.0f};
        case 1:
            return {q, v, p, 1.0f};
        case 2:
            return {p, v, t, 1.0f};
        case 3:
            return {p, q, v, 1.0f};
        case 4:
            return {t, p, v, 1.0f};
        default:
            return {v, p, q, 1.0f};
    }
}

}  // namespace steplog
