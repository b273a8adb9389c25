#pragma once
// What the selection rules read of a profile's mix filter: the mix selection it stands for and
// whether it weighs charts by the player's priorities. The values of a chart itself (real level,
// lock state, ban, attitude, last result, roll date) are members of Chart.

#include "catalogue/MixSelection.h"
#include "selection/Forward.h"

namespace steplog {

class ChartState {
public:
    static MixSelection SelectionOf(const MixFilter& mixFilter);
    // The owning profile's mix filter switch (on when the record has no profile).
    static bool UseChartPriorities(const SharedChartProfile& profile);
    static const MixFilter* MixFilterOf(const SharedChartProfile& profile);
};

}  // namespace steplog
