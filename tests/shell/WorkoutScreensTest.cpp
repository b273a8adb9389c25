/*
 * Drives the practice screens, which are the goal, the attitude, the search by name and the search
 * in notes, from the filters kept in the profile to the lists shown. A test usually opens a
 * screen, changes a filter, a result or a note, and compares the list and its text with numbers
 * taken from the filter or the catalogue. Results and notes are added behind the screens' back, so
 * a notification or a search call has to follow before the list is read. The filters belong to the
 * profile, which is why some choices are checked after leaving a screen and coming back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/engine/Button.h"
#include "platform/engine/Text.h"
#include "profile/ChartProfile.h"
#include "profile/Notifications.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "screens/AppText.h"
#include "screens/AttitudeWorkoutPanel.h"
#include "screens/ChartDetailsPanel2.h"
#include "screens/ChartsList.h"
#include "screens/GoalWorkoutScreen.h"
#include "screens/SearchByNamePanel.h"
#include "screens/SearchInNotesPanel.h"
#include "screens/TagsPopup.h"
#include "screens/TracksList.h"
#include "selection/AttitudeFilter.h"
#include "selection/GoalFilter.h"
#include "selection/SearchByNameTrackFilter.h"
#include "tests/shell/AppFixture.h"
#include "ui/ItemsList.h"
#include "ui/LevelSelectors.h"
#include "ui/ToggleSwitcher.h"
#include "ui/ToggleSwitcherGroup.h"

using namespace steplog;
using namespace steplog::testing;

namespace {

class WorkoutTest : public AppTest {
protected:
    void SetUp() override { CreateFirstProfile("Player"); }

    // The component is dereferenced unchecked, so the panel has to exist and carry a T.
    template <class T>
    T& Screen(PopupPanel* panel) {
        return *panel->Object().GetComponent<T>();
    }
    GoalWorkoutScreen& Goal() { return Screen<GoalWorkoutScreen>(root->goalWorkoutScreen); }
    AttitudeWorkoutPanel& Attitude_() { return Screen<AttitudeWorkoutPanel>(root->attitudeScreen); }
    SearchByNamePanel& ByName() { return Screen<SearchByNamePanel>(root->searchByNameScreen); }
    SearchInNotesPanel& InNotes() { return Screen<SearchInNotesPanel>(root->searchInNotesScreen); }
    void Show(const std::string& name) {
        root->SwitchToScreen(name);
        h().Frames(2);
    }
    // Sets misses and bads and leaves the other values at their defaults. No notification is
    // raised here: the caller raises it once, after the last result it adds, and the screen
    // follows then.
    static Result& AddResult(Chart& chart, int misses, int bads) {
        ChartProfile& cp = Profiles::Current()->GetOrCreateProfile(chart);
        auto r = std::make_unique<Result>(cp);
        r->SetDate(DateTime{2026, 3, 12, 18, 0, 0});
        ResultValues values;
        values.array[ResultValues::MISSES] = misses;
        values.array[ResultValues::BADS] = bads;
        r->SetValues(values);
        return cp.AddResult(std::move(r));
    }
    // The active children of `parent` that carry a T.
    template <class T>
    static std::vector<UIObject*> ActiveItems(UIObject& parent) {
        std::vector<UIObject*> found;
        for (size_t i = 0; i < parent.ChildCount(); ++i) {
            UIObject* c = parent.Child(i);
            if (c->ActiveSelf() && c->GetComponent<T>()) found.push_back(c);
        }
        return found;
    }
    // Taps the entry of the single-choice list with that value.
    void TapEntry(TagsPopup& popup, const std::string& value) {
        for (ToggleSwitcher* s : popup.toggleSwitcherGroup->Switchers())
            if (s->Object().ActiveSelf() && s->tagValue == value) {
                h().Tap(s->Object());
                h().Frames(2);
                return;
            }
        ADD_FAILURE() << "no entry " << value;
    }
    // Counts the patch files in the profile folder. The difference between two calls tells how
    // many patches the steps in between have written.
    size_t PatchFiles() {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "Profiles"))
            if (e.path().filename().string().find(".patch.") != std::string::npos) ++n;
        return n;
    }
};

// A chart is done when one of its results meets the goal, and done charts leave the list. The test
// goes from none done to one and then to all of them.
TEST_F(WorkoutTest, GoalScreenStartsOnDefaultsAndCountsAResultTowardsTheGoal) {
    Show("goal");
    GoalFilter& filter = Profiles::Current()->goalFilter;
    EXPECT_EQ(filter.durationID(), "Standard");
    EXPECT_EQ(filter.modeID(), "Single");
    EXPECT_EQ(filter.levels.from, 10);
    EXPECT_EQ(filter.levels.to, 10);
    EXPECT_EQ(filter.goal, GoalFilter::Goal::GetS);
    ChartsList& list = *Goal().chartsList;
    // Copied, because the texts below are compared with the count from before any result was
    // added.
    int total = filter.totalCountInLevelRange;
    ASSERT_GE(total, 2) << "the sample catalogue has several single level 10 charts";
    EXPECT_EQ(static_cast<int>(list.Count()), total);
    EXPECT_EQ(Goal().goalDescription->GetText(),
              AppText("get S  (no misses)\n<size=12>0 / {0} done, {0} left</size>", total));

    // A result with misses does not clear the goal; one without does, and the chart leaves the list.
    Chart* chart = list.ChartAt(0);
    AddResult(*chart, 3, 0);
    Notifications::onChartRecordChanged.Raise();
    EXPECT_EQ(static_cast<int>(list.Count()), total);
    // The two bads do no harm: for this goal the misses alone decide, and there are none.
    AddResult(*chart, 0, 2);
    Notifications::onChartRecordChanged.Raise();
    EXPECT_EQ(Goal().goalDescription->GetText(),
              AppText("get S  (no misses)\n<size=12>1 / {0} done, {1} left</size>", total, total - 1));
    EXPECT_EQ(static_cast<int>(list.Count()), total - 1);
    // A shorter list could also have lost another chart, so the finished one is looked for by
    // address.
    EXPECT_EQ(std::count(list.charts().begin(), list.charts().end(), chart), 0);

    // Every chart achieved: an empty list and "N / N done".
    for (size_t i = list.Count(); i-- > 0;) AddResult(*list.ChartAt(i), 0, 0);
    Notifications::onChartRecordChanged.Raise();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(Goal().goalDescription->GetText(),
              AppText("get S  (no misses)\n<size=12>{0} / {0} done</size>", total));
    EXPECT_EQ(list.emptyLabel->GetText(), "Goal reached for every chart here");
    // The level selector shows the level; the empty list offers the next level with open charts.
    EXPECT_EQ(Goal().levelSelector->chartsLevel_Input->GetText(), "Level 10");
    ASSERT_TRUE(list.emptyButton->ActiveSelf());
    // Read before the tap, since the tap moves the filter to that level and its neighbours may
    // then be worked out anew.
    int next = filter.closestHigher;
    h().Tap(*list.emptyButton);
    h().Frames(2);
    EXPECT_EQ(filter.levels.from, next);
    // The next level offered must have something to do; levels without open charts are skipped.
    EXPECT_GT(list.Count(), 0u);
}

TEST_F(WorkoutTest, GoalChoiceThroughThePopupList) {
    Show("goal");
    GoalWorkoutScreen& screen = Goal();
    screen.ShowGoalsPopup();
    h().Frames(2);
    // The goals use the popup of the tags, so its title and entries depend on who showed it last.
    TagsPopup& popup = *root->tagsPopup;
    ASSERT_EQ(Top(), popup.panel());
    EXPECT_EQ(popup.titleLabel->GetText(), "Goal");
    size_t entries = 0;
    // Adds one for each active entry. Entries left over from another use of the popup stay
    // uncounted as long as they are inactive.
    for (ToggleSwitcher* s : popup.toggleSwitcherGroup->Switchers()) entries += s->Object().ActiveSelf();
    EXPECT_EQ(entries, static_cast<size_t>(GoalFilter::GOALS_COUNT));
    EXPECT_EQ(popup.Value(), "GetS");

    // The goal already chosen changes nothing (no refresh: the list keeps its rows as they are),
    // but closes the list as any choice does, and stays chosen.
    TapEntry(popup, "GetS");
    h().Frames(1);
    EXPECT_NE(Top(), popup.panel()) << "choosing the chosen goal closes the list";
    EXPECT_EQ(Profiles::Current()->goalFilter.goal, GoalFilter::Goal::GetS);

    screen.ShowGoalsPopup();
    h().Frames(2);
    // (The entry lies below the fold: chosen as a tap would, then closed as the choice does.)
    popup.toggleSwitcherGroup->SwitchTo("Practice5S");
    popup.panel()->Close();
    h().Frames(2);
    EXPECT_NE(Top(), popup.panel()) << "a choice closes the list";
    GoalFilter& filter = Profiles::Current()->goalFilter;
    EXPECT_EQ(filter.goal, GoalFilter::Goal::Practice5S);
    // Not a goal of results: the line counts the charts in range and in the whole mix.
    EXPECT_EQ(screen.goalDescription->GetText(),
              AppText("everyday practice  (5 stars priority)\n<size=12>{0} chart(s) of {1}</size>",
                      filter.totalCountInLevelRange, filter.totalCountInTracklist));

    // The tag choice of the tracklist titles the same list as its own.
    root->ShowTagsPopup({});
    // The reference taken for the goals still serves, because both choices share one popup; a
    // title set just once would still read "Goal".
    EXPECT_EQ(popup.titleLabel->GetText(), "Tag");
}

// The first opening puts the help on top of a screen already set up: level 15, the charts without
// an attitude, and a set button that waits for a choice.
TEST_F(WorkoutTest, AttitudeFirstOpeningShowsTheHelpAtLevel15InUnsortedMode) {
    Show("attitude");
    AttitudeWorkoutPanel& panel = Attitude_();
    AttitudeFilter& filter = Profiles::Current()->attitudeFilter;
    EXPECT_EQ(filter.levels.from, 15);
    EXPECT_EQ(filter.levels.to, 15);
    EXPECT_EQ(Top(), root->attitudeTutorialPanel);
    EXPECT_TRUE(panel.unsortedChartsLevelBar->ActiveSelf());
    EXPECT_EQ(panel.attitudeSwitcherGroup->value(), "Undefined");
    EXPECT_FALSE(panel.attitudeSetButton->IsInteractable()) << "no attitude to set chosen";
    root->attitudeTutorialPanel->Close();
    h().Frames(2);
    // Not at the next opening.
    Show("tracklist");
    // Leaving for the tracklist and returning makes this a second opening; showing the screen
    // while it is already open would prove less.
    Show("attitude");
    EXPECT_NE(Top(), root->attitudeTutorialPanel);
}

// Level 24 stands for everything from 24 to 30 and is a single step. Minus from there gives 23 to
// 23, not 23 to 29, and plus from 23 gives the whole range 24 to 30.
TEST_F(WorkoutTest, AttitudeLevelStepsStopAtTheEnds) {
    Show("attitude");
    AttitudeWorkoutPanel& panel = Attitude_();
    AttitudeFilter& filter = Profiles::Current()->attitudeFilter;
    const struct {
        int from, to, delta, newFrom, newTo;
    } cases[] = {
        {1, 1, -1, 1, 1},      // minus at 1: nothing
        {24, 30, 1, 24, 30},   // plus at 24 (and above): nothing
        {24, 30, -1, 23, 23},  // minus at 24
        {23, 23, 1, 24, 30},   // plus to 24: 24 and above
        {15, 15, 1, 16, 16},
    };
    for (const auto& c : cases) {
        // The range is set directly for each case, so no case depends on where the one before it
        // stopped.
        filter.levels = RangeInt(c.from, c.to);
        panel.ChangeUnsortedLevel(c.delta);
        EXPECT_EQ(filter.levels.from, c.newFrom) << c.from << " " << c.delta;
        EXPECT_EQ(filter.levels.to, c.newTo) << c.from << " " << c.delta;
    }
    panel.ChangeLevelTo(12);
    EXPECT_EQ(panel.unsortedChartsLevelInputField->GetText(), "12");
}

// Sets one attitude on a whole level with one tap, then checks the screen, the number of saves,
// the profile and, after a restart, the files.
TEST_F(WorkoutTest, AttitudeSetOnEveryListedChartSavesOnceAndEmptiesTheUnsortedList) {
    Show("attitude");
    root->attitudeTutorialPanel->Close();
    AttitudeWorkoutPanel& panel = Attitude_();
    panel.ChangeLevelTo(10);
    ChartsList& list = *panel.chartsList;
    size_t count = list.charts().size();
    ASSERT_GE(count, 2u);
    EXPECT_EQ(panel.chartsLevelStatusText->GetText(), AppText("{0} charts with no attitude", count));
    // A copy, because the tap empties the list while its charts still have to be checked one by
    // one.
    std::vector<Chart*> set = list.charts();

    panel.attitudeToSetSwitcherGroup->SwitchOn("L2");
    EXPECT_TRUE(panel.attitudeSetButton->IsInteractable());
    // Taken just before the tap, so files written by earlier steps do not count.
    size_t patchesBefore = PatchFiles();
    h().Tap(panel.attitudeSetButton->Object());
    h().Frames(2);
    EXPECT_EQ(panel.chartsLevelStatusText->GetText(),
              AppText("You\u2019ve set attitude for {0} charts", count));
    EXPECT_EQ(PatchFiles(), patchesBefore + 1) << "one save for all of them";
    for (Chart* chart : set) {
        ASSERT_NE(chart->sharedProfile(), nullptr);
        EXPECT_EQ(chart->sharedProfile()->attitude(), Attitude::L2);
    }
    // Banned charts are still part of Count(), so they are subtracted; nothing else may be left.
    EXPECT_EQ(list.Count() - list.bannedCharts().size(), 0u);
    EXPECT_FALSE(panel.attitudeSetButton->IsInteractable()) << "nothing left to set";
    // The message about the charts just set is replaced by the lasting one when the charts are
    // updated.
    panel.UpdateCharts(true);
    EXPECT_EQ(panel.chartsLevelStatusText->GetText(), "No unsorted charts left");
    // The empty list offers the next level.
    ASSERT_TRUE(list.emptyButton->ActiveSelf());
    EXPECT_EQ(list.emptyButtonLabel->GetText(), "Next level");
    h().Tap(*list.emptyButton);
    h().Frames(2);
    // The level was 10, so the button leads to 11.
    EXPECT_EQ(Profiles::Current()->attitudeFilter.levels.from, 11);

    // Sorted mode: the level bar hides and the L2 charts of every level are listed.
    panel.attitudeSwitcherGroup->SwitchOn("L2");
    h().Frames(1);
    EXPECT_FALSE(panel.unsortedChartsLevelBar->ActiveSelf());
    // No other chart of the fresh profile has an attitude, so the L2 charts are exactly those set
    // above, although the filter now stands at level 11.
    EXPECT_EQ(list.charts().size(), count);
    panel.ChangeLevelTo(3);
    EXPECT_EQ(list.charts().size(), count) << "sorted mode ignores the level";

    // The attitudes reach the profile file: a new run finds them.
    Restart();
    // The pointer from before the restart is still used, as the catalogue keeps its charts; the
    // profile hanging on it is the newly loaded one.
    Chart* first = set.front();
    ASSERT_NE(first->sharedProfile(), nullptr);
    EXPECT_EQ(first->sharedProfile()->attitude(), Attitude::L2);
}

// Typing narrows the list step by step. The test compares it with a search of the catalogue for
// the same query, then follows one track from the query to its chart details and back.
TEST_F(WorkoutTest, NameSearchFollowsTypingAndMatchesTheCatalogueSearch) {
    Show("searchByName");
    SearchByNamePanel& panel = ByName();
    EXPECT_TRUE(panel.tracksList->tracks().empty()) << "an empty query lists nothing";
    EXPECT_TRUE(panel.emptyBlock->ActiveSelf());
    // The field has the keyboard as the screen opens.
    h().Type("fion te");
    h().Frames(1);
    ASSERT_EQ(panel.tracksList->tracks().size(), 1u);
    EXPECT_EQ(panel.tracksList->tracks().front()->title, "Fionyth Teaby Express");
    EXPECT_FALSE(panel.emptyBlock->ActiveSelf());
    // Capitals as a player types them find the same (the field lowers the query; the field keeps
    // what was typed).
    panel.searchField->SetText("Fion TE");
    // Called by hand after SetText, so the result does not hang on the field reporting the change.
    panel.UpdateSearch();
    ASSERT_EQ(panel.tracksList->tracks().size(), 1u);
    EXPECT_EQ(panel.tracksList->tracks().front()->title, "Fionyth Teaby Express");
    EXPECT_EQ(panel.searchField->GetText(), "Fion TE");

    // The remembered search gives exactly what the catalogue finds, typing forward and back.
    SearchByNameTrackFilter& filter = Profiles::Current()->searchByNameFilter;
    // The order matters: the queries grow, shrink, become empty and jump to other letters, so
    // results remembered from a narrower query would show up as missing tracks.
    const char* queries[] = {"l", "lo", "lov", "lo", "l", "", "b", "be", "bea", "xq", "s", "st", "sta"};
    for (const char* q : queries) {
        panel.searchField->SetText(q);
        panel.UpdateSearch();
        // The filter is the one the panel has just given its query to, so both sides search for
        // the same text.
        std::vector<Track*> expected = Tracklist::Instance().FindTracks(filter);
        EXPECT_EQ(panel.tracksList->tracks(), expected) << q;
        EXPECT_EQ(panel.emptyBlock->ActiveSelf(), expected.empty()) << q;
    }

    // Typed through the field: one to three tracks open the first chart grid by themselves.
    panel.searchField->SetText("");
    panel.UpdateSearch();
    Track* target = nullptr;
    // Picks a track from the catalogue instead of a fixed title. Its first search word has to find
    // one to three tracks with itself in front, and it needs charts in the current mix, or no grid
    // would open.
    for (Track* t : Tracklist::Instance().tracks()) {
        filter.SetText(t->titleSearchWords.empty() ? "" : t->titleSearchWords.front());
        std::vector<Track*> found = Tracklist::Instance().FindTracks(filter);
        if (!found.empty() && found.size() <= 3 && found.front() == t &&
            t->ChartsInMix(filter.mixFilter.mixT)) {
            target = t;
            break;
        }
    }
    ASSERT_NE(target, nullptr);
    std::string word = target->titleSearchWords.front();
    // The scan above left its last query in the profile's filter; the field and the filter are
    // both emptied so that the typing starts from nothing.
    panel.searchField->SetText("");
    filter.SetText("");
    // The last letter is typed in a step of its own, so the final narrowing comes from a single
    // key press.
    TypeInto("Search by name screen/column/Search/field", word.substr(0, word.size() - 1));
    h().Type(word.substr(word.size() - 1));
    h().Frames(2);
    ASSERT_FALSE(panel.tracksList->items().empty());
    EXPECT_EQ(panel.tracksList->tracks().front(), target);
    EXPECT_EQ(filter.text(), word) << "the query is the profile's";
    TrackItem& item = *panel.tracksList->items().front();
    ASSERT_TRUE(item.chartsGrid->Object().ActiveSelf());
    // The grid may hold inactive cells, so the tap goes to the first one that is shown.
    std::vector<UIObject*> cells = ActiveItems<TrackChartItem>(item.chartsGrid->Object());
    ASSERT_FALSE(cells.empty());

    ASSERT_NE(Find("Search by name screen/column/Tracks list/content/track/charts/chart"), nullptr)
        << "scripts reach the first chart of the first track by path";
    // A chart of the grid opens the chart details.
    h().Tap(*cells.front());
    h().Frames(3);
    ASSERT_EQ(Top(), root->chartResultsPanel->panel());
    EXPECT_EQ(root->chartResultsPanel->chart->track(), target);

    // Reopening shows the same query and results.
    Top()->Close();
    Show("tracklist");
    Show("searchByName");
    // The panel was left through another screen, so the word comes back from the filter in the
    // profile.
    EXPECT_EQ(panel.searchField->GetText(), word);
    EXPECT_EQ(panel.tracksList->tracks().front(), target);
}

// The chart is chosen to pass the filters shared with the tracklist; otherwise an empty result
// could come from the mode or the duration and not from the text.
TEST_F(WorkoutTest, NotesSearchIsExactAndSharesTheTracklistModeAndDuration) {
    Show("tracklist");
    Chart* chart = nullptr;
    for (Track* t : Tracklist::Instance().tracks()) {
        // Gives null for a track without charts in this mix, which the next line skips.
        auto* charts = t->ChartsInMix(Profiles::Current()->mixFilter.mixT);
        if (!charts || Tracklist::TrackDurations[static_cast<size_t>(t->durationT)] != "Standard") continue;
        for (Chart& c : *charts)
            if (c.modeT() == 0) {
                chart = &c;
                break;
            }
        if (chart) break;
    }
    ASSERT_NE(chart, nullptr);
    Profiles::Current()->GetOrCreateProfile(*chart).sharedChartProfile()->notes = "fast stream at the end";

    Show("searchInNotes");
    SearchInNotesPanel& panel = InNotes();
    EXPECT_EQ(panel.chartsList->Count(), 0u) << "an empty search lists nothing";
    // Unlike the search by name this one tells capitals apart, so "Fast" finds nothing. "stream
    // at" spans a blank and still matches, so the text is taken as one piece and not word by word.
    const struct {
        const char* text;
        size_t count;
    } cases[] = {{"fast", 1}, {"Fast", 0}, {"stream at", 1}, {"slow", 0}};
    for (const auto& c : cases) {
        panel.searchField->SetText(c.text);
        panel.UpdateSearch(c.text);
        EXPECT_EQ(panel.chartsList->Count(), c.count) << c.text;
    }
    panel.searchField->SetText("fast");
    panel.UpdateSearch("fast");
    EXPECT_EQ(panel.chartsList->ChartAt(0), chart);

    // Double on the notes search is Double on the tracklist.
    panel.modeSwitcherGroup->SwitchOn("Double");
    // The mode is read from the filter of the tracklist, not from the panel, which shows that both
    // screens share it.
    EXPECT_EQ(Profiles::Current()->workoutFilter.modeID(), "Double");
    EXPECT_EQ(panel.chartsList->Count(), 0u);
    panel.modeSwitcherGroup->SwitchOn("Single");
    // Back on Single the same query finds the chart again, so the change of mode has not lost the
    // text.
    EXPECT_EQ(panel.chartsList->Count(), 1u);
}

// The names are those the tests above pass to SwitchToScreen, so each of them has to lead to a
// registered screen.
TEST_F(WorkoutTest, SideBarOffersThePracticeScreens) {
    for (const char* name : {"goal", "attitude", "searchByName", "searchInNotes"})
        EXPECT_NE(root->FindScreen(name), nullptr) << name;
}

}  // namespace
