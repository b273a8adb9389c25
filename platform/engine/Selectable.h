#pragma once
// Base of the interactive widgets: the interactable flag and the colour transitions of the
// target graphic (normal, highlighted under the pointer, pressed, disabled), faded over
// fadeDuration seconds. The transition tints the target graphic (Graphic::SetCrossFadeColor);
// the graphic's own colour is untouched.

#include "platform/base/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/PointerEvent.h"

namespace steplog {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;  // seconds
};

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // The graphic the transitions tint (none: no tint).
    Graphic* TargetGraphic() const { return targetGraphic_; }
    void SetTargetGraphic(Graphic* graphic);
    const ColorBlock& Colors() const { return colors_; }
    void SetColors(const ColorBlock& colors);
    State CurrentState() const;
    // Interactable here and in every enclosing group that can block it.
    bool IsInteractable() const;

    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;
    void OnPointerEnter(PointerEvent& e) override;
    void OnPointerExit(PointerEvent& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    Selectable() = default;
    Selectable(const Selectable&) = default;
    void ApplyTransition(bool instant);
    bool IsPressed() const { return pressed_; }
    // Shows the selected state (keyboard focus) while nothing presses or hovers the widget.
    void SetShownSelected(bool on);

private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_ = nullptr;
    ColorBlock colors_;
    bool pressed_ = false;
    bool hovered_ = false;
    bool shownSelected_ = false;
    Color fadeFrom_ = Color::White();
    Color fadeTo_ = Color::White();
    float fadeElapsed_ = 0;
    bool fading_ = false;
};

}  // namespace steplog
