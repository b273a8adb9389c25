// steplog-cli's profile and result commands, run as a separate process on a temporary data folder.

#include "profile/GZip.h"
#include "tests/cli/CliTestSupport.h"

using steplog::GZip;
using steplog::testing::CliRun;

namespace {
// Checks the commands from outside, by exit code, by the text on both outputs and by the files
// left behind. Cli() runs one command under a given clock time, Files() yields the set of profile
// file names, and Export() reads a profile back as one JSON document. In the expected codes 0 is
// success, 1 a well-formed request that is refused, and 2 arguments that do not parse. File names
// carry a generation stamp taken from the clock, and a saved result goes into a patch file with
// the stamp of the full file it belongs to. Steps within a test build on the files of earlier
// steps, so their order matters.
class ProfileCommandsTest : public steplog::testing::CliTest {};
namespace fs = std::filesystem;
}  // namespace

TEST_F(ProfileCommandsTest, CreateAndList) {
    // No time is passed, so the default clock applies; the stamp 190305-140700 is 05.03.19 14:07
    // written year first, with zero seconds.
    CliRun created = Cli({"profile", "create", "Player1"});
    EXPECT_EQ(created.code, 0) << created.err;
    EXPECT_EQ(created.out, "Player1\t190305-140700\n");
    EXPECT_EQ(Files(), (std::set<std::string>{"Player1.190305-140700.json.zip"}));
    // Another clock time gives this profile another stamp. It is also the second line that the
    // list check below needs.
    EXPECT_EQ(Cli({"profile", "create", "Second one"}, "06.03.19 10:00").code, 0);

    const struct {
        std::vector<std::string> args;
        int code;
        const char* why;
    } failures[] = {
        {{"profile", "create", "PLAYER1"}, 1, "taken in another letter case"},
        {{"profile", "create", "../../etc/x"}, 1, "a path"},
        {{"profile", "create", "a.b"}, 1, "a point"},
        {{"profile", "create", ""}, 1, "empty"},
        {{"profile", "create"}, 2, "no name"},
        {{"profile", "create", "a", "b"}, 2, "two names"},
    };
    // The refused names come after two successful creates, so PLAYER1 has an existing Player1 to
    // collide with.
    for (const auto& f : failures) {
        CliRun run = Cli(f.args);
        EXPECT_EQ(run.code, f.code) << f.why;
        EXPECT_TRUE(run.out.empty()) << f.why;
        EXPECT_FALSE(run.err.empty()) << f.why;
        // Only refusals with code 1 are held to a single line; argument errors may print more.
        if (f.code == 1) {
            EXPECT_EQ(Lines(run.err), 1u) << f.why << ": " << run.err;
        }
    }
    // Just the two profiles created above, so no refused name left a file.
    EXPECT_EQ(Files().size(), 2u);
    EXPECT_FALSE(fs::exists(dir / "etc"));

    // The file times order the list; the newest first.
    fs::last_write_time(dir / "Profiles" / "Player1.190305-140700.json.zip",
                        fs::file_time_type::clock::now() + std::chrono::hours(1));
    CliRun list = Cli({"profile", "list"});
    EXPECT_EQ(list.code, 0);
    ASSERT_EQ(Lines(list.out), 2u);
    // Player1 was created first and leads only because its file time was moved an hour ahead.
    // Without that step the two times could lie too close together to prove the order.
    EXPECT_EQ(list.out.substr(0, list.out.find('\t')), "Player1");
    EXPECT_NE(list.out.find("\nSecond one\t"), std::string::npos);

    // Neither reads the catalogue (whose load logs "Loaded N tracks in ...").
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--verbose", "profile", "list"},
                                                 {"--verbose", "profile", "create", "Third"}}) {
        CliRun run = Cli(args);
        EXPECT_EQ(run.code, 0) << run.err;
        // This line shows that verbose logging reached the error output. Without it, the missing "
        // tracks in " below would prove nothing.
        EXPECT_NE(run.err.find("Storage path"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(" tracks in "), std::string::npos) << run.err;
    }
}

TEST_F(ProfileCommandsTest, ResultAddAppendsAndSavesAPatch) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    // There is no --date here, so the result takes its date from the clock, 05.03.19 14:09.
    CliRun first =
        Cli({"result", "add", "P", "--mix", "Prime", "--track", "T1", "--chart", "S-18", "--mark", "Good",
             "--values", "1000 50 0 0 1 2 47 A", "--conditions", "x2 \"v\" \\", "--notes", "fun"},
            "05.03.19 14:09");
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, "Added Good: Alpha S-18 (Prime) 05.03.19 14:09\n");
    // The full file stays as created. The patch takes the stamp of that file, 140700, and not the
    // 14:09 of the result.
    EXPECT_EQ(Files(), (std::set<std::string>{"P.190305-140700.json.zip", "P.190305-140700.patch.json.zip"}));
    auto patch = GZip::Decompress(dir / "Profiles" / "P.190305-140700.patch.json.zip");
    ASSERT_TRUE(patch);
    auto patchDoc = steplog::ReadJson(*patch.text);
    ASSERT_TRUE(patchDoc);
    // Results are keyed by track, then by mix and chart, then by date. Comparing the compact text
    // also pins the order of the fields and the escaping of the quotes and the backslash.
    EXPECT_EQ(
        steplog::WriteJson((*patchDoc.value)["results"], steplog::JsonStyle::Compact),
        R"({"T1":{"Prime:S-18":{"05.03.19 14:09":{"conditions":"x2 \"v\" \\","notes":"fun","mark":"Good","values":"1000 50 0 0 1 2 47 A"}}}})");

    // Same minute, old track ID, conditions copied from the previous result, a locked chart of XX.
    CliRun second = Cli({"result", "add", "P", "--mix", "Prime", "--track", "OLD1", "--chart", "S-18",
                         "--mark", "Bad", "--date", "05.03.19 14:09"},
                        "05.03.19 14:20");
    EXPECT_EQ(second.code, 0) << second.err;
    // The chart is locked in XX, and a result on it also marks it as unlocked in the exported
    // charts.
    CliRun locked =
        Cli({"result", "add", "P", "--mix", "XX", "--track", "T1", "--chart", "D-23", "--mark", "Avg"},
            "05.03.19 14:30");
    EXPECT_EQ(locked.code, 0) << locked.err;

    steplog::Json doc = Export("P");
    const steplog::Json& results = doc["results"]["T1"]["Prime:S-18"];
    // Two results of the same minute are kept as two members with the same name. They have to be
    // read by position through Members(), since a lookup by name cannot tell them apart.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results.Members()[0].name, "05.03.19 14:09");
    EXPECT_EQ(results.Members()[1].name, "05.03.19 14:09");
    // The literal spells x2 \"v\" \\, so the copied conditions carry a backslash before each quote
    // and each backslash of the first result's x2 "v" \.
    EXPECT_EQ(results.Members()[1].value["conditions"].AsString(), "x2 \\\"v\\\" \\\\");
    EXPECT_EQ(results.Members()[1].value["mark"].AsString(), "Bad");
    EXPECT_TRUE(doc["charts"]["T1"]["XX:D-23"]["unlocked"].AsBool());
    EXPECT_EQ(doc["results"]["T1"]["XX:D-23"].size(), 1u);
}

TEST_F(ProfileCommandsTest, ResultAddFailuresWriteNothing) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    auto before = Files();
    const std::vector<std::string> good = {"--mix",   "Prime", "--track", "T1",
                                           "--chart", "S-18",  "--mark",  "Good"};
    // Builds a complete "result add" for P that differs from the good one in a single option, so a
    // failure can come only from that option. An option found in the good list gets the new value,
    // as with --mark None; one that is not there, such as --date or --speed, is appended at the
    // end.
    auto with = [&](std::string option, std::string value) {
        std::vector<std::string> args{"result", "add", "P"};
        bool replaced = false;
        for (size_t i = 0; i < good.size(); i += 2) {
            args.push_back(good[i]);
            // The comma expression notes the replacement and then yields the new value. Options
            // sit at even positions with their values right after them, which is why the loop
            // steps by two.
            args.push_back(good[i] == option ? (replaced = true, value) : good[i + 1]);
        }
        if (!replaced) {
            args.push_back(option);
            args.push_back(value);
        }
        return args;
    };
    const struct {
        std::vector<std::string> args;
        int code;
        const char* why;
    } failures[] = {
        {with("--mark", "None"), 2, "None is not a mark one can save"},
        {with("--mark", "great"), 2, "unknown mark"},
        {with("--mix", "Prime3000"), 2, "unknown mix"},
        {with("--track", "T9"), 1, "unknown track"},
        {with("--chart", "S-19"), 1, "no such chart in the mix"},
        {with("--date", "2019-03-05"), 2, "bad date"},
        {with("--speed", "2"), 2, "unknown option"},
        {{"result", "add", "Nobody", "--mix", "Prime", "--track", "T1", "--chart", "S-18", "--mark", "Good"},
         1,
         "no such profile"},
        {{"result", "add", "../P", "--mix", "Prime", "--track", "T1", "--chart", "S-18", "--mark", "Good"},
         1,
         "name breaks the rule"},
        {{"result", "add", "P", "--mix", "Prime", "--track", "T1", "--chart", "S-18"}, 2, "mark missing"},
        {{"result", "add", "P", "--mix"}, 2, "option without value"},
    };
    for (const auto& f : failures) {
        CliRun run = Cli(f.args);
        EXPECT_EQ(run.code, f.code) << f.why << ": " << run.err;
        EXPECT_FALSE(run.err.empty()) << f.why;
        // A saved result would add P.190305-140700.patch.json.zip, so an unchanged set of names
        // shows that nothing was stored for P.
        EXPECT_EQ(Files(), before) << f.why;
    }
}

TEST_F(ProfileCommandsTest, DamagedProfilesAreReportedAndNeverOverwritten) {
    fs::create_directories(dir / "Profiles");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the first command runs.
    std::ofstream(dir / "Profiles" / "P.190301-100000.json.zip") << "{\"version\": 2}";  // not gzip
    auto before = Files();
    CliRun exported = Cli({"profile", "export", "P"});
    EXPECT_EQ(exported.code, 1);
    EXPECT_NE(exported.err.find("cannot be read"), std::string::npos);
    // Adding has to fail as well: a patch written beside an unreadable full file would change the
    // set of names compared below.
    CliRun added =
        Cli({"result", "add", "P", "--mix", "Prime", "--track", "T1", "--chart", "S-18", "--mark", "Good"});
    EXPECT_EQ(added.code, 1);
    EXPECT_EQ(Files(), before);
    // A profile that does not exist gives the same exit code as one that cannot be read.
    EXPECT_EQ(Cli({"profile", "export", "Q"}).code, 1);
}

TEST_F(ProfileCommandsTest, ExportMergesThePatchWithoutWriting) {
    // No create command runs in this test, so the folder has to be made before the two files can
    // be written by hand.
    fs::create_directories(dir / "Profiles");
    ASSERT_TRUE(
        GZip::Compress(dir / "Profiles" / "P.190301-100000.json.zip",
                       R"({"version": 2, "sharedCharts": {"T1": {"Prime:S-18": {"priority": "P2"}}}})"));
    ASSERT_TRUE(
        GZip::Compress(dir / "Profiles" / "P.190301-100000.patch.json.zip",
                       R"({"version": 2, "sharedCharts": {"T1": {"Prime:S-18": {"notes": "from patch"}}}})"));
    // Taken after both files are in place, so the last check sees only what the export itself
    // would add or remove.
    auto before = Files();
    steplog::Json doc = Export("P");
    // The patch's entry replaces the one in the full file and is not joined with it field by
    // field: priority P2 is gone and only the notes remain.
    EXPECT_EQ(steplog::WriteJson(doc["sharedCharts"], steplog::JsonStyle::Compact),
              R"({"T1":{"Prime:S-18":{"notes":"from patch"}}})");
    EXPECT_EQ(Files(), before);
}

// A damaged newest generation: every command refuses the profile and names the intact generation
// to restore; restore-generation copies it forward as a new generation (the damaged one stays),
// and the profile then loads with its results. Bad names and stamps change nothing.
TEST_F(ProfileCommandsTest, RestoreGenerationCopiesTheIntactOneForward) {
    const std::vector<std::string> add = {"result", "add",     "P",    "--mix",  "Prime", "--track",
                                          "T1",     "--chart", "S-18", "--mark", "Good"};
    // Takes two times: date is the one stored with the result, now is the clock of the run.
    auto addAt = [&](const char* date, const char* now) {
        std::vector<std::string> args = add;
        args.insert(args.end(), {"--date", date});
        return Cli(args, now);
    };
    ASSERT_EQ(Cli({"profile", "create", "P"}, "05.03.19 14:07").code, 0);
    ASSERT_EQ(addAt("05.03.19 14:09", "05.03.19 14:10").code, 0);
    // A second generation: the first copied forward as a full file, then a patch beside it.
    ASSERT_EQ(Cli({"profile", "restore-generation", "P", "190305-140700"}, "06.03.19 10:00").code, 0);
    ASSERT_EQ(addAt("06.03.19 09:55", "06.03.19 10:01").code, 0);
    ASSERT_EQ(Files(), (std::set<std::string>{"P.190305-140700.json.zip", "P.190305-140700.patch.json.zip",
                                              "P.190306-100000.json.zip", "P.190306-100000.patch.json.zip"}));
    auto resultCount = [&]() {
        steplog::Json doc = Export("P");
        return doc["results"]["T1"]["Prime:S-18"].size();
    };
    // One result was copied forward in the second generation's full file and the other is in the
    // patch beside it, so 2 shows that both files are read.
    ASSERT_EQ(resultCount(), 2u);

    const fs::path damaged = dir / "Profiles" / "P.190306-100000.json.zip";
    auto bytes = steplog::ReadFile(damaged);
    ASSERT_TRUE(bytes);
    // Half of the compressed bytes leaves a gzip stream without its end. The patch of the same
    // generation stays intact, so the refusals below come from the full file alone.
    std::string truncated = bytes->substr(0, bytes->size() / 2);
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << truncated;
    const auto damagedFiles = Files();

    // One command that reads and one that writes; both must refuse instead of quietly falling back
    // to the older generation.
    for (auto args : {std::vector<std::string>{"profile", "export", "P"}, add}) {
        CliRun refused = Cli(args, "06.03.19 11:00");
        EXPECT_EQ(refused.code, 1) << args[0];
        EXPECT_EQ(Lines(refused.err), 1u) << refused.err;
        EXPECT_NE(refused.err.find("generation 190306-100000 cannot be read"), std::string::npos)
            << refused.err;
        // The advice is a complete command with the quoted name and the stamp of the older, intact
        // generation, so it can be run as printed.
        EXPECT_NE(refused.err.find("steplog-cli profile restore-generation \"P\" 190305-140700"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(Files(), damagedFiles) << args[0];
    }

    // The rows separate a malformed stamp, code 2, from a well-formed one that cannot be used,
    // code 1. 190230-140700 has the right shape but names 30 February, so it counts as malformed.
    // The name p does not find P here, although create treats names that differ only in case as
    // taken. The damaged generation cannot serve as a source either.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } failures[] = {
        {{"profile", "restore-generation", "Nobody", "190305-140700"}, 1, "no profile named \"Nobody\""},
        {{"profile", "restore-generation", "p", "190305-140700"}, 1, "no profile named \"p\""},
        {{"profile", "restore-generation", "P", "190101-000000"}, 1, "has no generation 190101-000000"},
        {{"profile", "restore-generation", "P", "190306-100000"},
         1,
         "generation 190306-100000 cannot be read"},
        {{"profile", "restore-generation", "P", "../x"}, 2, "is not a generation stamp"},
        {{"profile", "restore-generation", "P", "190305-140700/../../x"}, 2, "is not a generation stamp"},
        {{"profile", "restore-generation", "P", "190230-140700"}, 2, "is not a generation stamp"},
        {{"profile", "restore-generation", "P", ""}, 2, "is not a generation stamp"},
        {{"profile", "restore-generation", "../P", "190305-140700"}, 1, ""},
        {{"profile", "restore-generation", "P"}, 2, ""},
        {{"profile", "restore-generation", "P", "190305-140700", "x"}, 2, ""},
    };
    for (const auto& f : failures) {
        CliRun run = Cli(f.args, "07.03.19 09:00");
        // The row with no stamp has only three arguments, so the size is tested before f.args[3]
        // is read.
        std::string what = f.args.size() > 3 ? f.args[2] + " " + f.args[3] : "usage";
        EXPECT_EQ(run.code, f.code) << what << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << what;
        EXPECT_NE(run.err.find(f.message), std::string::npos) << what << ": " << run.err;
        EXPECT_EQ(Files(), damagedFiles) << what;
    }
    // Seen from the Profiles folder, ../x would be this path in the data folder.
    EXPECT_FALSE(fs::exists(dir / "x"));

    CliRun restored = Cli({"profile", "restore-generation", "P", "190305-140700"}, "07.03.19 09:00");
    EXPECT_EQ(restored.code, 0) << restored.err;
    EXPECT_EQ(restored.out, "P\t190307-090000\n");
    // The expected set is the damaged state plus one new full file: the damaged generation keeps
    // both of its files, and the restored one starts without a patch.
    auto withRestored = damagedFiles;
    withRestored.insert("P.190307-090000.json.zip");
    EXPECT_EQ(Files(), withRestored);
    // The restored generation holds what generation 190305-140700 held: its full file and patch.
    EXPECT_EQ(resultCount(), 1u);
    // The restored generation accepts new results again. It came back with one, since the second
    // was in the damaged generation's patch, and this one brings the count to 2.
    EXPECT_EQ(addAt("07.03.19 09:05", "07.03.19 09:10").code, 0);
    EXPECT_EQ(resultCount(), 2u);
}

// A data folder that is not as Steplog keeps it: each command says why, with exit 1, and writes
// nothing anywhere.
TEST_F(ProfileCommandsTest, FoldersOfTheDataFolderThatAreNoFoldersAreRefused) {
    // The suffix is added to the string and not as a path element, so the folder lies beside the
    // data folder. The links below point to it, and a command that followed one would leave
    // something there.
    fs::path outside = dir.string() + "-outside";
    fs::create_directories(outside);
    const std::vector<std::string> add = {"result", "add",     "P",    "--mix",  "Prime", "--track",
                                          "T1",     "--chart", "S-18", "--mark", "Good"};
    const struct {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {"Profiles a file",
         [&] { std::ofstream(dir / "Profiles") << "x"; },
         {"profile", "list"},
         "is not a folder"},
        {"Profiles a file",
         [&] { std::ofstream(dir / "Profiles") << "x"; },
         {"profile", "create", "P"},
         "is not a folder"},
        {"Profiles a link",
         [&] { fs::create_directory_symlink(outside, dir / "Profiles"); },
         {"profile", "create", "P"},
         "is a symbolic link"},
        {"Imports a link",
         [&] {
             // The profile must exist before the link is made, because the loop has just removed
             // Profiles and the add would otherwise fail for want of P. An ASSERT inside a lambda
             // leaves only the lambda, so the loop goes on even when it fails.
             ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
             fs::create_directory_symlink(outside, dir / "Imports");
         },
         add, "is a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row made, whether file, folder or link. remove_all on a link
        // removes the link and not its target, and a missing path is no error.
        fs::remove_all(dir / "Profiles");
        fs::remove_all(dir / "Imports");
        c.make();
        CliRun run = Cli(c.args);
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        // Checked in every round, so a write through a link is reported under the row that caused
        // it.
        EXPECT_TRUE(fs::is_empty(outside));
    }
    // The folder is not inside the data folder, so the test removes it itself.
    fs::remove_all(outside);
}

TEST_F(ProfileCommandsTest, AStrayCopyIsNoProfileAndALinkedLockIsNotFollowed) {
    ASSERT_EQ(Cli({"profile", "create", "P1"}).code, 0);
    // The copy has valid content and the right ending but no generation stamp in its name, so the
    // name alone keeps it out of the list.
    fs::copy_file(dir / "Profiles" / "P1.190305-140700.json.zip", dir / "Profiles" / "P1 (copy).json.zip");
    CliRun list = Cli({"profile", "list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out.substr(0, 3), "P1\t");
    EXPECT_EQ(Lines(list.out), 1u) << list.out;

    // A lock planted as a link to a file elsewhere: the writer refuses, and makes nothing there.
    fs::path target = dir / "elsewhere.txt";
    // Clears the name for the link, since create_symlink fails on an existing path. Removing a
    // file that is not there is no error.
    fs::remove(dir / "Profiles" / "P1.lock");
    // The target does not exist, so opening the lock through the link with creation allowed would
    // make it; the last check looks for exactly that.
    fs::create_symlink(target, dir / "Profiles" / "P1.lock");
    CliRun add =
        Cli({"result", "add", "P1", "--mix", "Prime", "--track", "T1", "--chart", "S-18", "--mark", "Good"});
    EXPECT_EQ(add.code, 1);
    EXPECT_NE(add.err.find("symbolic link"), std::string::npos) << add.err;
    EXPECT_EQ(Lines(add.err), 1u) << add.err;
    EXPECT_FALSE(fs::exists(target));
}

// A read-only data folder (a read-only mount) and a full disk (a small tmpfs): reading commands
// work, writing ones say why they wrote nothing. Needs a private mount namespace; skipped
// where one cannot be made.
TEST_F(ProfileCommandsTest, ReadOnlyFoldersAndFullDisksSayWhy) {
    // The probe fails both when unshare is not installed and when the user may not make a
    // namespace; either way the test is skipped.
    if (std::system("unshare -m true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mount namespace here";
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    fs::path mount = dir.string() + "-mount";
    fs::create_directories(mount);
    // Runs the setup and the command in one shell inside a new mount namespace, so the mounts end
    // with that shell and need no unmounting. The script is quoted once more as a whole because it
    // is a single argument of sh -c. The redirections belong to the outer shell and write to the
    // data folder by its normal path. If the setup fails, && skips the command and the code is
    // that of the setup.
    auto inNamespace = [&](const std::string& setup, const std::string& args) {
        std::string script = setup + " && " + Quote(STEPLOG_CLI_PATH) + " --data-dir " +
                             Quote(mount.string()) + " --now '05.03.19 15:00' " + args;
        std::string command = "unshare -m sh -c " + Quote(script) + " >" + Quote((dir / "out.txt").string()) +
                              " 2>" + Quote((dir / "err.txt").string());
        CliRun run;
        int status = std::system(command.c_str());
        // An exit status exists only after a normal end; a shell killed by a signal gives -1,
        // which matches no expected code.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = steplog::ReadFile(dir / "out.txt").value_or("");
        run.err = steplog::ReadFile(dir / "err.txt").value_or("");
        return run;
    };
    // The bind shows the data folder at the mount point, and the remount makes only that view
    // read-only. The folder itself stays writable, which out.txt and err.txt need.
    std::string readOnly = "mount --bind " + Quote(dir.string()) + " " + Quote(mount.string()) +
                           " && mount -o remount,bind,ro " + Quote(mount.string());
    CliRun list = inNamespace(readOnly, "profile list");
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out.substr(0, 2), "P\t");
    EXPECT_EQ(inNamespace(readOnly, "profile export P").code, 0);
    CliRun add = inNamespace(readOnly, "result add P --mix Prime --track T1 --chart S-18 --mark Good");
    EXPECT_EQ(add.code, 1);
    EXPECT_NE(add.err.find("read-only"), std::string::npos) << add.err;

    // Copies the profiles and the track list to a 128 KB file system, then fills the rest with
    // zeros. dd stops with an error once the space runs out, so the closing true keeps the &&
    // chain going to the command. The copy has to come before the filling, or it would find no
    // room.
    std::string full = "mount -t tmpfs -o size=128k tmpfs " + Quote(mount.string()) + " && cp -r " +
                       Quote((dir / "Profiles").string()) + " " + Quote((dir / "Tracklist.json").string()) +
                       " " + Quote(mount.string()) +
                       " && (dd if=/dev/zero of=" + Quote((mount / "fill").string()) +
                       " bs=4k 2>/dev/null; true)";
    // The notes travel inside one shell argument, which Linux limits to 128 KiB with 4 KiB pages;
    // 60000 characters stay below that.
    CliRun noSpace =
        inNamespace(full, "result add P --mix Prime --track T1 --chart S-18 --mark Good --notes " +
                              std::string(60000, 'n'));
    EXPECT_EQ(noSpace.code, 1);
    EXPECT_NE(noSpace.err.find("cannot save profile \"P\": No space left on device"), std::string::npos)
        << noSpace.err;
    // The mounts existed only inside the namespaces, so here this is the bare mount point and not
    // a view of the data folder. It lies beside that folder and is removed separately.
    fs::remove_all(mount);
}

// A killed import leaves the temporary of its record; the next import of that profile removes it
// (and another profile's stays, its import may be running).
TEST_F(ProfileCommandsTest, TheNextImportRemovesWhatAKilledOneLeft) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    fs::create_directories(dir / "Imports");
    // A temporary is named after the record it would have replaced, with .tmp and 16 hexadecimal
    // digits added. The profile name in front is what tells this file from the one of Q.
    const fs::path leftover = dir / "Imports" / "P.last-import.json.tmp0123456789abcdef";
    const fs::path others = dir / "Imports" / "Q.last-import.json.tmp0123456789abcdef";
    std::ofstream(leftover) << "partial";
    std::ofstream(others) << "partial";
    // The first row names the columns. Dates in the table are written year first, unlike the
    // 05.03.19 14:09 form of the --date option.
    std::ofstream(dir / "rows.csv") << "date,mix,track,chart,mark\n2019-03-05 14:00,Prime,T1,S-18,Good\n";
    CliRun import = Cli({"results", "import", "P", (dir / "rows.csv").string()});
    // The import has to succeed, so the cleanup is seen as part of a normal run and the leftover
    // does not block it.
    EXPECT_EQ(import.code, 0) << import.err;
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(others));
}
