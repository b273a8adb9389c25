// The player's own paths through the app, each one a fault found by walking it: what was given
// is there after the dialog closes, after a quit and after a restart.

#include <gtest/gtest.h>

#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "platform/engine/Toggle.h"
#include "profile/ChartProfile.h"
#include "screens/ChartDetailsPanel2.h"
#include "tests/shell/AppFixture.h"

using namespace steplog;
using namespace steplog::testing;

namespace {

class PlayerJourneyTest : public AppTest {
protected:
    // A chart of the selected mix that the arcade keeps locked until the player unlocks it.
    static Chart* LockedChart() {
        auto any = [](const auto&) { return true; };
        for (Chart* chart : Tracklist::Instance().FindCharts(any, any))
            if (chart->isLockedOnArcade()) return chart;
        return nullptr;
    }
    static Chart* SameChartAfterRestart(const Chart& before) {
        auto any = [](const auto&) { return true; };
        for (Chart* chart : Tracklist::Instance().FindCharts(any, any))
            if (chart->shared == before.shared && chart->mixT == before.mixT) return chart;
        return nullptr;
    }
};

// "I unlocked it", toggled alone and nothing else changed, is kept: when the details close, and
// when the app quits with them open.
TEST_F(PlayerJourneyTest, AnUnlockToggledAloneIsKept) {
    CreateFirstProfile("Player");
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit with the details open" : "details closed");
        Chart* chart = LockedChart();
        ASSERT_NE(chart, nullptr);
        root->ShowChartResults(*chart, false);
        h().Frames(2);
        ChartDetailsPanel2& details = *root->chartResultsPanel;
        bool before = chart->mixProfile && chart->mixProfile->unlocked();
        TapPath("Chart details/frame/content/column/lock/unlock toggle");
        ASSERT_NE(before, details.unlockedToggle->IsOn()) << "the toggle did not take the tap";
        if (!quit) {
            h().Key(Key::Escape);
            h().Frames(3);
            ASSERT_FALSE(details.panel()->IsOpen());
        }
        Restart();
        Chart* again = SameChartAfterRestart(*chart);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->mixProfile && again->mixProfile->unlocked(), !before);
    }
}

}  // namespace
