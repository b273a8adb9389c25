/*
 * Computes the height from the remembered one, not the current one, so a shortened frame grows
 * back when its parent does.
 */
#include "screens/FitHeight.h"

#include <algorithm>

#include "platform/engine/RectTransform.h"
#include "platform/engine/UIObject.h"

namespace steplog {

void FitHeight::Apply() {
    RectTransform& tf = Transform();
    if (tf.AnchorMin().y != tf.AnchorMax().y) return;  // stretched: its parent decides
    Vec2 size = tf.SizeDelta();
    if (builtHeight_ < 0) builtHeight_ = size.y;
    float height = std::max(0.0f, std::min(builtHeight_, tf.ParentRect().height - 2 * margin));
    // Skips the write when nothing changed, as LateUpdate calls this repeatedly.
    if (size.y != height) tf.SetSizeDelta({size.x, height});
}

}  // namespace steplog
