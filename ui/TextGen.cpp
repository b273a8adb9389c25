#include "ui/TextGen.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"

namespace steplog {

TextGen::TextGen(const ObjGen& objGen) : ObjGen(objGen) {
    textC = &obj->AddComponent<steplog::Text>();
    textC->SetText(obj->Name());
    textC->SetAlignment(TextAnchor::MiddleCenter);
    textC->SetColor(ToColor(Color32(50, 50, 50, 255)));
    textC->SetResizeTextForBestFit(true);
    textC->SetResizeTextMinSize(1);
}

TextGen& TextGen::Text(std::string text) {
    textC->SetText(std::move(text));
    return *this;
}

TextGen& TextGen::Font(steplog::Font* font) {
    textC->SetFont(font);
    return *this;
}

TextGen& TextGen::Size(int size) {
    textC->SetFontSize(size);
    textC->SetResizeTextMaxSize(size);
    return *this;
}

TextGen& TextGen::Style(std::string_view descr) {
    return Style(TextStyle::ByDescrOrDefault(descr));
}

// Overwrites all five properties, so single changes such as Italic or Align have to come after
// Style to survive.
TextGen& TextGen::Style(const TextStyle& style) {
    Font(style.font);
    Size(style.size);
    Color(style.color);
    Align(style.align);
    textC->SetFontStyle(style.fontStyle);
    return *this;
}

TextGen& TextGen::Align(TextAnchor alignment) {
    textC->SetAlignment(alignment);
    return *this;
}

TextGen& TextGen::Color(Color32 color) {
    textC->SetColor(ToColor(color));
    return *this;
}

TextGen& TextGen::Color(std::string_view colorText) {
    auto parsed = ParseHtmlColor(colorText);
    if (!parsed) {
        LogInfo("Can't parse color {0}", colorText);
        return *this;
    }
    textC->SetColor(*parsed);
    return *this;
}

TextGen& TextGen::A(int alphaByte) {
    // Dividing by 255.0 makes the argument a double and so selects the other overload; 128 becomes
    // about 0.502.
    return A(std::clamp(alphaByte, 0, 255) / 255.0);
}

TextGen& TextGen::A(double alpha) {
    steplog::Color c = textC->GetColor();
    // NaN is caught first because clamp would pass it through; it counts as fully transparent.
    c.a = static_cast<float>(std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0));
    textC->SetColor(c);
    return *this;
}

TextGen& TextGen::Italic(bool on) {
    textC->SetFontStyle(on ? FontStyle::Italic : FontStyle::Normal);
    return *this;
}

TextGen& TextGen::ShrinkTo(int minSize) {
    textC->SetResizeTextMinSize(minSize);
    textC->SetEllipsis(true);
    return *this;
}

TextGen& TextGen::RichText(bool on) {
    textC->SetSupportRichText(on);
    return *this;
}

TextGen ObjGen::MakeLabel(bool richText) {
    TextGen label(*this);
    label.RichText(richText);
    return label;
}

// A string literal converts to bool more readily than to string_view, so without this overload a
// call with just a literal could pick the bool version.
TextGen ObjGen::MakeLabel(const char* styleDescr, bool richText) {
    return MakeLabel(std::string_view(styleDescr), richText);
}

TextGen ObjGen::MakeLabel(std::string_view styleDescr, bool richText) {
    TextGen label = MakeLabel(true);
    label.Style(styleDescr);
    // Style does not touch rich text, so this call settles it and the value passed above is
    // provisional.
    label.RichText(richText);
    return label;
}

}  // namespace steplog
