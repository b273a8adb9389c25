// Backups into a folder of this device (a synced folder), and the backup settings file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/base/Files.h"
#include "platform/devices/savedgames/BackupSettings.h"
#include "platform/devices/savedgames/FolderSavedGames.h"
#include "platform/devices/savedgames/SavedGameFiles.h"
#include "profile/GZip.h"
#include "tests/savedgames/BackupFixture.h"

namespace steplog::testing {
namespace {

namespace fs = std::filesystem;

// Runs backups and restores through files in a local folder, then checks how stored file names are
// parsed and how the settings file is saved, loaded and refused. The folder tests go through the
// fixture's Run, which uses the active service, and afterwards read the folder directly. The
// settings tests point XDG_CONFIG_HOME at a temporary directory, so Save, Load and
// ActivateSavedGamesFromSettings work on a file there.
class FolderBackupTest : public BackupFixture {
protected:
    // SetUp creates only the parent of this folder, so the first backup meets a path whose last
    // level is missing.
    fs::path folder;
    void SetUp() override {
        BackupFixture::SetUp();
        folder = MakeTempDir("backup-folder") / "Synced";
        SavedGamesService::SetActive(std::make_unique<FolderSavedGames>(folder));
    }
    // The base class runs first because it drops the active service, which uses this folder. The
    // parent is what MakeTempDir made, so removing it takes "Synced" along. The error_code
    // overload keeps a failed removal from throwing.
    void TearDown() override {
        BackupFixture::TearDown();
        std::error_code ec;
        fs::remove_all(folder.parent_path(), ec);
    }
    // Sorted because a directory has no promised order and the tests compare whole lists. Names
    // that start with a dot are included, which the leftovers test relies on.
    std::vector<std::string> StoredNames() const {
        std::vector<std::string> names;
        for (const FileEntry& file : ListFiles(folder)) names.push_back(file.name);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FolderBackupTest, RoundTripAndTheNewestCopyWins) {
    Profile& player = CreateCurrent("Player");
    OperationRun backup = Run(true);
    ASSERT_TRUE(backup.succeeded) << backup;
    EXPECT_TRUE(backup.Has(true, "Backup verified"));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Player.description.txt", "Player.json.zip"}));
    EXPECT_EQ(ReadFile(folder / "Player.json.zip").value_or(""),
              ReadFile(player.currentSave->mainFile.value()).value_or(""));

    // A sync client's conflict copy, written later than the game itself, is the one restored.
    player.currentScreenName = "attitude";
    // The changed screen name is in memory and in these bytes, but not in the copy the backup
    // stored. A restore that yields "attitude" therefore read the conflict copy.
    std::string newer = GZip::CompressToBytes(player.SavedText(true));
    fs::path conflict = folder / "Player.sync-conflict-20260305-150000-ABCDEF.json.zip";
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // file time is set below. A later flush would overwrite that time.
    std::ofstream(conflict, std::ios::binary) << newer;
    // Both files are written within moments of each other, so the conflict copy gets a time 60
    // seconds ahead to make it clearly the newer one.
    auto later = fs::last_write_time(folder / "Player.json.zip") + std::chrono::seconds(60);
    fs::last_write_time(conflict, later);

    // The conflict copy is offered under the game's name "Player", not under its own longer file
    // name.
    SelectByName(*SavedGamesService::Active(), "Player");
    OperationRun restore = Run(false);
    ASSERT_TRUE(restore.succeeded) << restore;
    // The old profile object also holds "attitude", so without this check the next one would pass
    // even if nothing had been restored. Only the address is compared; the restore replaces the
    // object, so player must not be read from here on.
    ASSERT_NE(Profiles::Current(), &player);
    EXPECT_EQ(Profiles::Current()->currentScreenName, "attitude");
}

// The next backup of a game removes what killed uploads of it left; uploads that may still be
// running and other games' files stay.
TEST_F(FolderBackupTest, LeftoversOfKilledUploadsAreRemovedByTheNextBackup) {
    CreateCurrent("Player");
    // This first backup creates the folder. The streams below need it, since opening a file does
    // not create directories.
    ASSERT_TRUE(Run(true).succeeded);
    auto u = UploadLeftovers::Make();
    for (const auto& name : u.leftovers) std::ofstream(folder / name) << "partial";
    for (const auto& name : u.kept) std::ofstream(folder / name) << "running";
    OperationRun backup = Run(true);
    ASSERT_TRUE(backup.succeeded) << backup;
    std::vector<std::string> expected = u.kept;
    expected.insert(expected.end(), {"Player.description.txt", "Player.json.zip"});
    // StoredNames returns a sorted list, so the expected names must be in the same order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(StoredNames(), expected);
}

TEST_F(FolderBackupTest, MissingParentIsNotMadeUp) {
    // A folder whose parent is gone is more likely an unplugged drive than a folder to create.
    SavedGamesService::SetActive(std::make_unique<FolderSavedGames>(folder / "gone" / "deeper"));
    CreateCurrent("Player");
    OperationRun run = Run(true);
    EXPECT_FALSE(run.succeeded);
    // The refusal comes at the login step, before any upload begins.
    EXPECT_TRUE(run.Has(false, "Login error")) << run;
    EXPECT_TRUE(run.HasError("BadInputError: cannot use the folder")) << run;
    EXPECT_FALSE(fs::exists(folder / "gone"));
}

// A stored copy is a name followed by ".json.zip", with a sync client's mark cut off and reported
// apart: "Player (conflicted copy 2026-03-05).json.zip" gives the name "Player" and isConflictCopy
// true. Upload temporaries, description files, names with a path and an empty name give no result.
TEST(SavedGameFileNames, StoredCopies) {
    const struct {
        const char* file;
        const char* name;  // "" = not a stored copy
        bool conflict;
    } cases[] = {
        {"Player 2.json.zip", "Player 2", false},
        {"Player.sync-conflict-20260305-150000-ABCDEF.json.zip", "Player", true},  // Syncthing
        {"Player (conflicted copy 2026-03-05).json.zip", "Player", true},          // Dropbox, Nextcloud
        {".Player.json.zip.upload-0123456789ab", "", false},                       // an upload in progress
        {"Player.description.txt", "", false},
        {"../x.json.zip", "", false},
        {".json.zip", "", false},
    };
    for (const auto& c : cases) {
        auto copy = savedgames::ParseDataFileName(c.file);
        if (*c.name == 0) {
            EXPECT_FALSE(copy) << c.file;
            continue;
        }
        // Stops the test here because the lines below dereference the result.
        ASSERT_TRUE(copy) << c.file;
        EXPECT_EQ(copy->name, c.name) << c.file;
        EXPECT_EQ(copy->isConflictCopy, c.conflict) << c.file;
    }
}

// Gives each test an empty configuration directory of its own, and clears the password variable so
// that a value from the caller's shell cannot replace the one under test.
class BackupSettingsTest : public ::testing::Test {
protected:
    // Created while the fixture object is built, so it exists before SetUp puts it into the
    // environment.
    fs::path config = MakeTempDir("backup-config");
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::unsetenv(BackupSettings::kPasswordVariable);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv(BackupSettings::kPasswordVariable);
        std::error_code ec;
        fs::remove_all(config, ec);
    }
};

TEST_F(BackupSettingsTest, PrivateFileRoundTrip) {
    BackupSettings settings;
    settings.kind = BackupSettings::Kind::WebDav;
    settings.url = "https://cloud.example.com/dav/Steplog/";
    settings.user = "me";
    // The file holds key=value lines, so a value with "=" and a space shows that only the first
    // "=" separates.
    settings.password = "pa=ss word";
    settings.timeoutSeconds = 7;
    std::string error;
    ASSERT_TRUE(settings.Save(&error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(BackupSettings::File().c_str(), &st), 0);
    // The mask leaves the permission bits: read and write for the owner and nothing for anyone
    // else. Load refuses a file with wider access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(BackupSettings::ConfigDirectory().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto loaded = BackupSettings::Load();
    EXPECT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.settings.kind, BackupSettings::Kind::WebDav);
    EXPECT_EQ(loaded.settings.url, settings.url);
    EXPECT_EQ(loaded.settings.user, "me");
    EXPECT_EQ(loaded.settings.password, "pa=ss word");
    EXPECT_EQ(loaded.settings.timeoutSeconds, 7);
    EXPECT_EQ(loaded.settings.Describe().find("pa=ss"), std::string::npos);

    // The variable supplies the password for scripts.
    ::setenv(BackupSettings::kPasswordVariable, "from-env", 1);
    loaded = BackupSettings::Load();
    // The variable wins over the file, which still holds "pa=ss word".
    EXPECT_EQ(loaded.settings.password, "from-env");
    EXPECT_TRUE(loaded.passwordFromEnvironment);
}

// Where the settings file is not private (a browser's storage), the password stays in memory: the
// file never holds it, and a password line found in it is not used.
TEST_F(BackupSettingsTest, PasswordKeptInMemoryNeverReachesTheFile) {
    BackupSettings::KeepPasswordInMemory();
    BackupSettings settings;
    settings.kind = BackupSettings::Kind::WebDav;
    settings.url = "https://cloud.example.com/dav/Steplog/";
    settings.user = "me";
    settings.password = "secret-in-memory";
    ASSERT_TRUE(settings.Save(nullptr));
    auto text = ReadFile(BackupSettings::File());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("secret-in-memory"), std::string::npos);
    // The key itself must be absent, not just its value.
    EXPECT_EQ(text->find("password="), std::string::npos);
    EXPECT_EQ(BackupSettings::Load().settings.password, "secret-in-memory");
    settings.password = "";  // saved again without typing it: the one in memory stays
    ASSERT_TRUE(settings.Save(nullptr));
    EXPECT_EQ(BackupSettings::Load().settings.password, "secret-in-memory");

    // Appends a well-formed password line to the saved text. The mode is then set explicitly
    // because Load refuses a file that others can read.
    ASSERT_TRUE(WriteFileAtomic(BackupSettings::File(), *text + "password=planted\n"));
    ::chmod(BackupSettings::File().c_str(), 0600);
    BackupSettings::KeepPasswordInMemory(false);
    // With the switch off the planted line is read, so the empty password below comes from the
    // switch and not from a line that failed to parse.
    EXPECT_EQ(BackupSettings::Load().settings.password, "planted");
    BackupSettings::KeepPasswordInMemory();  // a new run: nothing in memory, nothing from the file
    EXPECT_EQ(BackupSettings::Load().settings.password, "");
    // The switch is static and outlives this test, so it is put back for the tests that follow.
    BackupSettings::KeepPasswordInMemory(false);
}

TEST_F(BackupSettingsTest, FileOthersCanReadIsRefused) {
    BackupSettings settings;
    settings.kind = BackupSettings::Kind::Folder;
    settings.folder = "/srv/sync/Steplog";
    ASSERT_TRUE(settings.Save(nullptr));
    // Each mode opens the file differently: 0644 to group and others for reading, 0640 to the
    // group alone, 0602 to others for writing only.
    for (mode_t mode : {0644, 0640, 0602}) {
        SCOPED_TRACE(mode);
        ::chmod(BackupSettings::File().c_str(), mode);
        auto loaded = BackupSettings::Load();
        // The file names a folder, but a refused file yields no kind at all.
        EXPECT_EQ(loaded.settings.kind, BackupSettings::Kind::None);
        EXPECT_NE(loaded.error.find("can be read or changed by other users"), std::string::npos)
            << loaded.error;
        EXPECT_NE(loaded.error.find("chmod 600"), std::string::npos) << loaded.error;
        // A non-empty result is the reason why no service was activated.
        EXPECT_NE(ActivateSavedGamesFromSettings(), "");
    }
}

TEST_F(BackupSettingsTest, UnusableSettingsSayWhy) {
    // Nothing has been saved in this test's directory yet, so this is the answer for a missing
    // file.
    EXPECT_NE(ActivateSavedGamesFromSettings().find("no backup server or folder"), std::string::npos);
    BackupSettings settings;
    settings.kind = BackupSettings::Kind::Folder;
    settings.folder = "relative/path";
    EXPECT_NE(settings.Check().find("full path"), std::string::npos);
    settings.kind = BackupSettings::Kind::WebDav;
    settings.url = "https://example.com/dav/";
    // The relative folder is still set, yet the missing user is reported: the check follows the
    // chosen kind.
    EXPECT_NE(settings.Check().find("no user"), std::string::npos);
    // Written as it is, this would become two lines, "me" for the user and then a separate
    // "service=folder".
    settings.user = "me\nservice=folder";
    EXPECT_FALSE(settings.Save(nullptr));  // a line break would smuggle in another key
}

}  // namespace
}  // namespace steplog::testing
