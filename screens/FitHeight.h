#pragma once
// Keeps a vertically centred object (a dialog's frame) at most as high as its parent less `margin`
// units above and below, and otherwise at the height it was built with: on a low window (a dense
// display's, 491 units) a dialog keeps its header and its actions on the screen. What the
// shortened frame holds must give way (lists scroll, texts wrap closer).

#include "platform/engine/Component.h"

namespace steplog {

class FitHeight : public Component {
    STEPLOG_COMPONENT(FitHeight)
public:
    float margin = 8;

    void Apply();
    // Builds it anew at `height` (a dialog whose rows change with what it shows).
    void SetHeight(float height) {
        builtHeight_ = height;
        Apply();
    }
    void Start() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    float builtHeight_ = -1;  // the height it was built with; -1 before the first Apply
};

}  // namespace steplog
