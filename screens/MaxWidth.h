#pragma once
// Keeps its object at most `maxWidth` units wide, centred in its parent, with at least `margin`
// units at each side: on wide windows sheets, dialogs and columns stay phone-shaped instead of
// stretching across the screen. Placed horizontally by this component only.

#include "platform/engine/Component.h"

namespace steplog {

class MaxWidth : public Component {
    STEPLOG_COMPONENT(MaxWidth)
public:
    float maxWidth = 600;
    float margin = 0;

    // Places the object for its parent's current width.
    void Apply();
    void Start() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

}  // namespace steplog
