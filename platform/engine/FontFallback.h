#pragma once
// Faces for characters the app's own faces lack (Hangul, kana, kanji, symbols): the system's font
// configuration (fontconfig) is asked once per code point for an installed face that has it, and
// the answer, found or not, is kept for the rest of the process.

#include <cstdint>
#include <optional>
#include <string>

namespace steplog {

// One face of a font file (collections such as .ttc files hold several, by index).
struct FontFile {
    std::string path;
    long index = 0;

    FontFile() = default;
    FontFile(std::string file, long faceIndex = 0) : path(std::move(file)), index(faceIndex) {}
    FontFile(const char* file) : path(file) {}
    bool operator==(const FontFile& other) const = default;
};

// An installed face that has a glyph for the code point, preferring sans-serif faces and bold
// ones when `bold` is set; none when no installed face has it. Cached per code point and weight.
std::optional<FontFile> SystemFontFor(uint32_t codepoint, bool bold);

// Lookups that went to fontconfig so far (the rest came from the cache).
uint64_t SystemFontLookups();

}  // namespace steplog
