/*
 * Builds a text input out of a rounded background, a placeholder label and a text label, all made
 * with the other builders, and then adds the input field component that ties them together. The
 * setters act on the labels and the component kept in the builder. The factories differ only in
 * how they get the two label styles.
 */
#include "ui/InputFieldGen.h"

#include <string>

namespace steplog {

InputFieldGen::InputFieldGen(const ObjGen& objGen, std::string_view textStyle,
                             std::string_view placeholderStyle, bool rounded)
    : ObjGen(objGen) {
    ProceduralImageGen face = MakeRoundedRectR(rounded ? 99 : 4, 1);
    double inset = rounded ? 12 : 5;
    placeholder = (*this)("placeholder", inset, inset, Unset, 2, 2).MakeLabel(placeholderStyle, true);
    placeholder.Text("Enter text...").Italic().MiddleLeft();
    text = (*this)("text", inset, inset, Unset, 2, 2).MakeLabel(textStyle, false);
    text.Text("").MiddleLeft();
    // The field comes last because it is given the background and both labels, which must exist by
    // then.
    c = &obj->AddComponent<InputField>();
    RR::SetDefaultColorTransitionValues(*c);
    c->SetTargetGraphic(face.imageC);
    c->SetTextComponent(text.textC);
    c->SetPlaceholder(placeholder.textC);
}

InputFieldGen& InputFieldGen::Hint(std::string hint) {
    placeholder.Text(std::move(hint));
    return *this;
}

InputFieldGen& InputFieldGen::Interactable(bool on) {
    c->SetInteractable(on);
    return *this;
}

// Sets both the visible label and the field's own text. The label gets a copy first, since the
// value is moved away in the second call.
InputFieldGen& InputFieldGen::Value(std::string value) {
    text.Text(value);
    c->SetText(std::move(value));
    return *this;
}

InputFieldGen ObjGen::MakeInputField(std::string_view textStyleDescr, std::string_view placeholderStyleDescr,
                                     bool rounded) {
    return InputFieldGen(*this, textStyleDescr, placeholderStyleDescr, rounded);
}

// Needed for string literals: a const char* second argument would otherwise convert to bool before
// string_view and select the overload that takes one style.
InputFieldGen ObjGen::MakeInputField(const char* textStyleDescr, const char* placeholderStyleDescr,
                                     bool rounded) {
    return InputFieldGen(*this, textStyleDescr, placeholderStyleDescr, rounded);
}

// Derives both styles from one: the text and the placeholder get the same base with different
// suffixes.
InputFieldGen ObjGen::MakeInputField(std::string_view textStyleDescr, bool rounded) {
    std::string textStyle = std::string(textStyleDescr) + ".#323232FF";
    std::string placeholderStyle = std::string(textStyleDescr) + ".i.#32323280";
    return InputFieldGen(*this, textStyle, placeholderStyle, rounded);
}

// Starts from the present colour block, so whatever isn't assigned here, such as other states,
// keeps its value.
void ObjGen::RR::SetDefaultColorTransitionValues(Selectable& selectable) {
    ColorBlock colors = selectable.Colors();
    colors.highlightedColor = {0.882f, 0.882f, 0.882f, 1};
    colors.pressedColor = {0.698f, 0.698f, 0.698f, 1};
    colors.disabledColor = {0.521f, 0.521f, 0.521f, 1};
    selectable.SetColors(colors);
}

}  // namespace steplog
