// Backups and restores against a real WebDAV server (rclone serve webdav on loopback), and against
// a proxy in front of it that fails on purpose.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/base/Files.h"
#include "platform/devices/savedgames/SavedGameFiles.h"
#include "platform/devices/savedgames/WebDavSavedGames.h"
#include "profile/GZip.h"
#include "tests/savedgames/BackupFixture.h"
#include "tools/large-profile/LargeProfileGen.h"

namespace steplog::testing {
namespace {

namespace fs = std::filesystem;
// Runs whole backup and restore operations over HTTP against an rclone process, then compares the
// server's folder on disk and the local profile files with what they should hold. Activate
// installs the service that Run will use, so a test changes address, password or timeout by
// calling it again. Failures in transit come from a FaultyProxy placed in front of the server. The
// password is shared by server and client, and is distinctive enough that finding it in a log line
// means a leak.
constexpr const char* kPassword = "s3cret-Pa55-9f2c";

// The server member starts when the fixture is built and is destroyed after TearDown has dropped
// the service. Tests that need it assert Running() first, so a missing rclone fails there instead
// of as a confusing connection error.
class WebDavBackupTest : public BackupFixture {
protected:
    RcloneServer server{kPassword};

    // Installs a new service that has not signed in yet, so the next operation starts with a
    // login. The reference is taken before the move empties the pointer, and is good until another
    // service is made active.
    WebDavSavedGames& Activate(const std::string& url, std::string password = kPassword, int timeout = 10) {
        WebDavOptions options;
        options.url = url;
        options.user = RcloneServer::kUser;
        options.password = std::move(password);
        options.timeoutSeconds = timeout;
        auto service = std::make_unique<WebDavSavedGames>(options);
        WebDavSavedGames& active = *service;
        SavedGamesService::SetActive(std::move(service));
        return active;
    }
    // The path on the server's disk, which lets a test look at the stored bytes without going
    // through the client. "Steplog" matches the default folder of the Url methods.
    fs::path Stored(const std::string& name) const { return server.root() / "Steplog" / name; }
    std::vector<std::string> StoredNames() const {
        std::vector<std::string> names;
        for (const FileEntry& file : ListFiles(server.root() / "Steplog")) names.push_back(file.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Asks the server for its list and waits. The callback runs while PumpUntil works through the
    // main-thread answers, so without the pump the list would stay empty.
    std::vector<SavedGameMetadata> List(SavedGamesService& service) {
        std::vector<SavedGameMetadata> games;
        bool done = false;
        service.FetchAllSavedGames(
            DataSource::ReadNetworkOnly,
            [&](SavedGameRequestStatus status, const std::vector<SavedGameMetadata>& all) {
                EXPECT_EQ(status, SavedGameRequestStatus::Success);
                games = all;
                done = true;
            });
        EXPECT_TRUE(PumpUntil([&] { return done; }));
        return games;
    }
    // Stores bytes under a name as any client could, through the server.
    void Store(const std::string& name, const std::string& bytes) {
        SavedGamesService& service = *SavedGamesService::Active();
        bool done = false;
        // Storing takes two steps, since the commit needs the metadata that opening returns.
        // Opening also succeeds for a name not stored before, as with "Not-a-profile" in the
        // damaged backups test.
        service.OpenWithAutomaticConflictResolution(
            name, DataSource::ReadNetworkOnly, ConflictResolutionStrategy::UseMostRecentlySaved,
            [&](SavedGameRequestStatus status, const SavedGameMetadata& game) {
                // A failed ASSERT leaves only this callback. done then stays false, and the wait
                // below fails once its 20 seconds are over.
                ASSERT_EQ(status, SavedGameRequestStatus::Success);
                service.CommitUpdate(game, "test", bytes,
                                     [&](SavedGameRequestStatus committed, const SavedGameMetadata&) {
                                         EXPECT_EQ(committed, SavedGameRequestStatus::Success);
                                         done = true;
                                     });
            });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
    }
    // A backup of a small profile named `name`, stored on the server.
    void BackUp(const std::string& name) {
        // A second backup under the same name reuses the profile, so changes a test made to it in
        // between are uploaded.
        if (!profiles().Find(name)) CreateCurrent(name);
        // Run takes no profile, so the one to back up has to be made current first.
        profiles().SwitchTo(*profiles().Find(name));
        OperationRun run = Run(true);
        ASSERT_TRUE(run.succeeded) << run;
    }
};

TEST_F(WebDavBackupTest, LargeProfileRoundTrip) {
    ASSERT_TRUE(server.Running());
    Profile& player = CreateCurrent("Player");
    // The counts are kept to compare with the number of results after the restore.
    LargeProfileCounts counts = FillLargeProfile(player);
    ASSERT_TRUE(player.SaveFull());
    Activate(server.Url());

    OperationRun backup = Run(true);
    EXPECT_TRUE(backup.succeeded) << backup;
    // Compares the full list, so a missing, extra or reordered line fails. The login lines appear
    // because Activate has just installed a fresh service.
    EXPECT_EQ(backup.Texts(),
              (std::vector<std::string>{
                  "Starting backup...", "Not authenticated, performing login", "Login success",
                  "Login finished, connecting CloudSave", "Accessing CloudSave for uploading",
                  "CloudSave accessed successfully", "Backup verified", "Backup stored successfully"}))
        << backup;
    // The stored backup is the new full file, holding its own backup date; nothing temporary stays.
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Player.description.txt", "Player.json.zip"}));
    auto stored = ReadFile(Stored("Player.json.zip"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, ReadFile(player.currentSave->mainFile.value()).value_or(""));
    // The date is inside the uploaded file itself, so it is set before the upload. The fixture's
    // clock, 2026-03-05 14:07:00, is written as "05.03.26 14:07".
    EXPECT_NE(
        GZip::DecompressFromBytes(*stored).text.value_or("").find("\"lastBackupDate\": \"05.03.26 14:07\""),
        std::string::npos);
    ASSERT_EQ(player.lastBackupDate, (DateTime{2026, 3, 5, 14, 7, 0}));
    auto games = List(*SavedGamesService::Active());
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].description, "'Player' at 05.03.26 14:07");
    // The reported size is that of the compressed file, not of the text in it.
    EXPECT_EQ(games[0].size, stored->size());

    // A later restore (the service already signed in) replaces the profile object and makes the
    // restored one current, with every result.
    DateTime::SetNow(DateTime{2026, 3, 6, 9, 0, 0});
    SelectByName(*SavedGamesService::Active(), "Player");
    OperationRun restore = Run(false);
    EXPECT_TRUE(restore.succeeded) << restore;
    // There are no login lines this time because the same service is still active and signed in.
    EXPECT_EQ(restore.Texts(),
              (std::vector<std::string>{"Starting restore...", "Already logged in, connecting CloudSave",
                                        "Loading saved games UI", "Backup to restore was selected",
                                        "CloudSave accessed successfully", "CloudSave data read successfully",
                                        "Backup loaded successfully"}))
        << restore;
    Profile* current = Profiles::Current();
    ASSERT_NE(current, nullptr);
    // Only the address is compared. The restore replaced the old object, so player must not be
    // read any more.
    EXPECT_NE(current, &player);
    EXPECT_EQ(current->name(), "Player");
    EXPECT_TRUE(current->isLinked());
    EXPECT_EQ(current->ResultCount(), static_cast<size_t>(counts.results));
    // The restored profile carries the time of the restore, 6 March 09:00, and not the 5 March
    // 14:07 held in the stored file.
    EXPECT_EQ(current->lastBackupDate, (DateTime{2026, 3, 6, 9, 0, 0}));
}

TEST_F(WebDavBackupTest, SameNameTwiceKeepsTheNewest) {
    ASSERT_TRUE(server.Running());
    Activate(server.Url());
    Profile& player = CreateCurrent("Player");
    BackUp("Player");
    // The later clock gives the second backup a different description, 15:30 instead of 14:07,
    // which shows whose description survived.
    DateTime::SetNow(DateTime{2026, 3, 5, 15, 30, 0});
    // Marks the second upload, so that the stored text can be told from the first one.
    player.currentScreenName = "sessions";
    BackUp("Player");

    auto games = List(*SavedGamesService::Active());
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].description, "'Player' at 05.03.26 15:30");
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Player.description.txt", "Player.json.zip"}));
    std::string text =
        GZip::DecompressFromBytes(ReadFile(Stored("Player.json.zip")).value_or("")).text.value_or("");
    EXPECT_NE(text.find("\"currentScreen\": \"sessions\""), std::string::npos);
}

TEST_F(WebDavBackupTest, WrongPasswordChangesNothing) {
    ASSERT_TRUE(server.Running());
    Activate(server.Url());
    BackUp("Player");
    std::string before = ReadFile(Stored("Player.json.zip")).value_or("");
    // A byte-for-byte snapshot of the local files. Even a changed backup date in a saved profile
    // would show up against it.
    auto localBefore = ProfileFiles();

    // The replacement service inherits nothing from the earlier sign-in, so the wrong password is
    // really tried.
    Activate(server.Url(), "wrong password");
    OperationRun run = Run(true);
    EXPECT_FALSE(run.succeeded);
    // Two starting lines and two error lines: the operation ends at the login and never reaches
    // the upload.
    ASSERT_EQ(run.lines.size(), 4u) << run;
    EXPECT_EQ(run.Texts()[0], "Starting backup...");
    EXPECT_EQ(run.Texts()[1], "Not authenticated, performing login");
    EXPECT_TRUE(run.Has(false, "Login error")) << run;
    EXPECT_TRUE(run.HasError("AuthenticationError: the server refused the user name or password")) << run;
    EXPECT_EQ(ReadFile(Stored("Player.json.zip")).value_or(""), before);
    EXPECT_EQ(ProfileFiles(), localBefore);
}

// Killed uploads leave temporaries on the server; the next backup of that game removes them and
// nothing that may still be uploading.
TEST_F(WebDavBackupTest, LeftoversOfKilledUploadsAreRemovedByTheNextBackup) {
    ASSERT_TRUE(server.Running());
    // Written before the server first lists the folder (it keeps listings for a while).
    fs::create_directories(server.root() / "Steplog");
    auto u = UploadLeftovers::Make();
    for (const auto& name : u.leftovers) std::ofstream(Stored(name)) << "partial";
    for (const auto& name : u.kept) std::ofstream(Stored(name)) << "running";
    Activate(server.Url());
    BackUp("Player");
    // Reads the directory itself, temporaries included. Both sides are sets, so the order in which
    // the directory lists its files does not matter.
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(server.root() / "Steplog"))
        names.insert(e.path().filename().string());
    std::set<std::string> expected(u.kept.begin(), u.kept.end());
    expected.insert({"Player.description.txt", "Player.json.zip"});
    EXPECT_EQ(names, expected);
}

TEST_F(WebDavBackupTest, StoppedServerNamesTheStatus) {
    ASSERT_TRUE(server.Running());
    CreateCurrent("Player");
    Activate(server.Url());
    // Stop waits for the process to end, so the port no longer accepts connections and the client
    // fails at connecting instead of waiting for an answer.
    server.Stop();
    OperationRun run = Run(true);
    EXPECT_FALSE(run.succeeded);
    EXPECT_TRUE(run.Has(false, "Login error")) << run;
    EXPECT_TRUE(run.HasError("InternalError: cannot reach the server")) << run;
}

TEST_F(WebDavBackupTest, SilentServerTimesOut) {
    // In this mode the proxy never contacts the server behind it, so the test does not depend on
    // rclone running.
    FaultyProxy silent(FaultyProxy::Mode::Silent, server.port());
    CreateCurrent("Player");
    // One second instead of the default ten keeps the test short.
    Activate(silent.Url(), kPassword, 1);
    auto start = std::chrono::steady_clock::now();
    OperationRun run = Run(true);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(run.succeeded);
    EXPECT_TRUE(run.HasError("TimeoutError: the server did not answer in time")) << run;
    // Leaves room above the one-second limit for the rest of the operation, but stays below the
    // ten-second default, so a timeout option that was ignored would be noticed.
    EXPECT_LT(seconds, 5.0);
}

TEST_F(WebDavBackupTest, FullServerLeavesTheOldBackup) {
    ASSERT_TRUE(server.Running());
    Activate(server.Url());
    Profile& player = CreateCurrent("Player");
    BackUp("Player");
    std::string before = ReadFile(Stored("Player.json.zip")).value_or("");
    std::string descriptionBefore = ReadFile(Stored("Player.description.txt")).value_or("");

    std::optional<DateTime> dateBefore = player.lastBackupDate;
    auto localBefore = ProfileFiles();

    // Only PUT is refused and the rest is forwarded, so login succeeds and the failure falls on
    // the upload. The first backup went straight to the server, which is why there is an old copy
    // to protect.
    FaultyProxy full(FaultyProxy::Mode::RefuseUploads, server.port());
    Activate(full.Url());
    // Moves the clock from 14:07 to 16:00, so a date stored by the failed backup would differ from
    // the one noted above.
    DateTime::SetNow(DateTime{2026, 3, 5, 16, 0, 0});
    OperationRun run = Run(true);
    EXPECT_FALSE(run.succeeded);
    EXPECT_TRUE(run.Has(false, "Can't do backup, error InternalError")) << run;
    EXPECT_TRUE(run.HasError("the server has no space left (HTTP 507 Insufficient Storage)")) << run;
    // Shows that the proxy really turned an upload away, and that the failure did not come from
    // elsewhere.
    EXPECT_GT(full.faults(), 0);
    EXPECT_EQ(ReadFile(Stored("Player.json.zip")).value_or(""), before);
    EXPECT_EQ(ReadFile(Stored("Player.description.txt")).value_or(""), descriptionBefore);
    // The refused upload leaves no temporary file behind either.
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Player.description.txt", "Player.json.zip"}));
    // A backup that did not happen leaves no date, in memory or on disk.
    EXPECT_EQ(player.lastBackupDate, dateBefore);
    EXPECT_EQ(ProfileFiles(), localBefore);
}

// Restores of bytes that must not load: each is refused with an error line, and every local
// profile, the current one included, stays as it was.
TEST_F(WebDavBackupTest, DamagedBackupsAreRefused) {
    ASSERT_TRUE(server.Running());
    Activate(server.Url());
    BackUp("Player");
    const std::string good = ReadFile(Stored("Player.json.zip")).value_or("");
    // Makes sure there is a real file to cut and alter. With an empty read, the damaged versions
    // below would mean nothing.
    ASSERT_GT(good.size(), 100u);
    std::string damaged = good;
    // XOR with a value other than zero always changes the byte, whatever it was. The middle of the
    // file is well inside the compressed data.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);

    struct Case {
        const char* what;
        std::string name;  // the backup's name
        std::string bytes;
        // When set, the stored bytes are intact and the proxy cuts them on the way down.
        bool cutInTransit;
        const char* expected;  // in the error line
    } cases[] = {
        {"stored file truncated", "Player", good.substr(0, good.size() / 2), false, "damaged or cut short"},
        {"a byte flipped", "Player", damaged, false, "damaged or cut short"},
        {"not gzip at all", "Player", "PK\x03\x04 not a profile", false, "damaged or cut short"},
        {"gzip of something else", "Player", GZip::CompressToBytes("[1, 2, 3]"), false, "not hold a profile"},
        {"a newer document", "Player", GZip::CompressToBytes("{\"version\": 7, \"preferences\": {}}"), false,
         "newer version"},
        {"a name that breaks the name rule", "Not-a-profile", good, false, "not a valid profile name"},
        {"download cut short", "Player", good, true, "Cloud restore error InternalError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Goes back to the direct address each round. A previous round may have left the service
        // pointing at a proxy that ended with it.
        Activate(server.Url());
        Store(c.name, c.bytes);
        Profile* currentBefore = Profiles::Current();
        // Taken after the store and just before the restore, so any difference found later is the
        // restore's doing.
        auto localBefore = ProfileFiles();
        // Declared outside the branch so that the proxy lives until the operation has finished.
        std::unique_ptr<FaultyProxy> proxy;
        if (c.cutInTransit) {
            // The proxy passes on the headers and half of the body, so fewer bytes arrive than the
            // server sent.
            proxy = std::make_unique<FaultyProxy>(FaultyProxy::Mode::CutDownloads, server.port());
            Activate(proxy->Url());
        }
        // The selector belongs to the service, so it must be set after the last Activate of the
        // round.
        SelectByName(*SavedGamesService::Active(), c.name);
        OperationRun run = Run(false);
        EXPECT_FALSE(run.succeeded) << run;
        EXPECT_TRUE(run.HasError(c.expected)) << run;
        EXPECT_FALSE(run.Has(true, "Backup loaded successfully")) << run;
        EXPECT_EQ(Profiles::Current(), currentBefore);
        EXPECT_EQ(ProfileFiles(), localBefore);
        // A backup refused for its name must not leave a profile under that name.
        EXPECT_EQ(profiles().Find("Not-a-profile"), nullptr);
    }
}

// The selection screen deletes a backup after the player confirmed, then the player closes it.
TEST_F(WebDavBackupTest, DeleteFromTheSelectionScreen) {
    ASSERT_TRUE(server.Running());
    Activate(server.Url());
    BackUp("Alice");
    // Bob's backup is made second and with a later clock, so it has to be listed before Alice's.
    DateTime::SetNow(DateTime{2026, 3, 5, 15, 0, 0});
    BackUp("Bob");

    std::vector<std::string> shown;
    SavedGamesService::Active()->SetSelector(
        [&](SavedGamesService& service, const SelectSavedGameRequest& request,
            std::vector<SavedGameMetadata> games, SelectCallback answer) {
            EXPECT_EQ(request.title, "Select a backup");
            EXPECT_EQ(request.maxDisplayed, 5u);
            EXPECT_FALSE(request.showCreateSaveUI);
            for (const auto& g : games) shown.push_back(g.filename);
            // The last entry is the oldest, Alice's. The screen is answered only from the delete
            // callback, so the operation cannot finish before the deletion has.
            service.Delete(games.back(), [answer](SavedGameRequestStatus status) {
                EXPECT_EQ(status, SavedGameRequestStatus::Success);
                answer(SelectUIStatus::UserClosedUI, {});
            });
        });
    OperationRun run = Run(false);
    // Closing the screen without a choice ends the operation as a success, not as an error.
    EXPECT_TRUE(run.succeeded) << run;
    EXPECT_TRUE(run.Has(true, "User decided not to restore")) << run;
    EXPECT_EQ(shown, (std::vector<std::string>{"Bob", "Alice"}));  // newest first
    // Deleting takes away both of Alice's files, the data and the description.
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Bob.description.txt", "Bob.json.zip"}));
}

// Every log line of backups, restores and failed sign-ins, and every error line: none holds the
// password.
TEST_F(WebDavBackupTest, PasswordNeverLogged) {
    ASSERT_TRUE(server.Running());
    // Starts before the service is made, so its first log lines are captured too.
    LogCapture capture;
    Activate(server.Url());
    BackUp("Player");
    SelectByName(*SavedGamesService::Active(), "Player");
    OperationRun restore = Run(false);
    EXPECT_TRUE(restore.succeeded) << restore;
    // The wrong password begins with the real one, so the searches below would find either of them
    // in a line.
    Activate(server.Url(), std::string(kPassword) + "-wrong");
    OperationRun refused = Run(true);
    EXPECT_FALSE(refused.succeeded);
    // Without lines to search, the loops below would pass without checking anything. The PUT line
    // also shows that the requests themselves are logged.
    ASSERT_GT(capture.Lines().size(), 10u);
    EXPECT_TRUE(capture.Contains("WebDAV PUT"));
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.text.find(kPassword), std::string::npos) << line.text;
    for (const auto& line : refused.lines)
        EXPECT_EQ(line.second.find(kPassword), std::string::npos) << line.second;
    for (const auto& [name, bytes] : ProfileFiles()) {
        // Profile files are compressed, and the password could not be found in their raw bytes.
        std::string text = GZip::DecompressFromBytes(bytes).text.value_or("");
        EXPECT_EQ(text.find(kPassword), std::string::npos) << name;
    }
}

TEST(WebDavAddress, OnlySafeAddressesAreAccepted) {
    const struct {
        const char* url;
        const char* problem;  // fragment of the reason, "" = accepted
    } cases[] = {
        {"https://cloud.example.com/remote.php/dav/files/me/Steplog/", ""},
        {"http://127.0.0.1:8080/Steplog/", ""},  // this machine: nothing crosses a network
        {"http://localhost/dav", ""},
        {"http://127.9.8.7/dav/", ""},
        {"http://[::1]:8080/dav/", ""},
        {"http://LOCALHOST/dav/", ""},
        {"http://nas.local/dav/", "in the clear"},  // the password would cross the network
        // Names that only look like this machine are resolved by DNS and may be anywhere.
        {"http://127.0.0.1.example.invalid/", "in the clear"},
        {"http://127.example.invalid/", "in the clear"},
        {"http://localhost.example.invalid/", "in the clear"},
        {"http://128.0.0.1/", "in the clear"},
        {"http://[::2]/", "in the clear"},
        {"https://me:pw@example.com/dav/", "must not hold a user or password"},
        {"ftp://example.com/", "must start with https://"},
        {"https://example.com/dav?x=1", "query"},
        {"not a url", "not a web address"},
    };
    for (const auto& c : cases) {
        std::string problem = WebDavSavedGames::CheckUrl(c.url);
        // Accepted addresses need a branch of their own, because searching for an empty fragment
        // succeeds in every string and would let any complaint pass.
        if (*c.problem == 0) {
            EXPECT_EQ(problem, "") << c.url;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.url << ": " << problem;
        }
    }
}

}  // namespace
}  // namespace steplog::testing
