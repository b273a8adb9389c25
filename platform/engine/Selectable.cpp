/*
 * Turns pointer events and setter calls into a tint on a widget's target graphic. The setters and
 * pointer handlers change a flag and call ApplyTransition, which asks CurrentState for the state,
 * picks its colour and either writes it at once or starts a fade that Update then advances.
 * Button, defined at the end, adds a click event raised by the left button or through Press.
 */
#include "platform/engine/Selectable.h"

#include "platform/engine/App.h"
#include "platform/engine/Button.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/UIObject.h"

namespace steplog {

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    if (!on) pressed_ = false;
    ApplyTransition(false);
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // The graphic being replaced gets its neutral tint back, since later transitions go to the new
    // one.
    if (targetGraphic_ && targetGraphic_ != graphic) targetGraphic_->SetCrossFadeColor(Color::White());
    targetGraphic_ = graphic;
    ApplyTransition(true);
}

void Selectable::SetColors(const ColorBlock& colors) {
    colors_ = colors;
    ApplyTransition(true);
}

void Selectable::SetShownSelected(bool on) {
    if (shownSelected_ == on) return;
    shownSelected_ = on;
    ApplyTransition(false);
}

bool Selectable::IsInteractable() const {
    return interactable_;
}

Selectable::State Selectable::CurrentState() const {
    // The order of the tests is the priority: with pressed_ and hovered_ both set the result is
    // Pressed, and Disabled hides the other flags.
    if (!IsInteractable()) return State::Disabled;
    if (pressed_) return State::Pressed;
    if (hovered_) return State::Highlighted;
    if (shownSelected_) return State::Selected;
    return State::Normal;
}

void Selectable::ApplyTransition(bool instant) {
    Color target = colors_.normalColor;
    switch (CurrentState()) {
        case State::Normal:
            target = colors_.normalColor;
            break;
        case State::Highlighted:
            target = colors_.highlightedColor;
            break;
        case State::Pressed:
            target = colors_.pressedColor;
            break;
        case State::Selected:
            target = colors_.selectedColor;
            break;
        case State::Disabled:
            target = colors_.disabledColor;
            break;
    }
    // The multiplier scales alpha too. A multiplier of 2 turns the default disabled colour (0.78,
    // 0.78, 0.78, 0.5) into opaque white.
    target = {std::min(1.0f, target.r * colors_.colorMultiplier),
              std::min(1.0f, target.g * colors_.colorMultiplier),
              std::min(1.0f, target.b * colors_.colorMultiplier),
              std::min(1.0f, target.a * colors_.colorMultiplier)};
    if (!targetGraphic_) return;
    if (instant || colors_.fadeDuration <= 0) {
        fading_ = false;
        fadeTo_ = target;
        targetGraphic_->SetCrossFadeColor(target);
        return;
    }
    // Starting from the tint now shown lets a fade interrupted halfway change course without a
    // jump.
    fadeFrom_ = targetGraphic_->CrossFadeColor();
    fadeTo_ = target;
    fadeElapsed_ = 0;
    fading_ = true;
}

void Selectable::Update() {
    if (!fading_ || !targetGraphic_) return;
    fadeElapsed_ += Time::DeltaTime();
    // fadeDuration is above 0 here: ApplyTransition starts no fade otherwise, and SetColors ends a
    // running one.
    float t = std::min(1.0f, fadeElapsed_ / colors_.fadeDuration);
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    targetGraphic_->SetCrossFadeColor({mix(fadeFrom_.r, fadeTo_.r), mix(fadeFrom_.g, fadeTo_.g),
                                       mix(fadeFrom_.b, fadeTo_.b), mix(fadeFrom_.a, fadeTo_.a)});
    if (t >= 1)
        fading_ = false;
    else
        App::RequestFrame();
}

void Selectable::OnPointerDown(PointerEvent&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyTransition(false);
}

void Selectable::OnPointerUp(PointerEvent&) {
    pressed_ = false;
    ApplyTransition(false);
}

void Selectable::OnPointerEnter(PointerEvent&) {
    hovered_ = true;
    ApplyTransition(false);
}

void Selectable::OnPointerExit(PointerEvent&) {
    hovered_ = false;
    ApplyTransition(false);
}

void Selectable::OnEnable() {
    ApplyTransition(true);
}

void Selectable::OnDisable() {
    // Cleared so that OnEnable does not show a press or hover from before.
    pressed_ = false;
    hovered_ = false;
    if (targetGraphic_) targetGraphic_->SetCrossFadeColor(Color::White());
}

// --- Button

void Button::OnPointerClick(PointerEvent& e) {
    if (e.button != PointerButton::Left) return;
    Press();
}

void Button::Press() {
    // Tested here rather than in OnPointerClick, so direct calls to Press obey it too.
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace steplog
