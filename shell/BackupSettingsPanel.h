#pragma once
// The backup settings dialog, reached from the backup dialog: a WebDAV server (address, user,
// password) or a folder of this device. "Test" signs in with what is typed and says what happened;
// "Save" writes the settings file (private to the user) and makes its service the active one.
// The password field shows stars; an empty password field keeps the stored password. A settings
// file that others may read is reported here and replaced by the next save.

#include <functional>
#include <memory>
#include <string>

#include "platform/devices/savedgames/BackupSettings.h"
#include "screens/PanelComponent.h"

namespace steplog {

class Button;
class InputField;
class Text;
class UIObject;
class SavedGamesService;

class BackupSettingsPanel : public PanelComponent {
    STEPLOG_COMPONENT(BackupSettingsPanel)
public:
    BackupSettingsPanel() = default;
    // A copy starts without a test running.
    BackupSettingsPanel(const BackupSettingsPanel& other);
    ~BackupSettingsPanel() override;

    Ref<Button> webDavButton = nullptr;
    Ref<Button> folderButton = nullptr;
    Ref<InputField> urlField = nullptr;
    Ref<InputField> userField = nullptr;
    Ref<InputField> passwordField = nullptr;
    Ref<InputField> folderField = nullptr;
    Ref<Text> statusLabel = nullptr;
    Ref<Button> testButton = nullptr;
    Ref<Button> saveButton = nullptr;
    Ref<UIObject> webDavRows = nullptr;
    Ref<UIObject> folderRows = nullptr;
    std::function<void()> onSaved;

    static BackupSettingsPanel& Build(UIObject& root);

    // Opens the dialog with the stored settings.
    void OpenFor();
    void SetKind(BackupSettings::Kind kind);
    // The settings as typed (the stored password when the field is empty).
    BackupSettings Entered() const;
    void Test();
    void Save();
    bool IsTesting() const { return testing_ != nullptr; }
    void SetStatus(bool ok, const std::string& text);

private:
    BackupSettings::Kind kind_ = BackupSettings::Kind::WebDav;
    std::string storedPassword_;
    bool passwordFromEnvironment_ = false;
    std::unique_ptr<SavedGamesService> testing_;
};

}  // namespace steplog
