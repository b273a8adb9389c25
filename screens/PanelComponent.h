#pragma once
// Base of the components that give a screen or dialog its behaviour: they sit on the object of a
// popup panel and reach it through panel().

#include "platform/engine/Component.h"
#include "platform/engine/UIObject.h"
#include "ui/PopupPanel.h"

namespace steplog {

class PanelComponent : public Component {
public:
    // The popup panel on the same object (attached components only).
    PopupPanel* panel() const { return Object().GetComponent<PopupPanel>(); }

protected:
    PanelComponent() = default;
    PanelComponent(const PanelComponent& other) = default;
};

}  // namespace steplog
