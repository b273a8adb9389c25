#include "platform/engine/Font.h"

#include <SDL_ttf.h>

#include <tuple>

#include "platform/base/Log.h"

namespace steplog {

Font::Font(std::string name, std::vector<std::string> files, std::vector<std::string> boldFiles,
           std::vector<std::string> italicFiles, std::vector<std::string> boldItalicFiles)
    : name_(std::move(name)),
      files_(std::move(files)),
      boldFiles_(std::move(boldFiles)),
      italicFiles_(std::move(italicFiles)),
      boldItalicFiles_(std::move(boldItalicFiles)) {}

Font::~Font() {
    CloseFaces();
}

void Font::CloseFaces() {
    if (TTF_WasInit())
        for (auto& [key, face] : faces_)
            if (face) TTF_CloseFont(face);
    faces_.clear();
}

const std::vector<std::string>& Font::FilesFor(FontStyle style) const {
    switch (style) {
        case FontStyle::Bold:
            return boldFiles_.empty() ? files_ : boldFiles_;
        case FontStyle::Italic:
            return italicFiles_.empty() ? files_ : italicFiles_;
        case FontStyle::BoldAndItalic:
            return !boldItalicFiles_.empty() ? boldItalicFiles_ : (!boldFiles_.empty() ? boldFiles_ : files_);
        case FontStyle::Normal:
            break;
    }
    return files_;
}

size_t Font::FallbackCount(FontStyle style) const {
    return FilesFor(style).size();
}

TTF_Font* Font::Face(int pixelSize, FontStyle style, size_t fallback) {
    if (!TTF_WasInit()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 1000);
    auto key = std::make_tuple(pixelSize, static_cast<int>(style), fallback);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    const auto& files = FilesFor(style);
    TTF_Font* face = nullptr;
    if (fallback < files.size()) {
        face = TTF_OpenFont(files[fallback].c_str(), pixelSize);
        if (!face)
            LogError("Cannot open the font '{0}': {1}", files[fallback], TTF_GetError());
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
                if (wantsBold) synth |= TTF_STYLE_BOLD;
                if (wantsItalic) synth |= TTF_STYLE_ITALIC;
            }
            TTF_SetFontStyle(face, synth);
        }
    }
    faces_[key] = face;
    return face;
}

size_t Font::FaceForCodepoint(uint32_t codepoint, int pixelSize, FontStyle style) {
    size_t n = FallbackCount(style);
    for (size_t i = 0; i < n; ++i) {
        TTF_Font* f = Face(pixelSize, style, i);
        if (f && TTF_GlyphIsProvided32(f, codepoint)) return i;
    }
    return 0;
}

}  // namespace steplog

namespace steplog {

bool Font::HasGlyph(uint32_t codepoint, int pixelSize, FontStyle style) {
    size_t i = FaceForCodepoint(codepoint, pixelSize, style);
    TTF_Font* f = Face(pixelSize, style, i);
    return f && TTF_GlyphIsProvided32(f, codepoint);
}

}  // namespace steplog
