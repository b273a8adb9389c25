/*
 * Builds the backup settings dialog and moves the settings between the stored file and its fields.
 * OpenFor loads the file into the fields, Entered turns the fields back into settings, and both
 * Test and Save start from Entered. Test keeps its service in testing_ until the sign-in answers,
 * so that pointer doubles as the busy flag. Save checks, writes the file, then activates the
 * service, and stops with a message at the first step that fails.
 */
#include "shell/BackupSettingsPanel.h"

#include "platform/devices/savedgames/SavedGames.h"
#include "platform/engine/App.h"
#include "platform/engine/Button.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Text.h"
#include "screens/AppStyle.h"
#include "screens/ScreenLayout.h"
#include "ui/Builders.h"

namespace steplog {
namespace {

constexpr float kRow = 44;
constexpr float kCaption = 18;

// A caption above a text field; the field's input.
InputField* FieldRow(ObjGen parent, const char* name, float top, const char* caption, const char* hint) {
    // The height is caption 18, gap 2 and field 44, so 64 in all; callers space the rows by
    // kFieldBlock, which adds 8 below.
    ObjGen row = parent(name, 0, 0, Unset, top, Unset, kCaption + 2 + kRow);
    row("caption", 0, 0, Unset, 0, Unset, kCaption)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(AppStyle::kSecondaryOnLight)
        .Text(caption);
    InputFieldGen field =
        row("field", 0, 0, Unset, kCaption + 2, Unset, kRow).MakeInputField("normal.16", "normal.16");
    ScreenLayout::TintField(field);
    field.Hint(hint);
    return field.c;
}

// The status label reads rich text, so a '<' inside a message could start a tag. Each one is
// replaced by a three-byte character: "a<b" goes in as 3 bytes and comes out as 5.
std::string Shown(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '<' ? std::string("\xE2\x80\xB9") : std::string(1, c);
    return out;
}

}  // namespace

// Written by hand because the unique_ptr member cannot be copied. The stored password and the
// environment flag also start at their defaults until OpenFor loads them. A member added to the
// class must be added here too if copies are to carry it.
BackupSettingsPanel::BackupSettingsPanel(const BackupSettingsPanel& other)
    : PanelComponent(other),
      webDavButton(other.webDavButton),
      folderButton(other.folderButton),
      urlField(other.urlField),
      userField(other.userField),
      passwordField(other.passwordField),
      folderField(other.folderField),
      statusLabel(other.statusLabel),
      testButton(other.testButton),
      saveButton(other.saveButton),
      webDavRows(other.webDavRows),
      folderRows(other.folderRows),
      onSaved(other.onSaved),
      kind_(other.kind_) {}

// Defined here and not in the header, where SavedGamesService is only declared: the unique_ptr
// needs the full type to delete it.
BackupSettingsPanel::~BackupSettingsPanel() = default;

BackupSettingsPanel& BackupSettingsPanel::Build(UIObject& root) {
    using namespace AppStyle;
    // 18 + 2 + 44 + 8 = 72, so the three server rows start at 0, 72 and 144.
    constexpr float kFieldBlock = kCaption + 2 + kRow + 8;
    // 44 + 12 + 216 + 48 + 8 + 48 = 376, and the dialog asks for 56 + 376 + 16 = 448. The room for
    // three rows is counted for a folder as well, so switching the kind does not change the
    // height.
    float contentHeight = kRow + 12 + 3 * kFieldBlock + 48 + 8 + 48;
    PopupPanelGen dialog =
        ScreenLayout::Dialog(root, "Backup settings", "Backup settings", 56 + contentHeight + 16);
    BackupSettingsPanel& p = dialog.AddComponent<BackupSettingsPanel>();
    BackupSettingsPanel* self = &p;
    ObjGen content = dialog.content;

    // Where backups go: a server or a folder.
    ObjGen kind = content("kind", 0, 0, Unset, 0, Unset, kRow);
    kind.MakeHorizontalGroup(true, true, true, true).Spacing(8);
    TextButtonGen webDav = kind("webdav").MakeTextButton("WebDAV server", "normal.16");
    webDav.onClick().Do([self] { self->SetKind(BackupSettings::Kind::WebDav); });
    p.webDavButton = webDav.c;
    TextButtonGen folder = kind("folder").MakeTextButton("Folder", "normal.16");
    folder.onClick().Do([self] { self->SetKind(BackupSettings::Kind::Folder); });
    p.folderButton = folder.c;

    float top = kRow + 12;
    ObjGen server = content("server", 0, 0, Unset, top, Unset, 3 * kFieldBlock);
    p.urlField = FieldRow(server, "address", 0, "Server address", "https://cloud.example.com/dav/Steplog/");
    p.userField = FieldRow(server, "user", kFieldBlock, "User", "user name");
    p.passwordField = FieldRow(server, "password", 2 * kFieldBlock, "Password", "password");
    p.passwordField->SetMasked(true);
    p.webDavRows = server.obj;
    // Takes the same place as the server rows; SetKind shows one group and hides the other.
    ObjGen local = content("local", 0, 0, Unset, top, Unset, kFieldBlock);
    p.folderField = FieldRow(local, "folder", 0, "Folder (a full path, for example a synced folder)",
                             "/home/me/Sync/Steplog");
    p.folderRows = local.obj;

    content("status", 0, 0, Unset, top + 3 * kFieldBlock, Unset, 48)
        .MakeLabel("normal.14")
        .UpperLeft()
        .RichText(true)
        .Text("")
        .Get(p.statusLabel);
    p.statusLabel->SetHorizontalOverflow(HorizontalWrapMode::Wrap);

    ObjGen actions = content("actions", 0, 0, Unset, Unset, 0, 48);
    // The offset of 128 is the width of "Save" (120) plus a gap of 8.
    TextButtonGen test = actions("test", Unset, 8 + 120, 120, 0, 0).MakeTextButton("Test", "normal.18");
    test.image.Color(kQuietButton);
    test.onClick().Do([self] { self->Test(); });
    p.testButton = test.c;
    TextButtonGen save = actions("save", Unset, 0, 120, 0, 0).MakeTextButton("Save", "bold.18");
    save.image.Color(kPrimaryButton);
    save.onClick().Do([self] { self->Save(); });
    p.saveButton = save.c;
    dialog.obj->SetActive(false);
    return p;
}

// Reads the file on every opening, so text typed earlier but not saved is replaced.
void BackupSettingsPanel::OpenFor() {
    BackupSettings::LoadResult loaded = BackupSettings::Load();
    const BackupSettings& s = loaded.settings;
    urlField->SetText(s.url);
    userField->SetText(s.user);
    // The stored password stays out of the field and is kept in storedPassword_, where Entered
    // finds it when nothing is typed.
    passwordField->SetText("");
    storedPassword_ = s.password;
    passwordFromEnvironment_ = loaded.passwordFromEnvironment;
    folderField->SetText(s.folder.string());
    // A kind other than Folder opens the server form, so kind_ is one of the two that have a
    // button.
    SetKind(s.kind == BackupSettings::Kind::Folder ? BackupSettings::Kind::Folder
                                                   : BackupSettings::Kind::WebDav);
    // The order matters: a password from the environment also fills storedPassword_, so that case
    // must be tested before the one for a stored password.
    if (!loaded.error.empty()) {
        SetStatus(false, loaded.error + ". Saving writes a private one.");
    } else if (loaded.passwordFromEnvironment) {
        SetStatus(true, std::string("The password comes from $") + BackupSettings::kPasswordVariable + ".");
    } else if (!storedPassword_.empty()) {
        SetStatus(true, "A password is stored; leave the field empty to keep it.");
    } else {
        SetStatus(true, "");
    }
    if (PopupPanel* p = panel()) {
        Object().SetAsLastSibling();  // above the backup dialog
        p->Open();
    }
}

// Changes only what is shown and kind_. Text in the hidden group stays, so switching there and
// back loses nothing typed.
void BackupSettingsPanel::SetKind(BackupSettings::Kind kind) {
    kind_ = kind;
    bool server = kind == BackupSettings::Kind::WebDav;
    if (webDavRows) webDavRows->SetActive(server);
    if (folderRows) folderRows->SetActive(!server);
    auto tint = [](Button* button, bool on) {
        if (!button) return;
        if (auto* face = button->Object().GetComponent<Graphic>())
            face->SetColor(ObjGen::ParseColor(on ? AppStyle::kPrimaryButton : AppStyle::kQuietButton));
    };
    tint(webDavButton, server);
    tint(folderButton, !server);
}

// Fills only the fields of the chosen kind; those of the other kind keep the defaults of
// BackupSettings.
BackupSettings BackupSettingsPanel::Entered() const {
    BackupSettings s;
    s.kind = kind_;
    if (kind_ == BackupSettings::Kind::WebDav) {
        s.url = urlField->GetText();
        s.user = userField->GetText();
        s.password = passwordField->GetText().empty() ? storedPassword_ : passwordField->GetText();
        // The dialog has no field for the timeout, so it is taken from the file; otherwise a save
        // would reset it. If a folder is stored, the default stays.
        BackupSettings::LoadResult loaded = BackupSettings::Load();
        if (loaded.settings.kind == BackupSettings::Kind::WebDav)
            s.timeoutSeconds = loaded.settings.timeoutSeconds;
    } else {
        s.folder = folderField->GetText();
    }
    return s;
}

void BackupSettingsPanel::SetStatus(bool ok, const std::string& text) {
    if (!statusLabel) return;
    // The text is converted before the colour tags are put around it; converting the whole string
    // would break the tags too.
    statusLabel->SetText(ok ? Shown(text) : "<color=red>" + Shown(text) + "</color>");
}

void BackupSettingsPanel::Test() {
    if (testing_) return;
    BackupSettings s = Entered();
    std::string error;
    testing_ = s.CreateService(&error);
    if (!testing_) {
        SetStatus(false, error);
        return;
    }
    // Set before SignIn, so that this message cannot overwrite the answer, however soon that
    // comes.
    SetStatus(true, "Signing in to " + testing_->Describe() + "...");
    if (testButton) testButton->SetInteractable(false);
    BackupSettingsPanel* self = this;
    testing_->Initialise();
    testing_->SignIn([self](SavedGameRequestStatus status) {
        std::string where = self->testing_->Describe();
        if (status == SavedGameRequestStatus::Success) {
            self->SetStatus(true, "Signed in: backups can go to " + where + ".");
        } else {
            self->SetStatus(false, std::string(ToString(status)) + ": " + self->testing_->LastError());
        }
        if (self->testButton) self->testButton->SetInteractable(true);
        self->testing_.reset();
    });
    App::RequestFrame();
}

void BackupSettingsPanel::Save() {
    BackupSettings s = Entered();
    if (std::string problem = s.Check(); !problem.empty()) {
        SetStatus(false, problem);
        return;
    }
    // Tests the password in effect, typed, stored or from the environment, so it must come before
    // the copy below is cleared.
    if (s.kind == BackupSettings::Kind::WebDav && s.password.empty()) {
        SetStatus(false, "no password is set");
        return;
    }
    std::string error;
    // With a password from the environment and an empty field, the check above passes and the file
    // gets an empty password; a typed one is written.
    BackupSettings stored = s;
    // A password from the environment is the script's; it is not written down.
    if (passwordFromEnvironment_ && passwordField->GetText().empty()) stored.password.clear();
    if (!stored.Save(&error)) {
        SetStatus(false, error);
        return;
    }
    // The next backup signs in to the new place.
    if (std::string activated = ActivateSavedGamesFromSettings(); !activated.empty()) {
        // The file is already written here. The dialog stays open with the message, and onSaved is
        // not called.
        SetStatus(false, activated);
        return;
    }
    if (onSaved) onSaved();
    if (PopupPanel* p = panel()) p->Close();
}

}  // namespace steplog
