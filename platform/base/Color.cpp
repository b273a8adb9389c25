/*
 * Converts between HTML colour texts and float channels. Both directions scale by 255 and rounding
 * undoes the division, so an eight-digit text that is parsed and written back keeps its value.
 */
#include "platform/base/Color.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace steplog {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int Channel(float value) {
    // Clamping keeps each channel to two digits even when it is out of range; 0.5 becomes
    // lround(127.5) = 128, written "80".
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha starts at 1 and keeps it for a seven-character text, where the loop ends after i = 2.
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int hi = HexDigit(text[1 + i * 2]);
        int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color(channels[0], channels[1], channels[2], channels[3]);
}

std::string ToHtmlColor(const Color& color) {
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", Channel(color.r), Channel(color.g), Channel(color.b),
                       Channel(color.a));
}

}  // namespace steplog
