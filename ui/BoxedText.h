#pragma once
// A text with the image behind it: holds the two widgets so screens can recolour the box and
// change the text together. Holds references only.

#include "platform/engine/Component.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"

namespace steplog {

class BoxedText : public Component {
    STEPLOG_COMPONENT(BoxedText)
public:
    Ref<Text> text = nullptr;
    Ref<Image> background = nullptr;
};

}  // namespace steplog
