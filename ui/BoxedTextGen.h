#pragma once
// BoxedTextGen: an image with a child "text" filling it; a BoxedText component links the two.
// Color colours the background.

#include "ui/BoxedText.h"
#include "ui/ImageGen.h"
#include "ui/TextGen.h"

namespace steplog {

class BoxedTextGen : public ImageGen {
public:
    BoxedTextGen(const ObjGen& objGen, const TextStyle& style);

    TextGen text;
    BoxedText* c = nullptr;

    steplog::Text* textC() const { return text.textC; }
    BoxedTextGen& Color(Color32 color) {
        ImageGen::Color(color);
        return *this;
    }
    BoxedTextGen& Color(std::string_view colorText) {
        ImageGen::Color(colorText);
        return *this;
    }
};

}  // namespace steplog
