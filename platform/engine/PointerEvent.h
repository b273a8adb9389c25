#pragma once
// Pointer input as widgets receive it, and the handler interfaces a component implements to
// receive it. The event system sends each event to the object under the pointer; when that
// object has no component handling the event, it goes to the nearest ancestor that has one.

#include <cstdint>
#include <vector>

#include "platform/engine/Geometry.h"

namespace steplog {

class UIObject;

enum class PointerButton { Left, Right, Middle };

struct PointerEvent {
    int pointerId = 0;  // -1 the mouse, 0.. touch fingers
    PointerButton button = PointerButton::Left;
    Vec2 position;       // world position, UI units (y up)
    Vec2 delta;          // movement since the last event, UI units
    Vec2 pressPosition;  // where the press began
    Vec2 scrollDelta;    // wheel: y > 0 scrolls up (content moves down)
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    uint32_t clickTimeMs = 0;
    // The object directly under the pointer, then each of its ancestors up to the UI root.
    std::vector<UIObject*> hovered;
    UIObject* pointerEnter = nullptr;     // object under the pointer (raycast hit)
    UIObject* pointerPress = nullptr;     // object that received the down event
    UIObject* rawPointerPress = nullptr;  // raycast hit at the press
    UIObject* pointerDrag = nullptr;      // object receiving drag events
    bool used = false;
    void Use() { used = true; }
};

// --- Handler interfaces (implement in a component next to Component)
struct PointerEnterHandler {
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEvent& e) = 0;
};
struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEvent& e) = 0;
};
struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEvent& e) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEvent& e) = 0;
};
// A press and release on the same object without a drag in between (a tap).
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEvent& e) = 0;
};
struct InitializePotentialDragHandler {
    virtual ~InitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEvent& e) = 0;
};
// Drag events start once the pointer moved more than the drag threshold while pressed.
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEvent& e) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEvent& e) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEvent& e) = 0;
};
struct ScrollHandler {
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(PointerEvent& e) = 0;
};
// Keyboard focus: the selected object receives key and text events.
struct SelectHandler {
    virtual ~SelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct DeselectHandler {
    virtual ~DeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

}  // namespace steplog
