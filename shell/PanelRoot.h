#pragma once
// PanelRoot: the app's root controller, one component on the UI root, reachable through Instance().
// It knows every screen and dialog of the app (the fields below, filled by the app's layout in
// shell/AppPanels.cpp), keeps the registry of the switchable main screens by name, runs the
// start-up (first profile, first screen), switches screens, opens the dialogs with their arguments
// and carries the colours that several list rows share.
//
// It is the app's navigation (screens/AppNavigation.h): screens reach it only through that
// interface. Every screen and dialog is a popup panel. A dialog opened through one of the operations below is
// brought in front of everything shown before it. A field left empty means the app has no such
// panel (yet): operations that would open it do nothing, and the side bar hides its entry.
//
// What it does not do: it builds nothing itself (see shell/AppPanels.cpp); the operations that
// change records save them. Only when the app is paused or stops does it write what is still
// pending (SavePendingChanges), so that nothing given is lost at quit.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/base/Color.h"
#include "platform/base/Event.h"
#include "platform/engine/Component.h"
#include "profile/Enums.h"
#include "profile/Forward.h"
#include "screens/AppNavigation.h"

namespace steplog {

class PopupPanel;
class Chart;
class ChartDetailsPanel2;
class ChartNotesEditingPanel;
class ResultDetailsPanel;
class ProfileNameInputPanel;
class ProfileFilePanel;
class TagsPopup;

class PanelRoot : public Component, public AppNavigation {
    STEPLOG_COMPONENT(PanelRoot)
public:
    PanelRoot() = default;
    PanelRoot(const PanelRoot& other);

    // The first root made, or none before it (and after it was destroyed).
    static PanelRoot* Instance() { return instance_; }

    // --- Screens and dialogs (set by the layout; empty = the app has none)
    PopupPanel* currentScreen = nullptr;
    PopupPanel* sideBar = nullptr;
    PopupPanel* tracklistScreen = nullptr;
    PopupPanel* goalWorkoutScreen = nullptr;
    PopupPanel* attitudeScreen = nullptr;
    PopupPanel* searchByNameScreen = nullptr;
    PopupPanel* searchInNotesScreen = nullptr;
    PopupPanel* sessionsScreen = nullptr;
    PopupPanel* profileSelectionPanel = nullptr;
    PopupPanel* mixSelectionPanel = nullptr;
    PopupPanel* excludedMixSelectionPanel = nullptr;
    PopupPanel* preferencesPanel = nullptr;
    PopupPanel* backupPanel = nullptr;
    PopupPanel* photoPanel = nullptr;
    PopupPanel* recognizeFromGalleryPanel = nullptr;
    PopupPanel* attitudeTutorialPanel = nullptr;
    ChartDetailsPanel2* chartResultsPanel = nullptr;
    ChartNotesEditingPanel* chartDetailsPanel = nullptr;
    ResultDetailsPanel* resultDetailsPanel = nullptr;
    ProfileNameInputPanel* profileNameInputPanel = nullptr;
    ProfileFilePanel* profileFilePanel = nullptr;
    TagsPopup* tagsPopup = nullptr;

    // --- Colours shared by the rows (settings of the layout; nothing assigns them at run time)
    Color badMark_Color = RowColors::Defaults().badMark;
    Color avgMark_Color = RowColors::Defaults().avgMark;
    Color goodMark_Color = RowColors::Defaults().goodMark;
    Color badResult_Color = RowColors::Defaults().badResult;
    Color avgResult_Color = RowColors::Defaults().avgResult;
    Color goodResult_Color = RowColors::Defaults().goodResult;
    Color largeSpanColor = RowColors::Defaults().spans.largeSpan;
    Color mediumSpanColor = RowColors::Defaults().spans.mediumSpan;
    Color shortSpanColor = RowColors::Defaults().spans.shortSpan;
    Color bannedChartColor = RowColors::Defaults().spans.banned;

    // The screen switched to right after start-up when a profile is current ("--screen NAME").
    std::string startScreenName;

    // --- Registry and screens
    // Fills the screen registry from the screen fields (the layout calls it once they are set).
    void FillScreenRegistry();
    // The registered panel of that name, or none.
    PopupPanel* FindScreen(std::string_view name) const;
    void SwitchToScreen(const std::string& name) override;
    void GoBack() override;
    void SwitchProfile(Profile& profile);
    void ShowModeSelectionPanel();
    void HideModeSelectionPanel();

    // --- Dialogs
    void ShowProfileSelectionPanel();
    void ShowAttitudeTutorial();
    void OpenPreferencesPanel();
    void OpenMixSelectionPanel();
    void OpenExcludedMixesSelectionPanel();
    void OpenBackupPanel();
    void ShowChartResults(Chart& chart, bool randomized) override;
    void ShowChartNotesEditingPanel(Chart& chart, ChartProfile& chartProfile,
                                    std::function<void()> onComplete) override;
    void ShowNewResultDetails(SharedChartProfile& sharedChartProfile, Result* prevResult) override;
    void ShowResultDetails(Result& result) override;
    void ShowTagsPopup(std::function<void()> onComplete) override;
    void PickAndShowRandomChart();
    ChartDetailsPanel2* ChartResultsPanel() const override { return chartResultsPanel; }
    TagsPopup* SharedTagsPopup() const override { return tagsPopup; }

    // --- Colours by mark
    RowColors Colors() const override;
    Color GetMarkColor(ResultMark mark) const;
    Color GetResultBackgroundColor(ResultMark mark) const;
    static Color GetResultFrameColor(ResultMark mark);
    static Color GetResultFieldBackgroundColor(ResultMark mark);

    // Called by the layout once every field is set.
    void OnLayoutBuilt();

    // Writes every change not written yet: a stored result being edited is taken as finished,
    // notes being edited are taken over, the open chart's records and every loaded profile's
    // pending changes are saved. Run when the app is paused or stops.
    void SavePendingChanges();
    // Saves the profile's pending changes, its preferences too when they changed.
    void SaveWithPreferences(Profile& profile);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Opens the new result that was being typed when the app last closed, if one was kept for
    // the current profile (once per profile made current).
    void ReopenUnsavedResult();

    std::map<std::string, PopupPanel*, std::less<>> screens_;
    const Profile* draftCheckedFor_ = nullptr;
    static inline PanelRoot* instance_ = nullptr;
    bool started_ = false;
    Subscriptions appEvents_;
};

}  // namespace steplog
