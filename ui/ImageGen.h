#pragma once
// ImageGen: a picture or plain colour rectangle on the builder's object (white until coloured).
// ProceduralImageGen: a rounded rectangle (per-corner radii, border, soft edge), white, filled.

#include <string_view>

#include "platform/engine/Image.h"
#include "platform/engine/RoundedImage.h"
#include "ui/ObjGen.h"

namespace steplog {

class ImageGen : public ObjGen {
public:
    explicit ImageGen(const ObjGen& objGen);

    Image* imageC = nullptr;

    ImageGen& Get(Ref<Image>& out) {
        Image* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    ImageGen& Get(Image*& out) {
        out = imageC;
        return *this;
    }
    ImageGen& Color(Color32 color);
    ImageGen& Color(uint8_t r, uint8_t g, uint8_t b) { return Color(Color32(r, g, b, 255)); }
    ImageGen& Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Color(Color32(r, g, b, a)); }
    // An unparsable text logs "Can't parse color {0}" (information) and keeps the colour.
    ImageGen& Color(std::string_view colorText);
    ImageGen& A(int alphaByte);
    ImageGen& A(double alpha);
    ImageGen& Sprite(SpritePtr sprite);
    // A missing picture logs "Invalid sprite path '{0}'" and sets none.
    ImageGen& Sprite(std::string_view path);
    ImageGen& Sliced();
};

class ProceduralImageGen : public ObjGen {
public:
    explicit ProceduralImageGen(const ObjGen& objGen);

    RoundedImage* imageC = nullptr;

    ProceduralImageGen& Get(Ref<RoundedImage>& out) {
        RoundedImage* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    ProceduralImageGen& Get(RoundedImage*& out) {
        out = imageC;
        return *this;
    }
    ProceduralImageGen& Get(Ref<Graphic>& out) {
        Graphic* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    ProceduralImageGen& Get(Graphic*& out) {
        out = imageC;
        return *this;
    }
    ProceduralImageGen& Border(float border);  // outline width, 0 = filled
    ProceduralImageGen& Uniform(float r);
    // Radii in the order top-left, top-right, bottom-left, bottom-right.
    ProceduralImageGen& Free(float tl = 1, float tr = 1, float bl = 1, float br = 1);
    ProceduralImageGen& FallOff(float distance);
    ProceduralImageGen& Color(Color32 color);
    ProceduralImageGen& Color(uint8_t r, uint8_t g, uint8_t b) { return Color(Color32(r, g, b, 255)); }
    ProceduralImageGen& Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        return Color(Color32(r, g, b, a));
    }
    ProceduralImageGen& Color(std::string_view colorText);
    ProceduralImageGen& A(int alphaByte);
    ProceduralImageGen& A(double alpha);
};

// Colour setters shared by the image builders (information log on unparsable texts).
namespace detail {
void SetGraphicColor(Graphic& graphic, std::string_view colorText);
void SetGraphicAlpha(Graphic& graphic, double alpha);
}  // namespace detail

}  // namespace steplog
