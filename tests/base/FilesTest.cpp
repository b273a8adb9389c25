#include "platform/base/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace steplog {
namespace {
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("steplog-files-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(FilesTest, AtomicReplaceLeavesNoTemporaryFiles) {
    fs::path target = dir_ / "sub" / "a.json.zip";
    ASSERT_TRUE(WriteFileAtomic(target, "first"));
    ASSERT_TRUE(WriteFileAtomic(target, "second"));
    EXPECT_EQ(*ReadFile(target), "second");
    auto files = ListFiles(dir_ / "sub");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "a.json.zip");
    EXPECT_EQ(files[0].size, 6u);
}

TEST_F(FilesTest, FailedWriteKeepsTheOldContent) {
    fs::path target = dir_ / "keep.txt";
    ASSERT_TRUE(WriteFileAtomic(target, "good"));
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    ::chmod(dir_.c_str(), 0500);
    EXPECT_FALSE(WriteFileAtomic(target, "bad"));
    ::chmod(dir_.c_str(), 0700);
    EXPECT_EQ(*ReadFile(target), "good");
}

TEST_F(FilesTest, ReadingMissingOrOversizedFilesFails) {
    EXPECT_FALSE(ReadFile(dir_ / "missing"));
    ASSERT_TRUE(WriteFileAtomic(dir_ / "big", std::string(100, 'x')));
    EXPECT_FALSE(ReadFile(dir_ / "big", 99));
    EXPECT_TRUE(ReadFile(dir_ / "big", 100));
    EXPECT_TRUE(ListFiles(dir_ / "nothing-here").empty());
}

TEST(Folders, DataDirectoryOverride) {
    SetDataDirectory(fs::path("/tmp/x"));
    EXPECT_EQ(DataDirectory(), fs::path("/tmp/x"));
    SetDataDirectory(std::nullopt);
    EXPECT_FALSE(DataDirectory().empty());
}

}  // namespace
}  // namespace steplog
