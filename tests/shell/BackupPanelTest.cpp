// The backup dialog, its selection screen and its settings dialog, driven by taps in the whole
// app, with backups going to a folder (and, for the error lines, to a server that is not there).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

#include "platform/devices/savedgames/BackupSettings.h"
#include "platform/devices/savedgames/SavedGames.h"
#include "platform/engine/Button.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Text.h"
#include "shell/BackupPanel.h"
#include "shell/BackupSelectionPanel.h"
#include "shell/BackupSettingsPanel.h"
#include "shell/SideBar.h"
#include "tests/shell/AppFixture.h"

using namespace steplog;
using namespace steplog::testing;

namespace {

namespace fs = std::filesystem;

// Every test starts from saved folder settings and a profile called "Player". Settings and backups
// both live below the fixture's own directory, so a test can check the files as well as the
// labels. The active service is static and would outlive a test, so it is cleared both before and
// after.
class BackupPanelTest : public AppTest {
protected:
    // Both paths are members with initialisers because the constructor body already needs them:
    // config for the environment variable, folder for the settings it saves.
    fs::path config = dir.path() / "config";
    fs::path folder = dir.path() / "Backups";

    BackupPanelTest() {
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::unsetenv(BackupSettings::kPasswordVariable);
        SavedGamesService::SetActive(nullptr);
        // Save is given no path, so XDG_CONFIG_HOME has to be set before this point or the
        // settings would land outside the test's directory.
        BackupSettings settings;
        settings.kind = BackupSettings::Kind::Folder;
        settings.folder = folder;
        // This is EXPECT and not ASSERT because a fatal assertion returns from its function, which
        // GoogleTest does not support in a constructor.
        EXPECT_TRUE(settings.Save(nullptr));
        CreateFirstProfile("Player");
    }
    ~BackupPanelTest() override {
        SavedGamesService::SetActive(nullptr);
        ::unsetenv("XDG_CONFIG_HOME");
    }

    BackupPanel& Open() {
        root->OpenBackupPanel();
        h().Frames(2);
        return *root->backupPanel->Object().GetComponent<BackupPanel>();
    }
    // Frames until the operation and every answer of the service are done.
    void Settle(BackupPanel& panel) {
        // The limit makes a stuck operation end in failed expectations instead of a hanging test
        // run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A restore waits for the player while the selection screen is open.
        auto waiting = [&] {
            // IsRunning stays true while a restore waits for a choice, so without this exception
            // Settle would use up its whole time limit there. Loading or deleting in the selection
            // screen is still waited for, through IsBusy.
            bool choosing = panel.selectionPanel->panel()->IsOpen();
            return (panel.IsRunning() && !choosing) || panel.selectionPanel->IsBusy() ||
                   panel.settingsPanel->IsTesting();
        };
        // At least one frame runs before the first check, so the state is never judged before the
        // app has had a turn after a tap.
        do {
            h().Frames(1);
        } while (waiting() && std::chrono::steady_clock::now() < deadline);
        h().Frames(2);
    }
    std::string Log(BackupPanel& panel) { return panel.logLabel->GetText(); }
    // A slot number is the index of the backup in Games(), which the restore helper further down
    // relies on; "which" is the name of the button below that slot.
    UIObject* SlotButton(BackupPanel& panel, int slot, const char* which) {
        return panel.selectionPanel->slots[static_cast<size_t>(slot)]->FindChild(which);
    }
};

TEST_F(BackupPanelTest, BackUpThenRestoreThroughTheSelectionScreen) {
    BackupPanel& panel = Open();
    EXPECT_EQ(Log(panel), "");
    EXPECT_NE(panel.destinationLabel->GetText().find(folder.string()), std::string::npos);

    h().Tap(panel.backupButton->Object());
    // While it runs: not closable, both buttons off, "Backup...".
    EXPECT_FALSE(root->backupPanel->mayBeClosed);
    EXPECT_FALSE(panel.backupButton->Interactable());
    EXPECT_FALSE(panel.restoreButton->Interactable());
    EXPECT_EQ(panel.backupButtonLabel->GetText(), "Backup...");
    Settle(panel);
    // The whole log is compared, so a missing, extra or reordered line fails here. The other tests
    // only search for the part they are about.
    EXPECT_EQ(Log(panel),
              "Starting backup...\nNot authenticated, performing login\nLogin success\n"
              "Login finished, connecting CloudSave\nAccessing CloudSave for uploading\n"
              "CloudSave accessed successfully\nBackup verified\nBackup stored successfully");
    EXPECT_TRUE(root->backupPanel->mayBeClosed);
    EXPECT_TRUE(panel.backupButton->Interactable());
    EXPECT_EQ(panel.backupButtonLabel->GetText(), "Backup");
    EXPECT_TRUE(fs::exists(folder / "Player.json.zip"));

    // This pointer is only compared later and must not be dereferenced, since the restore puts
    // another profile object in its place.
    Profile* before = Profiles::Current();
    h().Tap(panel.restoreButton->Object());
    Settle(panel);
    BackupSelectionPanel& selection = *panel.selectionPanel;
    ASSERT_TRUE(selection.panel()->IsOpen());
    EXPECT_EQ(Top(), selection.panel());
    // The restore is still under way, waiting for a choice, so its button keeps the running label.
    EXPECT_EQ(panel.restoreButtonLabel->GetText(), "Restore...");
    ASSERT_EQ(selection.Games().size(), 1u);
    // Slots exist beyond the number of backups; with one backup the first is active and the second
    // is there but hidden.
    EXPECT_TRUE(selection.slots[0]->ActiveSelf());
    EXPECT_FALSE(selection.slots[1]->ActiveSelf());
    h().Tap(*SlotButton(panel, 0, "choose"));
    Settle(panel);
    EXPECT_FALSE(selection.panel()->IsOpen());
    EXPECT_NE(Log(panel).find("Backup to restore was selected"), std::string::npos) << Log(panel);
    EXPECT_NE(Log(panel).find("Backup loaded successfully"), std::string::npos) << Log(panel);
    ASSERT_NE(Profiles::Current(), nullptr);
    EXPECT_NE(Profiles::Current(), before);
    EXPECT_EQ(Profiles::Current()->name(), "Player");
}

// A restore shows the screen stored in the restored profile, with its side bar entry marked; a
// backup named like the local profile in another letter case is refused for that reason.
TEST_F(BackupPanelTest, ARestoreShowsItsStoredScreenAndRefusesANameTakenInAnotherCase) {
    // The screen is set before the backup so that it is stored in it. Switching to the tracklist
    // afterwards makes the live screen differ, so ending on "sessions" can only come from the
    // restored profile.
    root->SwitchToScreen("sessions");
    BackupPanel& panel = Open();
    h().Tap(panel.backupButton->Object());
    Settle(panel);
    ASSERT_TRUE(fs::exists(folder / "Player.json.zip"));
    root->SwitchToScreen("tracklist");
    // Both names must be able to stand side by side, so this needs a case-sensitive file system.
    fs::copy_file(folder / "Player.json.zip", folder / "player.json.zip");

    // Looks the backup up by name, so the order of the list does not matter. A failed ASSERT
    // leaves only this lambda, and a name that is not listed taps nothing; the log checks after
    // each call catch both.
    auto restore = [&](const std::string& name) {
        h().Tap(panel.restoreButton->Object());
        Settle(panel);
        BackupSelectionPanel& selection = *panel.selectionPanel;
        ASSERT_TRUE(selection.panel()->IsOpen());
        for (size_t i = 0; i < selection.Games().size(); ++i)
            if (selection.Games()[i].filename == name)
                h().Tap(*SlotButton(panel, static_cast<int>(i), "choose"));
        Settle(panel);
    };
    restore("Player");
    ASSERT_NE(Log(panel).find("Backup loaded successfully"), std::string::npos) << Log(panel);
    EXPECT_EQ(root->currentScreen, root->sessionsScreen);
    root->backupPanel->Close();
    root->ShowModeSelectionPanel();
    h().Frames(20);
    SideBar& bar = *root->sideBar->Object().GetComponent<SideBar>();
    for (SideBarMenuItem* item : bar.items)
        EXPECT_EQ(item->Active(), item->itemTag == "sessions") << item->itemTag;
    root->HideModeSelectionPanel();
    h().Frames(20);

    // The earlier panel reference is used on after this, so the test relies on the dialog object
    // surviving Close.
    Open();
    restore("player");
    EXPECT_NE(Log(panel).find("Backup 'player' was not restored: the name is taken in another letter case by "
                              "profile 'Player'"),
              std::string::npos)
        << Log(panel);
    EXPECT_EQ(Profiles::Current()->name(), "Player");
    // Finding nothing while "Player" exists also shows that lookup by name tells letter case
    // apart.
    EXPECT_EQ(Profiles::Instance().Find("player"), nullptr);
}

TEST_F(BackupPanelTest, DeleteAsksFirstAndClosingRestoresNothing) {
    BackupPanel& panel = Open();
    h().Tap(panel.backupButton->Object());
    Settle(panel);
    h().Tap(panel.restoreButton->Object());
    Settle(panel);
    BackupSelectionPanel& selection = *panel.selectionPanel;
    ASSERT_TRUE(selection.panel()->IsOpen());

    h().Tap(*SlotButton(panel, 0, "delete"));
    EXPECT_TRUE(selection.confirmBar->ActiveSelf());
    EXPECT_EQ(selection.confirmLabel->GetText(), "Delete backup 'Player'?");
    EXPECT_TRUE(fs::exists(folder / "Player.json.zip")) << "deleted before the confirmation";
    h().Tap(*selection.confirmBar->FindChild("keep"));
    EXPECT_FALSE(selection.confirmBar->ActiveSelf());
    EXPECT_TRUE(fs::exists(folder / "Player.json.zip"));

    h().Tap(*SlotButton(panel, 0, "delete"));
    h().Tap(*selection.confirmBar->FindChild("yes"));
    Settle(panel);
    EXPECT_FALSE(fs::exists(folder / "Player.json.zip"));
    EXPECT_TRUE(selection.Games().empty());
    EXPECT_TRUE(selection.emptyNote->ActiveSelf());

    // Closing the selection screen is what ends the waiting restore. It counts as the player's
    // decision, so the log may hold no red line.
    h().Key(Key::Escape);
    Settle(panel);
    EXPECT_FALSE(selection.panel()->IsOpen());
    EXPECT_NE(Log(panel).find("User decided not to restore"), std::string::npos) << Log(panel);
    EXPECT_EQ(Log(panel).find("<color=red>"), std::string::npos) << Log(panel);
    EXPECT_TRUE(panel.restoreButton->Interactable());
}

TEST_F(BackupPanelTest, ServiceErrorsShowInRed) {
    // Replaces the folder settings from the constructor, and must be saved before the dialog is
    // opened and used.
    BackupSettings settings;
    settings.kind = BackupSettings::Kind::WebDav;
    settings.url = "http://127.0.0.1:9/Steplog/";  // the discard port: nothing listens
    settings.user = "player";
    settings.password = "pw";
    ASSERT_TRUE(settings.Save(nullptr));
    BackupPanel& panel = Open();
    h().Tap(panel.backupButton->Object());
    Settle(panel);
    EXPECT_NE(Log(panel).find(
                  "Starting backup...\nNot authenticated, performing login\n<color=red>Login error</color>"),
              std::string::npos)
        << Log(panel);
    // The closing tag is left out of the search because the message goes on after these words.
    EXPECT_NE(Log(panel).find("<color=red>InternalError: cannot reach the server"), std::string::npos)
        << Log(panel);
    EXPECT_TRUE(root->backupPanel->mayBeClosed);
    EXPECT_EQ(panel.backupButtonLabel->GetText(), "Backup");
    // The error can be closed away.
    h().Key(Key::Escape);
    h().Frames(2);
    EXPECT_FALSE(root->backupPanel->IsOpen());
}

TEST_F(BackupPanelTest, SettingsDialogTestsAndSavesPrivately) {
    BackupPanel& panel = Open();
    h().Tap(panel.settingsButton->Object());
    BackupSettingsPanel& settings = *panel.settingsPanel;
    ASSERT_TRUE(settings.panel()->IsOpen());
    EXPECT_EQ(settings.folderField->GetText(), folder.string());

    // The password field shows stars.
    h().Tap(settings.webDavButton->Object());
    h().Frames(2);
    h().Tap(settings.passwordField->Object());
    h().Type("hunter2");
    h().Frames(1);
    // The field keeps the real text and only the drawn component is masked, one star per
    // character: seven for "hunter2".
    EXPECT_EQ(settings.passwordField->GetText(), "hunter2");
    EXPECT_EQ(settings.passwordField->TextComponent()->GetText(), "*******");

    // Back to the folder kind, so that the test and save below work on the folder field.
    h().Tap(settings.folderButton->Object());
    fs::path other = dir.path() / "Other";
    settings.folderField->SetText(other.string());
    // The new folder is not saved yet, so the sign-in test has to use what the dialog currently
    // holds.
    h().Tap(settings.testButton->Object());
    Settle(panel);
    EXPECT_NE(settings.statusLabel->GetText().find("Signed in"), std::string::npos)
        << settings.statusLabel->GetText();
    // A relative path is refused on saving: the reason shows in red and the dialog stays open for
    // correction.
    settings.folderField->SetText("relative/folder");
    h().Tap(settings.saveButton->Object());
    EXPECT_NE(settings.statusLabel->GetText().find("<color=red>"), std::string::npos);
    EXPECT_TRUE(settings.panel()->IsOpen());

    settings.folderField->SetText(other.string());
    h().Tap(settings.saveButton->Object());
    h().Frames(2);
    EXPECT_FALSE(settings.panel()->IsOpen());
    struct stat st {};
    ASSERT_EQ(::stat(BackupSettings::File().c_str(), &st), 0);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600, readable and
    // writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(BackupSettings::Load().settings.folder, other);
    EXPECT_NE(panel.destinationLabel->GetText().find(other.string()), std::string::npos);
    // The new folder must take effect without a restart, so this backup has to arrive there and
    // not in the first one.
    h().Tap(panel.backupButton->Object());
    Settle(panel);
    EXPECT_TRUE(fs::exists(other / "Player.json.zip")) << Log(panel);
}

}  // namespace
