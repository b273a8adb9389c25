/*
 * Drives the app through AppTest and checks what a player would see: the first-run dialog, start
 * and restart, switching of screens and profiles, the side bar, random picks and typed results. A
 * test usually creates a profile through the dialog, sends taps, keys or text, runs some frames so
 * that the panels catch up, and then reads the panels, the current profile or the files on disk.
 * PanelRoot, the popup stack and the Profiles instance are the state these steps share. Restart()
 * replaces the harness, the root and the profiles manager over the same data folder, so panel and
 * profile pointers taken before it must be fetched again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "catalogue/Chart.h"
#include "platform/engine/Button.h"
#include "platform/engine/Text.h"
#include "profile/Notifications.h"
#include "profile/ProfileReadAhead.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "screens/ChartDetailsPanel2.h"
#include "screens/ChartsList.h"
#include "screens/ResultDetailsPanel.h"
#include "screens/TracklistScreen.h"
#include "shell/AppStart.h"
#include "shell/ProfileNameInputPanel.h"
#include "shell/ProfileSelectionPanel.h"
#include "shell/SideBar.h"
#include "shell/TopBar.h"
#include "tests/shell/AppFixture.h"
#include "ui/ToggleSwitcherGroup.h"

using namespace steplog;
using namespace steplog::testing;

namespace {

// Shares its name with the catalogue class. Tracklist::Instance() and Tracklist::DoubleT still
// reach the class, because C++ ignores functions when it looks up a name before "::". The
// component is dereferenced unchecked, so the root must have a tracklist screen.
TracklistScreen& Tracklist(PanelRoot& root) {
    return *root.tracklistScreen->Object().GetComponent<TracklistScreen>();
}

// The files of profile `name` dated an hour back. A profile's last write at quit can fall in a
// later second than another's first save, and the start opens the most recently saved one: tests
// that mean one profile to be the older say so on disk, whatever the timing.
void DateProfileBack(const std::filesystem::path& storage, const std::string& name) {
    // Real file time, not the app's clock: DateTime::SetNow has no effect on the times the file
    // system records.
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // Matches names that start with the profile's name and a point, so "Older." takes in that
    // profile's files but not those of a profile called "Older 2". Call it once the harness is
    // gone, or a last write at quit would make the files new again.
    for (const auto& file : std::filesystem::directory_iterator(storage))
        if (file.path().filename().string().rfind(name + ".", 0) == 0)
            std::filesystem::last_write_time(file.path(), anHourAgo);
}

TEST_F(AppTest, FirstRunShowsOnlyTheMandatoryNameDialog) {
    EXPECT_EQ(root->currentScreen, nullptr);
    PopupPanel* dialog = root->profileNameInputPanel->panel();
    EXPECT_EQ(Top(), dialog);
    EXPECT_FALSE(root->profileNameInputPanel->cancelButton->Object().ActiveSelf());
    // The helpers rely on this focus: CreateFirstProfile() types the name without tapping the
    // field first.
    EXPECT_TRUE(root->profileNameInputPanel->nameField->IsFocused());
    EXPECT_FALSE(root->profileNameInputPanel->createButton->Interactable());

    // The dialog is mandatory, so both usual ways of dismissing a popup, the back key and a tap
    // beside it, must leave it open.
    h().Key(Key::Escape);
    h().Frames(2);
    EXPECT_TRUE(dialog->IsOpen()) << "the back key closed the first-run dialog";
    h().Tap(Vec2{200, 40});  // the dimmed background
    h().Frames(2);
    EXPECT_TRUE(dialog->IsOpen()) << "a tap outside closed the first-run dialog";
    EXPECT_FALSE(root->tracklistScreen->Object().ActiveSelf());
}

TEST_F(AppTest, EnterCreatesTheFirstProfileOnTheTracklistDefaults) {
    CreateFirstProfile("Player 1");
    Profile* profile = Profiles::Current();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->name(), "Player 1");
    EXPECT_FALSE(root->profileNameInputPanel->panel()->IsOpen());
    EXPECT_EQ(root->currentScreen, root->tracklistScreen);
    EXPECT_EQ(profile->workoutFilter.durationID(), "Standard");
    EXPECT_EQ(profile->workoutFilter.modeID(), "Single");
    // The range includes both ends, so 10 to 10 lets through level 10 alone, which the loop over
    // the list confirms.
    EXPECT_EQ(profile->workoutFilter.levels.from, 10);
    EXPECT_EQ(profile->workoutFilter.levels.to, 10);
    TracklistScreen& screen = Tracklist(*root);
    // Checked first because the loop below would pass on an empty list without testing a single
    // chart.
    EXPECT_GT(screen.chartsList->Count(), 0u);
    for (size_t i = 0; i < screen.chartsList->Count(); ++i)
        EXPECT_EQ(screen.chartsList->ChartAt(i)->indicatedLevel, 10);
    EXPECT_EQ(screen.durationSwitcherGroup->value(), "Standard");
    EXPECT_EQ(screen.modeSwitcherGroup->value(), "Single");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Profiles"));
    EXPECT_EQ(root->sideBar->Object().ActiveSelf(), false);
}

TEST_F(AppTest, NameDialogSaysWhyANameIsRefused) {
    CreateFirstProfile("Player");
    ProfileNameInputPanel& dialog = *root->profileNameInputPanel;
    const struct {
        const char* typed;
        bool accepted;
        const char* message;  // start of the message; "" = none
    } cases[] = {
        {"", false, ""},                                                 // nothing typed: nothing to explain
        {"player", false, "A profile named \"Player\" already exists"},  // another letter case
        {"Player.2", false, "Use ASCII letters"},                        // a point
        {"Jos\xC3\xA9", false, "Use ASCII letters"},                     // a letter outside ASCII
        {" Player 2", false, "The name starts or ends with a blank"},
        {"player_2 b", true, ""},  // underscores and spaces are fine
    };
    for (const auto& c : cases) {
        // Hands the text straight to the dialog's handler, so each case stands for the whole
        // content of the field and nothing is left over from the case before.
        dialog.OnNameEdited(c.typed);
        EXPECT_EQ(dialog.createButton->Interactable(), c.accepted) << c.typed;
        // rfind with position 0 tests whether the text starts with the expected message, which
        // leaves the rest of the wording free.
        EXPECT_EQ(dialog.messageLabel->GetText().rfind(c.message, 0), 0u)
            << c.typed << ": " << dialog.messageLabel->GetText();
        // Every text starts with the empty string, so the check above proves nothing for these
        // cases; the label has to be compared with "" as well.
        if (!*c.message) {
            EXPECT_EQ(dialog.messageLabel->GetText(), "") << c.typed;
        }
    }
}

TEST_F(AppTest, ALinkedProfilesFolderIsRefusedAndNothingIsWrittenThroughIt) {
    // The app is closed before its folder is swapped for the link, so nothing it still writes on
    // the way out can land in the new place.
    harness.reset();
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    // A link cannot be created where a folder already stands. If there is none, remove_all simply
    // does nothing.
    std::filesystem::remove_all(dir.path() / "Profiles");
    std::filesystem::create_directory_symlink(elsewhere, dir.path() / "Profiles");
    // The app now starts on the linked folder. It must come up and report the problem in the
    // banner rather than fail to start.
    Restart();

    UIObject* banner = Find("Top bar/Error banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->ActiveSelf());
    auto* label = Find("Top bar/Error banner/label")->GetComponent<Text>();
    ASSERT_NE(label, nullptr);
    const std::string said = label->GetText();
    EXPECT_NE(said.find("Profiles is a symbolic link"), std::string::npos) << said;
    // The first-run dialog stays, says why and creates nothing.
    ProfileNameInputPanel& dialog = *root->profileNameInputPanel;
    EXPECT_EQ(Top(), dialog.panel());
    h().Type("Player");
    h().Frames(1);
    EXPECT_FALSE(dialog.createButton->Interactable());
    const std::string why = dialog.messageLabel->GetText();
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
    // Enter creates a profile without the button, as CreateFirstProfile() does, so a disabled
    // button alone would not show that creation is blocked.
    h().Key(Key::Enter);
    h().Frames(3);
    EXPECT_EQ(Profiles::Current(), nullptr);
    // Looks at the target of the link: a file written to "Profiles" would turn up here.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "a file was written through the link";
}

TEST_F(AppTest, StartLoadsTheMostRecentlySavedProfileOnItsStoredScreen) {
    CreateFirstProfile("Older");
    // Moves the app's clock to the next morning, so that "Newer" also has the later date inside
    // the app.
    DateTime::SetNow(DateTime{2026, 3, 13, 9, 0, 0});
    Profile* newer = Profiles::Instance().CreateNewProfile("Newer");
    ASSERT_NE(newer, nullptr);
    // The order matters: closing the app may still write "Older", so its files are dated back
    // after that and before the new start reads the folder.
    harness.reset();
    DateProfileBack(dir.path() / "Profiles", "Older");
    Restart();
    ASSERT_NE(Profiles::Current(), nullptr);
    // "Older" was the profile in use when the app closed, as creating "Newer" did not switch to
    // it. The choice therefore rests on the save time and not on who played last.
    EXPECT_EQ(Profiles::Current()->name(), "Newer");
    EXPECT_EQ(root->currentScreen, root->tracklistScreen);
    auto* bar = Find("Top bar")->GetComponent<TopBar>();
    EXPECT_EQ(bar->profileNameLabel->GetText(), "Newer");
}

// The start frame stands for the app while the catalogue and the newest profile load: the profile
// it names is the one the load opens, and its top bar is the app's own, pixel for pixel, so the
// first frame changes nothing there.
TEST_F(AppTest, StartFrameNamesTheProfileTheLoadOpensAndDrawsTheAppsTopBar) {
    CreateFirstProfile("Older");
    DateTime::SetNow(DateTime{2026, 3, 13, 9, 0, 0});
    ASSERT_NE(Profiles::Instance().CreateNewProfile("Newer"), nullptr);
    harness.reset();
    DateProfileBack(dir.path() / "Profiles", "Older");
    // The steps of Restart() are done by hand from here on, because the start frame has to be
    // built, shown and captured before BuildApp() runs.
    NewProfilesManager(dir.path());
    const std::filesystem::path storage = dir.path() / "Profiles" / "";
    // The name comes from the folder alone, before any profile is loaded; the frame needs it at
    // once.
    ASSERT_EQ(NewestProfileName(storage), "Newer");

    harness = std::make_unique<Harness>(414, 896);
    UIObject& startFrame = BuildStartFrame(harness->Root(), NewestProfileName(storage));
    // Loading is started before the frame is presented, and ShowStartFrameUntil() then keeps the
    // frame up until WaitForAppLoading is done.
    StartLoadingApp(storage);
    h().GetApp().PresentStartFrame();
    PixelImage start = h().Capture();
    h().GetApp().ShowStartFrameUntil(WaitForAppLoading);
    // The app is built under the same root object, so the start frame has to go first; otherwise
    // its pixels could mix with the app's in the second capture.
    startFrame.Destroy();
    // Loaded, not yet made current: the app's start switches to it without reading it again.
    Profile* newer = Profiles::Instance().Find("Newer");
    ASSERT_NE(newer, nullptr);
    EXPECT_TRUE(newer->isLoaded());
    // Just the profile about to be opened is read during the start; the others are known by name
    // but stay unloaded.
    EXPECT_FALSE(Profiles::Instance().Find("Older")->isLoaded());
    EXPECT_EQ(Profiles::Current(), nullptr);

    root = &BuildApp(harness->Root());
    h().Frames(1);
    // The same object as before BuildApp(), so the start took over the loaded profile instead of
    // making another.
    EXPECT_EQ(Profiles::Current(), newer);
    PixelImage app = h().Capture();
    ASSERT_EQ(start.width, app.width);
    int differing = 0;
    // Compares the top 52 rows, the height of the bar, with four bytes per pixel, so a difference
    // in alpha counts too.
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < app.width; ++x)
            if (!std::equal(start.Pixel(x, y), start.Pixel(x, y) + 4, app.Pixel(x, y))) ++differing;
    EXPECT_EQ(differing, 0) << "pixels of the top bar that the first frame changes";
    // Below the bar, the screen's own background.
    EXPECT_EQ(std::vector<uint8_t>(start.Pixel(4, 500), start.Pixel(4, 500) + 3),
              (std::vector<uint8_t>{0x2B, 0x2F, 0x36}));
}

TEST_F(AppTest, ScreenOptionAndUnknownNamesFallBackToTheTracklist) {
    CreateFirstProfile("Player");
    Restart({"profileSelection"});
    // The start option wins over the screen name stored in the profile.
    EXPECT_EQ(root->currentScreen, root->profileSelectionPanel);
    root->SwitchToScreen("no such screen");
    EXPECT_EQ(root->currentScreen, root->tracklistScreen);
    // The name is stored as it was given, even though the tracklist is shown in its place.
    EXPECT_EQ(Profiles::Current()->currentScreenName, "no such screen");
    EXPECT_FALSE(root->profileSelectionPanel->Object().ActiveSelf());
    // The screen already shown is not opened again.
    int opened = 0;
    root->tracklistScreen->onOpened.AddListener([&opened] { ++opened; });
    // Both names lead to the tracklist, the empty one through the fallback, and since that screen
    // is already shown neither call may raise onOpened.
    root->SwitchToScreen("");
    root->SwitchToScreen("tracklist");
    EXPECT_EQ(opened, 0);
}

TEST_F(AppTest, BackKeyClosesTheTopDialogAndOnAMainScreenOpensTheSideBar) {
    CreateFirstProfile("Player");
    h().Key(Key::Escape);
    // Twenty frames give the bar time to slide. On the way out this matters most, since its object
    // is switched off at the end of the movement.
    h().Frames(20);
    EXPECT_TRUE(root->sideBar->IsOpen());
    EXPECT_TRUE(root->sideBar->Object().ActiveSelf());
    h().Key(Key::Escape);
    h().Frames(20);
    EXPECT_FALSE(root->sideBar->IsOpen());
    EXPECT_FALSE(root->sideBar->Object().ActiveSelf()) << "the side bar hides once it slid out";

    root->OpenPreferencesPanel();
    h().Frames(1);
    EXPECT_EQ(Top(), root->preferencesPanel);
    h().Key(Key::Escape);
    h().Frames(2);
    EXPECT_FALSE(root->preferencesPanel->IsOpen());
    // Main screens sit on the same popup stack as dialogs, so once the dialog is closed the screen
    // itself is on top again.
    EXPECT_EQ(Top(), root->tracklistScreen);
}

TEST_F(AppTest, SideBarListsOnlyEntriesTheAppHasAndSwitchesScreens) {
    CreateFirstProfile("Player");
    root->ShowModeSelectionPanel();
    h().Frames(20);
    auto* bar = root->sideBar->Object().GetComponent<SideBar>();
    // Gathers the names in the order of the items, so the comparison below checks both which
    // entries are visible and how they are sorted.
    std::vector<std::string> shown;
    for (SideBarMenuItem* item : bar->items)
        if (item->Object().ActiveSelf()) shown.push_back(item->Object().Name());
    // Every entry whose screen or dialog the app has, in the menu's order.
    std::vector<std::string> expected;
    // The list is derived from the panels the root really has: an entry whose pointer is null must
    // be hidden, and the test needs no change when a screen comes or goes.
    for (const auto& [name, has] : std::vector<std::pair<std::string, bool>>{
             {"Tracklist", root->tracklistScreen != nullptr},
             {"Goals", root->goalWorkoutScreen != nullptr},
             {"Attitudes", root->attitudeScreen != nullptr},
             {"Sessions", root->sessionsScreen != nullptr},
             {"Search by name", root->searchByNameScreen != nullptr},
             {"Search in notes", root->searchInNotesScreen != nullptr},
             {"Profiles", root->profileSelectionPanel != nullptr},
             {"Mix", root->mixSelectionPanel != nullptr},
             {"Excluded mixes", root->excludedMixSelectionPanel != nullptr},
             {"Preferences", root->preferencesPanel != nullptr},
             {"Backup", root->backupPanel != nullptr}})
        if (has) expected.push_back(name);
    EXPECT_EQ(shown, expected);
    // The labels carry rich-text tags, and GetText() returns them as written, not the plain text a
    // player sees.
    EXPECT_EQ(bar->profileLabel->GetText(), "<color=yellow><size=24>Player</size></color>");
    EXPECT_EQ(bar->mixLabel->GetText(), "Playing <color=white>XX</color>");
    EXPECT_EQ(bar->excludedMixesLabel->GetText(), "No mixes excluded");
    // The entry of the screen shown is marked, and no other.
    for (SideBarMenuItem* item : bar->items)
        EXPECT_EQ(item->selection->ActiveInHierarchy(), item == bar->items[0]) << item->Object().Name();

    // The entry of the screen shown only closes the bar.
    bar->items[0]->OnTap();
    h().Frames(20);
    EXPECT_FALSE(root->sideBar->IsOpen());
    EXPECT_EQ(root->currentScreen, root->tracklistScreen);

    root->ShowModeSelectionPanel();
    h().Frames(20);
    TapPath("Side bar/frame/menu/column/Profiles");
    EXPECT_EQ(root->currentScreen, root->profileSelectionPanel);
    EXPECT_FALSE(root->sideBar->Object().ActiveSelf());
    // Switching also records the screen's name in the current profile, as it did for the unknown
    // name in the fallback test.
    EXPECT_EQ(Profiles::Current()->currentScreenName, "profileSelection");
}

TEST_F(AppTest, SwitchingProfilesRefreshesBarsAndLists) {
    CreateFirstProfile("First");
    // Twenty minutes after the fixture's 18:40, so "Second" has the later save and takes the first
    // slot.
    DateTime::SetNow(DateTime{2026, 3, 12, 19, 0, 0});
    Profile* second = Profiles::Instance().CreateNewProfile("Second");
    ASSERT_NE(second, nullptr);
    // These filters are set while "Second" is not yet current. They should take effect when the
    // profile is switched to, without a further refresh from the test.
    second->workoutFilter.SetDurationID("Standard");
    second->workoutFilter.SetModeID("Double");
    second->workoutFilter.levels = RangeInt(15, 16);

    root->ShowProfileSelectionPanel();
    h().Frames(2);
    auto* selection = root->profileSelectionPanel->Object().GetComponent<ProfileSelectionPanel>();
    ASSERT_TRUE(selection->profileSlots[0]->ActiveSelf());
    ASSERT_TRUE(selection->profileSlots[1]->ActiveSelf());
    // Slots beyond the number of profiles are hidden, so with two profiles the third is off.
    EXPECT_FALSE(selection->profileSlots[2]->ActiveSelf());
    // "Second" was saved last: it comes first and can be tapped; the current one cannot.
    EXPECT_TRUE(selection->profileSlots[0]->GetComponent<Button>()->Interactable());
    EXPECT_FALSE(selection->profileSlots[1]->GetComponent<Button>()->Interactable());
    // The tap both switches the profile and closes the selection panel; the three frames let the
    // bars and the list follow.
    h().Tap(*selection->profileSlots[0]);
    h().Frames(3);

    EXPECT_EQ(Profiles::Current(), second);
    EXPECT_FALSE(root->profileSelectionPanel->IsOpen());
    EXPECT_EQ(Find("Top bar")->GetComponent<TopBar>()->profileNameLabel->GetText(), "Second");
    TracklistScreen& screen = Tracklist(*root);
    EXPECT_EQ(screen.modeSwitcherGroup->value(), "Double");
    ASSERT_GT(screen.chartsList->Count(), 0u);
    for (size_t i = 0; i < screen.chartsList->Count(); ++i) {
        Chart* chart = screen.chartsList->ChartAt(i);
        EXPECT_EQ(chart->modeT(), Tracklist::DoubleT);
        EXPECT_GE(chart->indicatedLevel, 15);
        EXPECT_LE(chart->indicatedLevel, 16);
    }
    // The side bar is closed here, yet its label must already show the new name.
    auto* bar = root->sideBar->Object().GetComponent<SideBar>();
    EXPECT_EQ(bar->profileLabel->GetText(), "<color=yellow><size=24>Second</size></color>");
}

TEST_F(AppTest, RandomPickOpensAChartAndSaysWhy) {
    CreateFirstProfile("Player");
    TapPath("Top bar/Random pick");
    ChartDetailsPanel2& details = *root->chartResultsPanel;
    ASSERT_TRUE(details.panel()->IsOpen());
    ASSERT_NE(details.chart, nullptr);
    // The pick keeps to the workout filter, which a new profile sets to level 10.
    EXPECT_EQ(details.chart->indicatedLevel, 10);
    EXPECT_TRUE(details.randomReasonLabel->Object().ActiveSelf());
    EXPECT_EQ(details.randomReasonLabel->GetText(), "Picked: never played");
    // The roll is recorded and saved when the details close.
    h().Key(Key::Escape);
    h().Frames(2);
    EXPECT_FALSE(details.panel()->IsOpen());
    SharedChartProfile* shared = details.chart->sharedProfile();
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->lastTimeRolled.has_value());
    // Nothing is left to save: closing the details has written the roll, which the search for a
    // patch file below confirms on disk.
    EXPECT_FALSE(Profiles::Current()->shouldSave());
    bool patch = false;
    // The whole path is searched, which is fine because the test's own folder names do not contain
    // ".patch.". One such file is enough.
    for (auto& f : std::filesystem::directory_iterator(dir.path() / "Profiles"))
        patch = patch || f.path().string().find(".patch.") != std::string::npos;
    EXPECT_TRUE(patch);
}

TEST_F(AppTest, ATypedResultIsSavedAndFoundAfterARestart) {
    CreateFirstProfile("Player");
    TracklistScreen& screen = Tracklist(*root);
    ASSERT_GT(screen.chartsList->Count(), 0u);
    Chart* chart = screen.chartsList->ChartAt(0);
    std::string track = chart->track()->ID;

    // The path leads to the first row, which belongs to the chart ChartAt(0) returned; the check
    // on the opened chart confirms it.
    TapPath("Tracklist screen/column/Charts list/content/row");
    ASSERT_TRUE(root->chartResultsPanel->panel()->IsOpen());
    EXPECT_EQ(root->chartResultsPanel->chart, chart);
    TapPath("Chart details/frame/content/Add result");
    ResultDetailsPanel& dialog = *root->resultDetailsPanel;
    ASSERT_TRUE(dialog.panel()->IsOpen());
    EXPECT_FALSE(dialog.saveButton->Interactable()) << "a result without a mark cannot be saved";
    EXPECT_EQ(dialog.saveButtonLabel->GetText(), "Select mark");

    const std::string form = "Result details/frame/content/form/content/";
    TypeInto(form + "score row/Score/field", "98x7654");
    // The x is dropped and the digits around it are kept: "98x7654" becomes "987654", and the
    // message tells the player why.
    EXPECT_EQ(dialog.valueFields[ResultValues::SCORE]->GetText(), "987654");
    EXPECT_EQ(dialog.messageLabel->GetText(), "Values are whole numbers: only the digits 0 to 9");
    TypeInto(form + "combo row/Misses/field", "3");
    TypeInto(form + "conditions/field", "x2 UA");
    // Choosing a mark is the step that makes the result savable, and the button's label changes
    // from "Select mark" to the chosen mark.
    TapPath(form + "marks/Good");
    EXPECT_EQ(dialog.saveButtonLabel->GetText(), "\u2611  Good");
    TapPath("Result details/frame/content/actions/new/Save");
    EXPECT_FALSE(dialog.panel()->IsOpen());
    EXPECT_TRUE(root->chartResultsPanel->panel()->IsOpen());
    ASSERT_NE(chart->lastResult(), nullptr);
    EXPECT_EQ(chart->lastResult()->values().score(), 987654);
    EXPECT_FALSE(Profiles::Current()->shouldSave()) << "the result was not saved";

    // The new profiles manager reads the same folder, so whatever is found from here on has been
    // through the files.
    Restart();
    ASSERT_NE(Profiles::Current(), nullptr);
    // The catalogue is not replaced by Restart(), so the chart pointer is still good. The result
    // is asked for again because it belongs to the newly loaded profile.
    Chart* again = Tracklist::Instance().FindTrack(track) ? chart : nullptr;
    ASSERT_NE(again, nullptr);
    Result* result = again->lastResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->values().score(), 987654);
    EXPECT_EQ(result->values().misses(), 3);
    EXPECT_EQ(result->conditions(), "x2 UA");
    EXPECT_EQ(result->mark(), ResultMark::Good);
}

TEST_F(AppTest, ResultDetailsOfAResultOpenTheChartFirst) {
    CreateFirstProfile("Player");
    Chart* chart = Tracklist(*root).chartsList->ChartAt(0);
    ChartProfile& cp = Profiles::Current()->GetOrCreateProfile(*chart);
    // Built and filled in outside the record, then moved into it: AddResult() takes ownership and
    // returns the reference that the test goes on with.
    auto r = std::make_unique<Result>(cp);
    r->SetMark(ResultMark::Bad);
    r->SetDate(DateTime{2026, 3, 10, 12, 0, 0});
    Result& result = cp.AddResult(std::move(r));
    root->ShowResultDetails(result);
    h().Frames(1);
    ASSERT_TRUE(root->chartResultsPanel->panel()->IsOpen());
    // Both panels are open, with the result on top, so closing it leads back to its chart.
    EXPECT_EQ(Top(), root->resultDetailsPanel->panel());
    EXPECT_EQ(root->chartResultsPanel->chart, chart);
    // While the chart is open, only the result dialog is added.
    root->resultDetailsPanel->CloseExisting();
    h().Frames(1);
    root->ShowResultDetails(result);
    auto& stack = PopupPanelStack::Instance()->Panels();
    // The chart's panel must be on the stack once; a second entry would mean that
    // ShowResultDetails() had opened it again.
    EXPECT_EQ(std::count(stack.begin(), stack.end(), root->chartResultsPanel->panel()), 1);
}

TEST_F(AppTest, ResultFrameAndFieldColours) {
    // A result without a mark is framed like an average one.
    EXPECT_EQ(PanelRoot::GetResultFrameColor(ResultMark::None),
              PanelRoot::GetResultFrameColor(ResultMark::Avg));
    // The last two hex digits are the alpha value: 80 is about half transparent, FF is opaque.
    EXPECT_EQ(ToHtmlColor(PanelRoot::GetResultFrameColor(ResultMark::Avg)), "#9D884880");
    EXPECT_EQ(ToHtmlColor(PanelRoot::GetResultFrameColor(ResultMark::Good)), "#0F9A25FF");
    EXPECT_EQ(ToHtmlColor(PanelRoot::GetResultFieldBackgroundColor(ResultMark::Bad)), "#FFE6E680");
    EXPECT_EQ(root->GetMarkColor(ResultMark::None), root->avgMark_Color);
    EXPECT_NE(root->GetMarkColor(ResultMark::Good), root->GetMarkColor(ResultMark::Bad));
}

}  // namespace
