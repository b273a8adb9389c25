#pragma once
// Turns pointer, wheel and key input into widget events. Positions are world positions (UI
// units, y up). The object under the pointer is the last-drawn active graphic with raycasting on
// whose rectangle contains the point (and is not clipped away). Each event goes to that object
// or its nearest ancestor that handles it.
//   down:  PointerDown (+ InitializePotentialDrag to the drag handler);
//   move:  once pressed and moved more than dragThreshold units: BeginDrag, then Drag events,
//          and the tap is cancelled;
//   up:    PointerUp to the pressed object, PointerClick when the pointer is still over it and no
//          drag happened, EndDrag when dragging;
//   wheel: Scroll to the object under the pointer.
// Two fingers: each touch id is its own pointer; the second finger does not tap while the first
// is down (so a pinch never clicks).
// Key presses and typed text are collected in Input for components to poll.

#include <map>
#include <vector>

#include "platform/engine/PointerEvent.h"

namespace steplog {

class UIObject;
class Component;

class EventSystem {
public:
    // The event system of the running app.
    static EventSystem& Current();

    void SetRoot(UIObject* root) { root_ = root; }
    float DragThreshold() const { return dragThreshold_; }  // UI units
    void SetDragThreshold(float units) { dragThreshold_ = units; }

    // --- Input (world units)
    void PointerDown(int pointerId, Vec2 position, PointerButton button = PointerButton::Left);
    void PointerMove(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);
    void Wheel(Vec2 position, Vec2 delta);
    // Cancels every press (window lost focus).
    void CancelAll();

    // --- Queries
    // Every raycast target under the point, topmost first.
    std::vector<UIObject*> RaycastAll(Vec2 position) const;
    UIObject* Raycast(Vec2 position) const;
    // The object and its ancestors up to the root: the order of PointerEvent::hovered.
    static std::vector<UIObject*> HoverChain(UIObject* hit);
    int PressedCount() const { return static_cast<int>(pointers_.size()); }
    // Presses so far, and the id of the object under the last one (0 = none): components that
    // end on the player's next action watch them.
    uint64_t PressCount() const { return pressCount_; }
    uint64_t LastPressHitId() const { return lastPressHitId_; }

    // --- Keyboard focus
    UIObject* Selected() const;
    void SetSelected(UIObject* object);

    // Sends an event to the first object from `start` upward having a component of interface H.
    template <class H, class F>
    static UIObject* ExecuteHierarchy(UIObject* start, F&& call);
    template <class H>
    static UIObject* FindHandler(UIObject* start);

private:
    struct Pointer {
        PointerEvent data;
        uint64_t pressId = 0, dragId = 0, enterId = 0;
    };
    UIObject* root_ = nullptr;
    float dragThreshold_ = 8;
    std::map<int, Pointer> pointers_;
    uint64_t hoverId_ = 0;
    uint64_t pressCount_ = 0;
    uint64_t lastPressHitId_ = 0;  // mouse hover target (enter/exit)
    uint64_t selectedId_ = 0;
};

}  // namespace steplog

#include "platform/engine/EventSystemImpl.h"
