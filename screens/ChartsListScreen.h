#pragma once
// ChartsListScreen: the base of every screen that owns a chart list; it offers the random pick
// over the list's playable charts (locked ones left out).

#include "screens/PanelComponent.h"

namespace steplog {

class ChartsList;

class ChartsListScreen : public PanelComponent {
    STEPLOG_COMPONENT(ChartsListScreen)
public:
    Ref<ChartsList> chartsList = nullptr;

    // Opens the details of a chart drawn by the randomizer; nothing for an empty pool.
    void PickAndShowRandomChart();
};

}  // namespace steplog
