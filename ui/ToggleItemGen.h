#pragma once
// ToggleItemGen: a toggle with a white rounded face ("background") and a light blue checked mark
// ("checkmark") filling it, optionally in an exclusive group and tagged for a switcher row.
// ToggleSwitcherGroupGen: a switcher row, with an exclusive toggle group or with independent toggles.

#include <string>

#include "platform/engine/Toggle.h"
#include "platform/engine/ToggleGroup.h"
#include "ui/Handlers.h"
#include "ui/ImageGen.h"
#include "ui/TextGen.h"
#include "ui/ToggleSwitcher.h"
#include "ui/ToggleSwitcherGroup.h"

namespace steplog {

class ToggleItemGen : public ObjGen {
public:
    ToggleItemGen(const ObjGen& node, std::string tagValue, ToggleGroup* toggleGroupC,
                  ToggleSwitcherGroup* toggleSwitcherGroupC);

    ProceduralImageGen background;
    ProceduralImageGen checkmark;
    Toggle* toggleC = nullptr;
    ToggleSwitcher* toggleSwitcherC = nullptr;

    ArgHandlerGen<ToggleItemGen, bool> onToggle() { return {*this, &toggleC->onValueChanged}; }
};

// `main` (the image area above the caption) and `label` are made by Create::MakeImageSmallTextToggle.
class ImageSmallTextToggleGen : public ObjGen {
public:
    explicit ImageSmallTextToggleGen(const ObjGen& objGen) : ObjGen(objGen) {}

    ObjGen main;
    TextGen label;
};

class ToggleSwitcherGroupGen : public ObjGen {
public:
    ToggleSwitcherGroupGen(const ObjGen& objGen, bool hasToggleGroup);

    ToggleGroup* toggleGroupC = nullptr;  // none for a row of independent toggles
    ToggleSwitcherGroup* toggleSwitcherGroupC = nullptr;

    // Whether the exclusive group may have no toggle on.
    ToggleSwitcherGroupGen& SwitchOff(bool allow);
    ToggleSwitcherGroupGen& Get(Ref<ToggleGroup>& out) {
        ToggleGroup* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    ToggleSwitcherGroupGen& Get(ToggleGroup*& out) {
        out = toggleGroupC;
        return *this;
    }
    ToggleSwitcherGroupGen& Get(Ref<ToggleSwitcherGroup>& out) {
        ToggleSwitcherGroup* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    ToggleSwitcherGroupGen& Get(ToggleSwitcherGroup*& out) {
        out = toggleSwitcherGroupC;
        return *this;
    }
    // A child named `tagValue` filling the row (its layout group sizes it), made a toggle item of
    // this row and handed to `maker`.
    template <class F>
    ToggleSwitcherGroupGen& Add(const std::string& tagValue, F&& maker) {
        ToggleItemGen item = AddItem(tagValue);
        maker(item);
        return *this;
    }
    ArgHandlerGen<ToggleSwitcherGroupGen, const std::string&> onToggleOn() {
        return {*this, &toggleSwitcherGroupC->onToggleOn};
    }
    ArgHandlerGen<ToggleSwitcherGroupGen, const std::string&> onToggleOff() {
        return {*this, &toggleSwitcherGroupC->onToggleOff};
    }

private:
    ToggleItemGen AddItem(const std::string& tagValue);
};

}  // namespace steplog
