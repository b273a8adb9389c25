#pragma once
// Where a chart's track sits on the arcade machine: the folder and the place in it ("S 18",
// "12 / 40"), shown as a dark chip so that the place reads in white on any background. A tap does
// nothing.

#include <string>

#include "platform/engine/Component.h"

namespace steplog {

class Text;
class ObjGen;
struct ArcadeLocation;

class TrackLocationOnArcade : public Component {
    STEPLOG_COMPONENT(TrackLocationOnArcade)
public:
    Ref<Text> categoryLabel = nullptr;
    Ref<Text> placeLabel = nullptr;

    void Setup(const std::string& category, int place, int total);
    void Setup(const ArcadeLocation& location);

    static TrackLocationOnArcade& Build(ObjGen node);
};

}  // namespace steplog
