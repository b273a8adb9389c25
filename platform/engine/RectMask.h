#pragma once
// Clips the drawing and the input of the object's subtree to the object's rectangle (the
// viewport of a scroll view). Objects wholly outside the clip are not drawn.

#include "platform/engine/Component.h"

namespace steplog {

class RectMask : public Component {
    STEPLOG_COMPONENT(RectMask)
};

}  // namespace steplog
