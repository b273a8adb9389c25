/*
 * Each builder puts a Button on the object it is given and keeps it in c. The base constructor
 * does this first, so derived constructors can already use c to set their face image as the target
 * graphic.
 */
#include "ui/ButtonGen.h"

namespace steplog {

ButtonGen::ButtonGen(const ObjGen& objGen) : ObjGen(objGen) {
    c = &obj->AddComponent<Button>();
}

RoundedButtonGen::RoundedButtonGen(const ObjGen& objGen, float r)
    : ButtonGen(objGen), image(ObjGen(*this).MakeRoundedRectR(r, 1)) {
    image.Color("#FFFFFF");
    c->SetTargetGraphic(image.imageC);
}

TextButtonGen::TextButtonGen(const ObjGen& objGen, float r)
    : RoundedButtonGen(objGen, r), label((*this)("label", Pos::Full()).MakeLabel(true)) {}

ImageSmallTextButtonGen::ImageSmallTextButtonGen(const ObjGen& objGen, float r)
    : RoundedButtonGen(objGen, r) {}

// Members are built in declaration order (shadow, image, label), so reordering them in the class
// would change the order of the children.
RoundedShadowedTextButton::RoundedShadowedTextButton(const ObjGen& node, std::string text,
                                                     std::string_view textStyle)
    : ButtonGen(node),
      shadow((*this)("shadow", 2, -0.5, Unset, 1, -1.5).MakeRoundedRectR(99, 3)),
      image((*this)("image", Pos::Full()).MakeRoundedRectR(99, 1)),
      label((*this)("label", 16, 16).MakeLabel(textStyle, true)) {
    shadow.Color("#00000080");
    image.Color("#FFFFFF");
    c->SetTargetGraphic(image.imageC);
    label.Text(std::move(text));
}

ButtonGen ObjGen::MakeButton() {
    return ButtonGen(*this);
}

ButtonGen ObjGen::MakeInvisibleButton() {
    // The face has zero alpha but still serves as the target graphic, so the button has an image
    // without showing one.
    ImageGen face = MakeImage();
    face.A(0).Sliced();
    ButtonGen button(face);
    button.c->SetTargetGraphic(face.imageC);
    return button;
}

RoundedButtonGen ObjGen::MakeRoundedButton(float r) {
    return RoundedButtonGen(*this, r);
}

TextButtonGen ObjGen::MakeTextButton(std::string text, std::string_view styleDescr) {
    TextButtonGen button(*this, 4);
    button.label.Style(styleDescr).Text(std::move(text));
    return button;
}

TextButtonGen ObjGen::MakeTextButton() {
    // The object's own name becomes the caption: a node named "save" shows "save".
    return MakeTextButton(obj->Name(), "button");
}

}  // namespace steplog
