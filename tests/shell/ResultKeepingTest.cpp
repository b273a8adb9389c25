// What the player gives in the result dialog stays given: edits are written at once and at quit
// or pause, a delete can be taken back, a grade the stored form cannot hold is refused.

#include <gtest/gtest.h>

#include "catalogue/Chart.h"
#include "platform/base/Files.h"
#include "platform/engine/Button.h"
#include "platform/engine/Text.h"
#include "profile/ChartProfile.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "screens/ChartDetailsPanel2.h"
#include "screens/ChartsList.h"
#include "screens/ResultDetailsPanel.h"
#include "screens/TracklistScreen.h"
#include "screens/UndoBar.h"
#include "tests/shell/AppFixture.h"
#if STEPLOG_HAS_CAPTURE
#include "capture/ResultPhotos.h"
#endif

using namespace steplog;
using namespace steplog::testing;

namespace {

// The trailing slash lets a test append a row path directly, as the grade test does with "score
// row/Grade/field".
const std::string kForm = "Result details/frame/content/form/content/";

class ResultKeepingTest : public AppTest {
protected:
    // A profile with two stored results of the first chart, saved; the second one is shown.
    void SetUp() override {
        // The profile is created first because the steps below dereference Profiles::Current().
        CreateFirstProfile("Player");
        chart = root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
        ASSERT_NE(chart, nullptr);
        ChartProfile& cp = Profiles::Current()->GetOrCreateProfile(*chart);
        // The two results differ in day (10 and 11 March), score (900000 and 900001) and notes, so
        // a swapped or mixed-up result shows in any comparison of the stored text.
        for (int i = 0; i < 2; ++i) {
            auto r = std::make_unique<Result>(cp);
            r->SetDate(DateTime{2026, 3, 10 + i, 12, 0, 0});
            r->SetMark(ResultMark::Good);
            ResultValues values;
            values.set_score(900000 + i);
            values.gradeText = "S";
            r->SetValues(values);
            r->SetNotes("first notes " + std::to_string(i));
            cp.AddResult(std::move(r));
        }
        // Saving here leaves nothing pending, so a later shouldSave() speaks of the test's own
        // edit or delete and not of this preparation.
        cp.SetChangedResults(true);
        ASSERT_TRUE(Profiles::Current()->SaveChanges());
        ShowStored(0);
    }
    // Looks the result up afresh at each call, because a delete shifts the positions and a restart
    // loads the results again. Gives nullptr when the chart has no profile or i is past the end;
    // the profile keeps ownership.
    Result* StoredAt(size_t i) {
        ChartProfile* cp = chart->mixProfile;
        return cp && i < cp->mixResults().size() ? cp->mixResults()[i].get() : nullptr;
    }
    // A failed ASSERT leaves this helper but not the test that called it.
    void ShowStored(size_t i) {
        ASSERT_NE(StoredAt(i), nullptr);
        root->ShowResultDetails(*StoredAt(i));
        h().Frames(2);
    }
    ResultDetailsPanel& Dialog() { return *root->resultDetailsPanel; }
    // Leaves the dialog in editing mode with the text in the field alone. The caller decides how
    // the edit ends: by Finish, by a pause or by quitting.
    void EditNotes(const std::string& text) {
        TapPath("Result details/frame/content/actions/view/Edit");
        ASSERT_TRUE(Dialog().isEditing());
        Dialog().notesField->SetText(text);
    }

    // Not owned. The tests go on using it after Restart(), so it relies on the catalogue's charts
    // outliving one run of the app.
    Chart* chart = nullptr;
};

TEST_F(ResultKeepingTest, FinishWritesTheEditAtOnce) {
    EditNotes("changed at the arcade");
    TapPath("Result details/frame/content/actions/edit/Finish");
    EXPECT_FALSE(Dialog().isEditing());
    EXPECT_FALSE(Profiles::Current()->shouldSave()) << "the edit waits for the dialog to close";
    // A second program reading the files now sees it.
    NewProfilesManager(dir.path());
    // The profile found here has yet to be read, so the loops below see just what reached the
    // files.
    Profile* other = Profiles::Instance().Find("Player");
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->LoadFromFiles(Profile::LoadMode::ReadOnly));
    // One match anywhere is enough; which chart or position holds the text is not checked.
    bool found = false;
    for (const auto& track : other->tracks())
        for (const auto& [id, shared] : track->sharedCharts)
            for (const Result* r : shared->allResults())
                found = found || r->notes() == "changed at the arcade";
    EXPECT_TRUE(found);
}

// Quitting (the app destroyed with the dialog open) or pausing writes what is pending, also an
// edit not finished yet.
TEST_F(ResultKeepingTest, QuitAndPauseWriteWhatIsPending) {
    // Each round ends with a restart, so the second starts from what the first one stored. The two
    // texts differ, otherwise the pause round could pass on the text left by the quit round.
    for (bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "pause" : "quit");
        ShowStored(0);
        std::string notes = pause ? "typed before a pause" : "typed before quitting";
        EditNotes(notes);
        if (pause) {
            h().GetApp().NotifyPaused();
            EXPECT_FALSE(Profiles::Current()->shouldSave());
            EXPECT_FALSE(Dialog().isEditing()) << "a pause takes the edit as finished";
        }
        // The dialog is still open when the app goes down, so closing it by hand cannot be what
        // saved the notes.
        ASSERT_TRUE(Dialog().panel()->IsOpen());
        Restart();
        ASSERT_NE(StoredAt(0), nullptr);
        EXPECT_EQ(StoredAt(0)->notes(), notes);
    }
}

// Takes the stored record as text before the delete and compares it after the undo and again after
// a restart, which covers values, notes and order in one check.
TEST_F(ResultKeepingTest, UndoBringsADeletedResultBackExactly) {
    Result* first = StoredAt(0);
    ASSERT_NE(first, nullptr);
#if STEPLOG_HAS_CAPTURE
    Picture photo(8, 8);
    ASSERT_TRUE(ResultPhotos::Save(*first, photo));
    // The bytes are kept in memory because the comparison comes after the delete and the undo have
    // both dealt with the photo.
    auto photoBytes = ReadFile(ResultPhotos::PathOf(*first));
    ASSERT_TRUE(photoBytes);
#endif
    std::string before = ResultsRecordText(*chart->mixProfile);
    TapPath("Result details/frame/content/actions/view/Delete");
    EXPECT_FALSE(Dialog().panel()->IsOpen());
    ASSERT_EQ(chart->mixProfile->mixResults().size(), 1u);
    EXPECT_FALSE(Profiles::Current()->shouldSave()) << "the delete is written at once";
    UndoBar& bar = *Dialog().undoBar;
    ASSERT_TRUE(bar.IsShown());
    EXPECT_EQ(bar.label->GetText(), "Result deleted \u00B7 <b><color=#FFD54A>Undo</color></b>");
    EXPECT_TRUE(bar.undoButton->Interactable());
    // Sixty frames are one second, well inside the five seconds of the offer.
    h().Frames(60);
    EXPECT_TRUE(bar.IsShown());

    h().Tap(bar.undoButton->Object());
    h().Frames(1);
    EXPECT_FALSE(bar.IsShown());
    EXPECT_EQ(ResultsRecordText(*chart->mixProfile), before) << "values, notes and order as they were";
    ASSERT_EQ(chart->sharedProfile()->allResults().size(), 2u);
    // The shared profile has its own list of results; the restored one must be back at its front
    // too, as the same object and not a second copy.
    EXPECT_EQ(chart->sharedProfile()->allResults()[0], StoredAt(0));
    // Taking the delete back is written at once, like the delete itself.
    EXPECT_FALSE(Profiles::Current()->shouldSave());
#if STEPLOG_HAS_CAPTURE
    EXPECT_EQ(ReadFile(ResultPhotos::PathOf(*StoredAt(0))), photoBytes) << "the photo came back";
#endif
    Restart();
    ASSERT_NE(StoredAt(1), nullptr);
    EXPECT_EQ(ResultsRecordText(*chart->mixProfile), before);
}

TEST_F(ResultKeepingTest, TheOfferEndsAfterFiveSecondsOrAtTheNextAction) {
    UndoBar& bar = *Dialog().undoBar;
    // The next action: a tap elsewhere (here on the chart's "Add result").
    TapPath("Result details/frame/content/actions/view/Delete");
    ASSERT_TRUE(bar.IsShown());
    TapPath("Chart details/frame/content/Add result");
    EXPECT_FALSE(bar.IsShown());
    // "Add result" opened the dialog for a new result, which is dropped before a stored one is
    // shown. Since the first delete stayed, ShowStored(0) then shows the result that was second.
    root->resultDetailsPanel->CancelNew();
    h().Frames(2);
    // Five seconds.
    ShowStored(0);
    TapPath("Result details/frame/content/actions/view/Delete");
    ASSERT_TRUE(bar.IsShown());
    // At 60 frames a second five seconds are 300 frames; the ten more carry the bar past its
    // limit.
    h().Frames(static_cast<int>(UndoBar::kSeconds * 60) + 10);
    EXPECT_FALSE(bar.IsShown());
    EXPECT_TRUE(chart->mixProfile->mixResults().empty()) << "the deletes stay";
    Restart();
    EXPECT_EQ(StoredAt(0), nullptr);
}

TEST_F(ResultKeepingTest, AGradeWithABlankIsRefused) {
    TapPath("Result details/frame/content/actions/view/Edit");
    InputField* grade = Dialog().valueFields[ResultDetailsPanel::kGradeField];
    // The field holds the stored "S"; emptying it makes the expected text come from the typing
    // alone.
    grade->SetText("");
    TypeInto(kForm + "score row/Grade/field", "S S");
    EXPECT_EQ(grade->GetText(), "SS");
    EXPECT_EQ(Dialog().messageLabel->GetText(), "Grade: the grade as the arcade shows it, no blanks");
    // Filled otherwise than by typing (a capture panel): not stored.
    ResultValues read;
    read.gradeText = "S S";
    Dialog().UpdateScoresContent(read);
    // The refusal keeps the dialog in editing mode and the stored grade at "S", so the bad value
    // is neither stored nor silently shortened to "SS".
    Dialog().FinishEditing();
    EXPECT_TRUE(Dialog().isEditing());
    EXPECT_EQ(StoredAt(0)->values().gradeText, "S");
}

}  // namespace
