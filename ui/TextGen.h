#pragma once
// TextGen: attaches a text widget to the builder's object and styles it. A new label shows its
// object's name, centred, in the default text colour, with best fit on (it shrinks down to size 1
// when the text does not fit; Size sets the largest size).

#include <string>
#include <string_view>

#include "platform/engine/Text.h"
#include "ui/ObjGen.h"
#include "ui/TextStyle.h"

namespace steplog {

class TextGen : public ObjGen {
public:
    TextGen() = default;
    explicit TextGen(const ObjGen& objGen);

    steplog::Text* textC = nullptr;

    TextGen& Text(std::string text);
    TextGen& Font(steplog::Font* font);
    // The font size, which is also the best-fit maximum.
    TextGen& Size(int size);
    // Applies font, size, colour, alignment and font style. An unknown style name logs an error and
    // falls back to the default style with the descriptor's modifiers.
    TextGen& Style(std::string_view descr);
    TextGen& Style(const TextStyle& style);
    TextGen& Style(const TextStyle& style, int size) { return Style(style.Size(size)); }

    TextGen& Align(TextAnchor alignment);
    TextGen& UpperLeft() { return Align(TextAnchor::UpperLeft); }
    TextGen& UpperCenter() { return Align(TextAnchor::UpperCenter); }
    TextGen& UpperRight() { return Align(TextAnchor::UpperRight); }
    TextGen& MiddleLeft() { return Align(TextAnchor::MiddleLeft); }
    TextGen& MiddleCenter() { return Align(TextAnchor::MiddleCenter); }
    TextGen& MiddleRight() { return Align(TextAnchor::MiddleRight); }
    TextGen& LowerLeft() { return Align(TextAnchor::LowerLeft); }
    TextGen& LowerCenter() { return Align(TextAnchor::LowerCenter); }
    TextGen& LowerRight() { return Align(TextAnchor::LowerRight); }
    TextGen& UpL() { return UpperLeft(); }
    TextGen& UpC() { return UpperCenter(); }
    TextGen& UpR() { return UpperRight(); }
    TextGen& MidL() { return MiddleLeft(); }
    TextGen& MidC() { return MiddleCenter(); }
    TextGen& MidR() { return MiddleRight(); }
    TextGen& LowL() { return LowerLeft(); }
    TextGen& LowC() { return LowerCenter(); }
    TextGen& LowR() { return LowerRight(); }

    TextGen& Color(Color32 color);
    TextGen& Color(uint8_t r, uint8_t g, uint8_t b) { return Color(Color32(r, g, b, 255)); }
    TextGen& Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Color(Color32(r, g, b, a)); }
    // An unparsable text logs "Can't parse color {0}" (information) and keeps the colour.
    TextGen& Color(std::string_view colorText);
    TextGen& A(int alphaByte);
    TextGen& A(double alpha);
    TextGen& Italic(bool on = true);
    TextGen& RichText(bool on = true);
    // Best fit goes no smaller than `minSize`; what still does not fit is cut with "…".
    TextGen& ShrinkTo(int minSize);
    TextGen& Get(Ref<steplog::Text>& out) {
        steplog::Text* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    TextGen& Get(steplog::Text*& out) {
        out = textC;
        return *this;
    }
};

}  // namespace steplog
