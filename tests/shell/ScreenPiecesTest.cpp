/*
 * Checks single pieces of the screens: the texts and colours of results and chart rows, what the
 * detail panels store on closing, the tag choice, the order of charts in a track's grid, and the
 * keyboard path through the result dialog. Plain TEST cases call static functions with made-up
 * values, while the AppTest cases run the app with one fresh profile. These often change the
 * profile directly and then raise a notification, since the screens refresh on that signal. Key
 * presses and taps are followed by frames before their effect is read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "catalogue/Track.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Text.h"
#include "profile/ChartProfile.h"
#include "profile/Notifications.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "screens/BriefChartInfo.h"
#include "screens/ChartDetailsPanel2.h"
#include "screens/ChartNotesEditingPanel.h"
#include "screens/ChartPrioritySelector.h"
#include "screens/ChartResultsList.h"
#include "screens/ChartsList.h"
#include "screens/ChartsListItem.h"
#include "screens/ResultDetailsPanel.h"
#include "screens/ResultItem.h"
#include "screens/TagsPopup.h"
#include "screens/TracklistScreen.h"
#include "screens/TracksList.h"
#include "selection/SearchByNameTrackFilter.h"
#include "shell/Preferences.h"
#include "tests/shell/AppFixture.h"
#include "ui/Builders.h"
#include "ui/ItemsList.h"
#include "ui/ToggleSwitcher.h"
#include "ui/ToggleSwitcherGroup.h"

using namespace steplog;
using namespace steplog::testing;

namespace {

// Builds a set of counts in the order score, misses, bads, goods, greats, perfects. A value of -1
// means not known, which the texts treat differently from 0.
ResultValues Values(int score, int misses, int bads, int goods, int greats, int perfects,
                    std::string grade = "") {
    ResultValues v;
    v.set_score(score);
    v.set_misses(misses);
    v.set_bads(bads);
    v.set_goods(goods);
    v.set_greats(greats);
    v.set_perfects(perfects);
    v.gradeText = std::move(grade);
    return v;
}

// Whole thousands are cut off, not rounded: 987654 gives 987k and 999 gives 0k. From a million on
// a small comma parts the groups, and an unknown score gives an empty text instead of a zero.
TEST(ResultTexts, ScoreInThousandsWithSmallSeparators) {
    const struct {
        int score;
        const char* text;
    } cases[] = {
        {987654, "987<size=12>k</size>"},
        {1234567, "1<size=12>,</size>234<size=12>k</size>"},
        {999, "0<size=12>k</size>"},
        {-1, ""},  // not known
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResultItem::ScoreDescr(Values(c.score, -1, -1, -1, -1, -1)), c.text) << c.score;
}

// In the first case the 0 misses are dimmed beside other counts and the unknown perfects leave no
// trace. In the second the 0 is the one known value and stays undimmed. The blanks count as well:
// two stand between bads and goods, one between the other pairs.
TEST(ResultTexts, StatsDimZerosAndSkipUnknowns) {
    EXPECT_EQ(ResultItem::StatsDescr(Values(-1, 0, 2, 5, 30, -1)),
              "<color=#323232A0>0<size=12>m</size></color> 2<size=12>b</size>  5<size=12>gd</size> "
              "30<size=12>gr</size>");
    EXPECT_EQ(ResultItem::StatsDescr(Values(-1, -1, -1, -1, -1, 0)), "0<size=12>pf</size>");
    // All values unknown and no grade: the bold grade part is still there.
    EXPECT_EQ(ResultItem::StatsWithScoreWithGradeDescr(ResultValues()), "<b></b>");
}

// The dates fit a test clock at 12 March 2026, 18:40. From 11 March 13:40 that is 24 + 5 = 29
// hours, and 9 March 18:40 lies exactly three days back.
TEST_F(AppTest, PlaySpanTextsAndRowColours) {
    CreateFirstProfile("Player");
    TracklistScreen& screen = *root->tracklistScreen->Object().GetComponent<TracklistScreen>();
    Chart* chart = screen.chartsList->ChartAt(0);
    ChartProfile& cp = Profiles::Current()->GetOrCreateProfile(*chart);
    // The profile takes ownership and hands back a reference to the stored result, so its date can
    // still be changed afterwards.
    auto add = [&](DateTime date, ResultMark mark) -> Result& {
        auto r = std::make_unique<Result>(cp);
        r->SetDate(date);
        r->SetMark(mark);
        return cp.AddResult(std::move(r));
    };
    Result& r = add(DateTime{2026, 3, 11, 13, 40, 0}, ResultMark::Good);  // 1 day 5 hours ago
    EXPECT_EQ(ResultItem::PlaySpanDescr(r), "29 hrs ago");
    // Played 3 days ago, Default priority: the short-span colour.
    r.SetDate(DateTime{2026, 3, 9, 18, 40, 0});
    EXPECT_EQ(ChartsListItem::GetBackgroundColor(*chart), root->shortSpanColor);
    // The date stays three days old, so the change of colour shows that a ban outweighs the time
    // since the last play.
    cp.sharedChartProfile()->SetPriority(ChartPriority::Ban);
    EXPECT_EQ(ChartsListItem::GetBackgroundColor(*chart), root->bannedChartColor);
    cp.sharedChartProfile()->SetPriority(ChartPriority::P3);
    // The priority and the date were changed on the objects themselves, which the list learns of
    // through this notification; the frame after it lets the rows follow before they are read.
    Notifications::onChartRecordChanged.Raise();
    h().Frames(1);
    // The row of the chart shows four stars and its last result.
    ChartsListItem* row = nullptr;
    // The row is looked up by its chart and not by position, and inactive rows are passed over, as
    // the list may hold spare ones or another order after the refresh.
    for (size_t i = 0; i < screen.chartsList->itemsList->content->ChildCount(); ++i)
        if (auto* item = screen.chartsList->itemsList->content->Child(i)->GetComponent<ChartsListItem>();
            item && item->chart() == chart && item->Object().ActiveSelf())
            row = item;
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->importanceBlock->ActiveSelf());
    EXPECT_EQ(row->importanceLabel->GetText(), "\u2605\u2605\u2605\u2605");
    EXPECT_TRUE(row->lastResultItem->Object().ActiveSelf());
}

// Counts how often a change of the chart record is announced: none for opening and closing,
// exactly one for a changed priority.
TEST_F(AppTest, DetailsSaveOnlyWhatChanged) {
    CreateFirstProfile("Player");
    Chart* chart = root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
    int raised = 0;
    // The id is kept because the handler refers to the local counter and has to be removed before
    // the test returns.
    auto id = Notifications::onChartRecordChanged.Add([&raised] { ++raised; });
    root->ShowChartResults(*chart, false);
    root->chartResultsPanel->panel()->Close();
    EXPECT_EQ(raised, 0) << "opening and closing without a change saved something";

    root->ShowChartResults(*chart, false);
    root->chartResultsPanel->prioritySelector->toggle->SwitchOn("P2");
    // The handler is called by hand with the value just switched on, in place of a tap; closing
    // the panel then does the saving.
    root->chartResultsPanel->OnPriorityChanged("P2");
    root->chartResultsPanel->panel()->Close();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(chart->sharedProfile()->priority(), ChartPriority::P2);
    EXPECT_FALSE(Profiles::Current()->shouldSave());
    // Removed here so that later notifications, including those raised while the app shuts down,
    // cannot reach a counter that is gone.
    Notifications::onChartRecordChanged.Remove(id);

    // Priority P2 lights three stars; Ban the ban glyph and none.
    ChartPrioritySelector& selector = *root->chartResultsPanel->prioritySelector;
    selector.OnPriorityChanged(ChartPriority::P2);
    // The stars count from zero: P2 lights indices 0 to 2, so index 2 is the last at full alpha
    // and index 3 the first at 0.25.
    EXPECT_EQ(selector.stars[2]->GetColor().a, 1.0f);
    EXPECT_EQ(selector.stars[3]->GetColor().a, 0.25f);
    selector.OnPriorityChanged(ChartPriority::Ban);
    // With a ban even the first star is dim, so no star can be lit.
    EXPECT_EQ(selector.stars[0]->GetColor().a, 0.25f);
    EXPECT_EQ(selector.banIcon->GetColor().a, 1.0f);
}

// An estimate equal to the chart's own level is stored as NO_ESTIMATION. The test goes up one
// level and back down to reach both cases.
TEST_F(AppTest, NotesPanelStoresTheEstimateOnlyWhenItDiffers) {
    CreateFirstProfile("Player");
    Chart* chart = root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
    ChartProfile& cp = Profiles::Current()->GetOrCreateProfile(*chart);
    root->ShowChartResults(*chart, false);
    root->ShowChartNotesEditingPanel(*chart, cp, {});
    ChartNotesEditingPanel& notes = *root->chartDetailsPanel;
    // Without a stored estimate the panel starts from the level the chart indicates, here 10, so
    // one step up gives the 11 expected below.
    EXPECT_EQ(notes.estimatedLevel, chart->indicatedLevel);
    notes.OnEstimatedLevelChange(1);
    EXPECT_NE(notes.estimationStatus->GetText().find("<color=red>\u2197  11</color>"), std::string::npos);
    notes.notes->SetText("watch the #stairs");
    // Closing is what stores both the estimate and the notes; until then they live in the panel.
    notes.panel()->Close();
    EXPECT_EQ(cp.sharedChartProfile()->estimatedLevel, 11);
    EXPECT_EQ(cp.sharedChartProfile()->notes, "watch the #stairs");
    // The results panel underneath is still open, and its label has to follow the change without
    // being opened again.
    EXPECT_EQ(root->chartResultsPanel->briefInfo->levelLabel->GetText(), chart->text + " \u2192 11");

    root->ShowChartNotesEditingPanel(*chart, cp, {});
    // The reopened panel starts from the stored 11, so one step down meets the indicated 10 again:
    // the estimate is dropped and the arrow leaves the label.
    notes.OnEstimatedLevelChange(-1);
    notes.panel()->Close();
    EXPECT_EQ(cp.sharedChartProfile()->estimatedLevel, SharedChartProfile::NO_ESTIMATION);
    EXPECT_EQ(root->chartResultsPanel->briefInfo->levelLabel->GetText(), chart->text);
}

// Two ways lead to a new result. Adding one from the list obeys the copy preference, while trying
// again takes over the conditions although the preference is off.
TEST_F(AppTest, TryAgainCopiesConditionsAndCancelReturns) {
    CreateFirstProfile("Player");
    Chart* chart = root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
    ChartProfile& cp = Profiles::Current()->GetOrCreateProfile(*chart);
    auto r = std::make_unique<Result>(cp);
    r->SetConditions("x3");
    r->SetMark(ResultMark::None);  // shows the fair icon
    Result& result = cp.AddResult(std::move(r));
    // Switched off so that the "x3" seen later can come from TryAgain alone.
    Profiles::Current()->copyConditionsToNewResult = false;
    root->ShowChartResults(*chart, false);
    root->chartResultsPanel->resultsList->OnAddNewResult();
    ResultDetailsPanel& dialog = *root->resultDetailsPanel;
    EXPECT_EQ(dialog.conditionsField->GetText(), "") << "conditions copied with the preference off";
    EXPECT_FALSE(dialog.prevResultBlock->ActiveSelf());
    dialog.CancelNew();

    root->ShowResultDetails(result);
    EXPECT_TRUE(dialog.viewButtons->ActiveSelf());
    // The dialog changes from the stored result to a new one, yet remembers the stored one for the
    // way back.
    dialog.TryAgain();
    EXPECT_FALSE(dialog.isExistingResult());
    EXPECT_EQ(dialog.conditionsField->GetText(), "x3");
    dialog.CancelNew();
    EXPECT_TRUE(dialog.isExistingResult());
    // Compares addresses: cancelling has to return to the very result that was shown, in the
    // dialog that is still open.
    EXPECT_EQ(dialog.result(), &result);
    EXPECT_TRUE(dialog.panel()->IsOpen());

    // Deleting comes last because the steps before need the result. It was the chart's only one,
    // so lastResult() turns null.
    dialog.Delete();
    EXPECT_FALSE(dialog.panel()->IsOpen());
    EXPECT_EQ(chart->lastResult(), nullptr);
}

// The filter drops what it does not accept and keeps the rest, so "12a3" gives "123" and reports a
// refusal through its second argument. Of ten digits the tenth is dropped.
TEST(ResultDialog, ValueFieldsKeepDigitsOnly) {
    const struct {
        const char* typed;
        const char* kept;
        bool refused;
    } cases[] = {
        {"123", "123", false},
        {"12a3", "123", true},
        {"-5", "5", true},                  // no signs: values are counts
        {"1 000", "1000", true},            // no blanks
        {"1234567890", "123456789", true},  // at most nine digits
        {"\xD9\xA3", "", true},             // a digit of another script
    };
    for (const auto& c : cases) {
        // Reset for every case, so a refusal reported for one text cannot pass for the next.
        bool refused = false;
        EXPECT_EQ(ResultDetailsPanel::AcceptDigits(c.typed, refused), c.kept) << c.typed;
        EXPECT_EQ(refused, c.refused) << c.typed;
    }
}

TEST_F(AppTest, TagChoiceOffersTagsInUseAndRequiresTheChosenOne) {
    CreateFirstProfile("Player");
    Profile& profile = *Profiles::Current();
    // The flag is set on the profile itself, so the notification below is needed for the tracklist
    // to show the tag block.
    profile.allowTags = true;
    Notifications::onMixFilterChanged.Raise();
    TracklistScreen& screen = *root->tracklistScreen->Object().GetComponent<TracklistScreen>();
    EXPECT_TRUE(screen.tagSelection_Block->ActiveSelf());
    Chart* chart = screen.chartsList->ChartAt(0);
    SharedChartProfile& shared = profile.GetOrCreateSharedProfile(*chart);
    shared.notes = "#stairs";
    // Assigning the notes does not register tags by itself; parsing them makes "stairs" known to
    // the profile and counts its use.
    shared.ParseNotesTags();
    Tag* stairs = profile.FindTag("stairs");
    ASSERT_NE(stairs, nullptr);
    ASSERT_GT(stairs->counter, 0);
    screen.ShowTagsPopup();
    TagsPopup& popup = *root->tagsPopup;
    ASSERT_TRUE(popup.panel()->IsOpen());
    std::vector<std::string> labels;
    // Inactive children are left out, so the labels are the entries the player would see.
    for (size_t i = 0; i < popup.itemsList->content->ChildCount(); ++i) {
        UIObject* item = popup.itemsList->content->Child(i);
        if (item->ActiveSelf()) labels.push_back(item->GetComponent<TagListItem>()->label->GetText());
    }
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels.front(), "<none>");
    EXPECT_NE(std::find(labels.begin(), labels.end(), "stairs  (1)"), labels.end());
    popup.toggleSwitcherGroup->SwitchTo("stairs");
    // The choice reaches the filter by the time the list has closed, so the filter is read after
    // this call.
    popup.panel()->Close();
    ASSERT_EQ(profile.workoutFilter.requiredTags().size(), 1u);
    EXPECT_EQ(profile.workoutFilter.requiredTags()[0], stairs);
    // The one chart whose notes hold the tag is left in the list.
    EXPECT_EQ(screen.chartsList->Count(), 1u);

    // The no-tag entry clears the choice.
    screen.ShowTagsPopup();
    popup.toggleSwitcherGroup->SwitchTo("");
    popup.panel()->Close();
    EXPECT_TRUE(profile.workoutFilter.requiredTags().empty());

    // Turning tags off hides the choice at once.
    root->OpenPreferencesPanel();
    auto* prefs = root->preferencesPanel->Object().GetComponent<Preferences>();
    prefs->ToggleAllowTags(false);
    EXPECT_FALSE(screen.tagSelection_Block->ActiveSelf());
    root->preferencesPanel->Close();
    // Switching tags off is a change to the profile, and closing the panel has to write it.
    EXPECT_FALSE(profile.shouldSave()) << "closing the preferences did not save";
}

// Mode decides first, then the tag, then the level, with level 0 counted as unknown and put last
// within its tag. Hence S5, S12, S0, then SP9, although 9 is below 12, and at the end D3, although
// 3 is the lowest known level.
TEST(TrackGrid, ChartsByModeTagAndLevelWithUnknownLevelsLast) {
    // The charts point at these two shared charts without owning them, so both have to live as
    // long as the charts are compared.
    SharedChart single, doubles;
    single.modeT = Tracklist::SingleT;
    doubles.modeT = Tracklist::DoubleT;
    Chart s12, s0, s5, d3, sp9;
    s12.shared = &single, s12.tag = "S", s12.indicatedLevel = 12;
    s0.shared = &single, s0.tag = "S", s0.indicatedLevel = 0;
    s5.shared = &single, s5.tag = "S", s5.indicatedLevel = 5;
    sp9.shared = &single, sp9.tag = "SP", sp9.indicatedLevel = 9;
    d3.shared = &doubles, d3.tag = "D", d3.indicatedLevel = 3;
    // The starting order differs from the expected one at every place, so a comparer that changes
    // nothing fails.
    std::vector<Chart*> charts{&d3, &s0, &sp9, &s12, &s5};
    std::stable_sort(charts.begin(), charts.end(), TrackItem::ChartComparer);
    EXPECT_EQ(charts, (std::vector<Chart*>{&s5, &s12, &s0, &sp9, &d3}));
}

TEST_F(AppTest, UnreadableProfileIsShownWithAMessageAndNeverOverwritten) {
    CreateFirstProfile("Player");
    // The app is taken down before its files are touched; otherwise its own writing at quit could
    // replace the damaged content.
    harness.reset();
    // The profile's files (its lock file aside); the full one is damaged.
    auto profileFiles = [&] {
        // A set, since a directory is listed in no fixed order and the two listings are compared
        // as a whole.
        std::set<std::filesystem::path> files;
        for (auto& f : std::filesystem::directory_iterator(dir.path() / "Profiles"))
            if (f.path().extension() != ".lock") files.insert(f.path());
        return files;
    };
    const std::set<std::filesystem::path> before = profileFiles();
    std::filesystem::path file;
    // A profile is kept as a full file and patch files; the name without ".patch." is the full
    // one, which the patches cannot stand in for.
    for (const auto& f : before)
        if (f.string().find(".patch.") == std::string::npos) file = f;
    ASSERT_FALSE(file.empty());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "not a gzip file";
    }
    Restart();
    ASSERT_NE(Profiles::Current(), nullptr);
    // The profile is still the current one and can be shown, but counts as not loaded, which is
    // what has to hold back every write below.
    EXPECT_FALSE(Profiles::Current()->isLoaded());
    UIObject* banner = Find("Top bar/Error banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->ActiveSelf());
    // Changes are not written over the damaged file.
    Chart* chart = root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
    root->ShowChartResults(*chart, true);
    root->chartResultsPanel->panel()->Close();
    // Equal listings mean that no patch was added beside the damaged file; the content is compared
    // separately because an overwrite would keep the name.
    EXPECT_EQ(profileFiles(), before);
    std::ifstream in(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "not a gzip file");
}

}  // namespace

namespace {

// A list of one to three tracks opens the grid of its first track by itself, a longer one opens
// none, and a tap on a track turns its grid on or off.
TEST_F(AppTest, TrackListOpensTheOnlyGridsOfShortListsAndTogglesOnTaps) {
    CreateFirstProfile("Player");
    ObjGen node = ObjGen(h().Root())("Tracks", 0, 0, Unset, 60, 0);
    // The list is built straight under the root, apart from any screen, so the test itself has to
    // call UpdateContent after each change of the query.
    TracksList& list = TracksList::Build(node);
    SearchByNameTrackFilter& filter = Profiles::Current()->searchByNameFilter;
    // The list gets the address of the profile's filter, so the later SetText calls reach it
    // without another Setup.
    list.Setup(&filter);
    filter.SetText("canyondrive");
    list.UpdateContent(true);
    h().Frames(2);
    ASSERT_GE(list.items().size(), 1u);
    // The bounds are the condition for opening a grid: were the sample query to match more than
    // three tracks, the next check would mean nothing.
    ASSERT_LE(list.items().size(), 3u);
    EXPECT_TRUE(list.items()[0]->chartsGrid->Object().ActiveSelf()) << "a short list opens the first grid";
    TrackItem& first = *list.items()[0];
    first.OnTap();
    EXPECT_FALSE(first.chartsGrid->Object().ActiveSelf()) << "tapping an open track closes its grid";
    first.OnTap();
    EXPECT_TRUE(first.chartsGrid->Object().ActiveSelf());
    // A chart of the grid opens the chart details.
    UIObject& grid = first.chartsGrid->Object();
    ASSERT_GT(grid.ChildCount(), 0u);
    auto* cell = grid.Child(0)->GetComponent<TrackChartItem>();
    ASSERT_NE(cell, nullptr);
    cell->OnTap();
    EXPECT_TRUE(root->chartResultsPanel->panel()->IsOpen());
    // The panel has to show the chart of the tapped cell, not merely some chart.
    EXPECT_EQ(root->chartResultsPanel->chart, cell->chart);

    filter.SetText("a");  // a query most titles match: no grid opens by itself
    list.UpdateContent(true);
    ASSERT_GT(list.items().size(), 3u);
    // This includes the first item, whose grid was open for the short query and must not stay open
    // for the long one.
    for (TrackItem* item : list.items()) EXPECT_FALSE(item->chartsGrid->Object().ActiveSelf());
}

}  // namespace

namespace {

// Follows the keyboard from score to grade to max combo and back. In these value fields Enter
// moves on like Tab, while in the notes it ends the dialog and stores the result.
TEST_F(AppTest, TabAndEnterWalkTheResultFieldsAndEnterInTheLastSaves) {
    CreateFirstProfile("Player");
    Chart* chart = root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
    root->ShowChartResults(*chart, false);
    root->chartResultsPanel->resultsList->OnAddNewResult();
    h().Frames(1);
    ResultDetailsPanel& dialog = *root->resultDetailsPanel;
    dialog.markSelector->SwitchTo("Good");
    // The selector and the dialog are both given the mark, in place of a tap on it.
    dialog.SetMark("Good");
    TapPath("Result details/frame/content/form/content/score row/Score/field");
    h().Type("912345");
    h().Frames(1);
    // The typed digits go to the focused field, so a frame runs before each check of where the
    // focus went.
    h().Key(Key::Tab);
    h().Frames(1);
    EXPECT_TRUE(dialog.valueFields[ResultDetailsPanel::kGradeField]->IsFocused());
    h().Type("S");
    h().Key(Key::Enter);
    h().Frames(1);
    EXPECT_TRUE(dialog.valueFields[ResultValues::MAX_COMBO]->IsFocused());
    // The second argument turns Tab round: from max combo the focus goes back to the grade.
    h().Key(Key::Tab, true);
    h().Frames(1);
    EXPECT_TRUE(dialog.valueFields[ResultDetailsPanel::kGradeField]->IsFocused());
    // Enter in the notes, the last field, saves the new result.
    dialog.notesField->ActivateInputField();
    h().Frames(1);
    h().Type("ok");
    h().Key(Key::Enter);
    h().Frames(2);
    EXPECT_FALSE(dialog.panel()->IsOpen());
    ASSERT_NE(chart->lastResult(), nullptr);
    // Score, grade and notes were typed in different fields, so together they show that each text
    // landed where the focus was.
    EXPECT_EQ(chart->lastResult()->values().score(), 912345);
    EXPECT_EQ(chart->lastResult()->values().gradeText, "S");
    EXPECT_EQ(chart->lastResult()->notes(), "ok");
}

// Marks take part in the Tab order between the value fields and the conditions. Moving onto a mark
// leaves the choice alone; Space or Enter chooses it.
TEST_F(AppTest, TabReachesTheMarksInReadingOrderAndEnterOrSpaceChoosesTheFocusedOne) {
    CreateFirstProfile("Player");
    Chart* chart = root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
    root->ShowChartResults(*chart, false);
    root->chartResultsPanel->resultsList->OnAddNewResult();
    h().Frames(1);
    ResultDetailsPanel& dialog = *root->resultDetailsPanel;
    std::vector<UIObject*> marks;
    for (ToggleSwitcher* s : dialog.markSelector->Switchers()) marks.push_back(&s->toggle()->Object());
    ASSERT_EQ(marks.size(), 3u);
    // Marks are toggles and not input fields, so the focus is asked from the event system.
    auto focused = [] { return EventSystem::Current().Selected(); };

    // Remembered so that passing over the marks can be shown to leave the value as it was.
    const std::string noMark = dialog.markSelector->value();
    TapPath("Result details/frame/content/form/content/score row/Score/field");
    h().Frames(1);
    std::vector<InputField*> fields = dialog.FieldOrder();
    // Guards the subtraction below: the size is unsigned, and with fewer than three fields size()
    // - 3 would wrap to a huge index.
    ASSERT_GE(fields.size(), 3u);
    InputField* lastValue = fields[fields.size() - 3];  // the last value field, before conditions and notes
    lastValue->ActivateInputField();
    h().Frames(1);
    ASSERT_TRUE(lastValue->IsFocused());
    // Three Tabs visit marks 0, 1 and 2 in turn, so the loop ends with the last mark focused.
    for (size_t i = 0; i < marks.size(); ++i) {
        h().Key(Key::Tab);
        h().Frames(1);
        EXPECT_EQ(focused(), marks[i]) << "mark " << i;
    }
    EXPECT_FALSE(lastValue->IsFocused());
    EXPECT_EQ(dialog.markSelector->value(), noMark) << "focusing a mark does not choose it";
    // Acts on the mark at index 2, where the loop left the focus.
    h().Key(Key::Space);
    h().Frames(1);
    EXPECT_EQ(dialog.markSelector->value(), "Good");
    EXPECT_TRUE(dialog.panel()->IsOpen()) << "Space on a mark does not save";
    h().Key(Key::Tab, true);
    h().Frames(1);
    EXPECT_EQ(focused(), marks[1]);
    // In a text field Enter moves on or saves; on a mark it has to choose and leave both the focus
    // and the dialog as they are.
    h().Key(Key::Enter);
    h().Frames(1);
    EXPECT_EQ(dialog.markSelector->value(), "Avg");
    EXPECT_EQ(focused(), marks[1]) << "Enter on a mark stays on it";
    EXPECT_TRUE(dialog.panel()->IsOpen());
    // From the middle mark the first Tab reaches the last mark and the second one leaves the
    // marks.
    h().Key(Key::Tab);
    h().Frames(1);
    h().Key(Key::Tab);
    h().Frames(1);
    EXPECT_TRUE(dialog.conditionsField->IsFocused()) << "after the marks come the conditions";
    // The key goes to the conditions field, so the chosen mark must not react to it.
    h().Type("x");
    h().Frames(1);
    EXPECT_EQ(dialog.markSelector->value(), "Avg");
}

}  // namespace
