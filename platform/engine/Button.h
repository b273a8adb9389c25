#pragma once
// A button: raises onClick when tapped (press and release on it without dragging) while
// interactable. Its face is the target graphic (Selectable).

#include "platform/engine/Selectable.h"
#include "platform/engine/UIEvent.h"

namespace steplog {

class Button : public Selectable, public PointerClickHandler {
    STEPLOG_COMPONENT(Button)
public:
    UIEvent<> onClick;

    void OnPointerClick(PointerEvent& e) override;
    // Raises onClick as a tap would (keyboard activation, scripts).
    void Press();
};

}  // namespace steplog
