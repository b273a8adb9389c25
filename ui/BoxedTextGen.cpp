/*
 * Puts an image and a full-size child label on one object, applies the given style to the label,
 * and stores both widgets in a new BoxedText component on that object.
 */
#include "ui/BoxedTextGen.h"

namespace steplog {

BoxedTextGen::BoxedTextGen(const ObjGen& objGen, const TextStyle& style)
    : ImageGen(objGen), text((*this)("text", Pos::Full()).MakeLabel(true)) {
    text.Style(style);
    c = &obj->AddComponent<BoxedText>();
    c->text = text.textC;
    c->background = imageC;
}

BoxedTextGen ObjGen::MakeBoxedText(std::string_view styleDescr) {
    return BoxedTextGen(*this, TextStyle::ByDescrOrDefault(styleDescr));
}

BoxedTextGen ObjGen::MakeBoxedText(const TextStyle& style) {
    return BoxedTextGen(*this, style);
}

}  // namespace steplog
