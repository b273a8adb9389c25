/*
 * Runs a backup or a restore from a dialog and shows its progress. Both buttons lead to Start,
 * which makes sure there is a service, locks the dialog and hands two callbacks to
 * SavedGamesOperation: LogText for each message and ResetButtons to unlock. Answers from the
 * service are run by Update on the main thread, which also keeps frames coming while one is due.
 * When the service needs the player to pick a backup, it calls the selector that EnsureService has
 * pointed at the selection panel.
 */
#include "shell/BackupPanel.h"

#include "platform/base/Log.h"
#include "platform/devices/savedgames/BackupSettings.h"
#include "platform/devices/savedgames/MainThreadCallbacks.h"
#include "platform/devices/savedgames/SavedGames.h"
#include "platform/engine/App.h"
#include "platform/engine/Button.h"
#include "platform/engine/Text.h"
#include "profile/SavedGamesOperation.h"
#include "screens/AppStyle.h"
#include "screens/ScreenLayout.h"
#include "shell/BackupSelectionPanel.h"
#include "shell/BackupSettingsPanel.h"
#include "ui/Builders.h"

namespace steplog {
namespace {

// Used both for the log area and for the dialog's total height, so the two stay in step.
constexpr float kLogHeight = 264;

// Text from outside (paths, server answers) must not turn into rich-text tags.
std::string Shown(const std::string& text) {
    // Works byte by byte, which is fine for UTF-8 because '<' never occurs inside a multi-byte
    // character. For example "<b>" is shown as "‹b>", which no longer opens a tag.
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "\xE2\x80\xB9";  // a single angle quotation mark
        else
            out += c;
    }
    return out;
}

}  // namespace

BackupPanel& BackupPanel::Build(UIObject& root) {
    using namespace AppStyle;
    // The height is the sum of the parts: 44 for the destination, 8, 264 for the log, 8 and 48 for
    // the buttons make 372 of content; with 56 above and 16 below, 444 in all.
    PopupPanelGen dialog =
        ScreenLayout::Dialog(root, "Backup", "Backup", 56 + 44 + 8 + kLogHeight + 8 + 48 + 16);
    BackupPanel& p = dialog.AddComponent<BackupPanel>();
    BackupPanel* self = &p;
    ObjGen content = dialog.content;

    ObjGen where = content("destination", 0, 0, Unset, 0, Unset, 44);
    where("text", 0, 108, Unset, 0, 0)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(kSecondaryOnLight)
        .Text("")
        .Get(p.destinationLabel);
    TextButtonGen settings = where("settings", Unset, 0, 100, 0, 0).MakeTextButton("Settings", "normal.16");
    settings.image.Color(kQuietButton);
    settings.onClick().Do([self] { self->OpenSettings(); });
    p.settingsButton = settings.c;

    ObjGen logArea = content("log", 0, 0, Unset, 44 + 8, Unset, kLogHeight);
    logArea.MakeRoundedRectR(4).Color("#F2F6FA");
    logArea("text", 10, 10, Unset, 8, 8)
        .MakeLabel("normal.14")
        .UpperLeft()
        .RichText(true)
        .Text("")
        .Get(p.logLabel);
    p.logLabel->SetHorizontalOverflow(HorizontalWrapMode::Wrap);

    ObjGen actions = content("actions", 0, 0, Unset, Unset, 0, 48);
    // The right inset of 8 + 132 places this button left of the 132 wide Backup button, with a gap
    // of 8.
    TextButtonGen restore =
        actions("restore", Unset, 8 + 132, 132, 0, 0).MakeTextButton("Restore", "normal.18");
    restore.image.Color(kQuietButton);
    restore.onClick().Do([self] { self->RestoreFromCloud(); });
    p.restoreButton = restore.c;
    p.restoreButtonLabel = restore.label.textC;
    TextButtonGen backup = actions("backup", Unset, 0, 132, 0, 0).MakeTextButton("Backup", "bold.18");
    backup.image.Color(kPrimaryButton);
    backup.onClick().Do([self] { self->BackupToCloud(); });
    p.backupButton = backup.c;
    p.backupButtonLabel = backup.label.textC;

    p.selectionPanel = &BackupSelectionPanel::Build(root);
    p.settingsPanel = &BackupSettingsPanel::Build(root);
    // Saving new settings does not reopen this dialog, so the destination line has to be refreshed
    // from here.
    p.settingsPanel->onSaved = [self] { self->RefreshDestination(); };
    dialog.c->onOpened.AddListener([self] { self->OnOpened(); });
    return p;
}

void BackupPanel::OnOpened() {
    // Drops the messages of an earlier run, so the log only tells of what happens from now on.
    if (logLabel) logLabel->SetText("");
    RefreshDestination();
}

void BackupPanel::RefreshDestination() {
    if (!destinationLabel) return;
    BackupSettings::LoadResult loaded = BackupSettings::Load();
    std::string text;
    // The load error is checked first, so settings that could not be read are reported as such and
    // not as missing.
    if (!loaded.error.empty()) {
        text = "<color=#D2553A>Backup settings not usable: open Settings</color>";
    } else if (loaded.settings.kind == BackupSettings::Kind::None) {
        text = "Set up a WebDAV server or a folder first";
    } else {
        text = "To " + Shown(loaded.settings.Describe());
    }
    destinationLabel->SetText(text);
}

// The operation object is kept after it ends, so its mere presence is not enough: finished()
// decides.
bool BackupPanel::IsRunning() const {
    return operation_ && !operation_->finished();
}

bool BackupPanel::EnsureService() {
    // An active service is reused; the settings are read only if there is none. A failure goes to
    // the log and stops the caller before anything is locked.
    if (!SavedGamesService::Active()) {
        std::string error = ActivateSavedGamesFromSettings();
        if (!error.empty()) {
            LogText(false, "Backup is not set up: " + error + " (open Settings)");
            return false;
        }
    }
    BackupSelectionPanel* selection = selectionPanel;
    // Set on every run, also for a service that was already active, so that it asks through this
    // dialog's selection panel.
    SavedGamesService::Active()->SetSelector(
        [selection](SavedGamesService& service, const SelectSavedGameRequest& request,
                    std::vector<SavedGameMetadata> games, SelectCallback answer) {
            selection->Show(service, request, std::move(games), std::move(answer));
        });
    return true;
}

void BackupPanel::Start(bool upload) {
    PopupPanel* p = panel();
    // Cleared before EnsureService, whose error message would otherwise be wiped at once.
    if (logLabel) logLabel->SetText("");
    if (IsRunning() || !EnsureService()) return;
    // Everything is locked before the operation starts. If the lock came after, an operation that
    // ended straight away would have its ResetButtons undone.
    if (p) p->mayBeClosed = false;
    if (restoreButton) restoreButton->SetInteractable(false);
    if (backupButton) backupButton->SetInteractable(false);
    if (settingsButton) settingsButton->SetInteractable(false);
    if (upload) {
        if (backupButtonLabel) backupButtonLabel->SetText("Backup...");
    } else {
        if (restoreButtonLabel) restoreButtonLabel->SetText("Restore...");
    }
    BackupPanel* self = this;
    operation_ = SavedGamesOperation::Start(
        upload, [self] { self->ResetButtons(); },
        [self](bool ok, const std::string& text) { self->LogText(ok, text); });
    // Gets the first frame going; from then on Update asks for the next one as long as IsRunning()
    // holds.
    App::RequestFrame();
}

void BackupPanel::BackupToCloud() {
    Start(true);
}

void BackupPanel::RestoreFromCloud() {
    Start(false);
}

// Undoes each change made by Start. Both captions are restored without asking which direction ran.
void BackupPanel::ResetButtons() {
    if (PopupPanel* p = panel()) p->mayBeClosed = true;
    if (restoreButton) restoreButton->SetInteractable(true);
    if (backupButton) backupButton->SetInteractable(true);
    if (settingsButton) settingsButton->SetInteractable(true);
    if (restoreButtonLabel) restoreButtonLabel->SetText("Restore");
    if (backupButtonLabel) backupButtonLabel->SetText("Backup");
}

void BackupPanel::LogText(bool ok, const std::string& text) {
    if (!logLabel) return;
    // Appends to the rich text already shown. Only the new text goes through Shown, because the
    // earlier lines may hold the red tags added below. "A" followed by a failed "B" gives "A", a
    // line break and "<color=red>B</color>".
    std::string shown = logLabel->GetText();
    if (!shown.empty()) shown += "\n";
    if (ok) {
        // The text is passed as an argument and not as the format, so braces in a path or an
        // answer are printed as they are.
        LogInfo("{0}", text);
        shown += Shown(text);
    } else {
        LogError("{0}", text);
        shown += "<color=red>" + Shown(text) + "</color>";
    }
    logLabel->SetText(shown);
}

void BackupPanel::OpenSettings() {
    // Keeps the settings from changing under a running operation, even if this is called by
    // something other than the disabled button.
    if (IsRunning() || !settingsPanel) return;
    settingsPanel->OpenFor();
}

void BackupPanel::Update() {
    // Runs the due answers first, so the check below sees the state they leave behind, such as an
    // operation that has just finished.
    MainThreadCallbacks::RunPending();
    // A still window sleeps on input; while an answer is due, the frames keep coming.
    bool waiting = IsRunning() || (settingsPanel && settingsPanel->IsTesting()) ||
                   (selectionPanel && selectionPanel->IsBusy()) || MainThreadCallbacks::PendingCount() > 0;
    if (waiting) App::RequestFrame();
}

}  // namespace steplog
