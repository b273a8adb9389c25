#pragma once
// One of the catalogue's notes about a chart (a warning or a critical remark), framed in its
// kind's colours.

#include "catalogue/SharedChart.h"
#include "platform/base/Color.h"
#include "platform/engine/Component.h"

namespace steplog {

class Graphic;
class Text;
class ObjGen;

class ChartNote : public Component {
    STEPLOG_COMPONENT(ChartNote)
public:
    Ref<Graphic> background = nullptr;
    Ref<Graphic> border = nullptr;
    Ref<Text> icon = nullptr;
    Ref<Text> description = nullptr;
    Color criticalFillColor{1.0f, 0.89f, 0.86f, 1};     // "#FFE3DC"
    Color criticalBorderColor{0.82f, 0.33f, 0.23f, 1};  // "#D2553A"
    Color warningFillColor{1.0f, 0.96f, 0.84f, 1};      // "#FFF4D6"
    Color warningBorderColor{0.82f, 0.64f, 0.2f, 1};    // "#D1A333"

    void Setup(const SharedChart::Note& note);

    static ChartNote& Build(ObjGen node);
};

}  // namespace steplog
