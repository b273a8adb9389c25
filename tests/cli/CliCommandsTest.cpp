// steplog-cli as scripts and people use it: help and exit codes, finding charts, values by name,
// JSON out, filters and pick, results out and in. Run as a separate process.

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>

#include "profile/GZip.h"
#include "tests/cli/CliTestSupport.h"

namespace steplog::testing {
namespace {

// Fiesta, Prime and XX. T1 "Alpha" (old ID OLD1, S-18 tagged "run", a locked D-23 in XX); T2
// "Alpha Beta" (a remix, in XX only, with a chart whose level is not in its text and a CoOp
// chart); T3 a title with an upper-case umlaut, a quote and a tab.
constexpr const char* kCatalogue = R"({
  "mixes": {"Fiesta": {"versions": ["1.00"]}, "Prime": {"versions": ["1.00", "2.00"]},
            "XX": {"versions": ["1.00", "2.00"]}},
  "tracklist": {
    "T1": {"title": "Alpha", "channel": "Original", "altID": ["OLD1"],
           "Prime": {"1": "S-18"},
           "XX": {"1": "S-18", "4": {"text": "D-23", "unlockDescr": "Boss"}},
           "charts": {"1": {"tags": "run"}}},
    "T2": {"title": "Alpha Beta", "channel": "Original", "duration": "Remix",
           "XX": {"2": "S-10", "3": {"text": "D-??", "levelNum": 20}, "5": "CoOp x2"}},
    "T3": {"title": "Über \"Quote\"	Tab", "channel": "Original", "XX": {"1": "S-7"}}
  }
})";

// Runs the command-line program on the small catalogue above, with a data folder of its own for
// each test. Cli returns the exit code and both output streams of one run. Its optional second
// argument sets the time of the run; without it the runs take place at 05.03.19 14:07, which is
// why that minute turns up in expected texts although no test passes it.
class CliCommandsTest : public CliTest {
protected:
    const char* Catalogue() const override { return kCatalogue; }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // A refusal: the exit code, nothing on stdout, one line on stderr.
    void ExpectRefused(const CliRun& run, int code, const std::string& why) {
        EXPECT_EQ(run.code, code) << why << ": " << run.err;
        // Nothing may reach stdout on a refusal, so a script that pipes the output never takes
        // half an answer for a whole one.
        EXPECT_TRUE(run.out.empty()) << why << ": " << run.out;
        EXPECT_EQ(Lines(run.err), 1u) << why << ": " << run.err;
    }
    // Builds a complete "result add" line for chart S-18 of T1 in XX, marked Good, with the extra
    // arguments at the end. An option already on the line cannot be overridden this way: a second
    // --mark is refused, so tests that need another mark write the line out.
    std::vector<std::string> Add(std::vector<std::string> extra, const std::string& profile = "P") {
        std::vector<std::string> args = {"result", "add",     profile, "--mix",  "XX",  "--track",
                                         "T1",     "--chart", "S-18",  "--mark", "Good"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
};

TEST_F(CliCommandsTest, HelpAndExitCodes) {
    CliRun help = Cli({"--help"});
    EXPECT_EQ(help.code, 0);
    // Help that was asked for is a result and goes to stdout with code 0; only refusals write to
    // stderr.
    EXPECT_TRUE(help.err.empty());
    for (const char* command : {"catalogue find", "filter set", "results import", "result add"})
        EXPECT_TRUE(Has(help.out, command)) << command;
    CliRun one = Cli({"result", "add", "--help"});
    EXPECT_EQ(one.code, 0);
    EXPECT_TRUE(Has(one.out, "usage: steplog-cli result add NAME")) << one.out;
    EXPECT_EQ(Cli({"help", "pick"}).code, 0);

    // Code 2 means the line itself is malformed, code 1 that a well-formed line asks for something
    // that cannot be done. "sessions Nobody" is a proper line, so the missing profile gives 1.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* expected;  // in the one line on stderr
    } refusals[] = {
        {{}, 2, "no command given"},
        {{"profil", "list"}, 2, "did you mean \"profile list\"?"},
        {{"pck", "P"}, 2, "did you mean \"pick\"?"},
        {{"catalogue", "fnd", "x"}, 2, "did you mean \"catalogue find\"?"},
        {{"results"}, 2, "needs a command: results export, results import or results undo-import"},
        {{"profile", "list", "--jsn"}, 2, "unknown option \"--jsn\" (did you mean \"--json\"?)"},
        {{"profile", "list", "extra"}, 2, "unexpected argument \"extra\""},
        {{"--bogus", "profile", "list"}, 2, "unknown option \"--bogus\""},
        {{"--now", "yesterday", "profile", "list"}, 2, "--now wants"},
        {{"sessions", "Nobody"}, 1, "no profile named \"Nobody\""},
        {{"results", "export", "P", "--csv", "--json"}, 2, "give --csv or --json, not both"},
        {{"results", "import", "P"}, 2, "missing argument"},
    };
    for (const auto& r : refusals) {
        CliRun run = Cli(r.args);
        ExpectRefused(run, r.code, r.expected);
        EXPECT_TRUE(Has(run.err, r.expected)) << run.err;
    }
}

TEST_F(CliCommandsTest, OneRuleForEveryCommandLine) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    // Global options anywhere on the line, the last one winning; "--" ends the options.
    const std::string other = (dir / "other").string();
    // P exists in the fixture's folder, so an empty list shows that the --data-dir given last was
    // the one used.
    EXPECT_EQ(Cli({"profile", "list", "--data-dir", other}).out, "");
    // Global options may even stand between the words of a command, here between "profile" and
    // "list".
    EXPECT_EQ(Cli({"profile", "--verbose", "list", "--now", "2019-03-05T14:07"}).code, 0);
    // After "--" the text "--json" is what to search for. No title matches it, and a search
    // without a match succeeds with empty output.
    CliRun query = Cli({"catalogue", "find", "--", "--json"});
    EXPECT_EQ(query.code, 0) << query.err;  // a query, not an option
    EXPECT_EQ(query.out, "");

    // Help of a group, a command, and every listed command with a summary and an example.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"profile", "--help"},
                                                 {"result", "--help"},
                                                 {"results", "--help"},
                                                 {"help", "results"},
                                                 {"help", "results", "export"},
                                                 {"backups", "delete", "-h"}}) {
        CliRun help = Cli(args);
        EXPECT_EQ(help.code, 0) << args[0];
        // For "help results export" the name stands in args[1], for "profile --help" in args[0].
        // Only the first word of the command is compared, so one expression fits groups and single
        // commands.
        EXPECT_TRUE(Has(help.out, "usage: steplog-cli " + args[args[0] == "help" ? 1 : 0])) << help.out;
    }
    std::string listing = Cli({"--help"}).out;
    size_t at = listing.find("\ncommands:\n");
    ASSERT_NE(at, std::string::npos);
    size_t commands = 0;
    // The 11 skips the heading itself: two line breaks and the nine characters of "commands:".
    // Each entry is indented by two blanks, so the first line that is not indented ends the walk.
    for (size_t line = at + 11; listing.compare(line, 2, "  ") == 0; line = listing.find('\n', line) + 1) {
        if (listing[line + 2] == ' ') continue;  // a summary's second line
        // The command's words end at the first run of two blanks, which separates them from the
        // summary. Single blanks inside a command such as "filter set" therefore stay in it.
        std::string words = listing.substr(line + 2, listing.find("  ", line + 2) - line - 2);
        std::vector<std::string> args = {"help"};
        // Splits the words at single blanks. For "filter set" (10 characters) the first blank is
        // at 6, giving "filter". From 7 on none is found, so min takes the end, 10, and gives
        // "set"; from becomes 11 and the loop stops.
        for (size_t from = 0, space; from <= words.size(); from = space + 1) {
            space = std::min(words.find(' ', from), words.size());
            args.push_back(words.substr(from, space - from));
        }
        CliRun help = Cli(args);
        EXPECT_TRUE(Has(help.out, "\nexample")) << words << ": " << help.out;
        EXPECT_GT(Lines(help.out), 2u) << words;
        ++commands;
    }
    // The fixed number also catches a walk that stops early or finds no entry, which the checks
    // inside the loop would not notice.
    EXPECT_EQ(commands, 22u);  // the 21 commands and completion

    // Every malformed line: exit 2, one line naming the help to read.
    const struct {
        std::vector<std::string> args;
        const char* expected;
    } refusals[] = {
        {{"version"}, "unknown command \"version\" (did you mean --version?); see steplog-cli --help"},
        {{"--now"}, "--now needs a value; see steplog-cli --help"},
        {{"--verbose", "--jsn"}, "unknown option \"--jsn\"; see steplog-cli --help"},
        {{"catalogue", "check", "--jsn"},
         "unknown option \"--jsn\" (did you mean \"--json\"?); see steplog-cli catalogue check --help"},
        {{"pick", "P", "--seed", "-1"}, "--seed wants a whole number from 0 to"},
        {{"pick", "P", "--filter", "goals"},
         "--filter wants workout, goal or attitude, got \"goals\" (did you mean \"goal\"?)"},
        {{"sessions", "P", "--", "--json"},
         "unexpected argument \"--json\"; see steplog-cli sessions --help"},
        {{"filter", "set", "P", "--mix", ""}, "--mix wants a mix, got \"\"; see"},  // no "did you mean XX"
        {{"recognize"}, "missing argument FILE; see steplog-cli recognize --help"},
        {{"recognize", "-", "-"}, "standard input (-) can be read once"},
        {{"results", "import", "P", "a.csv", "--now", "2019-02-30 10:00"}, "--now wants a date"},
        {{"completion", "zsh"}, "there is a completion for bash only"},
        {{"backup", "settings", "--timeout", "10s"}, "--timeout wants a whole number from 1 to 600"},
        {{"profile", "--json"}, "\"profile\" needs a command"},
        {{"backups", "delet", "P"}, "unexpected argument \"delet\" (did you mean \"backups delete\"?)"},
    };
    for (const auto& r : refusals) {
        CliRun run = Cli(r.args);
        ExpectRefused(run, 2, r.expected);
        // With the program's name put in front, the expected text must be the beginning of the
        // message and not just some part of it.
        EXPECT_TRUE(Has(run.err, std::string("steplog-cli: ") + r.expected)) << run.err;
    }
}

// Every command of the listing, as a script meets it: done (0), a malformed line (2), work that
// cannot be done (1), and its --json read by a standard parser. The rows run in order on one data
// folder; a command the listing gains without a row fails the test.
TEST_F(CliCommandsTest, EveryCommandsExitCodesAndJson) {
    // The configuration base folder is moved into the test's folder for this test, so that what
    // the backup rows store there stays out of the user's own configuration.
    const std::string config = (dir / "config").string(), backups = (dir / "backups").string();
    const char* previousConfig = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // previousConfig only tells whether the variable was set at all.
    const std::string savedConfig = previousConfig ? previousConfig : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    ASSERT_EQ(Cli(Add({"--date", "01.03.19 10:00"})).code, 0);
    const std::string photo =
        (fs::path(STEPLOG_TEST_DATA_DIR) / "recognition" / "typical-camera.jpg").string();
    // The three files differ only in their date. A row the profile already has is not imported
    // again, so each import that is expected to add something needs a row of its own.
    const std::string rowA = (dir / "a.csv").string(), rowB = (dir / "b.csv").string();
    std::ofstream(rowA) << "date,mix,track,chart\n2019-01-01 10:00,XX,T1,S-18\n";
    std::ofstream(rowB) << "date,mix,track,chart\n2019-01-02 10:00,XX,T1,S-18\n";
    const std::string rowC = (dir / "c.csv").string();
    std::ofstream(rowC) << "date,mix,track,chart\n2019-01-03 10:00,XX,T1,S-18\n";
    // Listing the profiles of a folder that does not exist gives an empty list and code 0. A file
    // where the Profiles folder belongs makes the listing fail instead.
    const std::string noProfiles = (dir / "no-profiles").string();  // its Profiles is a file
    fs::create_directories(noProfiles);
    std::ofstream(dir / "no-profiles" / "Profiles") << "";
    std::string stamp;  // of P's full file
    // The name P plus one separator takes two characters, the stamp the next 13 (six digits, a
    // dash, six digits), and ".json.zip" starts at 15 and takes 9, which makes 24. A longer
    // profile name would need other numbers.
    for (const std::string& file : Files())
        if (file.size() == 24 && file.compare(15, 9, ".json.zip") == 0) stamp = file.substr(2, 13);
    // With an empty stamp the restore-generation row would fail for a reason that has nothing to
    // do with the command, so the test stops here.
    ASSERT_EQ(stamp.size(), 13u);

    using Line = std::vector<std::string>;
    // Later rows build on earlier ones. The "results import" row leaves an import for "results
    // undo-import", "backup settings" names the folder before "backup" writes to it, and "restore"
    // reads that backup before "backups delete" removes it. A new row has to be placed where the
    // state it needs exists.
    const struct {
        std::string command;
        Line ok, json, usage, failure;  // an empty line: none
        // Needed where the first run uses up what the --json run needs. The first undo takes back
        // the import of b.csv, so c.csv is imported for the second; after that nothing is left,
        // which is what the failure line expects.
        Line before = {};               // run before `json`
    } rows[] = {
        {"catalogue check",
         {"catalogue", "check"},
         {"catalogue", "check", "--json"},
         {"catalogue", "check", "a", "b"},
         {"catalogue", "check", (dir / "missing.json").string()}},
        {"catalogue find",
         {"catalogue", "find", "alpha"},
         {"catalogue", "find", "alpha", "--json"},
         {"catalogue", "find", ""},
         {"catalogue", "find", "alpha", "--mix", "NX"}},
        {"catalogue charts",
         {"catalogue", "charts", "T1"},
         {"catalogue", "charts", "T1", "--json"},
         {"catalogue", "charts"},
         {"catalogue", "charts", "T9"}},
        {"profile create",
         {"profile", "create", "Q"},
         {"profile", "create", "R", "--json"},
         {"profile", "create"},
         {"profile", "create", "P"}},
        {"profile list",
         {"profile", "list"},
         {"profile", "list", "--json"},
         {"profile", "list", "x"},
         {"profile", "list", "--data-dir", noProfiles}},
        {"profile export",
         {"profile", "export", "P"},
         {"profile", "export", "P", "--json"},
         {"profile", "export", "P", "--jsn"},
         {"profile", "export", "Nobody"}},
        {"profile restore-generation",
         {"profile", "restore-generation", "P", stamp},
         {"profile", "restore-generation", "P", stamp, "--json"},
         {"profile", "restore-generation", "P", "x"},
         {"profile", "restore-generation", "P", "190101-000000"}},
        {"result add",
         Add({}),
         Add({"--score", "5", "--json"}),
         Add({"--perfects", "abc"}),
         {"result", "add", "P", "--mix", "XX", "--track", "T9", "--chart", "S-18", "--mark", "Good"}},
        {"recognize",
         {"recognize", photo},
         {"recognize", photo, photo, "--json"},
         {"recognize"},
         {"recognize", (dir / "missing.jpg").string()}},
        {"sessions", {"sessions", "P"}, {"sessions", "P", "--json"}, {"sessions"}, {"sessions", "Nobody"}},
        {"filter set",
         {"filter", "set", "P", "--levels", "18-18"},
         {"filter", "set", "P", "--levels", "17-18", "--json"},
         {"filter", "set", "P"},
         {"filter", "set", "P", "--tag", "nope"}},
        {"filter show",
         {"filter", "show", "P"},
         {"filter", "show", "P", "--json"},
         {"filter", "show"},
         {"filter", "show", "Nobody"}},
        {"pick",
         {"pick", "P", "--seed", "1"},
         {"pick", "P", "--json"},
         {"pick", "P", "--seed", "x"},
         {"pick", "P", "--filter", "goal"}},
        {"results export",
         {"results", "export", "P"},
         {"results", "export", "P", "--json"},
         {"results", "export", "P", "--csv", "--json"},
         {"results", "export", "Nobody"}},
        {"results import",
         {"results", "import", "P", rowA},
         {"results", "import", "P", rowB, "--json"},
         {"results", "import", "P"},
         {"results", "import", "P", (dir / "missing.csv").string()}},
        {"results undo-import",
         {"results", "undo-import", "P"},
         {"results", "undo-import", "P", "--json"},
         {"results", "undo-import"},
         {"results", "undo-import", "P"},
         {"results", "import", "P", rowC}},
        {"backup settings",
         {"backup", "settings", "--folder", backups},
         {"backup", "settings", "--json"},
         {"backup", "settings", "--timeout", "0"},
         {"backup", "settings", "--folder", "relative"}},
        {"backup", {"backup", "P"}, {"backup", "P", "--json"}, {"backup"}, {"backup", "Nobody"}},
        {"backups", {"backups"}, {"backups", "--json"}, {"backups", "x"}, {}},
        {"restore", {"restore", "P"}, {"restore", "P", "--json"}, {"restore"}, {"restore", "Nobody"}},
        {"backups delete",
         {"backups", "delete", "P"},
         {"backups", "delete", "P", "--json"},
         {"backups", "delete"},
         {"backups", "delete", "Nobody"},
         {"backup", "P"}},
        {"completion", {"completion", "bash"}, {}, {"completion", "zsh"}, {}},
    };
    std::set<std::string> covered;
    // The lines of a row run in a fixed order: ok, before, json, usage, failure. Some failures
    // rely on it, as "profile create P" fails only because P is there already.
    for (const auto& row : rows) {
        covered.insert(row.command);
        CliRun ok = Cli(row.ok);
        EXPECT_EQ(ok.code, 0) << row.command << ": " << ok.err;
        EXPECT_FALSE(ok.out.empty()) << row.command;
        if (row.command == "results import") {  // one result, in the singular
            EXPECT_EQ(
                ok.out,
                "Imported 1 result from a.csv (0 already there); results undo-import P takes them back\n");
        }
        if (!row.json.empty()) {
            if (!row.before.empty()) {
                EXPECT_EQ(Cli(row.before).code, 0) << row.command;
            }
            CliRun json = Cli(row.json);
            EXPECT_EQ(json.code, 0) << row.command << " --json: " << json.err;
            // One document; several files to recognize give JSON Lines.
            std::vector<std::string> documents;
            if (row.command == "recognize")
                for (size_t from = 0, end; (end = json.out.find('\n', from)) != std::string::npos;
                     from = end + 1)
                    documents.push_back(json.out.substr(from, end - from));
            else
                documents.push_back(json.out);
            EXPECT_EQ(documents.size(), row.command == "recognize" ? 2u : 1u) << json.out;
            for (const auto& document : documents)
                EXPECT_TRUE(nlohmann::json::accept(document)) << row.command << ": " << document;
        }
        ExpectRefused(Cli(row.usage), 2, row.command + " (usage)");
        if (!row.failure.empty()) ExpectRefused(Cli(row.failure), 1, row.command + " (failure)");
    }
    // "backup setings" backs up no profile of that name, and names the command it resembles.
    CliRun typo = Cli({"backup", "setings"});
    ExpectRefused(typo, 1, "backup setings");
    EXPECT_TRUE(Has(typo.err, "no profile named \"setings\"; did you mean \"steplog-cli backup settings\"?"))
        << typo.err;
    std::string listing = Cli({"--help"}).out;
    // Walks the listing as the test before does and skips the second lines of summaries. Since the
    // commands come from the program, a new one fails here until it has a row.
    for (size_t line = listing.find("\ncommands:\n") + 11; listing.compare(line, 2, "  ") == 0;
         line = listing.find('\n', line) + 1)
        if (listing[line + 2] != ' ') {
            std::string command = listing.substr(line + 2, listing.find("  ", line + 2) - line - 2);
            EXPECT_TRUE(covered.count(command)) << "no row for " << command;
        }
    // A variable that was not set is removed again instead of being left as an empty string, so
    // later tests in this process find the environment as it was.
    if (previousConfig)
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(CliCommandsTest, OutputThatCannotBeWrittenFails) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    // Goes through the shell, because these cases need stdout redirected or closed before the
    // program starts. The arguments are pasted in unquoted, so callers may pass only plain words.
    // Messages go to a file, and stdin is /dev/null so that nothing waits for input.
    auto run = [&](const std::string& args, const std::string& redirect) {
        std::string command = Quote(STEPLOG_CLI_PATH) + " --data-dir " + Quote(dir.string()) + " " + args +
                              " " + redirect + " 2>" + Quote((dir / "err.txt").string()) + " </dev/null";
        int status = std::system(command.c_str());
        // A program ended by a signal has no exit code. It gives -1, which cannot be mistaken for
        // the expected 1.
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                              ReadFile(dir / "err.txt").value_or(""));
    };
    // Writing to /dev/full fails with "No space left on device", while ">&-" starts the program
    // without a stdout at all. The first fails during the writing, the second can be noticed
    // beforehand.
    for (const char* redirect : {">/dev/full", ">&-"}) {
        auto [code, err] = run("profile export P", redirect);
        EXPECT_EQ(code, 1) << redirect;
        EXPECT_EQ(Lines(err), 1u) << redirect << ": " << err;
    }
    EXPECT_TRUE(Has(run("profile export P", ">/dev/full").second,
                    "cannot write the output: No space left on device"));
    // A closed output is refused before anything is done; a full one after the work, saying so.
    EXPECT_EQ(run("profile create Q", ">&-").first, 1);
    // The list prints a tab after each name, so "Q\t" looks for the profile Q and not for any Q in
    // the text.
    EXPECT_FALSE(Has(Cli({"profile", "list"}).out, "Q\t"));
    auto [code, err] = run("profile create R", ">/dev/full");
    EXPECT_EQ(code, 1);
    // The exit code is 1 although R was created. The message says so, because a script that simply
    // repeated the command would run into a profile that exists.
    EXPECT_TRUE(Has(err, "; the change itself is saved")) << err;
}

TEST_F(CliCommandsTest, ReadmeShowsTheUsageTheProgramPrints) {
    // The README is found relative to the test data, two folders up. If it cannot be read the text
    // is empty, and the search for the opening marker fails the test.
    const std::string readme =
        ReadFile(fs::path(STEPLOG_TEST_DATA_DIR) / ".." / ".." / "README.md").value_or("");
    const std::string begin = "<!-- steplog-cli usage: written by scripts/update-cli-usage.sh -->\n\n";
    size_t from = readme.find(begin);
    ASSERT_NE(from, std::string::npos);
    from += begin.size();
    // The closing marker is searched together with the line break before it, and that line break
    // is not part of the compared text.
    size_t to = readme.find("\n<!-- end of steplog-cli usage -->", from);
    ASSERT_NE(to, std::string::npos);
    // Compared character for character with a command the help listing does not show. Any change
    // to a usage text therefore fails here until the script has written the block again.
    EXPECT_EQ(readme.substr(from, to - from), Cli({"__reference", "markdown"}).out)
        << "scripts/update-cli-usage.sh writes the README's block again";
}

TEST_F(CliCommandsTest, BashCompletesCommandsOptionsAndNames) {
    // The blank in this name is there on purpose: completed without an escape, it would fall apart
    // into two arguments.
    ASSERT_EQ(Cli({"profile", "create", "Player 1"}).code, 0);
    ASSERT_EQ(Cli({"profile", "create", "P2"}).code, 0);
    const fs::path script = dir / "completion.bash";
    ASSERT_EQ(std::system((Quote(STEPLOG_CLI_PATH) + " completion bash >" + Quote(script.string())).c_str()),
              0);
    // What the shell offers for the line typed so far (the last word is the one being completed).
    auto offered = [&](const std::string& line) {
        // Paths are quoted once for the inner script, and the whole script again as the one
        // argument of "bash -c". The line stays unquoted so that bash splits it into words; a
        // final '' becomes an empty word, as after typing a blank. The cd lets file names complete
        // from the test's folder. Bash is named because std::system runs sh, which need not have
        // arrays.
        std::string command =
            "cd " + Quote(dir.string()) + " && bash -c " +
            Quote("source " + Quote(script.string()) + "; COMP_WORDS=(" + Quote(STEPLOG_CLI_PATH) +
                  " --data-dir " + Quote(dir.string()) + " " + line +
                  "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _steplog_cli; "
                  "printf '%s\\n' \"${COMPREPLY[@]}\" | sort") +
            " >" + Quote((dir / "offered.txt").string());
        EXPECT_EQ(std::system(command.c_str()), 0) << line;
        return ReadFile(dir / "offered.txt").value_or("");
    };
    const struct {
        const char* line;
        const char* offered;
    } cases[] = {
        {"pro", "profile\n"},
        {"profile ''", "create\nexport\nlist\nrestore-generation\n"},
        {"result add P2 --ma", "--mark\n--max-combo\n"},
        {"result add P2 --mark g", "Good\n"},         // any letter case
        {"result add P2 --mix x", "XX\n"},            // the game's mixes
        {"result add P2 --track T", "T1\nT2\nT3\n"},  // the catalogue's tracks
        {"sessions Pl", "Player\\ 1\n"},              // a name with a blank, escaped
        {"backups ''", "delete\n"},
        {"results import P2 Tra", "Tracklist.json\n"},  // files from the shell
        {"help fil", "filter\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(offered(c.line), c.offered) << c.line;
}

TEST_F(CliCommandsTest, LogLinesOnlyWithVerbose) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    // A silent stderr is also what lets ExpectRefused count exactly one line for a refusal.
    EXPECT_TRUE(Cli({"sessions", "P"}).err.empty());
    CliRun verbose = Cli({"--verbose", "sessions", "P"});
    EXPECT_EQ(verbose.code, 0);
    EXPECT_TRUE(Has(verbose.err, "Loaded")) << verbose.err;
}

TEST_F(CliCommandsTest, ReadingCommandsCreateNothing) {
    // A mistyped data folder: every reading command answers and leaves no folder behind.
    const std::string missing = (dir / "mistyped").string();
    // "results undo-import" changes a profile, yet belongs here: with no profile P it has nothing
    // to do and must not create a folder on the way.
    const std::vector<std::vector<std::string>> reads = {
        {"profile", "list"},        {"profile", "list", "--json"},
        {"sessions", "P"},          {"pick", "P"},
        {"filter", "show", "P"},    {"results", "export", "P"},
        {"profile", "export", "P"}, {"results", "undo-import", "P"}};
    for (const auto& args : reads) {
        std::vector<std::string> all = {"--data-dir", missing};
        all.insert(all.end(), args.begin(), args.end());
        CliRun run = Cli(all);
        // "profile list" answers with 0, while commands naming P fail with 1, as there is no such
        // profile. A 2 would mean the line was never understood and the row tested nothing.
        EXPECT_LE(run.code, 1) << args[0];
        // Checked after each command, so the message names the one that created the folder.
        EXPECT_FALSE(fs::exists(missing)) << args[0] << " " << args[1];
    }
    EXPECT_EQ(Cli({"--data-dir", missing, "profile", "list"}).out, "");
    // Without profiles the plain output is empty, but --json still prints a complete document, so
    // a parser needs no special case.
    EXPECT_EQ(Cli({"--data-dir", missing, "profile", "list", "--json"}).out, "[]\n");

    // A data folder that is a file fails every command.
    std::ofstream(dir / "file") << "x";
    // A missing folder counts as one without profiles, but a file in its place is an error, even
    // for a command that only reads.
    ExpectRefused(Cli({"--data-dir", (dir / "file").string(), "profile", "list"}), 1,
                  "data folder is a file");
    ExpectRefused(Cli({"--data-dir", (dir / "file").string(), "profile", "create", "P"}), 1,
                  "data folder is a file");
}

TEST_F(CliCommandsTest, FindsTracksAndCharts) {
    // Both titles begin with "alpha": the newer track first, as the name search lists them.
    CliRun found = Cli({"catalogue", "find", "ALPHA"});
    EXPECT_EQ(found.code, 0) << found.err;
    EXPECT_EQ(found.out,
              "T2\tAlpha Beta\n  XX: S-10, D-?? (20), CoOp x2\n"
              "T1\tAlpha\n  Prime: S-18\n  XX: S-18, D-23\n");
    // The beginning of each word is enough: "al" and "b" lead to "Alpha Beta".
    EXPECT_EQ(Cli({"catalogue", "find", "al b"}).out.substr(0, 3), "T2\t");
    // The mix filter removes T2, which has no charts in Prime, and also T1's own list for XX.
    EXPECT_EQ(Cli({"catalogue", "find", "alpha", "--mix", "prime"}).out, "T1\tAlpha\n  Prime: S-18\n");
    // Plain output escapes a quote and turns a tab in a title into a blank, because the tab
    // separates the columns. The JSON below keeps the tab as \t.
    EXPECT_EQ(Cli({"catalogue", "find", "ÜBER"}).out, "T3\tÜber \\\"Quote\\\" Tab\n  XX: S-7\n");
    EXPECT_EQ(Cli({"catalogue", "find", "uber"}).out, Cli({"catalogue", "find", "über"}).out);  // accents
    CliRun none = Cli({"catalogue", "find", "zzz"});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.out, "");

    // JSON: standard, the title's quote and tab escaped.
    CliRun json = Cli({"catalogue", "find", "über", "--json"});
    EXPECT_EQ(
        json.out,
        R"([{"track":"T3","title":"Über \"Quote\"\tTab","artist":"","mixes":[{"mix":"XX","charts":[{"chart":"S-7","mode":"Single","level":7}]}]}])"
        "\n");

    // An old ID finds the track under its present one: OLD1 answers as T1. The unlock text is a
    // further column, present only for a chart that has one.
    CliRun charts = Cli({"catalogue", "charts", "OLD1", "--mix", "xx"});
    EXPECT_EQ(charts.code, 0) << charts.err;
    EXPECT_EQ(charts.out, "T1\tAlpha\nXX\tS-18\tSingle\t18\nXX\tD-23\tDouble\t23\tunlock: Boss\n");

    // "1st" is a known mix but comes before Exceed, so it can never be right here and gives 2.
    // "Exceed" is a proper value which this catalogue happens not to hold, so it gives 1.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* expected;
    } refusals[] = {
        {{"catalogue", "find", " "}, 2, "the query is empty"},
        {{"catalogue", "find", "alpha", "--mix", "Prme"},
         2,
         "--mix wants a mix, got \"Prme\" (did you mean \"Prime\"?)"},
        {{"catalogue", "find", "alpha", "--mix", "1st"},
         2,
         "--mix wants a mix from \"Exceed\" on, got \"1st\""},
        {{"catalogue", "find", "alpha", "--mix", "Exceed"},
         1,
         "use Fiesta, Prime or XX"},  // not in this catalogue
        {{"catalogue", "charts", "T9"}, 1, "did you mean \"T1\", \"T2\" or \"T3\"?"},
        {{"catalogue", "charts", "T2", "--mix", "Prime"}, 1, "has no charts in that mix"},
        {{"catalogue", "charts"}, 2, "missing argument"},
    };
    for (const auto& r : refusals) {
        CliRun run = Cli(r.args);
        ExpectRefused(run, r.code, r.expected);
        EXPECT_TRUE(Has(run.err, r.expected)) << run.err;
    }
    // No catalogue at all: said so, not an empty answer.
    const std::string nowhere = (dir / "none").string();
    // Both folder options point to a path that does not exist, so that no Tracklist.json can be
    // found in either place.
    CliRun noCatalogue = Cli({"--data-dir", nowhere, "--resources", nowhere, "catalogue", "find", "a"});
    ExpectRefused(noCatalogue, 1, "no catalogue");
    EXPECT_TRUE(Has(noCatalogue.err, "Tracklist.json cannot be read")) << noCatalogue.err;
}

TEST_F(CliCommandsTest, ResultAddTakesValuesByNameAndFromAPhoto) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    // Names in any letter case; values by name; the result as stored.
    CliRun byName = Cli(
        {"result", "add",        "P",   "--mix",    "xx", "--track", "T1",     "--chart", "s-18", "--mark",
         "good",   "--perfects", "512", "--misses", "3",  "--score", "901000", "--grade", "SS",   "--json"},
        "05.03.19 14:09");
    // The run's time, 14:09, becomes the date of the result, as no --date is given. In the JSON
    // below -1 stands for a count that was not given, which keeps it apart from a real 0.
    EXPECT_EQ(byName.code, 0) << byName.err;
    EXPECT_EQ(
        byName.out,
        R"({"date":"2019-03-05T14:09","mix":"XX","track":"T1","title":"Alpha","chart":"S-18","mark":"Good",)"
        R"("perfects":512,"greats":-1,"goods":-1,"bads":-1,"misses":3,"maxCombo":-1,"score":901000,)"
        R"("grade":"SS","conditions":"","notes":""})"
        "\n");

    // One object of recognize --json on stdin: members it does not use are ignored, -1 is not
    // read, and a value given by name replaces the photo's.
    std::string photo =
        R"({"file":"my \"photo\".jpg","perfects":400,"greats":20,"goods":-1,"bads":1,"misses":2,)"
        R"("maxCombo":300,"score":812345,"doubtful":["goods"],"ms":41.5})"
        "\n";
    // The photo doubts its goods, but --goods 7 settles that value, so --accept-doubtful is not
    // needed here.
    CliRun fromPhoto = CliWithInput(Add({"--from-json", "-", "--goods", "7"}), photo);
    EXPECT_EQ(fromPhoto.code, 0) << fromPhoto.err;
    EXPECT_EQ(fromPhoto.out, "Added Good: Alpha S-18 (XX) 05.03.19 14:07\n");
    std::ofstream(dir / "photo.json") << photo;
    // The same photo without --goods is refused, since the doubtful count would be stored unseen.
    // With --accept-doubtful the next line stores it, and the goods stay empty.
    ASSERT_EQ(Cli(Add({"--from-json", (dir / "photo.json").string(), "--date", "2019-03-05T15:00"})).code, 1);
    ASSERT_EQ(Cli(Add({"--from-json", (dir / "photo.json").string(), "--date", "2019-03-05T15:00",
                       "--accept-doubtful"}))
                  .code,
              0);
    Json doc = Export("P");
    const Json& results = doc["results"]["T1"]["XX:S-18"];
    // Three results from four attempts: the refused one left nothing behind. They stand in the
    // order they were added (14:09, 14:07, 15:00), not by date.
    ASSERT_EQ(results.size(), 3u);
    // The fields are score, max combo, misses, bads, goods, greats, perfects and grade, separated
    // by single blanks, and a missing one is left empty. Hence two blanks after 901000 (no max
    // combo) and four after 3 (no bads, goods or greats).
    EXPECT_EQ(results.Members()[0].value["values"].AsString(), "901000  3    512 SS");
    // The 7 given by name takes the place of the photo's -1. The blank at the end belongs to the
    // empty grade; cutting it off would change the number of fields.
    EXPECT_EQ(results.Members()[1].value["values"].AsString(), "812345 300 2 1 7 20 400 ");
    EXPECT_EQ(results.Members()[2].value["values"].AsString(), "812345 300 2 1  20 400 ");

    // Taken once for all rows: as each of them must leave the files as they are, the same list
    // stays valid to the end.
    auto before = Files();
    // A wrong value on the line gives 2, while wrong content behind --from-json gives 1: "--score
    // 1e3" is a malformed line, {"score":1.5} is input that cannot be used.
    const struct {
        std::vector<std::string> args;
        std::string input;
        int code;
        const char* expected;
    } refusals[] = {
        {Add({"--values", "1000 50 x"}), "", 2, "field 3 of the values text (misses) is not a count: \"x\""},
        {Add({"--values", "1 2 3 4 5 6 7 A extra"}), "", 2, "has 9 fields; it holds at most 8"},
        {Add({"--values", "-5"}), "", 2, "(score) is not a count"},
        {Add({"--values", "1\n2"}), "", 2, "(score) is not a count: \"1?2\""},  // echoed on one line
        {Add({"--perfects", "-1"}), "", 2, "--perfects wants a count"},
        {Add({"--score", "1e3"}), "", 2, "--score wants a count"},
        {Add({"--score", "99999999999"}), "", 2, "--score wants a count"},
        {Add({"--values", "1", "--from-json", "-"}), "", 2, "not both"},
        {Add({"--grade", "S S"}), "", 2, "--grade wants"},
        {Add({"--from-json", "-"}), R"({"file":"a.jpg","error":"not a readable JPEG or PNG picture"})", 1,
         "was not read: not a readable JPEG"},
        {Add({"--from-json", "-"}), "{\"score\":1}\n{\"score\":2}\n", 1, "more than one object"},
        {Add({"--from-json", "-"}), "score=12", 1, "standard input is not JSON"},
        {Add({"--from-json", "/dev/zero"}), "", 1, "\"/dev/zero\" is larger than 1 MiB"},
        {Add({"--from-json", "-"}), R"({"score":"12"})", 1, "\"score\" is not a count"},
        {Add({"--from-json", "-"}), R"({"score":1.5})", 1, "\"score\" is not a count"},
        {Add({"--from-json", "-"}), R"([1, 2])", 1, "not an object of recognize --json"},
        {Add({"--from-json", "-"}), R"({"file":"a.jpg"})", 1, "no values in it"},
        {Add({"--from-json", (dir / "none.json").string()}), "", 1, "none.json\": No such file or directory"},
        {Add({"--date", "31.02.19 10:00"}), "", 2, "--date wants"},
        {Add({"--date", "2099-01-01 10:00"}), "", 2, "outside the years a profile keeps (1940 to 2039)"},
        // The photo doubted its goods and did not read them: refused by name.
        {Add({"--from-json", "-"}), R"({"perfects":400,"goods":-1,"bads":1600,"doubtful":["bads"]})", 1,
         "the photo's goods (not read) and bads (doubtful) may be wrong"},
        {{"result", "add", "P", "--mix", "XX", "--track", "T1", "--chart", "S-18", "--mark", "Goo"},
         "",
         2,
         "--mark wants Bad, Avg or Good, got \"Goo\" (did you mean \"Good\"?)"},
        {{"result", "add", "P", "--mix", "XX", "--track", "T1", "--chart", "S-19", "--mark", "Bad"},
         "",
         1,
         "has no chart \"S-19\" in XX; it has S-18, D-23"},
        {{"result", "add", "P", "--mix", "XX", "--track", "T1", "--chart", "S-18"},
         "",
         2,
         "--mark is required"},
    };
    for (const auto& r : refusals) {
        // Rows with an empty input run without any given to them; their text or file comes from
        // the arguments.
        CliRun run = r.input.empty() ? Cli(r.args) : CliWithInput(r.args, r.input);
        ExpectRefused(run, r.code, r.expected);
        EXPECT_TRUE(Has(run.err, r.expected)) << run.err;
        EXPECT_EQ(Files(), before) << r.expected;
    }
}

TEST_F(CliCommandsTest, JsonOutputs) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    CliRun list = Cli({"profile", "list", "--json"});
    // The stamp depends on the moment of saving, so only the 30 characters before it and the four
    // that close the document are compared.
    EXPECT_EQ(list.out.substr(0, 30), "[{\"name\":\"P\",\"lastSaveStamp\":\"") << list.out;
    EXPECT_EQ(list.out.substr(list.out.size() - 4), "\"}]\n") << list.out;
    // A profile without results still gives the whole object, with zeros and an empty list.
    EXPECT_EQ(Cli({"sessions", "P", "--json"}).out,
              "{\"mix\":\"XX\",\"exp\":0,\"charts\":0,\"results\":0,\"sessions\":[]}\n");
    // Two results in one minute, a note with a line break and a byte that is not UTF-8.
    ASSERT_EQ(Cli({"result", "add", "P", "--mix", "XX", "--track", "T1", "--chart", "S-18", "--mark", "Bad",
                   "--date", "01.03.19 10:00"})
                  .code,
              0);
    ASSERT_EQ(Cli(Add({"--date", "01.03.19 10:00", "--mark", "Bad"})).code, 2);  // --mark twice
    ASSERT_EQ(Cli(Add({"--date", "01.03.19 10:00", "--notes", "two\nlines \xFF"})).code, 0);
    CliRun sessions = Cli({"sessions", "P", "--json"});
    // Both results share one minute, so they form one session that begins and ends at 10:00.
    // prevTo is null because no session came before it.
    EXPECT_TRUE(
        Has(sessions.out,
            R"("sessions":[{"from":"2019-03-01T10:00","to":"2019-03-01T10:00","prevTo":null,"results":2,)"))
        << sessions.out;

    CliRun strict = Cli({"profile", "export", "P", "--strict"});
    EXPECT_EQ(strict.code, 0) << strict.err;
    EXPECT_TRUE(Has(strict.out, R"("notes": "two\nlines \u00ff")")) << strict.out;
    auto read = ReadJson(strict.out);
    ASSERT_TRUE(read) << read.error;
    const Json& minute = (*read.value)["results"]["T1"]["XX:S-18"];
    // Results are stored under their minute, so two of the same minute are two members of one
    // name. The program's own reader must keep both; one that kept a single member per name would
    // lose a result.
    ASSERT_EQ(minute.size(), 2u);
    EXPECT_EQ(minute.Members()[0].name, minute.Members()[1].name);
    // A standard parser reads the note as it was written, the stray byte as Latin-1 (of the two
    // members of one minute it keeps the last).
    nlohmann::json standard = nlohmann::json::parse(strict.out);
    EXPECT_EQ(standard["results"]["T1"]["XX:S-18"]["01.03.19 10:00"]["notes"], "two\nlines \u00ff");
    // The parser also refuses text that is not UTF-8, so the export of the note with the stray
    // byte tests more here than brackets and commas.
    for (const auto& args : std::vector<std::vector<std::string>>{{"results", "export", "P", "--json"},
                                                                  {"sessions", "P", "--json"},
                                                                  {"catalogue", "find", "a", "--json"}}) {
        std::string out = Cli(args).out;
        EXPECT_TRUE(nlohmann::json::accept(out)) << out;
    }
}

TEST_F(CliCommandsTest, SessionsShowTheIdleLossWithItsSign) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    // S-18 is worth 18 EXP just played and after a day (18.62), 13 after 100 days.
    for (const char* date : {"01.03.19 10:00", "02.03.19 10:00", "10.06.19 10:00"})
        ASSERT_EQ(Cli(Add({"--date", date}), "01.07.19 10:00").code, 0) << date;
    CliRun run = Cli({"sessions", "P"}, "01.07.19 10:00");
    EXPECT_EQ(run.code, 0) << run.err;
    // Newest session first. From 02.03. to 10.06. are 100 days, in which 18 EXP fall to 13: "idle
    // -5", and playing brings the 5 back. One day costs nothing, hence "idle 0" and "+0". The
    // first line counts at the time of the run: 21 days after the last session, 18 have become 17.
    EXPECT_EQ(run.out,
              "XX tracklist knowledge: 17 EXP  (1 chart, 3 results)\n"
              "10.06.19 10:00 - 10.06.19 10:00\t1 result\tidle -5\t+5\t18 EXP\n"
              "02.03.19 10:00 - 02.03.19 10:00\t1 result\tidle 0\t+0\t18 EXP\n"
              "01.03.19 10:00 - 01.03.19 10:00\t1 result\tinitial\t+18\t18 EXP\n");
    // In JSON the loss is a positive number under its own name; only the text for people writes it
    // with a minus.
    EXPECT_TRUE(
        Has(Cli({"sessions", "P", "--json"}, "01.07.19 10:00").out,
            R"("from":"2019-06-10T10:00","to":"2019-06-10T10:00","prevTo":"2019-03-02T10:00","results":1,)"
            R"("idleLoss":5,)"));
}

TEST_F(CliCommandsTest, FiltersMakePickWorkOnANewProfile) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    CliRun empty = Cli({"pick", "P"});
    ExpectRefused(empty, 1, "no level range");
    // A new profile's filter has no levels and lists nothing, so the refusal gives the command
    // that sets them.
    EXPECT_TRUE(Has(empty.err, "steplog-cli filter set \"P\" --levels 10-15")) << empty.err;

    auto before = Files();
    EXPECT_EQ(Cli({"filter", "show", "P"}).out,
              "mix: XX 2.00\n"
              "workout: mode any, duration any, levels not set (lists nothing), tags none\n"
              "goal: get S  (no misses), mode any, duration any, levels not set (lists nothing)\n"
              "attitude: mode any, duration any, levels not set (lists nothing), charts without attitude\n");
    // Showing the filters of a new profile must not save the defaults it prints.
    EXPECT_EQ(Files(), before);

    CliRun set = Cli({"filter", "set", "P", "--levels", "18-20", "--mode", "single"});
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_TRUE(Has(set.out, "workout: mode Single, duration any, levels 18-20, tags none")) << set.out;
    EXPECT_NE(Files(), before);
    CliRun picked = Cli({"pick", "P", "--seed", "1", "--json"});
    EXPECT_EQ(picked.code, 0) << picked.err;
    EXPECT_EQ(picked.out,
              R"({"track":"T1","mix":"XX","chart":"S-18","title":"Alpha","mode":"Single","level":18})"
              "\n");

    // Nothing at these levels: the nearest levels are named.
    ASSERT_EQ(Cli({"filter", "set", "P", "--levels", "24-25", "--mode", "any"}).code, 0);
    // The highest chart in XX is D-23, so the nearest level to 24-25 lies below and nothing is
    // named above.
    CliRun nearest = Cli({"pick", "P"});
    ExpectRefused(nearest, 1, "nearest levels");
    EXPECT_TRUE(Has(nearest.err, "nearest levels with charts: 23 below")) << nearest.err;
    // Only a mode keeps charts out: changing it is offered.
    ASSERT_EQ(Cli({"filter", "set", "P", "--levels", "7-20", "--mode", "couple", "--mix", "prime"}).code, 0);
    // Prime holds only S-18. It is inside 7-20 but is no Couple chart, so dropping the mode alone
    // would list exactly one.
    CliRun mode = Cli({"pick", "P"});
    EXPECT_TRUE(Has(mode.err, "with --mode any it would list 1 chart")) << mode.err;

    // The tag is matched in any letter case and stored as the catalogue writes it, "run".
    ASSERT_EQ(Cli({"filter", "set", "P", "--tag", "RUN", "--mix", "XX"}).code, 0);
    CliRun json = Cli({"filter", "show", "P", "--json"});
    EXPECT_TRUE(Has(json.out, R"("mix":{"mix":"XX","excludedMixes":null})")) << json.out;
    EXPECT_TRUE(Has(json.out, R"("requiredTags":["run"])")) << json.out;
    // A required tag stays in the filter while the preferences switch tags off; the text says so,
    // or the filter would seem to do more than it does.
    EXPECT_TRUE(
        Has(Cli({"filter", "show", "P"}).out, "tags run (not applied: tags are off in the preferences)"));

    // The list is taken anew, because the filters set since the first one were saved.
    before = Files();
    const struct {
        std::vector<std::string> args;
        int code;
        const char* expected;
    } refusals[] = {
        {{"filter", "set", "P"}, 2, "nothing to set"},
        {{"filter", "set", "P", "--levels", "9-3"}, 2, "--levels wants FROM-TO"},
        {{"filter", "set", "P", "--levels", "ten"}, 2, "--levels wants FROM-TO"},
        {{"filter", "set", "P", "--mode", "doubel"},
         2,
         "--mode wants Single, Double, Couple or any, got \"doubel\" (did you mean \"Double\"?)"},
        {{"filter", "set", "P", "--duration", "long"},
         2,
         "--duration wants Standard, Short, Remix, Full or any"},
        {{"filter", "set", "P", "--mix", "Fiesta2"}, 1, "did you mean \"Fiesta\"?"},
        {{"filter", "set", "P", "--tag", "walk"}, 1, "unknown tag \"walk\""},
        {{"filter", "set", "P", "--filter", "goal", "--tag", "run"}, 2, "only the workout filter"},
        {{"filter", "set", "P", "--filter", "best", "--levels", "3"}, 2, "--filter wants"},
        {{"filter", "set", "Q", "--levels", "3"}, 1, "no profile named \"Q\""},
    };
    for (const auto& r : refusals) {
        CliRun run = Cli(r.args);
        ExpectRefused(run, r.code, r.expected);
        EXPECT_TRUE(Has(run.err, r.expected)) << run.err;
        EXPECT_EQ(Files(), before) << r.expected;
    }

    // A filter set to what it is already rewrites no file.
    auto stamps = [&] {
        std::string all;
        for (const auto& entry : fs::directory_iterator(dir / "Profiles")) {
            struct stat info {};
            ::stat(entry.path().c_str(), &info);
            // The inode and the time in nanoseconds show a rewrite that the content would hide: a
            // file replaced by an equal one has the same bytes and the same name, but not the same
            // stamp.
            all += entry.path().filename().string() + " " + std::to_string(info.st_ino) + " " +
                   std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + "\n";
        }
        return all;
    };
    ASSERT_EQ(Cli({"filter", "set", "P", "--levels", "12-14"}).code, 0);
    std::string written = stamps();
    CliRun same = Cli({"filter", "set", "P", "--levels", "12-14"});
    EXPECT_EQ(same.code, 0) << same.err;
    // The filter is printed even when nothing had to be saved, so the caller sees what is in force
    // either way.
    EXPECT_TRUE(Has(same.out, "levels 12-14, tags run")) << same.out;
    EXPECT_EQ(stamps(), written);
}

TEST_F(CliCommandsTest, ResultsGoOutAndComeBackIn) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    ASSERT_EQ(Cli({"profile", "create", "Q"}).code, 0);
    // The conditions hold a comma and quotes, and the notes begin with "=" and break the line: the
    // cases where a CSV cell needs special care.
    ASSERT_EQ(Cli(Add({"--date", "01.03.19 10:00", "--values", "901000 300 2 1 0 20 400 S", "--conditions",
                       "x2, \"v\"", "--notes", "=1+1\nsecond line"}))
                  .code,
              0);
    ASSERT_EQ(Cli({"result", "add", "P", "--mix", "XX", "--track", "T2", "--chart", "D-??", "--mark", "Bad",
                   "--date", "02.03.19 09:30", "--notes", "-3 combo"})
                  .code,
              0);
    CliRun csv = Cli({"results", "export", "P"});
    EXPECT_EQ(csv.code, 0) << csv.err;
    // Cells with a comma, a quote or a line break are quoted and inner quotes doubled. Text that
    // begins with "=" or "-" gets an apostrophe in front, so that a spreadsheet takes it as text
    // and not as a formula. Counts that were not given are empty cells, while the goods of 0 stay
    // 0.
    EXPECT_EQ(
        csv.out,
        "date,mix,track,title,chart,mark,perfects,greats,goods,bads,misses,maxCombo,score,grade,conditions,"
        "notes\n"
        "2019-03-01 10:00,XX,T1,Alpha,S-18,Good,400,20,0,1,2,300,901000,S,\"x2, \"\"v\"\"\",\"'=1+1\n"
        "second line\"\n"
        "2019-03-02 09:30,XX,T2,Alpha Beta,D-??,Bad,,,,,,,,,,'-3 combo\n");
    // The apostrophe is for spreadsheets only; JSON carries the note as it was entered.
    CliRun json = Cli({"results", "export", "P", "--json"});
    EXPECT_TRUE(Has(json.out, R"("notes":"=1+1\nsecond line"})")) << json.out;

    // Into another profile and back out: the same table. Again: nothing new.
    std::ofstream(dir / "r.csv", std::ios::binary) << csv.out;
    CliRun imported = Cli({"results", "import", "Q", (dir / "r.csv").string()});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out,
              "Imported 2 results from r.csv (0 already there); results undo-import Q takes them back\n");
    // The whole table is compared, so a value that was lost or changed on either way would show,
    // the empty cells and the quoted note included.
    EXPECT_EQ(Cli({"results", "export", "Q"}).out, csv.out);
    EXPECT_EQ(Cli({"results", "import", "Q", (dir / "r.csv").string()}).out,
              "Imported 0 results from r.csv (2 already there); nothing saved\n");
    // Standard input has no name, so "-" stands in the file member. The rows are known from the
    // import before and count as already there.
    CliRun fromStdin = CliWithInput({"results", "import", "Q", "-", "--json"}, csv.out);
    EXPECT_EQ(fromStdin.out, "{\"profile\":\"Q\",\"file\":\"-\",\"imported\":0,\"alreadyThere\":2}\n")
        << fromStdin.err;
    CliRun emptyStdin = CliWithInput({"results", "import", "Q", "-"}, "");
    ExpectRefused(emptyStdin, 1, "empty standard input");
    EXPECT_TRUE(Has(emptyStdin.err, "steplog-cli: standard input is empty; nothing imported"))
        << emptyStdin.err;

    // Columns in another order, the app's dates, a CRLF spreadsheet file with a BOM: one new row.
    std::ofstream(dir / "s.csv", std::ios::binary) << "\xEF\xBB\xBFMark,Date,Mix,Track,Chart,Score\r\n"
                                                      "good,01.03.19 10:00,XX,T1,S-18,\r\n"
                                                      "Avg,2019-03-01 10:00,xx,OLD1,s-18,901000\r\n\r\n";
    // Both rows share chart and minute with a result Q has, but their marks and values differ from
    // it, so both count as new. The empty line at the end is no row.
    EXPECT_EQ(Cli({"results", "import", "Q", (dir / "s.csv").string()}).out,
              "Imported 2 results from s.csv (0 already there); results undo-import Q takes them back\n");
    // Only the latest import is taken back: the two rows of r.csv stay, and the export equals the
    // first one again. The next call finds nothing more to undo, although those rows were imported
    // too.
    CliRun undone = Cli({"results", "undo-import", "Q"});
    EXPECT_EQ(undone.out, "Took back 2 results of the import of 05.03.19 14:07\n");
    EXPECT_EQ(Cli({"results", "export", "Q"}).out, csv.out);
    ExpectRefused(Cli({"results", "undo-import", "Q"}), 1, "no import to take back");

    auto before = Files();
    const struct {
        std::string file;
        const char* expected;
    } refusals[] = {
        {"date,mix,track,chart,scroe\n", "unknown column \"scroe\"; did you mean \"score\"?"},
        {"date,mix,track\n", "has no column \"chart\""},
        {"date,mix,track,chart\n2019-03-01 10:00,XX,T1,S-18\n2019-13-01 "
         "10:00,XX,T1,S-18\n01.03.19,XX,T9,S-18\n",
         "line 3: date \"2019-13-01 10:00\" is neither"},
        {"date,mix,track,chart\n2019-03-01 10:00,XX,T9,S-18\n", "line 2: no track with ID \"T9\""},
        {"date,mix,track,chart,mark\n2019-03-01 10:00,XX,T1,S-18,Great\n",
         "mark \"Great\" is not Bad, Avg or Good"},
        {"date,mix,track,chart,score\n2019-03-01 10:00,XX,T1,S-18,lots\n", "score \"lots\" is not a count"},
        {"date,mix,track,chart,notes\n2019-03-01 10:00,XX,T1,S-18,\"open\n", "a quoted cell is not closed"},
        {"", "is empty"},
        // Years the profile's two-digit years cannot hold (around --now: 1940 to 2039), and rows
        // longer than the header, refuse the whole file.
        {"date,mix,track,chart\n2019-03-01 10:00,XX,T1,S-18\n2099-01-01 10:00,XX,T1,S-18\n",
         "line 3: date \"2099-01-01 10:00\" is outside the years a profile holds (1940 to 2039)"},
        {"date,mix,track,chart\n1900-01-01 10:00,XX,T1,S-18\n",
         "line 2: date \"1900-01-01 10:00\" is outside"},
        {"date,mix,track,chart\n2040-01-01 00:00,XX,T1,S-18\n",
         "line 2: date \"2040-01-01 00:00\" is outside"},
        {"date,mix,track,chart\n2019-03-01 10:00,XX,T1,S-18,x\n", "line 2: 5 cells, the header has 4"},
    };
    for (const auto& r : refusals) {
        std::ofstream(dir / "bad.csv", std::ios::binary) << r.file;
        CliRun run = Cli({"results", "import", "Q", (dir / "bad.csv").string()});
        // The command line is well formed in each case; it is the file that cannot be used, hence
        // 1 and not 2.
        ExpectRefused(run, 1, r.expected);
        EXPECT_TRUE(Has(run.err, r.expected)) << run.err;
        // Some of these files have a good row before the bad one, such as the one with the year
        // 2099. Unchanged files show that the good row was not saved either.
        EXPECT_EQ(Files(), before) << r.expected;
    }
    EXPECT_TRUE(Has(Cli({"results", "import", "Q", (dir / "bad.csv").string() + "x"}).err, "cannot read"));
    EXPECT_TRUE(Has(Cli({"results", "import", "Q", dir.string()}).err, "is a folder"));
}

// Imports of one file at once: the check for rows already there and the adding are one step, so
// the rows are added once, and the import that added them takes back exactly those.
TEST_F(CliCommandsTest, ImportsOfOneFileAtOnceAddItsRowsOnce) {
    ASSERT_EQ(Cli({"profile", "create", "Q"}).code, 0);
    std::string csv = "date,mix,track,chart,mark\n";
    // Sixty different minutes make sixty different rows; minutes below 10 get a leading zero to
    // fit the date format.
    for (int minute = 0; minute < 60; ++minute)
        csv += "2019-03-01 10:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) +
               ",XX,T1,S-18,Good\n";
    std::ofstream(dir / "rows.csv", std::ios::binary) << csv;
    std::string one = Quote(STEPLOG_CLI_PATH) + " --data-dir " + Quote(dir.string()) + " results import Q " +
                      Quote((dir / "rows.csv").string()) + " >/dev/null 2>&1";
    // Starts four programs in the background and waits for them. A plain "wait" returns 0 whatever
    // they returned, so the assertion below only shows that the shell ran; the exported rows tell
    // how the imports went.
    std::string four = "(" + one + " & " + one + " & " + one + " & " + one + " & wait)";
    ASSERT_EQ(std::system(four.c_str()), 0);
    std::string exported = Cli({"results", "export", "Q"}).out;
    // The header and 60 rows make 61 lines. Had two imports both found the rows missing, there
    // would be up to 60 more for each of them.
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 61) << exported;
    EXPECT_EQ(Cli({"results", "undo-import", "Q"}).code, 0);
    exported = Cli({"results", "export", "Q"}).out;
    // Only the header is left. The imports that added nothing must not replace the record of the
    // one that did, or this undo would have found no rows to take back.
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 1) << exported;
}

}  // namespace
}  // namespace steplog::testing
