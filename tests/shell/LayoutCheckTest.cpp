// The layout check: a tour of every screen, dialog and panel of the app at the phone and desktop
// sizes the app meets, at 1x and 2x, looking for what a player would see as broken: a text that
// does not fit its place (clipped, or a word split), a text shrunk below 11 units, two sibling
// texts drawn over each other, and a touch target smaller than 44 units.
//
// Faults are collected for the whole tour and printed together, one per line, so that one run
// shows everything to mend. tests/data/layout-faults-known.txt lists the faults not mended yet
// (one per line, as printed, without the size): a fault not on it fails the check, and so does a
// line of it that no longer occurs, so the list only shrinks.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Button.h"
#include "platform/engine/InputField.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Selectable.h"
#include "platform/engine/Text.h"
#include "platform/engine/Toggle.h"
#include "screens/ChartDetailsPanel2.h"
#include "screens/ChartsList.h"
#include "screens/ResultDetailsPanel.h"
#include "screens/TagsPopup.h"
#include "screens/TracklistScreen.h"
#include "tests/shell/AppFixture.h"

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

void Walk(UIObject& o, const std::function<void(UIObject&)>& visit) {
    visit(o);
    for (size_t i = 0; i < o.ChildCount(); ++i) Walk(*o.Child(i), visit);
}

class LayoutCheck : public AppTest {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        CreateFirstProfile("Player");
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    void StartAt(Size size) {
        harness.reset();
        NewProfilesManager(dir.path());
        harness = std::make_unique<Harness>(size.width, size.height, size.scale);
        root = &BuildApp(harness->Root(), {});
        harness->Frames(3);
        where_ = std::to_string(size.width) + "x" + std::to_string(size.height) + " at " +
                 (size.scale == 1 ? "1x" : "2x");
    }

    // Looks at everything shown in `panel` (its whole subtree) and notes the faults.
    void Check(const std::string& view, UIObject& panel) {
        h().Frames(2);
        const Rect screen{0, 0, h().GetApp().ScreenSizeUnits().x, h().GetApp().ScreenSizeUnits().y};
        std::vector<std::pair<Text*, Rect>> texts;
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
                texts.push_back({text, WorldBox(*text, placed)});
            }
            if (auto* selectable = o.GetComponent<Selectable>(); selectable && selectable->IsInteractable()) {
                // A control may take taps beyond its face through a transparent "touch area" child.
                Rect r = o.Transform().WorldRect();
                if (UIObject* area = o.FindChild("touch area"); area && area->ActiveInHierarchy()) {
                    Rect a = area->Transform().WorldRect();
                    r = Rect::FromMinMax({std::min(r.x, a.x), std::min(r.y, a.y)},
                                         {std::max(r.XMax(), a.XMax()), std::max(r.YMax(), a.YMax())});
                }
                if (r.width < kMinTouch - 0.5f || r.height < kMinTouch - 0.5f)
                    Note(view, "touch target under 44 units: " + o.Path(),
                         std::to_string(static_cast<int>(r.width)) + "x" +
                             std::to_string(static_cast<int>(r.height)));
            }
        });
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
            if (PopupPanel* screen = root->FindScreen(name)) Check(name, screen->Object());
        }
        root->SwitchToScreen("tracklist");
        h().Frames(3);
        auto dialog = [&](const char* name, PopupPanel* panel, const std::function<void()>& open) {
            if (!panel) return;
            open();
            h().Frames(3);
            Check(name, panel->Object());
            if (panel->IsOpen()) panel->Close();
            h().Frames(2);
        };
        dialog("side bar", root->sideBar, [&] { root->ShowModeSelectionPanel(); });
        dialog("profiles", root->profileSelectionPanel, [&] { root->ShowProfileSelectionPanel(); });
        dialog("preferences", root->preferencesPanel, [&] { root->OpenPreferencesPanel(); });
        dialog("mix selection", root->mixSelectionPanel, [&] { root->OpenMixSelectionPanel(); });
        dialog("excluded mixes", root->excludedMixSelectionPanel,
               [&] { root->OpenExcludedMixesSelectionPanel(); });
        dialog("backup", root->backupPanel, [&] { root->OpenBackupPanel(); });
        dialog("attitude tutorial", root->attitudeTutorialPanel, [&] { root->ShowAttitudeTutorial(); });
        dialog("tags", root->tagsPopup ? root->tagsPopup->panel() : nullptr,
               [&] { root->ShowTagsPopup({}); });
        Chart* chart =
            root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
        ASSERT_NE(chart, nullptr);
        root->ShowChartResults(*chart, false);
        h().Frames(3);
        if (root->chartResultsPanel) Check("chart details", root->chartResultsPanel->Object());
        if (root->resultDetailsPanel && chart->sharedProfile()) {
            root->ShowNewResultDetails(*chart->sharedProfile(), nullptr);
            h().Frames(3);
            Check("result details", root->resultDetailsPanel->Object());
        }
    }

    std::string where_;
    std::map<std::string, std::string> seen_;  // fault -> the first size it showed at
};

TEST_F(LayoutCheck, EveryScreenAtEverySizeAndDensity) {
    const Size sizes[] = {{360, 640, 1}, {340, 736, 1}, {414, 896, 1}, {1000, 700, 1},
                          {360, 640, 2}, {340, 736, 2}, {414, 896, 2}, {1000, 700, 2}};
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
