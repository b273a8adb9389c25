#pragma once
// Moving and zooming a photo with the pointer: a drag moves it, the wheel zooms it (1.1 per notch
// up, 0.9 down), two fingers move and zoom it about their midpoint. Sits on the area that takes
// the input and moves `target` (its position relative to its parent's centre, and its scale).

#include <map>

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/PointerEvent.h"

namespace steplog {

class PhotoManipulator : public Component,
                         public PointerDownHandler,
                         public PointerUpHandler,
                         public InitializePotentialDragHandler,
                         public BeginDragHandler,
                         public DragHandler,
                         public EndDragHandler,
                         public ScrollHandler {
    STEPLOG_COMPONENT(PhotoManipulator)
public:
    static constexpr float kMinScale = 0.25f;
    static constexpr float kMaxScale = 40.0f;

    Ref<UIObject> target = nullptr;

    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;
    void OnInitializePotentialDrag(PointerEvent&) override {}
    void OnBeginDrag(PointerEvent& e) override { Moved(e); }
    void OnDrag(PointerEvent& e) override { Moved(e); }
    void OnEndDrag(PointerEvent&) override {}
    void OnScroll(PointerEvent& e) override;
    void OnDisable() override { pointers_.clear(); }

    void SetScale(float scale);

private:
    void Moved(PointerEvent& e);
    std::map<int, Vec2> pointers_;  // pressed pointers and their last positions (world units)
};

}  // namespace steplog
