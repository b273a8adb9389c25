#pragma once
// Helpers shared by the engine tests.

#include "platform/engine/Engine.h"

namespace steplog::test_support {

// A child whose rectangle is fixed at `worldRect` inside a parent that starts at the origin
// (both anchors at the parent's lower-left corner).
inline UIObject& Box(UIObject& parent, const char* name, Rect worldRect) {
    UIObject& o = parent.AddChild(name);
    RectTransform& t = o.Transform();
    t.SetAnchorMin({0, 0});
    t.SetAnchorMax({0, 0});
    t.SetOffsetMin(worldRect.Min());
    t.SetOffsetMax(worldRect.Max());
    return o;
}

}  // namespace steplog::test_support
