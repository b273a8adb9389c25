#pragma once
// The priority of a chart as a row of six toggles: the ban glyph, then five stars (Default lights
// one star, P1 two ... P4 five). The glyphs show the priority at full opacity, the rest faded.

#include <array>

#include "platform/engine/Component.h"
#include "profile/Enums.h"

namespace steplog {

class Text;
class ToggleSwitcherGroup;
class ObjGen;

class ChartPrioritySelector : public Component {
    STEPLOG_COMPONENT(ChartPrioritySelector)
public:
    Ref<ToggleSwitcherGroup> toggle = nullptr;
    std::array<Ref<Text>, 5> stars{};
    Ref<Text> banIcon = nullptr;

    void SwitchTo(ChartPriority priority);
    void OnPriorityChanged(ChartPriority priority);
    // The priority a switcher value names (Default when it names none).
    static ChartPriority PriorityOf(const std::string& value);

    static ChartPrioritySelector& Build(ObjGen node);
};

}  // namespace steplog
