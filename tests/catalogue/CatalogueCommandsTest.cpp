// steplog-cli catalogue check, run as a separate process.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the process did not exit by itself, for example when a signal ended it,
// so it cannot be mistaken for a real exit code.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

class CatalogueCheck : public ::testing::Test {
protected:
    // Process id and test name keep tests that run at the same time out of each other's folders.
    fs::path dir =
        fs::temp_directory_path() / ("steplog-catalogue-cli-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir / "data"); }
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the command line starts.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    // The arguments reach the shell as they stand, so callers put their own quotes around paths.
    // Errors go to a file because popen hands back only one stream, and the tests look at the two
    // separately.
    CliRun Run(const std::string& args) {
        std::string command = std::string(STEPLOG_CLI_PATH) + " --data-dir '" + (dir / "data").string() +
                              "' " + args + " 2>'" + (dir / "err.txt").string() + "'";
        CliRun run;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
        // Called once the output has been read to its end; waiting earlier could block for good,
        // with the child stuck on a full pipe.
        int status = pclose(pipe);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(dir / "err.txt");
        run.err.assign(std::istreambuf_iterator<char>(err), {});
        return run;
    }
};

// The counts are those of the packaged catalogue and have to change along with it. Of the load
// time only the label is checked, as the figure differs from run to run.
TEST_F(CatalogueCheck, PackagedCatalogueCountsAndNoProblems) {
    CliRun run = Run("--resources '" + std::string(STEPLOG_RESOURCES_DIR) + "' catalogue check");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("mixes: 26\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("tracks: 1100\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("problems: 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("load time: "), std::string::npos) << run.out;
}

// Track a causes both problems: its channel is unknown, and S18 lacks the hyphen that D-3 has.
// Problems in the content are reported but leave the exit code at 0.
TEST_F(CatalogueCheck, ListsEachProblemAndStillSucceeds) {
    Write("own.json", R"({"mixes": {"Prime": {"versions": ["1.00"]}},
        "tracklist": {"a": {"channel": "Polka", "Prime": {"1": "S18", "2": "D-3"}}, "b": {"channel": "World"}}})");
    CliRun run = Run("catalogue check '" + (dir / "own.json").string() + "'");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("tracks: 2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("shared charts: 2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("charts: 2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("problems: 2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("unknown channel 'Polka'"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("chart text 'S18' has no level part"), std::string::npos) << run.out;
}

// A file that cannot be used as a catalogue gives exit code 1, a reason on the error stream and
// nothing on standard output.
TEST_F(CatalogueCheck, UnreadableOrUnparsableFilesFail) {
    Write("broken.json", R"({"mixes": {}, "tracklist": {"a": )");
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {(dir / "broken.json").string(), "cannot parse the catalogue: unexpected end of text"},
        {(dir / "missing.json").string(),
         "cannot read \"" + (dir / "missing.json").string() + "\": No such file"},
        {dir.string(), "is a folder, not a catalogue"},
        {"/dev/zero", "\"/dev/zero\" is larger than 256 MiB"},  // read with a bound, not until memory ends
    };
    for (const auto& c : cases) {
        CliRun run = Run("catalogue check '" + c.file + "'");
        EXPECT_EQ(run.code, 1) << c.file;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
    // Two files are one argument too many, which has its own exit code, 2, apart from the 1 of a
    // file that fails.
    EXPECT_EQ(Run("catalogue check a b").code, 2);
}

}  // namespace
