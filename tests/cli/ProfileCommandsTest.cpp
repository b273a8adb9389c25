// steplog-cli's profile and result commands, run as a separate process on a temporary data folder.

#include "profile/GZip.h"
#include "tests/cli/CliTestSupport.h"

using steplog::GZip;
using steplog::testing::CliRun;

namespace {
class ProfileCommandsTest : public steplog::testing::CliTest {};
namespace fs = std::filesystem;
}  // namespace

TEST_F(ProfileCommandsTest, CreateAndList) {
    CliRun created = Cli({"profile", "create", "Player1"});
    EXPECT_EQ(created.code, 0) << created.err;
    EXPECT_EQ(created.out, "Player1\t190305-140700\n");
    EXPECT_EQ(Files(), (std::set<std::string>{"Player1.190305-140700.json.zip"}));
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
    for (const auto& f : failures) {
        CliRun run = Cli(f.args);
        EXPECT_EQ(run.code, f.code) << f.why;
        EXPECT_TRUE(run.out.empty()) << f.why;
        EXPECT_FALSE(run.err.empty()) << f.why;
        if (f.code == 1) {
            EXPECT_EQ(Lines(run.err), 1u) << f.why << ": " << run.err;
        }
    }
    EXPECT_EQ(Files().size(), 2u);
    EXPECT_FALSE(fs::exists(dir / "etc"));

    // The file times order the list; the newest first.
    fs::last_write_time(dir / "Profiles" / "Player1.190305-140700.json.zip",
                        fs::file_time_type::clock::now() + std::chrono::hours(1));
    CliRun list = Cli({"profile", "list"});
    EXPECT_EQ(list.code, 0);
    ASSERT_EQ(Lines(list.out), 2u);
    EXPECT_EQ(list.out.substr(0, list.out.find('\t')), "Player1");
    EXPECT_NE(list.out.find("\nSecond one\t"), std::string::npos);
}

TEST_F(ProfileCommandsTest, ResultAddAppendsAndSavesAPatch) {
    ASSERT_EQ(Cli({"profile", "create", "P"}).code, 0);
    CliRun first =
        Cli({"result", "add", "P", "--mix", "Prime", "--track", "T1", "--chart", "S-18", "--mark", "Good",
             "--values", "1000 50 0 0 1 2 47 A", "--conditions", "x2 \"v\" \\", "--notes", "fun"},
            "05.03.19 14:09");
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, "Added Good: Alpha S-18 (Prime) 05.03.19 14:09\n");
    EXPECT_EQ(Files(), (std::set<std::string>{"P.190305-140700.json.zip", "P.190305-140700.patch.json.zip"}));
    auto patch = GZip::Decompress(dir / "Profiles" / "P.190305-140700.patch.json.zip");
    ASSERT_TRUE(patch);
    auto patchDoc = steplog::ReadJson(*patch.text);
    ASSERT_TRUE(patchDoc);
    EXPECT_EQ(
        steplog::WriteJson((*patchDoc.value)["results"], steplog::JsonStyle::Compact),
        R"({"T1":{"Prime:S-18":{"05.03.19 14:09":{"conditions":"x2 \"v\" \\","notes":"fun","mark":"Good","values":"1000 50 0 0 1 2 47 A"}}}})");

    // Same minute, old track ID, conditions copied from the previous result, a locked chart of XX.
    CliRun second = Cli({"result", "add", "P", "--mix", "Prime", "--track", "OLD1", "--chart", "S-18",
                         "--mark", "Bad", "--date", "05.03.19 14:09"},
                        "05.03.19 14:20");
    EXPECT_EQ(second.code, 0) << second.err;
    CliRun locked =
        Cli({"result", "add", "P", "--mix", "XX", "--track", "T1", "--chart", "D-23", "--mark", "Avg"},
            "05.03.19 14:30");
    EXPECT_EQ(locked.code, 0) << locked.err;

    steplog::Json doc = Export("P");
    const steplog::Json& results = doc["results"]["T1"]["Prime:S-18"];
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results.Members()[0].name, "05.03.19 14:09");
    EXPECT_EQ(results.Members()[1].name, "05.03.19 14:09");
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
    auto with = [&](std::string option, std::string value) {
        std::vector<std::string> args{"result", "add", "P"};
        bool replaced = false;
        for (size_t i = 0; i < good.size(); i += 2) {
            args.push_back(good[i]);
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
        {with("--mark", "None"), 1, "None is not a mark one can save"},
        {with("--mark", "great"), 1, "unknown mark"},
        {with("--mix", "Prime3000"), 1, "unknown mix"},
        {with("--track", "T9"), 1, "unknown track"},
        {with("--chart", "S-19"), 1, "no such chart in the mix"},
        {with("--date", "2019-03-05"), 1, "bad date"},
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
        EXPECT_EQ(Files(), before) << f.why;
    }
}

TEST_F(ProfileCommandsTest, DamagedProfilesAreReportedAndNeverOverwritten) {
    fs::create_directories(dir / "Profiles");
    std::ofstream(dir / "Profiles" / "P.190301-100000.json.zip") << "{\"version\": 2}";  // not gzip
    auto before = Files();
    CliRun exported = Cli({"profile", "export", "P"});
    EXPECT_EQ(exported.code, 1);
    EXPECT_NE(exported.err.find("cannot be read"), std::string::npos);
    CliRun added =
        Cli({"result", "add", "P", "--mix", "Prime", "--track", "T1", "--chart", "S-18", "--mark", "Good"});
    EXPECT_EQ(added.code, 1);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Cli({"profile", "export", "Q"}).code, 1);
}

TEST_F(ProfileCommandsTest, ExportMergesThePatchWithoutWriting) {
    fs::create_directories(dir / "Profiles");
    ASSERT_TRUE(
        GZip::Compress(dir / "Profiles" / "P.190301-100000.json.zip",
                       R"({"version": 2, "sharedCharts": {"T1": {"Prime:S-18": {"priority": "P2"}}}})"));
    ASSERT_TRUE(
        GZip::Compress(dir / "Profiles" / "P.190301-100000.patch.json.zip",
                       R"({"version": 2, "sharedCharts": {"T1": {"Prime:S-18": {"notes": "from patch"}}}})"));
    auto before = Files();
    steplog::Json doc = Export("P");
    EXPECT_EQ(steplog::WriteJson(doc["sharedCharts"], steplog::JsonStyle::Compact),
              R"({"T1":{"Prime:S-18":{"notes":"from patch"}}})");
    EXPECT_EQ(Files(), before);
}
