// steplog-cli backup settings, backup, restore, backups [--json] and backups delete, run as separate
// processes against rclone serve webdav, with their own settings folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "tests/savedgames/ServerFixtures.h"

namespace steplog::testing {
namespace {

namespace fs = std::filesystem;
// The server is started with this password and Cli searches the output of each run for it, so it
// has to be a text that no path or ordinary message would contain.
constexpr const char* kPassword = "cli-Pa55-7d1e";

// What one run left behind. The code stays -1 unless the process exited normally, so it can't be
// mistaken for an expected exit code.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// State passes from one Cli call to the next only through the files under `dir` and the server, so
// the order of calls within a test matters: a profile and the backup settings have to exist before
// a backup can succeed.
class BackupCommandsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so a test may stop its server or spoil
    // its settings without touching another test.
    RcloneServer server{kPassword};
    fs::path dir = MakeTempDir("backup-cli");

    void TearDown() override {
        // With an error code, a failed removal doesn't throw and so can't fail a test that has
        // passed.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string Quote(const std::string& arg) {
        std::string q = "'";
        // Nothing can be escaped inside single quotes in the shell, so a quote in the text closes
        // the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
        for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    // Runs the command line; `env` are extra "NAME=value" words, `input` its standard input.
    CliRun Cli(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
               const std::string& input = "", const char* now = "05.03.26 14:07") {
        // A password variable inherited from the caller's environment would hide the cases that
        // expect none, so it is removed first. The words in `env` follow the -u option, which lets
        // a test set the same variable again.
        std::string command =
            "env -u STEPLOG_WEBDAV_PASSWORD XDG_CONFIG_HOME=" + Quote((dir / "config").string());
        for (const auto& e : env) command += " " + Quote(e);
        // The fixed clock is what lets the tests expect exact descriptions, dates and file names.
        command += " " + Quote(STEPLOG_CLI_PATH) + " --data-dir " + Quote((dir / "data").string()) +
                   " --now " + Quote(now);
        for (const auto& a : args) command += " " + Quote(a);
        fs::path in = dir / "stdin.txt", out = dir / "stdout.txt", err = dir / "stderr.txt";
        // Written even when the input is empty: standard input is then a file and not the
        // terminal, so a command that asks for something meets the end of the file and doesn't
        // wait.
        WriteFileAtomic(in, input);
        command += " <" + Quote(in.string()) + " >" + Quote(out.string()) + " 2>" + Quote(err.string());
        CliRun run;
        int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code itself, so it has to be unpacked
        // before it is compared.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadFile(out).value_or("");
        run.err = ReadFile(err).value_or("");
        // No output of any command, failed or not, shows the password.
        EXPECT_EQ(run.out.find(kPassword), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find(kPassword), std::string::npos) << run.err;
        return run;
    }
    // Counts line ends, so a last line without one is not counted: a message has to end in a
    // newline to count as one line.
    static size_t Lines(const std::string& text) {
        size_t n = 0;
        for (char c : text) n += c == '\n';
        return n;
    }
};

TEST_F(BackupCommandsTest, BackUpListRestoreDelete) {
    ASSERT_TRUE(server.Running());
    ASSERT_EQ(Cli({"profile", "create", "Player"}).code, 0);
    // The password comes from standard input when there is no terminal and no variable.
    CliRun settings = Cli({"backup", "settings", "--webdav", server.Url(), "--user", RcloneServer::kUser}, {},
                          std::string(kPassword) + "\n");
    ASSERT_EQ(settings.code, 0) << settings.err;
    struct stat st {};
    ASSERT_EQ(::stat((dir / "config" / "steplog" / "backup.conf").c_str(), &st), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    CliRun shown = Cli({"backup", "settings"});
    EXPECT_EQ(shown.code, 0);
    EXPECT_NE(shown.out.find("password: stored"), std::string::npos) << shown.out;

    CliRun backup = Cli({"backup", "Player"});
    EXPECT_EQ(backup.code, 0) << backup.err;
    EXPECT_NE(backup.out.find("verified"), std::string::npos);

    CliRun list = Cli({"backups", "--json"});
    ASSERT_EQ(list.code, 0) << list.err;
    auto parsed = ReadJson(list.out);
    ASSERT_TRUE(parsed && parsed.value->IsArray()) << list.out;
    ASSERT_EQ(parsed.value->size(), 1u);
    const Json& entry = (*parsed.value)[size_t{0}];
    EXPECT_EQ(entry.Find("name")->AsString(), "Player");
    EXPECT_EQ(entry.Find("description")->AsString(), "'Player' at 05.03.26 14:07");
    // The day comes first in --now, so 05.03.26 is 5 March 2026.
    EXPECT_EQ(entry.Find("date")->AsString(), "2026-03-05T14:07");
    EXPECT_GT(entry.Find("size")->AsInt(0), 100);
    CliRun plain = Cli({"backups"});
    EXPECT_EQ(plain.out.substr(0, plain.out.find('\t')), "Player");

    CliRun restore = Cli({"restore", "Player"}, {}, "", "06.03.26 09:00");
    EXPECT_EQ(restore.code, 0) << restore.err;
    // The file is named after the time of the restore, not of the backup: 06.03.26 09:00 gives
    // 260306-090000, with zero seconds.
    EXPECT_TRUE(fs::exists(dir / "data" / "Profiles" / "Player.260306-090000.json.zip"));

    // Failures: one line that says why, and a non-zero exit.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* reason;
    } failures[] = {
        {{"restore", "Nobody"}, 1, "no backup named \"Nobody\""},
        {{"backups", "delete", "Nobody"}, 1, "no backup named \"Nobody\""},
        {{"backup", "Nobody"}, 1, "no profile named \"Nobody\""},
        {{"backup", "../etc"}, 1, "not valid"},
        {{"backup"}, 2, "missing argument NAME; see steplog-cli backup --help"},
        {{"backup", "settings", "--timeout", "0", "--folder", "/tmp"},
         2,
         "--timeout wants a whole number from 1 to 600"},
        {{"backups", "--jsn"}, 2, "unknown option"},
        {{"backup", "settings", "--webdav", "http://example.com/dav/", "--user", "u"}, 1, "in the clear"},
        {{"backup", "settings", "--folder", "/tmp", "--user", "u"}, 2, "--folder goes alone"},
    };
    // The settings commands refused here must leave the stored settings as they were, because the
    // deletion after the loop still reaches the server through them.
    for (const auto& f : failures) {
        CliRun run = Cli(f.args);
        EXPECT_EQ(run.code, f.code) << f.reason << ": " << run.err;
        EXPECT_NE(run.err.find(f.reason), std::string::npos) << run.err;
        // Only failures with code 1 are held to a single line; usage errors, code 2, may print
        // more.
        if (f.code == 1) {
            EXPECT_EQ(Lines(run.err), 1u) << run.err;
        }
    }

    CliRun deleted = Cli({"backups", "delete", "Player"});
    EXPECT_EQ(deleted.code, 0) << deleted.err;
    EXPECT_EQ(Cli({"backups"}).out, "");
}

TEST_F(BackupCommandsTest, ServiceFailuresNameTheStatus) {
    ASSERT_TRUE(server.Running());
    ASSERT_EQ(Cli({"profile", "create", "Player"}).code, 0);
    ASSERT_EQ(Cli({"backup", "settings", "--webdav", server.Url(), "--user", RcloneServer::kUser},
                  {std::string("STEPLOG_WEBDAV_PASSWORD=") + kPassword})
                  .code,
              0);
    // A password given through the variable is never written to the settings file.
    std::string stored = ReadFile(dir / "config" / "steplog" / "backup.conf").value_or("");
    // An unreadable file gives an empty text, which would pass the two checks for absence below,
    // so this one first proves that the settings were read.
    EXPECT_NE(stored.find("url="), std::string::npos) << stored;
    EXPECT_EQ(stored.find(kPassword), std::string::npos) << stored;
    EXPECT_EQ(stored.find("password="), std::string::npos) << stored;
    CliRun wrong = Cli({"backup", "Player"}, {"STEPLOG_WEBDAV_PASSWORD=wrong"});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_NE(wrong.err.find("Login error: AuthenticationError"), std::string::npos) << wrong.err;
    EXPECT_EQ(Lines(wrong.err), 1u) << wrong.err;
    CliRun listWrong = Cli({"backups"}, {"STEPLOG_WEBDAV_PASSWORD=wrong"});
    EXPECT_EQ(listWrong.code, 1);
    EXPECT_NE(listWrong.err.find("AuthenticationError"), std::string::npos) << listWrong.err;

    server.Stop();
    // The password is right this time, so the failure can only come from the stopped server.
    CliRun stopped = Cli({"backup", "Player"}, {std::string("STEPLOG_WEBDAV_PASSWORD=") + kPassword});
    EXPECT_EQ(stopped.code, 1);
    EXPECT_NE(stopped.err.find("InternalError: cannot reach the server"), std::string::npos) << stopped.err;

    // A settings file others can read is not used.
    ::chmod((dir / "config" / "steplog" / "backup.conf").c_str(), 0644);
    // The server is still stopped, yet the message expected is about the file's mode, so the mode
    // has to be checked before the server is contacted.
    CliRun exposed = Cli({"backups"});
    EXPECT_EQ(exposed.code, 1);
    EXPECT_NE(exposed.err.find("chmod 600"), std::string::npos) << exposed.err;
}

}  // namespace
}  // namespace steplog::testing
