#pragma once
// Colour helpers of the UI builders: byte colours (one byte per channel, as the text styles keep
// them) and the logging parse of HTML colour texts.

#include <cstdint>
#include <string_view>

#include "platform/base/Color.h"

namespace steplog {

struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha) {}

    bool operator==(const Color32& other) const = default;
};

Color32 ToColor32(const Color& color);  // channel = round(value * 255), clamped
Color ToColor(Color32 color);           // channel = byte / 255

// "#RRGGBB" or "#RRGGBBAA" in either case; anything else logs "Error parsing color '{0}'" and gives
// the all-zero colour.
Color ParseColorLogged(std::string_view hex);

}  // namespace steplog
