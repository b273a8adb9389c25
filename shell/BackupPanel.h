#pragma once
// The backup dialog: where backups go (with the way to the backup settings), the "Restore" and
// "Backup" buttons and the log of the running operation, errors in red. While an operation runs
// the dialog cannot be closed and both buttons are disabled, so at most one runs at a time.
//
// The saved-games service answers on its own thread; this component runs its answers every frame
// and keeps the frames coming while a request is out (MainThreadCallbacks). It also makes the
// service from the backup settings and gives it the app's selection screen.

#include <memory>
#include <string>

#include "screens/PanelComponent.h"

namespace steplog {

class Button;
class Text;
class UIObject;
class SavedGamesOperation;
class BackupSelectionPanel;
class BackupSettingsPanel;

class BackupPanel : public PanelComponent {
    STEPLOG_COMPONENT(BackupPanel)
public:
    Ref<Button> restoreButton = nullptr;
    Ref<Text> restoreButtonLabel = nullptr;
    Ref<Button> backupButton = nullptr;
    Ref<Text> backupButtonLabel = nullptr;
    Ref<Text> logLabel = nullptr;
    Ref<Button> settingsButton = nullptr;
    Ref<Text> destinationLabel = nullptr;
    BackupSelectionPanel* selectionPanel = nullptr;
    BackupSettingsPanel* settingsPanel = nullptr;

    // The dialog, its selection screen and its settings dialog, made under `root`.
    static BackupPanel& Build(UIObject& root);

    void OnOpened();
    void BackupToCloud();
    void RestoreFromCloud();
    void ResetButtons();
    void LogText(bool ok, const std::string& text);
    void OpenSettings();
    // Shows where backups go now (after the settings changed).
    void RefreshDestination();
    bool IsRunning() const;

    // The active service from the settings, with the app's selection screen; false (logged in
    // red) when the settings do not give one.
    bool EnsureService();

    void Update() override;

private:
    void Start(bool upload);
    std::shared_ptr<SavedGamesOperation> operation_;
};

}  // namespace steplog
