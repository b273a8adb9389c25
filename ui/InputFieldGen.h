#pragma once
// InputFieldGen: the object becomes a white rounded rectangle (a pill when `rounded`) with two
// label children "placeholder" (italic, "Enter text...") and "text", and an input field using them.

#include <string>
#include <string_view>

#include "platform/engine/InputField.h"
#include "ui/Handlers.h"
#include "ui/ImageGen.h"
#include "ui/TextGen.h"

namespace steplog {

class InputFieldGen : public ObjGen {
public:
    InputFieldGen(const ObjGen& objGen, std::string_view textStyle, std::string_view placeholderStyle,
                  bool rounded);

    InputField* c = nullptr;
    TextGen text;
    TextGen placeholder;

    InputFieldGen& Get(Ref<InputField>& out) {
        InputField* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    InputFieldGen& Get(InputField*& out) {
        out = c;
        return *this;
    }
    template <class F>
    InputFieldGen& _(F&& callback) {
        callback(*this);
        return *this;
    }
    InputFieldGen& Hint(std::string hint);
    InputFieldGen& Interactable(bool on);
    InputFieldGen& Value(std::string value);
    ArgHandlerGen<InputFieldGen, const std::string&> onValueChanged() { return {*this, &c->onValueChanged}; }
};

}  // namespace steplog
