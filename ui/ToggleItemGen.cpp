/*
 * Builds toggle items and the rows that hold them by attaching components to UI objects. A row
 * passes its group pointers through AddItem and MakeToggleItem to the ToggleItemGen constructor,
 * which wires them into the new child. Either pointer may be null, and that link is then left out.
 */
#include "ui/ToggleItemGen.h"

namespace steplog {

ToggleItemGen::ToggleItemGen(const ObjGen& node, std::string tagValue, ToggleGroup* toggleGroupC,
                             ToggleSwitcherGroup* toggleSwitcherGroupC)
    : ObjGen(node),
      background((*this)("background", Pos::Full()).MakeRoundedRectFree(4, 4, 4, 4, 1)),
      checkmark(ObjGen(background)("checkmark", Pos::Full()).MakeRoundedRectFree(4, 4, 4, 4, 1)) {
    checkmark.Color("#C3E9FF");
    toggleC = &obj->AddComponent<Toggle>();
    toggleC->SetTargetGraphic(background.imageC);
    toggleC->SetCheckMark(checkmark.imageC);
    if (toggleGroupC) toggleC->SetGroup(toggleGroupC);
    if (toggleSwitcherGroupC) {
        toggleSwitcherC = &obj->AddComponent<ToggleSwitcher>();
        // Setup looks up the Toggle on this same object to listen to it, so the Toggle has to be
        // added first.
        toggleSwitcherC->Setup(toggleSwitcherGroupC, std::move(tagValue));
    }
}

ToggleSwitcherGroupGen::ToggleSwitcherGroupGen(const ObjGen& objGen, bool hasToggleGroup) : ObjGen(objGen) {
    if (hasToggleGroup) {
        toggleGroupC = &obj->AddComponent<ToggleGroup>();
        toggleGroupC->SetAllowSwitchOff(false);
    }
    toggleSwitcherGroupC = &obj->AddComponent<ToggleSwitcherGroup>();
}

ToggleSwitcherGroupGen& ToggleSwitcherGroupGen::SwitchOff(bool allow) {
    // In a row of independent toggles there is no group to configure, so the call has no effect.
    if (toggleGroupC) toggleGroupC->SetAllowSwitchOff(allow);
    return *this;
}

ToggleItemGen ToggleSwitcherGroupGen::AddItem(const std::string& tagValue) {
    // A null toggleGroupC leaves the item ungrouped, and OnToggle then reports it as independent.
    return (*this)(tagValue, Pos::Full()).MakeToggleItem(tagValue, toggleGroupC, toggleSwitcherGroupC);
}

ToggleItemGen ObjGen::MakeToggleItem(std::string tagValue, ToggleGroup* toggleGroupC,
                                     ToggleSwitcherGroup* toggleSwitcherGroupC) {
    return ToggleItemGen(*this, std::move(tagValue), toggleGroupC, toggleSwitcherGroupC);
}

ToggleSwitcherGroupGen ObjGen::MakeToggleSwitcherGroup(bool hasToggleGroup) {
    return ToggleSwitcherGroupGen(*this, hasToggleGroup);
}

}  // namespace steplog
