#pragma once
// A font face by resource path with its regular, bold and italic variants and fallback faces for
// glyphs the face lacks. Sizes are opened on demand and kept. Fonts live as long as the process
// (the resource cache owns them); widgets keep plain pointers.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace steplog {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Font {
public:
    // files[0] the face itself; further files are fallbacks, tried per glyph in order.
    Font(std::string name, std::vector<std::string> files, std::vector<std::string> boldFiles = {},
         std::vector<std::string> italicFiles = {}, std::vector<std::string> boldItalicFiles = {});
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return name_; }
    // The face for a pixel size and style, fallback index 0 = primary (none when the file cannot
    // be opened). Opened faces are cached.
    TTF_Font* Face(int pixelSize, FontStyle style, size_t fallback = 0);
    size_t FallbackCount(FontStyle style) const;
    // Index of the first face (primary, then fallbacks) that has the code point; 0 when none has.
    size_t FaceForCodepoint(uint32_t codepoint, int pixelSize, FontStyle style);
    // Whether the face or one of its fallbacks has a glyph for the code point.
    bool HasGlyph(uint32_t codepoint, int pixelSize = 16, FontStyle style = FontStyle::Normal);
    // Closes every open face (they reopen on the next use).
    void CloseFaces();

private:
    const std::vector<std::string>& FilesFor(FontStyle style) const;

    std::string name_;
    std::vector<std::string> files_, boldFiles_, italicFiles_, boldItalicFiles_;
    std::map<std::tuple<int, int, size_t>, TTF_Font*> faces_;
};

}  // namespace steplog
