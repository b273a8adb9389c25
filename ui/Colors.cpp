/*
 * Converts colours between float and byte channels, and turns a failed parse into a log entry plus
 * a clear colour.
 */
#include "ui/Colors.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"

namespace steplog {
namespace {

// Clamping first keeps the cast in range: 1.2 gives 255, -0.3 gives 0, and 0.5 gives 127.5,
// rounded to 128.
uint8_t Byte(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Color32 ToColor32(const Color& color) {
    return {Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
}

Color ToColor(Color32 color) {
    return {static_cast<float>(color.r) / 255.0f, static_cast<float>(color.g) / 255.0f,
            static_cast<float>(color.b) / 255.0f, static_cast<float>(color.a) / 255.0f};
}

Color ParseColorLogged(std::string_view hex) {
    if (auto color = ParseHtmlColor(hex)) return *color;
    LogError("Error parsing color '{0}'", hex);
    return Color::Clear();
}

}  // namespace steplog
