/*
 * Runs the app's navigation on a single active root: the first one to awake registers itself, and
 * a later one stays idle. The layout fills the panel fields and the registry first; Start then
 * hides the panels, picks a profile and opens its screen. From there currentScreen is the shared
 * state: SwitchToScreen sets it, closing the profile selection can clear it, and Update fills the
 * gap on the next frame. Changes are written when a profile is left and when the app pauses or
 * quits.
 */
#include "shell/PanelRoot.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Log.h"
#include "platform/engine/App.h"
#include "platform/engine/Text.h"
#include "profile/ChartProfile.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "screens/AppMessages.h"
#include "screens/AppText.h"
#include "screens/ChartDetailsPanel2.h"
#include "screens/ChartNotesEditingPanel.h"
#include "screens/ChartsListScreen.h"
#include "screens/ResultDetailsPanel.h"
#include "screens/TagsPopup.h"
#include "selection/G.h"
#include "shell/ProfileFilePanel.h"
#include "shell/ProfileNameInputPanel.h"
#include "ui/PopupPanel.h"
#include "ui/PopupPanelStack.h"

namespace steplog {

// The colours are copied one by one, so a colour field added to the class needs its own line here,
// or copies show its default.
PanelRoot::PanelRoot(const PanelRoot& other) : Component(other) {
    // A copy is a second root: it starts with no panels and reports itself when created.
    badMark_Color = other.badMark_Color;
    avgMark_Color = other.avgMark_Color;
    goodMark_Color = other.goodMark_Color;
    badResult_Color = other.badResult_Color;
    avgResult_Color = other.avgResult_Color;
    goodResult_Color = other.goodResult_Color;
    largeSpanColor = other.largeSpanColor;
    mediumSpanColor = other.mediumSpanColor;
    shortSpanColor = other.shortSpanColor;
    bannedChartColor = other.bannedChartColor;
}

// --- Creation and start

void PanelRoot::Awake() {
    if (App* app = App::Current()) {
        app->SetTargetFrameRate(60);
        LogInfo("Screen resolution is {0}x{1}", app->PixelWidth(), app->PixelHeight());
    }
    // A duplicate gets no registration and no subscriptions, and Start and Update return at once
    // for it because instance_ is another root.
    if (!instance_) {
        instance_ = this;
        Register(*this);
        if (App* app = App::Current()) {
            // The handlers capture this, which is why OnDestroy clears appEvents_ first.
            appEvents_.Add(app->onPause, [this] { SavePendingChanges(); });
            appEvents_.Add(app->onQuitting, [this] { SavePendingChanges(); });
        }
        // Whoever switched the profile (a restored backup too), its stored screen is shown.
        appEvents_.Add(Notifications::onProfileSwitch, [this] {
            // Before Start the switch is ignored: a screen opened then would be hidden again when
            // Start deactivates the panels.
            if (Profile* profile = Profiles::Current(); profile && started_)
                SwitchToScreen(profile->currentScreenName);
        });
    } else {
        LogError("Duplicate PanelRoot instance");
    }
}

void PanelRoot::OnDestroy() {
    appEvents_.Clear();
    // A destroyed duplicate must not take the first root's place away.
    if (instance_ == this) instance_ = nullptr;
    Unregister(*this);
}

// Open panels come first, because their edits go into the profiles that are written further down;
// the other order would leave those edits unsaved.
void PanelRoot::SavePendingChanges() {
    if (resultDetailsPanel && resultDetailsPanel->panel() && resultDetailsPanel->panel()->IsOpen()) {
        // Three cases: an existing result being edited is finished, a new one is kept as a draft,
        // and an existing one that is only viewed needs nothing.
        if (resultDetailsPanel->isExistingResult() && resultDetailsPanel->isEditing())
            resultDetailsPanel->FinishEditing();
        else if (!resultDetailsPanel->isExistingResult())
            resultDetailsPanel->KeepDraft();  // not saved by the player: kept for the next start
    }
    if (chartDetailsPanel && chartDetailsPanel->panel() && chartDetailsPanel->panel()->IsOpen())
        chartDetailsPanel->OnClosed();
    if (chartResultsPanel && chartResultsPanel->panel() && chartResultsPanel->panel()->IsOpen())
        chartResultsPanel->SaveIfNeeded();
    // The profile in use is written last and, when there are others, marked as saved last even
    // if nothing of it changed: the next start opens the most recently saved profile, and that
    // must be the one the player left the app on.
    Profile* current = Profiles::Current();
    std::vector<Profile*> profiles = Profiles::Instance().GetSortedList();
    for (Profile* profile : profiles)
        if (profile != current) SaveWithPreferences(*profile);
    if (!current) return;
    SaveWithPreferences(*current);
    // The mark is skipped if a change is still pending after the save. With a single profile there
    // is no order to keep.
    if (profiles.size() > 1 && !current->shouldSave()) current->MarkAsLastSaved();
}

void PanelRoot::SaveWithPreferences(Profile& profile) {
    // A profile that is not loaded has nothing in memory to write. For a read-only one, changed
    // preferences alone do not cause a save.
    if (!profile.isLoaded()) return;
    // Filters and the screen shown are changed without a save of their own: they are written here.
    if (!profile.isReadOnly() && profile.preferencesChanged()) profile.SetShouldSave(true);
    if (profile.shouldSave()) SaveProfileChanges(profile);
}

// The pointers are read at this moment, so a screen field set later is unknown until the next
// call. The entry with the empty name is the default that SwitchToScreen falls back to.
void PanelRoot::FillScreenRegistry() {
    const std::pair<const char*, PopupPanel*> entries[] = {
        {"tracklist", tracklistScreen},
        {"goal", goalWorkoutScreen},
        {"attitude", attitudeScreen},
        {"sessions", sessionsScreen},
        {"searchByName", searchByNameScreen},
        {"searchInNotes", searchInNotesScreen},
        {"profileSelection", profileSelectionPanel},
        {"", tracklistScreen},
    };
    screens_.clear();
    // A screen the app does not have is not registered: its name falls back to the default screen.
    for (const auto& [name, panel] : entries)
        if (panel) screens_[name] = panel;
}

// The map's std::less<> compares a string_view directly, so no string is made for the lookup, and
// an unknown name adds no entry.
PopupPanel* PanelRoot::FindScreen(std::string_view name) const {
    auto it = screens_.find(name);
    return it == screens_.end() ? nullptr : it->second;
}

void PanelRoot::OnLayoutBuilt() {
    // The profile selection is a screen too; closed by a tap outside while it is the current screen,
    // it leaves no screen shown, and the next frame shows the tracklist.
    if (profileSelectionPanel) {
        PanelRoot* self = this;
        // SwitchToScreen closes the old screen before it sets the new one, so this may clear
        // currentScreen for a moment. The comparison keeps a close reported later from clearing a
        // screen that has already replaced this one.
        profileSelectionPanel->onClosed.AddListener([self] {
            if (self->currentScreen == self->profileSelectionPanel) self->currentScreen = nullptr;
        });
    }
}

void PanelRoot::Update() {
    if (instance_ != this || !started_) return;
    // Without a profile nothing is opened, so the first-run name dialog stays alone.
    if (!currentScreen) {
        if (Profiles::Current()) SwitchToScreen("tracklist");
        return;
    }
    // Compares pointers, so going from profile A to B and back to A looks for A's draft again. It
    // waits for a current screen, since the dialogs open above it.
    if (Profiles::Current() != draftCheckedFor_) ReopenUnsavedResult();
}

void PanelRoot::ReopenUnsavedResult() {
    Profile* profile = Profiles::Current();
    // Set before any return, so a missing or unusable draft is not read again on every frame.
    draftCheckedFor_ = profile;
    if (!profile || !resultDetailsPanel) return;
    const std::filesystem::path file = ResultDraft::FileFor(profile->storageDir(), profile->name());
    std::optional<ResultDraft> draft = ResultDraft::Read(file);
    if (!draft) return;
    // The draft names its chart by track, mix and chart; if either lookup fails, the file is left
    // as it is.
    Track* track = Tracklist::Instance().FindTrack(draft->track);
    Chart* chart = track ? track->FindChart(draft->mix, draft->chart) : nullptr;
    if (!chart) {
        LogWarning(
            "The unsaved result in {0} is of a chart the catalogue does not have ({1} {2}:{3}); "
            "it stays there",
            file.string(), draft->track, draft->mix, draft->chart);
        return;
    }
    LogInfo("The unsaved result of {0} {1} is open again", track->title, chart->text);
    // Opened first so that the result dialog lies above the chart's results.
    ShowChartResults(*chart, false);
    ChartProfile& record = profile->GetOrCreateProfile(*chart);
    // Sets the dialog up as an empty new result, so the draft must be restored after it or the
    // setup would replace the typed values.
    ShowNewResultDetails(*record.sharedChartProfile(), nullptr);
    resultDetailsPanel->RestoreDraft(*draft, file);
}

void PanelRoot::Start() {
    if (instance_ != this) return;
    // Set before the first profile switch, so that the handler from Awake already reacts to it.
    started_ = true;
    // The default entry repeats the tracklist, which is therefore deactivated twice, to no effect.
    for (const auto& [name, panel] : screens_) panel->Object().SetActive(false);
    // Panels outside the registry. A new dialog must be listed here, or it stays visible at start
    // if the layout leaves it active. Fields that hold a component are tested before panel() is
    // called on them.
    PopupPanel* hidden[] = {
        attitudeTutorialPanel,
        chartResultsPanel ? chartResultsPanel->panel() : nullptr,
        chartDetailsPanel ? chartDetailsPanel->panel() : nullptr,
        resultDetailsPanel ? resultDetailsPanel->panel() : nullptr,
        profileNameInputPanel ? profileNameInputPanel->panel() : nullptr,
        profileFilePanel ? profileFilePanel->panel() : nullptr,
        profileSelectionPanel,
        preferencesPanel,
        photoPanel,
        recognizeFromGalleryPanel,
        tagsPopup ? tagsPopup->panel() : nullptr,
        mixSelectionPanel,
        excludedMixSelectionPanel,
        backupPanel,
    };
    for (PopupPanel* panel : hidden)
        if (panel) panel->Object().SetActive(false);
    if (sideBar) sideBar->Object().SetActive(false);

    // With an error code, is_directory reports failure as false and does not throw. Start goes on
    // after either message.
    std::error_code ec;
    const std::filesystem::path& storage = Profiles::Instance().storagePath();
    if (const std::string& problem = Profiles::Instance().storageProblem(); !problem.empty())
        AppMessages::ShowError(AppText("Nothing is read or saved: {0}", problem));
    else if (!std::filesystem::is_directory(storage, ec))
        AppMessages::ShowError(
            AppText("Profiles cannot be kept in {0}: the folder cannot be made", storage.string()));
    std::vector<Profile*> list = Profiles::Instance().GetSortedList();
    if (!list.empty()) {
        // The front of the list is the most recently saved profile, which SavePendingChanges
        // arranges at quit.
        SwitchProfile(*list.front());
        if (!startScreenName.empty()) {
            if (!FindScreen(startScreenName))
                LogWarning("No screen named '{0}'; showing the tracklist", startScreenName);
            // Comes after SwitchProfile so that it overrides the screen stored in the profile. An
            // unknown name leads to the default screen.
            SwitchToScreen(startScreenName);
        }
    } else if (profileNameInputPanel) {
        // First run: nothing but the name dialog until a profile exists.
        profileNameInputPanel->SetInputIsMandatory(true);
        OpenInFront(profileNameInputPanel->panel());
    }
}

// --- Screens

void PanelRoot::SwitchToScreen(const std::string& name) {
    PopupPanel* panel = FindScreen(name);
    if (!panel) panel = FindScreen("");
    if (!panel) return;
    // One profile switch can ask for its screen twice, from the notification and from
    // SwitchProfile; the second request ends here and does not close and reopen it.
    if (panel == currentScreen) return;
    if (currentScreen) currentScreen->Close();
    currentScreen = panel;
    // Stores the name as given, even when the default panel was used for it. The name may be this
    // very field, passed in by SwitchProfile, and assigning a string to itself changes nothing.
    // The write to disk follows in SaveWithPreferences.
    if (Profile* profile = Profiles::Current()) profile->currentScreenName = name;
    // Main screens lie under the bars; the profile selection is a dialog and lies above them.
    if (panel == profileSelectionPanel)
        panel->Object().SetAsLastSibling();
    else
        panel->Object().SetAsFirstSibling();
    panel->Open();
    if (sideBar) {
        // Taken off the stack before it is hidden, so that a later Back does not act on a side bar
        // nobody sees.
        if (sideBar->IsOpen()) {
            if (auto* stack = PopupPanelStack::Instance()) stack->PopPanel(*sideBar);
        }
        sideBar->Object().SetActive(false);
    }
}

void PanelRoot::GoBack() {
    if (auto* stack = PopupPanelStack::Instance()) stack->OnBackKey();
}

void PanelRoot::SwitchProfile(Profile& profile) {
    // The profile left keeps its filters and the screen it was on.
    if (Profile* left = Profiles::Current(); left && left != &profile) SaveWithPreferences(*left);
    Profiles::Instance().SwitchTo(profile);
    SwitchToScreen(profile.currentScreenName);
}

void PanelRoot::ShowModeSelectionPanel() {
    if (!sideBar) return;
    sideBar->Object().SetAsLastSibling();
    sideBar->Open();
}

void PanelRoot::HideModeSelectionPanel() {
    if (sideBar && sideBar->IsOpen()) sideBar->Close();
}

// --- Dialogs

void PanelRoot::ShowProfileSelectionPanel() {
    OpenInFront(profileSelectionPanel);
}

void PanelRoot::ShowAttitudeTutorial() {
    OpenInFront(attitudeTutorialPanel);
}

void PanelRoot::OpenPreferencesPanel() {
    OpenInFront(preferencesPanel);
}

void PanelRoot::OpenMixSelectionPanel() {
    OpenInFront(mixSelectionPanel);
}

void PanelRoot::OpenExcludedMixesSelectionPanel() {
    OpenInFront(excludedMixSelectionPanel);
}

void PanelRoot::OpenBackupPanel() {
    OpenInFront(backupPanel);
}

void PanelRoot::ShowChartResults(Chart& chart, bool randomized) {
    if (!chartResultsPanel) return;
    OpenInFront(chartResultsPanel->panel());
    chartResultsPanel->Setup(chart, randomized);
}

void PanelRoot::ShowChartNotesEditingPanel(Chart& chart, ChartProfile& chartProfile,
                                           std::function<void()> onComplete) {
    if (!chartDetailsPanel) return;
    OpenInFront(chartDetailsPanel->panel(), std::move(onComplete));
    chartDetailsPanel->Setup(chart, chartProfile);
}

void PanelRoot::ShowNewResultDetails(SharedChartProfile& sharedChartProfile, Result* prevResult) {
    if (!resultDetailsPanel) return;
    OpenInFront(resultDetailsPanel->panel());
    resultDetailsPanel->SetupNew(sharedChartProfile, prevResult, false);
}

void PanelRoot::ShowResultDetails(Result& result) {
    if (!resultDetailsPanel) return;
    // Opens the results of the chart behind the dialog if they are not visible, so closing the
    // dialog leads back to them. If they are already visible they stay as they are, and a result
    // without a chart opens alone.
    if (chartResultsPanel && !chartResultsPanel->Object().ActiveInHierarchy()) {
        if (Chart* chart = result.chart()) ShowChartResults(*chart, false);
    }
    OpenInFront(resultDetailsPanel->panel());
    resultDetailsPanel->SetupExisting(result);
}

void PanelRoot::ShowTagsPopup(std::function<void()> onComplete) {
    Profile* profile = Profiles::Current();
    if (!tagsPopup || !profile) return;
    std::vector<const Tag*> tags;
    // Tags with a counter of zero are left out of the list.
    for (const auto& [name, tag] : profile->tags())
        if (tag->counter > 0) tags.push_back(tag.get());
    // By order first, then by name: order 1 "b" comes before order 2 "a", and with equal orders
    // "a" comes first.
    std::stable_sort(tags.begin(), tags.end(), [](const Tag* a, const Tag* b) {
        if (a->order != b->order) return a->order < b->order;
        return a->name < b->name;
    });
    WorkoutFilter& filter = profile->workoutFilter;
    // Counts the charts that pass the mix, duration and mode selection and carry the tag; a null
    // tag would count them all. It walks all the tracks again for each tag, so the cost grows with
    // tags times charts.
    auto countCharts = [](const Tag* tag) {
        int count = 0;
        for (const Track* track : G::tracks()) {
            if (!G::TrackMixAndDurationOk(*track)) continue;
            const std::vector<Chart>* charts = G::MixCharts(*track);
            if (!charts) continue;
            for (const Chart& chart : *charts)
                if (G::ChartModeOk(chart) && (!tag || G::ChartHasTag(chart, *tag))) ++count;
        }
        return count;
    };
    std::vector<TagsPopup::Item> items;
    // The empty value stands for no tag and is marked when the filter requires none.
    items.push_back({"", "<none>", filter.requiredTags().empty()});
    for (const Tag* tag : tags) {
        std::string label = AppText("{0}  ({1})", tag->descr, countCharts(tag));
        items.push_back({tag->name, std::move(label), filter.TagIsRequired(*tag)});
    }
    tagsPopup->SetupItems(items, "");
    // The same list serves the goal choice, which titles it otherwise.
    if (tagsPopup->titleLabel) tagsPopup->titleLabel->SetText("Tag");
    tagsPopup->Object().SetAsLastSibling();
    tagsPopup->ShowToSelect(
        [onComplete = std::move(onComplete)](const std::string& value) {
            // Looked up again when the player chooses, because the profile may have changed since
            // the list was built.
            Profile* current = Profiles::Current();
            if (!current) return;
            current->workoutFilter.ClearRequiredTags();
            if (!value.empty()) current->workoutFilter.RequireTag(value, true);
            if (onComplete) onComplete();
        },
        true);
}

void PanelRoot::PickAndShowRandomChart() {
    if (!currentScreen) return;
    // Does nothing on a screen that has no chart list.
    if (auto* screen = currentScreen->Object().GetComponent<ChartsListScreen>())
        screen->PickAndShowRandomChart();
}

// --- Colours

RowColors PanelRoot::Colors() const {
    // Filled by position: three mark colours, three result colours, then the spans. All six are of
    // type Color, so a changed order in RowColors would swap them without a compile error.
    RowColors colors{badMark_Color,   avgMark_Color,    goodMark_Color, badResult_Color,
                     avgResult_Color, goodResult_Color, SpanColors{}};
    colors.spans.shortSpan = shortSpanColor;
    colors.spans.mediumSpan = mediumSpanColor;
    colors.spans.largeSpan = largeSpanColor;
    colors.spans.banned = bannedChartColor;
    return colors;
}

Color PanelRoot::GetMarkColor(ResultMark mark) const {
    return Colors().Mark(mark);
}

Color PanelRoot::GetResultBackgroundColor(ResultMark mark) const {
    return Colors().ResultBackground(mark);
}

// Static, so it does not use the colour fields of this root: changing those affects the marks and
// result backgrounds, but not the frames or field backgrounds.
Color PanelRoot::GetResultFrameColor(ResultMark mark) {
    return AppColors::ResultFrame(mark);
}

Color PanelRoot::GetResultFieldBackgroundColor(ResultMark mark) {
    return AppColors::ResultFieldBackground(mark);
}

}  // namespace steplog
