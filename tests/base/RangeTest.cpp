/*
 * Checks the range types for int, 64-bit, double, float and colour ends. Ratio maps a value to its
 * place between the ends, and the lerps map a ratio back to a value. Lerp gives no value for a
 * ratio outside 0..1, where UnsafeLerp extrapolates. Most cases sit at the edges: empty or
 * reversed ranges, ends too far apart to subtract, not-a-number ratios and rounding.
 */
#include "platform/base/Range.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace steplog {
namespace {

TEST(RangeInt, ContainsBothEnds) {
    RangeInt r(3, 7);
    EXPECT_TRUE(r.Contains(3));
    EXPECT_TRUE(r.Contains(7));
    EXPECT_FALSE(r.Contains(2));
    EXPECT_FALSE(r.Contains(8));
    // The distance is 7 - 3, one less than the five integers the range contains.
    EXPECT_EQ(r.distance(), 4);
}

TEST(RangeInt, RatioAndLerp) {
    RangeInt r(3, 7);
    EXPECT_FLOAT_EQ(r.Ratio(5), 0.5f);
    EXPECT_FLOAT_EQ(r.Ratio(3), 0.0f);
    EXPECT_FLOAT_EQ(r.Ratio(7), 1.0f);
    EXPECT_FLOAT_EQ(r.Ratio(9), 1.5f);  // outside the range, outside 0..1
    EXPECT_EQ(r.UnsafeLerp(0.5f), 5);
    EXPECT_EQ(r.Lerp(0.9f), 6);  // 6.6 truncated
    EXPECT_EQ(r.Lerp(1.5f), std::nullopt);
    EXPECT_EQ(r.Lerp(-0.1f), std::nullopt);
    // 3 + 1.5 * 4 = 9.
    EXPECT_EQ(r.UnsafeLerp(1.5f), 9);  // extrapolates
}

TEST(RangeInt, LerpTruncatesTowardZero) {
    // Rounding down would give -8 here, so this case tells truncation from floor.
    EXPECT_EQ(RangeInt(-10, 0).UnsafeLerp(0.25f), -7);  // -7.5
    EXPECT_EQ(RangeInt(0, 10).UnsafeLerp(0.75f), 7);    // 7.5
}

// The width is 0: Ratio(5) divides 1 by 0 and gives infinity, Ratio(4) divides 0 by 0 and gives
// not-a-number.
TEST(RangeInt, EmptyRangeRatioIsNotFinite) {
    EXPECT_FALSE(std::isfinite(RangeInt(4, 4).Ratio(5)));
    EXPECT_TRUE(std::isnan(RangeInt(4, 4).Ratio(4)));
}

// The width, 2^32 - 1, does not fit an int, so the subtraction must be done in a wider type.
TEST(RangeInt, FarApartEndsDoNotOverflow) {
    RangeInt r(INT_MIN, INT_MAX);
    EXPECT_NEAR(r.Ratio(0), 0.5f, 1e-6);
    EXPECT_EQ(r.UnsafeLerp(NAN), INT_MIN);                      // not a number gives `from`
    EXPECT_EQ(RangeInt(0, INT_MAX).UnsafeLerp(4.0f), INT_MAX);  // clamps
}

TEST(RangeLong, SameRulesInSixtyFourBits) {
    RangeLong r(3, 7);
    EXPECT_TRUE(r.Contains(7));
    EXPECT_FALSE(r.Contains(8));
    EXPECT_FLOAT_EQ(r.Ratio(5), 0.5f);
    EXPECT_EQ(r.Lerp(0.9f), 6);
    EXPECT_EQ(RangeLong(-10, 0).UnsafeLerp(0.25f), -7);
    EXPECT_NEAR(RangeLong(INT64_MIN, INT64_MAX).Ratio(0), 0.5f, 1e-6);
}

TEST(RangeLong, RatioOfCloseValuesAboveTwoToTheFiftyThree) {
    // Converted to double before subtracting, base + 1 would round to base and base + 5 to base +
    // 4, so base + 2 would give 0.5 instead of 0.25. The differences must be taken in integers
    // first.
    const int64_t base = int64_t{1} << 53;  // beyond it doubles no longer hold every integer
    const struct {
        RangeLong range;
        int64_t value;
        float ratio;
    } cases[] = {
        {{base + 1, base + 5}, base + 2, 0.25f},
        {{base + 1, base + 5}, base + 4, 0.75f},
        {{INT64_MAX - 4, INT64_MAX}, INT64_MAX - 3, 0.25f},
        {{INT64_MIN, INT64_MIN + 8}, INT64_MIN + 2, 0.25f},
        {{INT64_MAX, INT64_MIN}, 0, 0.5f},  // reversed ends, far apart
        {{-(base + 3), -(base - 1)}, -(base + 2), 0.25f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.range.Ratio(c.value), c.ratio)
            << c.range.from << ".." << c.range.to << " at " << c.value;
}

// Only a ratio below 0 or above 1 gives no value: not-a-number interpolates as UnsafeLerp does.
TEST(Ranges, LerpOfNotANumberIsTheUnsafeValue) {
    EXPECT_EQ(RangeInt(3, 7).Lerp(NAN), 3);
    EXPECT_EQ(RangeInt(-10, 0).Lerp(NAN), -10);
    EXPECT_EQ(RangeLong(3, 7).Lerp(NAN), 3);
    // Floating-point results can hold not-a-number themselves, so they carry it on where the
    // integer ranges fall back to the lower end.
    std::optional<double> d = RangeDouble(3, 7).Lerp(NAN);
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(std::isnan(*d));
    std::optional<float> f = RangeFloat(1, 2).Lerp(NAN);
    ASSERT_TRUE(f.has_value());
    EXPECT_TRUE(std::isnan(*f));
    EXPECT_EQ(RangeInt(3, 7).Lerp(-0.1f), std::nullopt);
    EXPECT_EQ(RangeDouble(3, 7).Lerp(1.01f), std::nullopt);
    EXPECT_EQ(RangeFloat(1, 2).Lerp(-INFINITY), std::nullopt);
    // A colour made of not-a-number channels is never drawn.
    EXPECT_FALSE(RangeColor({1, 0, 0, 1}, {0, 0, 1, 1}).Lerp(NAN).has_value());
    EXPECT_FALSE(RangeColor({1, 0, 0, 1}, {0, 0, 1, 1}).HSVLerp(NAN).has_value());
}

TEST(RangeDouble, RatioInDoubleLerpKeepsFraction) {
    RangeDouble r(3, 7);
    EXPECT_TRUE(r.Contains(3));
    EXPECT_FALSE(r.Contains(8));
    EXPECT_FLOAT_EQ(r.Ratio(5.0), 0.5f);
    // 0.9f widened to double is not exactly 0.9, so the expected value uses the same widened
    // ratio; a plain 6.6 would be too far off for this comparison.
    EXPECT_DOUBLE_EQ(*r.Lerp(0.9f), (1.0 - static_cast<double>(0.9f)) * 3 + static_cast<double>(0.9f) * 7);
    EXPECT_EQ(r.Lerp(1.5f), std::nullopt);
}

TEST(RangeFloat, ContainsIntAndLerps) {
    RangeFloat r(0.5f, 2.5f);
    EXPECT_TRUE(r.Contains(1));
    EXPECT_TRUE(r.Contains(2));
    EXPECT_FALSE(r.Contains(0));
    EXPECT_FLOAT_EQ(r.Ratio(1.5f), 0.5f);
    // 0.5 + 0.25 * 2 = 1.
    EXPECT_FLOAT_EQ(*r.Lerp(0.25f), 1.0f);
    EXPECT_EQ(r.Lerp(2.0f), std::nullopt);
}

// Compares with a tolerance, since the colour arithmetic and the HSV conversions round.
void ExpectColor(const Color& actual, const Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5);
    EXPECT_NEAR(actual.g, expected.g, 1e-5);
    EXPECT_NEAR(actual.b, expected.b, 1e-5);
    EXPECT_NEAR(actual.a, expected.a, 1e-5);
}

TEST(RangeColor, LerpPerChannel) {
    RangeColor redToBlue({1, 0, 0, 1}, {0, 0, 1, 1});
    ExpectColor(redToBlue.UnsafeLerp(0.5f), {0.5f, 0, 0.5f, 1});
    ExpectColor(RangeColor({0, 0, 0, 0}, {1, 1, 1, 1}).UnsafeLerp(0.25f), {0.25f, 0.25f, 0.25f, 0.25f});
    EXPECT_FALSE(redToBlue.Lerp(1.01f).has_value());
    EXPECT_FALSE(redToBlue.HSVLerp(-0.5f).has_value());
}

// Hue is interpolated as a plain number: red is 0 and blue 2/3, so halfway is 1/3, green. The
// shorter way round the colour circle would pass through magenta.
TEST(RangeColor, HsvLerpGoesTheLongWayThroughGreen) {
    RangeColor redToBlue({1, 0, 0, 1}, {0, 0, 1, 1});
    ExpectColor(redToBlue.UnsafeHSVLerp(0.5f), {0, 1, 0, 1});  // hue 1/3, not magenta
    ExpectColor(*redToBlue.HSVLerp(0.0f), {1, 0, 0, 1});
    ExpectColor(*redToBlue.HSVLerp(1.0f), {0, 0, 1, 1});
    // Alpha is always 1 on this path.
    ExpectColor(RangeColor({1, 0, 0, 0.2f}, {1, 0, 0, 0.4f}).UnsafeHSVLerp(0.5f), {1, 0, 0, 1});
}

// The greys and black have no hue of their own and black no saturation either, so the conversion
// must get past divisions by zero there.
TEST(HsvColor, RoundTripsPrimaryAndGreyColours) {
    const Color colors[] = {{1, 0, 0, 1},          {0, 1, 0, 1}, {0, 0, 1, 1},         {1, 1, 0, 1},
                            {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, {0.2f, 0.4f, 0.6f, 1}};
    for (const auto& c : colors) ExpectColor(HsvToRgb(RgbToHsv(c)), c);
}

}  // namespace
}  // namespace steplog
