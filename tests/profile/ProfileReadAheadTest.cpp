/*
 * Checks that a profile file read ahead of its load is handed out only if it is the file asked for
 * and has not changed since. Each test writes gzip files of chosen ages into its own folder, calls
 * StartProfileReadAhead and then asks TakeProfileReadAhead for one path. A request uses up the
 * pending read even when the path does not match, so every expected hit needs its own start. That
 * pending read outlives the fixture object, which is why TearDown clears it.
 */
#include "profile/ProfileReadAhead.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "profile/GZip.h"

namespace steplog {
namespace {
namespace fs = std::filesystem;

class ProfileReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("steplog-read-ahead-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        TakeProfileReadAhead({});  // nothing left for the next test
        fs::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of its statement. Only then is the time set
    // back, as a later flush would overwrite it.
    fs::path Write(const std::string& name, const std::string& text, int minutesAgo) {
        fs::path file = dir / name;
        std::ofstream(file, std::ios::binary) << GZip::CompressToBytes(text);
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
        return file;
    }
    fs::path dir;
};

TEST_F(ProfileReadAheadTest, ReadsTheNewestFullFileOfTheProfileWrittenLast) {
    Write("Old.260101-100000.json.zip", R"({"old": 1})", 60);
    Write("New.260101-090000.json.zip", R"({"older generation": 1})", 30);
    fs::path newest = Write("New.260102-090000.json.zip", R"({"new": 1})", 20);
    Write("New.260102-090000.patch.json.zip", R"({"patch": 1})", 10);  // the newest generation's patch
    Write("notes.zip", "not a profile", 0);
    // The patch, 10 minutes old, makes "New" the profile written last. Of its two full files, the
    // one from 260102 is expected, and notes.zip is passed over although it is newer than all of
    // them.
    StartProfileReadAhead(dir);
    std::unique_ptr<ProfileFileText> read = TakeProfileReadAhead(newest);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, R"({"new": 1})");
    EXPECT_EQ(GZip::DecompressFromBytes(read->bytes).text, read->text);
    ASSERT_TRUE(read->parsed);
    EXPECT_EQ(read->tape.Root().Find("new").AsInt(), 1);
    EXPECT_FALSE(TakeProfileReadAhead(newest)) << "handed out once";
}

TEST_F(ProfileReadAheadTest, AnotherOrAChangedFileIsReadAsUsual) {
    fs::path file = Write("P.260102-090000.json.zip", R"({"a": 1})", 5);
    StartProfileReadAhead(dir);
    EXPECT_FALSE(TakeProfileReadAhead(dir / "Q.260102-090000.json.zip")) << "another file";
    EXPECT_FALSE(TakeProfileReadAhead(file)) << "released by the first request";

    // Written again after it was read (another program saved): the load must not see the old text.
    StartProfileReadAhead(dir);
    // Without this wait the read could happen after the rewrite and pick up the new text, leaving
    // no stale copy to refuse.
    WaitForProfileReadAhead();
    Write("P.260102-090000.json.zip", R"({"a": 2, "written": "again"})", 0);
    EXPECT_FALSE(TakeProfileReadAhead(file)) << "changed since it was read";
}

TEST_F(ProfileReadAheadTest, NothingToReadGivesNothing) {
    StartProfileReadAhead(dir);
    EXPECT_FALSE(TakeProfileReadAhead(dir / "P.260102-090000.json.zip"));
    StartProfileReadAhead(dir / "missing");
    EXPECT_FALSE(TakeProfileReadAhead(dir / "missing" / "P.260102-090000.json.zip"));
}

}  // namespace
}  // namespace steplog
