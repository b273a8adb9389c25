#pragma once
// A font face by resource path with its regular, bold and italic variants and fallback faces for
// glyphs the face lacks: first the given fallback files in order, then whatever installed face the
// system's font configuration offers for a character none of them has. The face that draws a code
// point is looked up once and kept. Sizes are opened on demand and kept. Fonts live as long as the
// process (the resource cache owns them); widgets keep plain pointers.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/engine/FontFallback.h"

typedef struct _TTF_Font TTF_Font;

namespace steplog {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Font {
public:
    // files[0] the face itself; further files are fallbacks, tried per glyph in order.
    Font(std::string name, std::vector<FontFile> files, std::vector<FontFile> boldFiles = {},
         std::vector<FontFile> italicFiles = {}, std::vector<FontFile> boldItalicFiles = {});
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return name_; }
    // The face for a pixel size and style, fallback index 0 = primary (none when the file cannot
    // be opened). Opened faces are cached.
    TTF_Font* Face(int pixelSize, FontStyle style, size_t fallback = 0);
    size_t FallbackCount(FontStyle style) const;
    // Index of the first face (primary, then fallbacks, then a system face found for it) that has
    // the code point; 0 when none has.
    size_t FaceForCodepoint(uint32_t codepoint, int pixelSize, FontStyle style);
    // Whether the face or one of its fallbacks has a glyph for the code point.
    bool HasGlyph(uint32_t codepoint, int pixelSize = 16, FontStyle style = FontStyle::Normal);
    // Closes every open face (they reopen on the next use).
    void CloseFaces();

private:
    const std::vector<FontFile>& FilesFor(FontStyle style) const;
    const FontFile* FileAt(FontStyle style, size_t index) const;
    bool Provides(FontStyle style, size_t index, uint32_t codepoint);

    std::string name_;
    std::vector<FontFile> files_, boldFiles_, italicFiles_, boldItalicFiles_;
    std::vector<FontFile> systemFiles_[4];  // per style: faces fontconfig found, after the fallbacks
    std::unordered_map<uint64_t, size_t> faceForCodepoint_;  // (style, code point) -> face index
    std::map<std::tuple<int, int, size_t>, TTF_Font*> faces_;
};

}  // namespace steplog
