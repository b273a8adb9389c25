#pragma once
// Text styles and the style registry.
//
// A TextStyle is a value: every modifier returns a modified copy, so registered styles can be
// shared. A style descriptor such as "bold.18" or ".i.#32323280" names a registered style (the
// empty name is the default style) followed by dot-separated modifiers applied left to right:
//   "#RRGGBB[AA]"  colour (an unparsable colour logs an error and applies the all-zero colour)
//   "i"            italics
//   an integer     size (optional sign and blanks allowed); anything else logs an error, skipped.
// Bold texts come from a bold font file; `fontStyle` is only ever normal or italic.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Font.h"
#include "platform/engine/Geometry.h"
#include "ui/Colors.h"

namespace steplog {

using TextAlign = TextAnchor;

class TextStyle {
public:
    // The toolkit's built-in font ("Arial.ttf" in the app's styles).
    steplog::Font* font = DefaultFont();
    int size = 10;  // UI units
    Color32 color{50, 50, 50, 255};
    TextAlign align = TextAlign::MiddleCenter;
    FontStyle fontStyle = FontStyle::Normal;

    TextStyle Font(steplog::Font* newFont) const;
    TextStyle ResFont(std::string_view resourcePath) const;
    TextStyle Size(int newSize) const;
    TextStyle Color(Color32 newColor) const;
    // Unparsable text: logs "Can't parse color {0}" (information) and returns this style.
    TextStyle Color(std::string_view colorText) const;
    TextStyle A(int alphaByte) const;
    TextStyle A(double alpha) const;  // 0..1, byte = alpha * 255 truncated
    TextStyle Italic(bool on = true) const;
    TextStyle Align(TextAlign alignment) const;
    TextStyle UpperLeft() const { return Align(TextAlign::UpperLeft); }
    TextStyle UpperCenter() const { return Align(TextAlign::UpperCenter); }
    TextStyle UpperRight() const { return Align(TextAlign::UpperRight); }
    TextStyle MiddleLeft() const { return Align(TextAlign::MiddleLeft); }
    TextStyle MiddleCenter() const { return Align(TextAlign::MiddleCenter); }
    TextStyle MiddleRight() const { return Align(TextAlign::MiddleRight); }
    TextStyle LowerLeft() const { return Align(TextAlign::LowerLeft); }
    TextStyle LowerCenter() const { return Align(TextAlign::LowerCenter); }
    TextStyle LowerRight() const { return Align(TextAlign::LowerRight); }

    // Applies the modifiers of a descriptor without its style name ("i.#32323280", "18").
    TextStyle operator[](std::string_view modifiers) const;

    // Resolves a whole descriptor; nothing when its style name is not registered.
    static std::optional<TextStyle> ByDescr(std::string_view descr);
    // ByDescr, or for an unknown style name the default style with the descriptor's modifiers.
    static TextStyle ByDescrOrDefault(std::string_view descr);

    bool operator==(const TextStyle& other) const = default;

private:
    static steplog::Font* DefaultFont();
};

// The process-wide text-style registry, built on first use and never changed afterwards:
// "" (default), "user" (the same style), "normal", "bold", "whiteBold", "blackBold", "button".
struct Res {
    static Res& Instance();

    // Unused style slots kept for code that expects them; only `styles` is read.
    std::shared_ptr<const TextStyle> baseSt, userSt, normalSt, boldSt, whiteBoldSt, blackBoldSt;
    std::map<std::string, std::shared_ptr<const TextStyle>, std::less<>> styles;

    const TextStyle* Find(std::string_view name) const;

private:
    Res() = default;
    void Fill();
    bool started_ = false;
};

}  // namespace steplog
