/*
 * Runs the command-line program through the shell and hands back its exit code and both output
 * streams as text. SetUp makes a fresh folder with the catalogue before each test, Cli turns
 * arguments into a quoted command on that folder, and the other helpers examine what a run printed
 * or left there. The folder is shared by the successive runs of one test, so what one command
 * saves the next one reads.
 */
#pragma once
// steplog-cli run as a separate process on a temporary data folder holding a small catalogue.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Json.h"

namespace steplog::testing {

namespace fs = std::filesystem;

// Prime and XX; T1 "Alpha" (old ID OLD1) with a locked D-23 in XX.
constexpr const char* kCliCatalogue = R"({
  "mixes": {"Prime": {"versions": ["1.00", "2.00"]}, "XX": {"versions": ["1.00", "2.00"]}},
  "tracklist": {
    "T1": {"title": "Alpha", "channel": "Original", "altID": ["OLD1"],
           "Prime": {"1": "S-18"},
           "XX": {"1": "S-18", "4": {"text": "D-23", "unlockDescr": "Boss"}}}
  }
})";

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
protected:
    // Process ID, suite and test name together keep tests in parallel processes out of each
    // other's folders.
    fs::path dir = fs::temp_directory_path() /
                   ("steplog-cli-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    virtual const char* Catalogue() const { return kCliCatalogue; }
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The temporary stream closes at the semicolon, so the catalogue is on disk before a
        // command starts.
        std::ofstream(dir / "Tracklist.json") << Catalogue();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Single quotes stop the shell from expanding the text. A quote inside closes the string, adds
    // an escaped quote and reopens it: it's becomes 'it'\''s'.
    static std::string Quote(const std::string& arg) {
        std::string q = "'";
        for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    // Runs steplog-cli with --data-dir and --now; `input` (when given) is its stdin.
    CliRun Cli(const std::vector<std::string>& args, const char* now = "05.03.19 14:07",
               const std::string* input = nullptr) {
        std::string command = Quote(STEPLOG_CLI_PATH) + " --data-dir " + Quote(dir.string());
        if (now) command += std::string(" --now ") + Quote(now);
        for (const auto& a : args) command += " " + Quote(a);
        fs::path out = dir / "stdout.txt", err = dir / "stderr.txt", in = dir / "stdin.txt";
        if (input) {
            std::ofstream(in, std::ios::binary) << *input;
            command += " <" + Quote(in.string());
        } else {
            // Without input the program meets end of file at once instead of waiting on a
            // terminal.
            command += " </dev/null";
        }
        command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
        CliRun run;
        int status = std::system(command.c_str());
        // -1 stands for a shell that could not be started or was ended by a signal; it matches no
        // real exit code.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadFile(out).value_or("");
        run.err = ReadFile(err).value_or("");
        fs::remove(out);
        fs::remove(err);
        fs::remove(in);
        return run;
    }
    CliRun CliWithInput(const std::vector<std::string>& args, const std::string& input) {
        return Cli(args, "05.03.19 14:07", &input);
    }
    // Names in the Profiles folder without the lock files; an empty set when the folder does not
    // exist yet.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        if (fs::exists(dir / "Profiles"))
            for (auto& e : fs::directory_iterator(dir / "Profiles"))
                if (e.path().extension() != ".lock") names.insert(e.path().filename().string());
        return names;
    }
    // A failed export marks the test as failed but does not stop it: the caller gets an empty Json
    // and goes on.
    Json Export(const std::string& name) {
        CliRun run = Cli({"profile", "export", name});
        EXPECT_EQ(run.code, 0) << run.err;
        auto parsed = ReadJson(run.out);
        EXPECT_TRUE(parsed) << run.out;
        return parsed ? *parsed.value : Json();
    }
    static size_t Lines(const std::string& text) {
        size_t n = 0;
        for (char c : text) n += c == '\n';
        return n;
    }
};

}  // namespace steplog::testing
