/*
 * Opens SDL_ttf faces on demand and picks the face that draws a code point. A face index counts
 * first through the style's own files and then through the system faces that FaceForCodepoint has
 * appended for that style. Opened faces and code point answers are both stored under such indexes,
 * so system faces are only added at the end and stay listed when faces are closed.
 */
#include "platform/engine/Font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <tuple>

#include "platform/base/Log.h"

namespace steplog {

Font::Font(std::string name, std::vector<FontFile> files, std::vector<FontFile> boldFiles,
           std::vector<FontFile> italicFiles, std::vector<FontFile> boldItalicFiles)
    : name_(std::move(name)),
      files_(std::move(files)),
      boldFiles_(std::move(boldFiles)),
      italicFiles_(std::move(italicFiles)),
      boldItalicFiles_(std::move(boldItalicFiles)) {}

Font::~Font() {
    CloseFaces();
}

void Font::CloseFaces() {
    // Once SDL_ttf has shut down, its faces can no longer be closed, so the pointers are just
    // dropped. Null entries left by failed opens go too, which lets those files be tried again.
    if (TTF_WasInit())
        for (auto& [key, face] : faces_)
            if (face) TTF_CloseFont(face);
    faces_.clear();
    // Lookups made without a font renderer found nothing; the next ones may.
    if (!TTF_WasInit()) faceForCodepoint_.clear();
}

const std::vector<FontFile>& Font::FilesFor(FontStyle style) const {
    switch (style) {
        case FontStyle::Bold:
            return boldFiles_.empty() ? files_ : boldFiles_;
        case FontStyle::Italic:
            return italicFiles_.empty() ? files_ : italicFiles_;
        // Prefers the bold files to the regular ones; Face then adds a synthetic slant when there
        // are no italic files either.
        case FontStyle::BoldAndItalic:
            return !boldItalicFiles_.empty() ? boldItalicFiles_ : (!boldFiles_.empty() ? boldFiles_ : files_);
        case FontStyle::Normal:
            break;
    }
    return files_;
}

size_t Font::FallbackCount(FontStyle style) const {
    return FilesFor(style).size() + systemFiles_[static_cast<int>(style)].size();
}

const FontFile* Font::FileAt(FontStyle style, size_t index) const {
    const auto& files = FilesFor(style);
    if (index < files.size()) return &files[index];
    const auto& extra = systemFiles_[static_cast<int>(style)];
    // With two files for the style, index 3 becomes system face 1.
    index -= files.size();
    return index < extra.size() ? &extra[index] : nullptr;
}

TTF_Font* Font::Face(int pixelSize, FontStyle style, size_t fallback) {
    // Leaves before the cache: a null stored now would still be returned once SDL_ttf is running.
    if (!TTF_WasInit()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 1000);
    auto key = std::make_tuple(pixelSize, static_cast<int>(style), fallback);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    const FontFile* file = FileAt(style, fallback);
    TTF_Font* face = nullptr;
    if (file) {
        face = TTF_OpenFontIndex(file->path.c_str(), pixelSize, file->index);
        if (!face)
            LogError("Cannot open the font '{0}': {1}", file->path, TTF_GetError());
        else {
            TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
            // Synthesised styles when the family has no file of its own for them.
            int synth = TTF_STYLE_NORMAL;
            bool wantsBold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
            bool wantsItalic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
            if (wantsBold && boldFiles_.empty() && boldItalicFiles_.empty()) synth |= TTF_STYLE_BOLD;
            if (wantsItalic && italicFiles_.empty() &&
                (style == FontStyle::Italic || boldItalicFiles_.empty()))
                synth |= TTF_STYLE_ITALIC;
            if (fallback > 0) {
                // Fallback faces of their own weight (a bold CJK file) are not emboldened again.
                bool boldFile = file->path.find("Bold") != std::string::npos;
                if (wantsBold && !boldFile) synth |= TTF_STYLE_BOLD;
                if (wantsItalic) synth |= TTF_STYLE_ITALIC;
            }
            TTF_SetFontStyle(face, synth);
        }
    }
    // A failed open is stored as null as well, so it is not retried and logged on every use.
    faces_[key] = face;
    return face;
}

bool Font::Provides(FontStyle style, size_t index, uint32_t codepoint) {
    // Whether a face has a glyph does not depend on its size: one size answers for all.
    TTF_Font* f = Face(16, style, index);
    return f && TTF_GlyphIsProvided32(f, codepoint);
}

size_t Font::FaceForCodepoint(uint32_t codepoint, int, FontStyle style) {
    // The style sits above the 32 bits of the code point: Bold with U+0041 gives 0x100000041. The
    // pixel size is left out because it does not affect the answer.
    uint64_t key = (static_cast<uint64_t>(style) << 32) | codepoint;
    if (auto it = faceForCodepoint_.find(key); it != faceForCodepoint_.end()) return it->second;
    size_t found = 0;
    bool has = false;
    size_t n = FallbackCount(style);
    for (size_t i = 0; i < n && !has; ++i)
        if (Provides(style, i, codepoint)) {
            found = i;
            has = true;
        }
    if (!has && TTF_WasInit()) {
        bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
        if (std::optional<FontFile> file = SystemFontFor(codepoint, bold)) {
            auto& extra = systemFiles_[static_cast<int>(style)];
            size_t index = FilesFor(style).size();
            // The loop above has tried every listed system face, so a match here is one that
            // fontconfig offers but that did not provide the glyph. Reusing its index keeps the
            // list from growing with each such character.
            auto same = std::find(extra.begin(), extra.end(), *file);
            if (same != extra.end()) {
                index += static_cast<size_t>(same - extra.begin());
            } else {
                // Must be listed before Provides runs, since Face finds the file by index and
                // would store a null for an unknown one.
                extra.push_back(*file);
                index += extra.size() - 1;
            }
            if (Provides(style, index, codepoint)) found = index;
        }
    }
    faceForCodepoint_.emplace(key, found);
    return found;
}

}  // namespace steplog

namespace steplog {

// Asks the chosen face again, because index 0 means either that the primary has the glyph or that
// no face does.
bool Font::HasGlyph(uint32_t codepoint, int pixelSize, FontStyle style) {
    size_t i = FaceForCodepoint(codepoint, pixelSize, style);
    TTF_Font* f = Face(pixelSize, style, i);
    return f && TTF_GlyphIsProvided32(f, codepoint);
}

}  // namespace steplog
