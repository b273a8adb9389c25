#pragma once
// Builders of popup panels and framed dialogs made by code, and of the level range selector.

#include <functional>
#include <string>

#include "ui/Handlers.h"
#include "ui/LevelSelectors.h"
#include "ui/ObjGen.h"
#include "ui/PopupPanel.h"

namespace steplog {

class PopupPanelGen : public ObjGen {
public:
    using OnPanelDelegate = std::function<void(PopupPanelGen&)>;

    // Attaches a PopupPanel to the builder's object.
    explicit PopupPanelGen(const ObjGen& objGen);
    // Wraps an existing panel's object.
    explicit PopupPanelGen(PopupPanel& panel);

    PopupPanel* c = nullptr;
    ObjGen content;  // the dialog's body (set by Create::MakeCloseableDialogPanel)

    template <class F>
    PopupPanelGen& _(F&& callback) {
        callback(*this);
        return *this;
    }
    HandlerGen<PopupPanelGen> onOpened() { return {*this, &c->onOpened}; }
    HandlerGen<PopupPanelGen> onClosed() { return {*this, &c->onClosed}; }
    PopupPanelGen& Get(Ref<PopupPanel>& out) {
        PopupPanel* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    PopupPanelGen& Get(PopupPanel*& out) {
        out = c;
        return *this;
    }
};

// The level range selector: a grey bar with four step buttons and the level text between them.
class LevelRangeSelectorGen : public ObjGen {
public:
    explicit LevelRangeSelectorGen(const ObjGen& objGen);

    LevelRangeSelector* c = nullptr;

    LevelRangeSelectorGen& Get(Ref<LevelRangeSelector>& out) {
        LevelRangeSelector* made = nullptr;
        Get(made);
        out = made;
        return *this;
    }
    LevelRangeSelectorGen& Get(LevelRangeSelector*& out) {
        out = c;
        return *this;
    }
    ArgHandlerGen<LevelRangeSelectorGen, LevelPair> onLevelSelected() { return {*this, &c->onLevelSelected}; }
};

}  // namespace steplog
