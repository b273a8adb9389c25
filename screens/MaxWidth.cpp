/*
 * Stretches the object's anchors across its parent and insets both sides equally, again on each
 * late update, so it follows a resized window.
 */
#include "screens/MaxWidth.h"

#include <algorithm>

#include "platform/engine/RectTransform.h"
#include "platform/engine/UIObject.h"

namespace steplog {

void MaxWidth::Apply() {
    RectTransform& tf = Transform();
    float parentWidth = tf.ParentRect().width;
    // A parent 1000 wide with maxWidth 600 leaves 200 on each side; at 500 the difference is
    // negative and margin applies.
    float inset = std::max(margin, (parentWidth - maxWidth) / 2);
    Vec2 min = tf.OffsetMin(), max = tf.OffsetMax();
    Vec2 amin = tf.AnchorMin(), amax = tf.AnchorMax();
    // Nothing is written while the placement already fits.
    if (amin.x == 0 && amax.x == 1 && min.x == inset && max.x == -inset) return;
    tf.SetAnchorMin({0, amin.y});
    tf.SetAnchorMax({1, amax.y});
    tf.SetOffsetMin({inset, min.y});
    tf.SetOffsetMax({-inset, max.y});
}

}  // namespace steplog
