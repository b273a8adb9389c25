/*
 * Draws one chart at random from the list's pool under the current profile's mix filter and opens
 * its results through the app's navigation.
 */
#include "screens/ChartsListScreen.h"

#include "catalogue/Chart.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/AppNavigation.h"
#include "screens/ChartsList.h"
#include "selection/ChartsListOrder.h"
#include "selection/Randomizer.h"

namespace steplog {

void ChartsListScreen::PickAndShowRandomChart() {
    Profile* profile = Profiles::Current();
    // A screen without a list, or a moment without a current profile, makes the call do nothing.
    if (!chartsList || !profile) return;
    std::vector<Chart*> pool = ChartsListOrder::RandomPool(chartsList->charts(), profile->mixFilter);
    Chart* chart = Randomizer::PickRandomChart(pool);
    if (!chart) return;
    if (AppNavigation* root = AppNavigation::Current()) root->ShowChartResults(*chart, true);
}

}  // namespace steplog
