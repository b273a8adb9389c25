/*
 * Puts a picture or a rounded rectangle component on a builder's object and changes its look
 * through chained setters. Each of the two builders keeps a pointer to the component its
 * constructor added, and its setters write straight to that component and return the builder.
 * Colour texts and opacity take the same route for both, through the helpers in detail. The ObjGen
 * factories at the end construct a builder from the current one and apply the setters their
 * arguments call for.
 */
#include "ui/ImageGen.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/engine/Resources.h"

namespace steplog {

namespace detail {

// The parsed colour replaces the alpha too, so in a chain A has to come after Color to have a
// lasting effect.
void SetGraphicColor(Graphic& graphic, std::string_view colorText) {
    auto parsed = ParseHtmlColor(colorText);
    if (!parsed) {
        LogInfo("Can't parse color {0}", colorText);
        return;
    }
    graphic.SetColor(*parsed);
}

// Reads the current colour back and replaces its alpha only. NaN is caught first because
// std::clamp would pass it through; it becomes 0, while 1.7 becomes 1.
void SetGraphicAlpha(Graphic& graphic, double alpha) {
    steplog::Color c = graphic.GetColor();
    c.a = static_cast<float>(std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0));
    graphic.SetColor(c);
}

}  // namespace detail

ImageGen::ImageGen(const ObjGen& objGen) : ObjGen(objGen) {
    imageC = &obj->AddComponent<Image>();
    imageC->SetColor(steplog::Color::White());
}

ImageGen& ImageGen::Color(Color32 color) {
    imageC->SetColor(ToColor(color));
    return *this;
}

ImageGen& ImageGen::Color(std::string_view colorText) {
    detail::SetGraphicColor(*imageC, colorText);
    return *this;
}

// Takes a byte: 128 gives about 0.502 and 300 is cut to 1. An int argument lands here, so A(1) is
// almost transparent while A(1.0) is opaque. The division by 255.0 yields a double, which selects
// the other overload.
ImageGen& ImageGen::A(int alphaByte) {
    return A(std::clamp(alphaByte, 0, 255) / 255.0);
}

ImageGen& ImageGen::A(double alpha) {
    detail::SetGraphicAlpha(*imageC, alpha);
    return *this;
}

ImageGen& ImageGen::Sprite(SpritePtr sprite) {
    imageC->SetSprite(std::move(sprite));
    return *this;
}

// When the path can't be loaded, the sprite set before stays in place and the chain goes on.
ImageGen& ImageGen::Sprite(std::string_view path) {
    SpritePtr sprite = Resources::LoadSprite(path);
    if (!sprite) {
        LogError("Invalid sprite path '{0}'", path);
        return *this;
    }
    return Sprite(std::move(sprite));
}

ImageGen& ImageGen::Sliced() {
    imageC->SetType(Image::Type::Sliced);
    return *this;
}

ProceduralImageGen::ProceduralImageGen(const ObjGen& objGen) : ObjGen(objGen) {
    imageC = &obj->AddComponent<RoundedImage>();
    imageC->SetColor(steplog::Color::White());
    imageC->SetBorderWidth(0);
}

ProceduralImageGen& ProceduralImageGen::Border(float border) {
    imageC->SetBorderWidth(border);
    return *this;
}

ProceduralImageGen& ProceduralImageGen::Uniform(float r) {
    imageC->SetUniformRadius(r);
    return *this;
}

ProceduralImageGen& ProceduralImageGen::Free(float tl, float tr, float bl, float br) {
    imageC->SetFreeRadii(tl, tr, bl, br);
    return *this;
}

ProceduralImageGen& ProceduralImageGen::FallOff(float distance) {
    imageC->SetFalloffDistance(distance);
    return *this;
}

ProceduralImageGen& ProceduralImageGen::Color(Color32 color) {
    imageC->SetColor(ToColor(color));
    return *this;
}

ProceduralImageGen& ProceduralImageGen::Color(std::string_view colorText) {
    detail::SetGraphicColor(*imageC, colorText);
    return *this;
}

// Scales bytes like ImageGen::A: 0 to 255 becomes 0.0 to 1.0.
ProceduralImageGen& ProceduralImageGen::A(int alphaByte) {
    return A(std::clamp(alphaByte, 0, 255) / 255.0);
}

ProceduralImageGen& ProceduralImageGen::A(double alpha) {
    detail::SetGraphicAlpha(*imageC, alpha);
    return *this;
}

// --- Factories

ImageGen ObjGen::MakeImage() {
    return ImageGen(*this);
}

ImageGen ObjGen::MakeImage(SpritePtr sprite) {
    ImageGen image(*this);
    image.Sprite(std::move(sprite));
    return image;
}

ImageGen ObjGen::MakeImage(SpritePtr sprite, std::string_view hexString) {
    ImageGen image = MakeImage(std::move(sprite));
    image.Color(hexString);
    return image;
}

// With a bad path the image component exists all the same, white and without a sprite from this
// call.
ImageGen ObjGen::MakeImage(std::string_view spritePath) {
    ImageGen image(*this);
    image.Sprite(spritePath);
    return image;
}

ImageGen ObjGen::MakeImage(std::string_view spritePath, std::string_view hexString) {
    ImageGen image = MakeImage(spritePath);
    image.Color(hexString);
    return image;
}

// Leaves the corner radii as the component has them; the two factories below build on this one and
// set them.
ProceduralImageGen ObjGen::MakeRoundedRect(float fallOff) {
    ProceduralImageGen image(*this);
    image.FallOff(fallOff);
    return image;
}

// Gives all four corners the radius r through Free, not through Uniform.
ProceduralImageGen ObjGen::MakeRoundedRectR(float r, float fallOff) {
    ProceduralImageGen image = MakeRoundedRect(fallOff);
    image.Free(r, r, r, r);
    return image;
}

ProceduralImageGen ObjGen::MakeRoundedRectFree(float tl, float tr, float bl, float br, float fallOff) {
    ProceduralImageGen image = MakeRoundedRect(fallOff);
    image.Free(tl, tr, bl, br);
    return image;
}

}  // namespace steplog
