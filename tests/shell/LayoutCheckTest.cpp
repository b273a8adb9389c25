// The layout check: a tour of every screen, dialog and panel of the app at the phone and desktop
// sizes the app meets, at 1x and 2x, looking for what a player would see as broken: a text that
// does not fit its place (clipped, or a word split), a text shrunk below 11 units, two sibling
// texts drawn over each other, a text or control cut by the screen's edge, neighbouring controls
// whose captions of one size come out at different sizes, and a touch target smaller than 44
// units.
//
// The player has a profile of results over a catalogue whose titles and artists are long, or in
// Japanese or Korean (drawn by the fallback faces), so that rows, details and dialogs show what a
// real collection shows: results lists, stored results, sessions, notes.
//
// Faults are collected for the whole tour and printed together, one per line, so that one run
// shows everything to mend. tests/data/layout-faults-known.txt lists the faults not mended yet
// (one per line, as printed, without the size): a fault not on it fails the check, and so does a
// line of it that no longer occurs, so the list only shrinks.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture/panels/PictureBrowserPanel.h"
#include "capture/panels/ReviewQueue.h"
#include "capture/panels/ReviewQueuePanel.h"
#include "platform/engine/Button.h"
#include "platform/engine/InputField.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Selectable.h"
#include "platform/engine/Text.h"
#include "platform/engine/Toggle.h"
#include "profile/ChartProfile.h"
#include "profile/SharedChartProfile.h"
#include "screens/ChartDetailsPanel2.h"
#include "screens/ChartNotesEditingPanel.h"
#include "screens/ChartsList.h"
#include "screens/GoalWorkoutScreen.h"
#include "screens/ResultCapture.h"
#include "screens/ResultDetailsPanel.h"
#include "screens/TagsPopup.h"
#include "screens/TracklistScreen.h"
#include "shell/ProfileNameInputPanel.h"
#include "tests/shell/AppFixture.h"
#include "tools/large-profile/LargeProfileGen.h"

using namespace steplog;
using namespace steplog::testing;

namespace {

constexpr int kMinTextSize = 11;
constexpr float kMinTouch = 44;

struct Size {
    int width, height;
    float scale;
};

Rect WorldBox(Text& text, const Text::Placement& placed) {
    Rect world = text.Transform().WorldRect();
    return {world.x + placed.box.x, world.y + placed.box.y, placed.box.width, placed.box.height};
}

// Whether two texts' line boxes cross: more than a unit across and more than half the lower one's
// height. The boxes carry the font's line gap, which stacked lines (an icon over its caption) may
// share without their glyphs touching.
bool Overlap(const Rect& a, const Rect& b) {
    float w = std::min(a.XMax(), b.XMax()) - std::max(a.x, b.x);
    float h = std::min(a.YMax(), b.YMax()) - std::max(a.y, b.y);
    return w > 1 && h > 0.5f * std::min(a.height, b.height);
}

// Whether the object shows on screen: active, inside every scroll view's viewport, on the screen.
bool Shown(const UIObject& o, const Rect& screen) {
    if (!o.ActiveInHierarchy() || !IsVisibleOnScreen(o)) return false;
    Rect r = o.Transform().WorldRect();
    return r.XMax() > screen.x + 1 && r.x < screen.XMax() - 1 && r.YMax() > screen.y + 1 &&
           r.y < screen.YMax() - 1;
}

// Whether the object lies in a scroll view's content, where a part out of sight scrolls into view.
bool Scrolls(const UIObject& o) {
    for (const UIObject* p = o.Parent(); p; p = p->Parent())
        if (auto* view = p->GetComponent<ScrollView>();
            view && view->Content() && (view->Content() == &o || o.IsChildOf(*view->Content())))
            return true;
    return false;
}

// Whether the object is the content of a scroll view (holds a list's rows).
bool IsListContent(const UIObject& o) {
    const UIObject* p = o.Parent();
    auto* view = p ? p->GetComponent<ScrollView>() : nullptr;
    return view && view->Content() == &o;
}

// Whether a part of the object lies beyond the screen's edge (by more than a unit).
bool CutByScreen(const UIObject& o, const Rect& screen) {
    Rect r = o.Transform().WorldRect();
    return r.x < screen.x - 1 || r.XMax() > screen.XMax() + 1 || r.y < screen.y - 1 ||
           r.YMax() > screen.YMax() + 1;
}

void Walk(UIObject& o, const std::function<void(UIObject&)>& visit) {
    visit(o);
    for (size_t i = 0; i < o.ChildCount(); ++i) Walk(*o.Child(i), visit);
}

// Titles and artists that rows and dialogs must fit: long ones, and Japanese and Korean ones.
constexpr const char* kTitles[] = {
    "Unbelievably Long Song Title That Goes On And On (Extended Club Mix)",
    "残酷な天使のテーゼ〜魂のルフラン〜",
    "너에게 닿기를 바라는 아주 긴 노래",
};
constexpr const char* kArtists[] = {
    "DJ Somebody feat. Another Rather Long Artist Name & Friends",
    "初音ミクと長い名前の人たち",
    "방탄소년단 그리고 친구들",
};

class LayoutCheck : public AppTest {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        // Two tracks in three keep their own names, so that short titles are toured too.
        Tracklist& tracklist = Tracklist::Instance();
        size_t i = 0;
        for (Track* track : tracklist.tracks()) {
            size_t k = i++ % 9;
            if (k >= 3) continue;
            track->title = track->titleWithoutDuration = kTitles[k];
            track->artist = kArtists[k];
        }
        harness.reset();
        NewProfilesManager(dir.path());
        Profile player(tracklist, "Player", dir.path() / "Profiles");
        LargeProfileOptions options;
        options.charts = 400;
        options.results = 3000;
        FillLargeProfile(player, options);
        ASSERT_TRUE(player.SaveFull());
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    void StartAt(Size size) {
        harness.reset();
        NewProfilesManager(dir.path());
        harness = std::make_unique<Harness>(size.width, size.height, size.scale);
        root = &BuildApp(harness->Root(), {});
        harness->Frames(3);
        where_ = std::to_string(size.width) + "x" + std::to_string(size.height) + " at " +
                 fmt::format("{:g}x", size.scale);
    }

    // Looks at everything shown in `panel` (its whole subtree) and notes the faults.
    void Check(const std::string& view, UIObject& panel) {
        h().Frames(2);
        // STEPLOG_LAYOUT_SHOTS=DIR keeps a screenshot of every view at every size for people to look at.
        if (const char* shots = std::getenv("STEPLOG_LAYOUT_SHOTS")) {
            std::string file = where_ + " " + view;
            std::replace(file.begin(), file.end(), ' ', '-');
            std::replace(file.begin(), file.end(), ',', '-');
            h().Screenshot(std::string(shots) + "/" + file + ".png");
        }
        const Rect screen{0, 0, h().GetApp().ScreenSizeUnits().x, h().GetApp().ScreenSizeUnits().y};
        std::vector<std::pair<Text*, Rect>> texts;
        // Captions of buttons, by the object holding the buttons: neighbouring buttons made alike
        // must draw their captions alike (one shrunk beside the other reads as a fault).
        std::map<UIObject*, std::vector<std::pair<Text*, int>>> captions;
        Walk(panel, [&](UIObject& o) {
            if (!Shown(o, screen)) return;
            if (auto* text = o.GetComponent<Text>(); text && text->IsActiveAndEnabled()) {
                if (text->PlainText().empty() || o.Parent() == nullptr) return;
                // An input field's own text scrolls inside the field.
                if (o.Parent()->GetComponent<InputField>()) return;
                Text::Placement placed = text->Place();
                const std::string what = "\"" + text->PlainText().substr(0, 40) + "\" (" + o.Path() + ")";
                if (placed.fontSize < kMinTextSize)
                    Note(view, "text under 11 units: " + what, std::to_string(placed.fontSize) + " units");
                if (!placed.fits) Note(view, "text does not fit: " + what);
                if (!Scrolls(o) && CutByScreen(o, screen))
                    Note(view, "text cut by the screen's edge: " + what);
                texts.push_back({text, WorldBox(*text, placed)});
                // (Not the rows of a list: a title fits its row as it can.) Buttons and toggles:
                // a switch bar's toggles and a row of buttons read alike.
                if (UIObject* control = o.Parent();
                    (o.Name() == "label" || o.Name() == "caption") &&
                    (control->GetComponent<Button>() || control->GetComponent<Toggle>()) &&
                    control->Parent() && !IsListContent(*control->Parent()))
                    captions[control->Parent()].push_back({text, placed.fontSize});
            }
            if (auto* selectable = o.GetComponent<Selectable>(); selectable && selectable->IsInteractable()) {
                // A control may take taps beyond its face through a transparent "touch area" child.
                Rect r = o.Transform().WorldRect();
                if (UIObject* area = o.FindChild("touch area"); area && area->ActiveInHierarchy()) {
                    Rect a = area->Transform().WorldRect();
                    r = Rect::FromMinMax({std::min(r.x, a.x), std::min(r.y, a.y)},
                                         {std::max(r.XMax(), a.XMax()), std::max(r.YMax(), a.YMax())});
                }
                if (!Scrolls(o) && CutByScreen(o, screen))
                    Note(view, "control cut by the screen's edge: " + o.Path());
                if (r.width < kMinTouch - 0.5f || r.height < kMinTouch - 0.5f)
                    Note(view, "touch target under 44 units: " + o.Path(),
                         std::to_string(static_cast<int>(r.width)) + "x" +
                             std::to_string(static_cast<int>(r.height)));
            }
        });
        for (auto& [holder, list] : captions)
            for (size_t i = 0; i < list.size(); ++i)
                for (size_t j = i + 1; j < list.size(); ++j)
                    if (list[i].first->FontSize() == list[j].first->FontSize() &&
                        list[i].second != list[j].second)
                        Note(view,
                             "captions drawn at different sizes: \"" + list[i].first->PlainText() +
                                 "\" and \"" + list[j].first->PlainText() + "\" in " + holder->Path(),
                             std::to_string(list[i].second) + " and " + std::to_string(list[j].second));
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                UIObject& a = texts[i].first->Object();
                UIObject& b = texts[j].first->Object();
                if (a.Parent() != b.Parent() || !Overlap(texts[i].second, texts[j].second)) continue;
                Note(view, "\"" + texts[i].first->PlainText() + "\" overlaps \"" +
                               texts[j].first->PlainText() + "\" in " + a.Parent()->Path());
            }
    }

    // `detail`: what differs by size (a measure), printed beside the first size it showed at.
    void Note(const std::string& view, const std::string& fault, const std::string& detail = "") {
        const std::string key = view + ": " + fault;
        if (!seen_.count(key)) seen_[key] = where_ + (detail.empty() ? "" : ", " + detail);
    }

    void Tour() {
        for (const char* name :
             {"tracklist", "goal", "attitude", "sessions", "searchByName", "searchInNotes"}) {
            root->SwitchToScreen(name);
            h().Frames(3);
            // The attitude help opens by itself on the first visit; it is toured on its own.
            if (PopupPanel* help = root->attitudeTutorialPanel; help && help->IsOpen()) help->Close();
            h().Frames(2);
            if (PopupPanel* screen = root->FindScreen(name)) Check(name, screen->Object());
        }
        root->SwitchToScreen("tracklist");
        h().Frames(3);
        auto dialog = [&](const char* name, PopupPanel* panel, const std::function<void()>& open,
                          int frames = 3) {
            if (!panel) return;
            open();
            h().Frames(frames);
            Check(name, panel->Object());
            if (panel->IsOpen()) panel->Close();
            h().Frames(2);
        };
        // The side bar slides in for 0.2 s.
        dialog(
            "side bar", root->sideBar, [&] { root->ShowModeSelectionPanel(); }, 20);
        dialog("profiles", root->profileSelectionPanel, [&] { root->ShowProfileSelectionPanel(); });
        dialog("preferences", root->preferencesPanel, [&] { root->OpenPreferencesPanel(); });
        dialog("mix selection", root->mixSelectionPanel, [&] { root->OpenMixSelectionPanel(); });
        dialog("excluded mixes", root->excludedMixSelectionPanel,
               [&] { root->OpenExcludedMixesSelectionPanel(); });
        dialog("backup", root->backupPanel, [&] { root->OpenBackupPanel(); });
        dialog("attitude tutorial", root->attitudeTutorialPanel, [&] { root->ShowAttitudeTutorial(); });
        dialog("tags", root->tagsPopup ? root->tagsPopup->panel() : nullptr,
               [&] { root->ShowTagsPopup({}); });
        if (root->profileNameInputPanel)
            dialog("new profile", root->profileNameInputPanel->panel(),
                   [&] { root->profileNameInputPanel->panel()->Open(); });
        if (auto* goal = root->goalWorkoutScreen->Object().GetComponent<GoalWorkoutScreen>()) {
            root->SwitchToScreen("goal");
            h().Frames(3);
            dialog("goals", root->tagsPopup->panel(), [&] { goal->ShowGoalsPopup(); });
            root->SwitchToScreen("tracklist");
            h().Frames(3);
        }

        // The first chart of the list that has results, and its newest result.
        ChartsList& list = *root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList;
        Chart* chart = nullptr;
        for (int i = 0; Chart* c = list.ChartAt(i); ++i)
            if (c->lastResult()) {
                chart = c;
                break;
            }
        ASSERT_NE(chart, nullptr) << "no chart of the list has results";
        root->ShowChartResults(*chart, false);
        h().Frames(3);
        Check("chart details", root->chartResultsPanel->Object());
        ChartProfile& record = Profiles::Current()->GetOrCreateProfile(*chart);
        dialog("notes", root->chartDetailsPanel->panel(),
               [&] { root->ShowChartNotesEditingPanel(*chart, record, {}); });

        ResultDetailsPanel& result = *root->resultDetailsPanel;
        root->ShowResultDetails(*chart->lastResult());
        h().Frames(3);
        Check("stored result", result.Object());
        result.SetEditMode();
        h().Frames(2);
        Check("stored result, editing", result.Object());
        result.CloseExisting();
        h().Frames(2);

        root->ShowNewResultDetails(*chart->sharedProfile(), nullptr);
        h().Frames(3);
        Check("new result", result.Object());
        if (ResultCapture* capture = ResultCapture::Instance()) {
            dialog("camera", root->photoPanel, [&] { capture->TakePhoto(); });
            dialog("gallery", root->recognizeFromGalleryPanel, [&] {
                capture->OpenPhoto(std::string(STEPLOG_TEST_DATA_DIR) + "/recognition/clean-gallery.jpg");
                for (int i = 0; i < 200 && !root->recognizeFromGalleryPanel->IsOpen(); ++i) h().Frames(1);
            });
        }
        if (result.panel()->IsOpen()) result.panel()->Close();
        h().Frames(2);
        if (ResultCapture* capture = ResultCapture::Instance()) TourCapture(*capture);
    }

    // The picture browser on a folder of photos, and the review queue of a session's photos (its
    // list, then one entry's chart choices); the queue is emptied again for the next size.
    void TourCapture(ResultCapture& capture) {
        const std::filesystem::path photos = std::filesystem::path(STEPLOG_TEST_DATA_DIR) / "capture";
        if (PictureBrowserPanel* browser = capture.browser) {
            browser->Open(photos);
            for (int i = 0; i < 400 && browser->ThumbnailsShown() == 0; ++i) h().Frames(1);
            Check("picture browser", browser->Popup()->Object());
            browser->Close();
            h().Frames(2);
        }
        capture.AddToQueue(
            {(photos / "whole-screen-00000.jpg").string(), (photos / "whole-screen-00002.jpg").string()});
        ReviewQueue* queue = capture.Queue();
        ASSERT_NE(queue, nullptr);
        queue->WaitUntilRead();
        h().Frames(3);
        ReviewQueuePanel& panel = *capture.queuePanel;
        Check("review queue", panel.Popup()->Object());
        panel.Choose(0);
        h().Frames(2);
        Check("review queue, chart choices", panel.Popup()->Object());
        panel.Close();
        while (!queue->Entries().empty()) queue->Remove(queue->Entries().front().path);
        queue->Flush();
        h().Frames(2);
    }

    std::string where_;
    std::map<std::string, std::string> seen_;  // fault -> the first size it showed at
};

TEST_F(LayoutCheck, EveryScreenAtEverySizeAndDensity) {
    // The phone and desktop sizes at 1x and 2x, and the window a 192-DPI 1366 x 768 display opens
    // (1.5x, 414 x 491 units: the lowest window the app opens).
    const Size sizes[] = {{360, 640, 1}, {340, 736, 1}, {414, 896, 1},  {1000, 700, 1},  {360, 640, 2},
                          {340, 736, 2}, {414, 896, 2}, {1000, 700, 2}, {414, 491, 1.5f}};
    for (Size size : sizes) {
        StartAt(size);
        Tour();
    }
    std::set<std::string> known;
    std::ifstream list(std::string(STEPLOG_TEST_DATA_DIR) + "/layout-faults-known.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') known.insert(line);
    std::ostringstream fresh, gone;
    int freshCount = 0, goneCount = 0;
    for (const auto& [fault, where] : seen_)
        if (!known.count(fault)) {
            fresh << "\n  " << fault << "  [" << where << "]";
            ++freshCount;
        }
    for (const std::string& fault : known)
        if (!seen_.count(fault)) {
            gone << "\n  " << fault;
            ++goneCount;
        }
    EXPECT_EQ(freshCount, 0) << freshCount << " layout faults:" << fresh.str();
    EXPECT_EQ(goneCount, 0) << "mended, take them off the known list:" << gone.str();
}

}  // namespace
