#pragma once
// Packed resources by path, without extension ("Fonts/Eurostile", "Banners/00_placeholder",
// "Levels/Single/single_lv07"), below the resources folder (platform/base ResourcesDirectory).
// Pictures try ".png", then ".jpg"; fonts map the app's font names to the bundled families.
// Everything loaded is cached for the whole run; a missing resource is cached as none.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Font.h"
#include "platform/engine/Sprite.h"

namespace steplog {

class Resources {
public:
    // The font at a resource path, or none (logged) when there is no such font.
    static Font* LoadFont(std::string_view path);
    // The built-in default font ("Arial.ttf" in the app's styles): the regular sans.
    static Font* DefaultFont();
    // The picture at a resource path, or none when there is none (not logged: callers decide).
    static SpritePtr LoadSprite(std::string_view path);
    static bool SpriteExists(std::string_view path);
    // Text resource (Tracklist.json ...), or none.
    static std::optional<std::string> LoadText(std::string_view path);
    // Forgets cached pictures (tests that switch resource folders). Fonts stay: widgets and
    // styles keep pointers to them for the whole process.
    static void ClearCache();
    // Closes the open font faces (the font system shuts down with the app; they reopen on use).
    static void CloseFontFaces();
};

}  // namespace steplog
