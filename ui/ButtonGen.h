#pragma once
// Button builders: a plain button, a rounded white one (the rounded rectangle is its face), one
// with a label child, one with an image area above a small caption, and a pill-shaped one with a
// shadow. onClick() gives a HandlerGen: `.onClick().Do(...)` adds a listener and returns the builder.

#include <string>
#include <string_view>

#include "platform/engine/Button.h"
#include "ui/Handlers.h"
#include "ui/ImageGen.h"
#include "ui/TextGen.h"

namespace steplog {

class ButtonGen : public ObjGen {
public:
    explicit ButtonGen(const ObjGen& objGen);

    Button* c = nullptr;

    template <class F>
    ButtonGen& _(F&& callback) {
        callback(*this);
        return *this;
    }
    HandlerGen<ButtonGen> onClick() { return {*this, &c->onClick}; }
    ButtonGen& Get(Ref<Button>& out) {
        Button* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    ButtonGen& Get(Button*& out) {
        out = c;
        return *this;
    }
};

class RoundedButtonGen : public ButtonGen {
public:
    RoundedButtonGen(const ObjGen& objGen, float r);

    ProceduralImageGen image;

    template <class F>
    RoundedButtonGen& _image(F&& callback) {
        callback(image);
        return *this;
    }
    HandlerGen<RoundedButtonGen> onClick() { return {*this, &c->onClick}; }
    RoundedButtonGen& Get(Ref<Button>& out) {
        Button* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    RoundedButtonGen& Get(Button*& out) {
        out = c;
        return *this;
    }
};

class TextButtonGen : public RoundedButtonGen {
public:
    TextButtonGen(const ObjGen& objGen, float r);

    TextGen label;

    template <class F>
    TextButtonGen& _(F&& callback) {
        callback(*this);
        return *this;
    }
    HandlerGen<TextButtonGen> onClick() { return {*this, &c->onClick}; }
    TextButtonGen& Get(Ref<Button>& out) {
        Button* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    TextButtonGen& Get(Button*& out) {
        out = c;
        return *this;
    }
    TextButtonGen& Get(Ref<Text>& out) {
        Text* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    TextButtonGen& Get(Text*& out) {
        out = label.textC;
        return *this;
    }
};

// `main` (the image area) and `label` are made by Create::MakeImageSmallTextButton.
class ImageSmallTextButtonGen : public RoundedButtonGen {
public:
    explicit ImageSmallTextButtonGen(const ObjGen& objGen, float r = 4);

    ObjGen main;
    TextGen label;

    template <class F>
    ImageSmallTextButtonGen& onMain(F&& handler) {
        handler(main);
        return *this;
    }
    HandlerGen<ImageSmallTextButtonGen> onClick() { return {*this, &c->onClick}; }
};

// A pill-shaped white button with a half-transparent shadow beneath, and a label inset 16 units.
class RoundedShadowedTextButton : public ButtonGen {
public:
    RoundedShadowedTextButton(const ObjGen& node, std::string text, std::string_view textStyle = "button");

    ProceduralImageGen shadow;
    ProceduralImageGen image;
    TextGen label;

    HandlerGen<RoundedShadowedTextButton> onClick() { return {*this, &c->onClick}; }
};

}  // namespace steplog
