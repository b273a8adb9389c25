/*
 * Assembles the whole interface under one UI root and records each panel in a PanelRoot field.
 * BuildApp walks two tables that pair a field with a builder: first the screens, then, after the
 * top bar, the dialogs. Later siblings are drawn over earlier ones, so the build order is also the
 * stacking order. Dialogs the root needs by their own type are built one by one, and the side bar
 * comes last, with entries that look at the same fields. Only when the fields are filled are the
 * screen registry and the popup stack's callbacks set up and the root told that the layout stands.
 */
#include "shell/AppPanels.h"

#include <functional>
#include <vector>

#include "catalogue/TracklistResources.h"
#include "platform/engine/UIObject.h"
#include "screens/AttitudeWorkoutPanel.h"
#include "screens/ChartDetailsPanel2.h"
#include "screens/ChartNotesEditingPanel.h"
#include "screens/ExcludedMixesSelectionPanel.h"
#include "screens/GoalWorkoutScreen.h"
#include "screens/MixSelectionPanel.h"
#include "screens/ResultCapture.h"
#include "screens/ResultDetailsPanel.h"
#include "screens/SearchByNamePanel.h"
#include "screens/SearchInNotesPanel.h"
#include "screens/SessionsScreen.h"
#include "screens/SpritePicture.h"
#include "screens/TagsPopup.h"
#include "screens/TracklistScreen.h"
#include "shell/AttitudeTutorialPanel.h"
#include "shell/BackupPanel.h"
#include "shell/PanelRoot.h"
#include "shell/Preferences.h"
#include "shell/ProfileFilePanel.h"
#include "shell/ProfileNameInputPanel.h"
#include "shell/ProfileSelectionPanel.h"
#include "shell/SideBar.h"
#include "shell/TopBar.h"
#include "ui/Create.h"
#if STEPLOG_HAS_CAPTURE
#include "capture/panels/PhotoPanel.h"
#include "capture/panels/RecognizeFromGalleryPanel.h"
#endif
#include "ui/PopupPanelStack.h"

namespace steplog {
namespace {

using PanelField = PopupPanel* PanelRoot::*;

// A screen or dialog the root knows by one of its panel fields: the builder makes it under the UI
// root and returns its popup panel.
struct PanelEntry {
    // A pointer to a member, not to a panel: it names which PanelRoot field receives the result,
    // so one loop can fill different fields.
    PanelField field;
    std::function<PopupPanel*(UIObject& root, PanelRoot& panelRoot)> build;
};

// Goes from a component to the PopupPanel on the same object. Without such a panel the result is
// null, the field stays null, and Has() then hides the side bar entry.
template <class T>
PopupPanel* PanelOf(T& component) {
    return component.Object().template GetComponent<PopupPanel>();
}

// --- Main screens, in drawing order (they lie under the bars).
const std::vector<PanelEntry>& Screens() {
    // Built on the first call and kept for the life of the program. The order of the rows matters:
    // a row further down is built later and lies above the earlier ones.
    static const std::vector<PanelEntry> entries = {
        {&PanelRoot::tracklistScreen,
         [](UIObject& r, PanelRoot&) { return PanelOf(TracklistScreen::Build(r)); }},
        {&PanelRoot::sessionsScreen,
         [](UIObject& r, PanelRoot&) { return PanelOf(SessionsScreen::Build(r)); }},
        {&PanelRoot::goalWorkoutScreen,
         [](UIObject& r, PanelRoot&) { return PanelOf(GoalWorkoutScreen::Build(r)); }},
        {&PanelRoot::attitudeScreen,
         [](UIObject& r, PanelRoot&) { return PanelOf(AttitudeWorkoutPanel::Build(r)); }},
        {&PanelRoot::searchByNameScreen,
         [](UIObject& r, PanelRoot&) { return PanelOf(SearchByNamePanel::Build(r)); }},
        {&PanelRoot::searchInNotesScreen,
         [](UIObject& r, PanelRoot&) { return PanelOf(SearchInNotesPanel::Build(r)); }},
    };
    // The caller gets a reference to the static table, so it stays valid after the return.
    return entries;
}

// --- Dialogs with a plain panel field, above the bars.
const std::vector<PanelEntry>& Dialogs() {
    // Most builders return their own component and go through PanelOf; the attitude tutorial has
    // no component and returns its popup panel directly, so its address is taken instead.
    static const std::vector<PanelEntry> entries = {
        {&PanelRoot::profileSelectionPanel,
         [](UIObject& r, PanelRoot&) { return PanelOf(ProfileSelectionPanel::Build(r)); }},
        {&PanelRoot::preferencesPanel,
         [](UIObject& r, PanelRoot&) { return PanelOf(Preferences::Build(r)); }},
        {&PanelRoot::attitudeTutorialPanel,
         [](UIObject& r, PanelRoot&) { return &AttitudeTutorialPanel::Build(r); }},
        {&PanelRoot::mixSelectionPanel,
         [](UIObject& r, PanelRoot&) { return PanelOf(MixSelectionPanel::Build(r)); }},
        {&PanelRoot::excludedMixSelectionPanel,
         [](UIObject& r, PanelRoot&) { return PanelOf(ExcludedMixesSelectionPanel::Build(r)); }},
        {&PanelRoot::backupPanel, [](UIObject& r, PanelRoot&) { return PanelOf(BackupPanel::Build(r)); }},
    };
    return entries;
}

// Shown while the root has the panel: entries of screens the app lacks stay hidden.
std::function<bool()> Has(PanelRoot& root, PanelField field) {
    // The field is read on each call, not when the entry is made, so an entry follows a panel that
    // is set later. The lambda keeps a reference to the root, which must outlive the side bar.
    return [&root, field] { return root.*field != nullptr; };
}

std::vector<SideBarEntry> SideBarEntries(PanelRoot& root) {
    // An entry carries either a name with an empty action, as for the six screens and the profile
    // selection, or an empty name with an action that calls an Open method of the root. The
    // entries appear in the order given here.
    return {
        {"Tracklist", "tracklist", Has(root, &PanelRoot::tracklistScreen), {}},
        {"Goals", "goal", Has(root, &PanelRoot::goalWorkoutScreen), {}},
        {"Attitudes", "attitude", Has(root, &PanelRoot::attitudeScreen), {}},
        {"Sessions", "sessions", Has(root, &PanelRoot::sessionsScreen), {}},
        {"Search by name", "searchByName", Has(root, &PanelRoot::searchByNameScreen), {}},
        {"Search in notes", "searchInNotes", Has(root, &PanelRoot::searchInNotesScreen), {}},
        {"Profiles", "profileSelection", Has(root, &PanelRoot::profileSelectionPanel), {}},
        {"Mix", "", Has(root, &PanelRoot::mixSelectionPanel), [&root] { root.OpenMixSelectionPanel(); }},
        {"Excluded mixes", "", Has(root, &PanelRoot::excludedMixSelectionPanel),
         [&root] { root.OpenExcludedMixesSelectionPanel(); }},
        {"Preferences", "", Has(root, &PanelRoot::preferencesPanel),
         [&root] { root.OpenPreferencesPanel(); }},
        {"Backup", "", Has(root, &PanelRoot::backupPanel), [&root] { root.OpenBackupPanel(); }},
    };
}

}  // namespace

PanelRoot& BuildApp(UIObject& root, const AppStartOptions& options) {
    // The picture loader and the template blocks are set before any builder runs, so they are in
    // place for every screen and dialog made below.
    TracklistResources::SetPictureLoader(SpritePictureLoader());
    Create::InstallTemplateBlocks();
    // A stack already on the root is kept, so there are never two handling the same popups.
    if (!root.GetComponent<PopupPanelStack>()) root.AddComponent<PopupPanelStack>();
    PanelRoot& panelRoot = root.AddComponent<PanelRoot>();
    // Stored before OnLayoutBuilt and the first frame, so the root has the requested name when it
    // starts.
    panelRoot.startScreenName = options.screen;

    // Screens, top bar, dialogs: this order puts the bar over the screens and the dialogs over
    // both. Moving TopBar::Build would change what covers what.
    for (const PanelEntry& e : Screens()) panelRoot.*(e.field) = e.build(root, panelRoot);
    TopBar::Build(root);
    for (const PanelEntry& e : Dialogs()) panelRoot.*(e.field) = e.build(root, panelRoot);

    // Dialogs the root holds by their own type.
    panelRoot.chartResultsPanel = &ChartDetailsPanel2::Build(root);
    panelRoot.chartDetailsPanel = &ChartNotesEditingPanel::Build(root);
    // Must come before the capture block, which dereferences this field to attach its actions to
    // the result dialog.
    panelRoot.resultDetailsPanel = &ResultDetailsPanel::Build(root);
    // Capture actions of the result dialog (shown beside the values while editing).
#if STEPLOG_HAS_CAPTURE
    ResultCapture& capture = ResultCapture::Install(root, *panelRoot.resultDetailsPanel);
    capture.OpenAtStart(options.photos);
    // The root hides the capture panels at start with the other dialogs.
    panelRoot.photoPanel = capture.photoPanel->Popup();
    panelRoot.recognizeFromGalleryPanel = capture.galleryPanel->Popup();
#endif
    panelRoot.tagsPopup = &TagsPopup::Build(root, "Tag");
    panelRoot.profileNameInputPanel = &ProfileNameInputPanel::Build(root);
    panelRoot.profileFilePanel = &ProfileFilePanel::Build(root);

    // Built after the other panels, so it lies above them. Its entries hold references to
    // panelRoot, which lives on the same UI root.
    SideBar& sideBar = SideBar::Build(root, SideBarEntries(panelRoot));
    panelRoot.sideBar = PanelOf(sideBar);

    // Runs after the last panel field, the side bar's, has been assigned, so the registry can be
    // filled from complete fields.
    panelRoot.FillScreenRegistry();
    if (auto* stack = root.GetComponent<PopupPanelStack>()) {
        PanelRoot* r = &panelRoot;
        // Compares addresses against currentScreen at the time of the call, so the answer follows
        // every switch of screen without registering anything again.
        stack->isCurrentScreen = [r](const PopupPanel& panel) { return &panel == r->currentScreen; };
        stack->openSideMenu = [r] { r->ShowModeSelectionPanel(); };
    }
    // Last step on purpose: fields, registry and stack callbacks are all set when the root hears
    // that the layout is ready.
    panelRoot.OnLayoutBuilt();
    return panelRoot;
}

}  // namespace steplog
