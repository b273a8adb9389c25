// The player's own paths through the app, each one a fault found by walking it: what was given
// is there after the dialog closes, after a quit and after a restart.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "platform/engine/Toggle.h"
#include "profile/ChartProfile.h"
#include "profile/Profiles.h"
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

// The tracklist's mode and level range, set by taps alone, and the screen last shown, are there
// at the next start: after a quit and after a pause (the app stopped by the system).
TEST_F(PlayerJourneyTest, TheTracklistFilterAndTheScreenShownSurviveAQuit) {
    CreateFirstProfile("Player");
    for (bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "paused" : "quit");
        const std::string bar = "Tracklist screen/column/";
        TapPath(bar + (pause ? "Duration & Mode  switch bar/Mode  switcher group/Single"
                             : "Duration & Mode  switch bar/Mode  switcher group/Double"));
        TapPath(bar + "Level range selector/Level to +1");
        TapPath(bar + "Level range selector/Level to +1");
        const WorkoutFilter& filter = Profiles::Current()->workoutFilter;
        const std::string mode(filter.modeID());
        const int to = filter.levels.to;
        ASSERT_EQ(mode, pause ? "Single" : "Double");
        if (pause) {
            // A paused app may be ended without a quit: the files alone must hold it.
            h().GetApp().NotifyPaused();
            NewProfilesManager(dir.path());
            Profile* other = Profiles::Instance().Find("Player");
            ASSERT_NE(other, nullptr);
            ASSERT_TRUE(other->LoadFromFiles(Profile::LoadMode::ReadOnly));
            EXPECT_EQ(std::string(other->workoutFilter.modeID()), mode);
            EXPECT_EQ(other->workoutFilter.levels.to, to);
            continue;
        }
        root->SwitchToScreen("sessions");
        h().Frames(2);
        Restart();
        const WorkoutFilter& again = Profiles::Current()->workoutFilter;
        EXPECT_EQ(std::string(again.modeID()), mode);
        EXPECT_EQ(again.levels.to, to);
        EXPECT_EQ(Profiles::Current()->currentScreenName, "sessions");
        root->SwitchToScreen("tracklist");
        h().Frames(2);
    }
}

// With two profiles, the next start opens the one the player went back to, though nothing of it
// changed and the other one was saved later. ("Bea" is listed after "Ada" when their files are
// of the same second.)
TEST_F(PlayerJourneyTest, TheNextStartOpensTheProfileThePlayerSwitchedTo) {
    CreateFirstProfile("Bea");
    Profile* bea = Profiles::Current();
    DateTime::SetNow(DateTime{2026, 3, 12, 19, 0, 0});
    Profile* ada = Profiles::Instance().CreateNewProfile("Ada");
    ASSERT_NE(ada, nullptr);
    root->SwitchProfile(*ada);
    h().Frames(2);
    // Back to "Bea" from the profile list of the side bar (listed second: saved before).
    root->ShowModeSelectionPanel();
    h().Frames(20);
    TapPath("Side bar/frame/menu/column/Profiles");
    TapPath("Profile selection/frame/content/Profile 2");
    ASSERT_EQ(Profiles::Current(), bea);
    // The files say which profile was saved last: "Ada", a minute after "Bea".
    auto age = [&](const std::string& name, int seconds) {
        for (const auto& f : std::filesystem::directory_iterator(dir.path() / "Profiles"))
            if (f.path().filename().string().starts_with(name + "."))
                std::filesystem::last_write_time(
                    f.path(), std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
    };
    for (const char* run : {"switched back", "nothing changed"}) {
        SCOPED_TRACE(run);
        age("Bea", 120);
        age("Ada", 60);
        Restart();
        ASSERT_NE(Profiles::Current(), nullptr);
        EXPECT_EQ(Profiles::Current()->name(), "Bea");
        EXPECT_EQ(root->currentScreen, root->tracklistScreen);
    }
}

}  // namespace
