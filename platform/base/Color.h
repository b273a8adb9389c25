#pragma once
// RGBA colours with four float channels in 0..1, and the HTML colour texts ("#RRGGBB" or
// "#RRGGBBAA", channel = value / 255, alpha 1 when absent) that the app writes them as.

#include <optional>
#include <string>
#include <string_view>

namespace steplog {

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    bool operator==(const Color& other) const = default;
};

// "#" and six or eight hexadecimal digits; nothing for any other text. Does not log.
std::optional<Color> ParseHtmlColor(std::string_view text);
// "#RRGGBBAA" with upper-case digits.
std::string ToHtmlColor(const Color& color);

}  // namespace steplog
