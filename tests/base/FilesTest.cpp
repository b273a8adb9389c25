#include "platform/base/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace steplog {
namespace {
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        // It is only named here: the first write creates it.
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
    // At mode 0500 no file can be created or renamed in the folder, so the replacement fails and
    // keep.txt stays whole. The mode is restored right after, or TearDown could not delete the
    // file.
    EXPECT_FALSE(WriteFileAtomic(target, "bad"));
    ::chmod(dir_.c_str(), 0700);
    EXPECT_EQ(*ReadFile(target), "good");
}

// The hook a browser's storage flushes through: the path of every file written or removed (not
// the temporary it was written to), and nothing for a write that failed or a removal of a missing
// file.
TEST_F(FilesTest, ChangesHookSeesWritesAndRemovalsOnly) {
    std::vector<fs::path> changes;
    SetFilesChangedHook([&changes](const fs::path& p) { changes.push_back(p); });
    ASSERT_TRUE(WriteFileAtomic(dir_ / "a", "1"));
    ASSERT_TRUE(WriteFileAtomic(dir_ / "a", "2"));
    EXPECT_EQ(changes, (std::vector<fs::path>{dir_ / "a", dir_ / "a"}));
    EXPECT_FALSE(WriteFileAtomic(dir_ / "a" / "under-a-file", "3"));  // "a" is no folder
    EXPECT_FALSE(RemoveFile(dir_ / "missing"));
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_TRUE(RemoveFile(dir_ / "a"));
    NoteFileChanged(dir_ / "c");
    EXPECT_EQ(changes, (std::vector<fs::path>{dir_ / "a", dir_ / "a", dir_ / "a", dir_ / "c"}));
    SetFilesChangedHook({});
    ASSERT_TRUE(WriteFileAtomic(dir_ / "b", "4"));
    EXPECT_EQ(changes.size(), 4u);
}

// A prepared file appears only when published, whole, under a name that was free; one that is
// never published leaves nothing behind, and a taken name keeps what it held.
TEST_F(FilesTest, APreparedFileAppearsOnlyWhenPublished) {
    ASSERT_TRUE(EnsureDirectory(dir_));
    auto bytes = std::make_shared<const std::string>(std::string(300000, 'x') + "end");
    { PreparedFile dropped(dir_, bytes); }
    EXPECT_TRUE(ListFiles(dir_).empty());

    ASSERT_TRUE(WriteFileAtomic(dir_ / "taken", "old"));
    PreparedFile onTaken(dir_, bytes);
    EXPECT_FALSE(onTaken.Publish(dir_ / "taken"));
    EXPECT_EQ(*ReadFile(dir_ / "taken"), "old");

    std::vector<fs::path> changes;
    SetFilesChangedHook([&changes](const fs::path& p) { changes.push_back(p); });
    PreparedFile prepared(dir_, bytes);
    bool published = prepared.Publish(dir_ / "new");
    SetFilesChangedHook({});
    if (!published) GTEST_SKIP() << "this file system has no unnamed files";
    EXPECT_EQ(*ReadFile(dir_ / "new"), *bytes);
    EXPECT_EQ(changes, std::vector<fs::path>{dir_ / "new"});
    EXPECT_EQ(ListFiles(dir_).size(), 2u);
}

TEST_F(FilesTest, ReadingMissingOrOversizedFilesFails) {
    EXPECT_FALSE(ReadFile(dir_ / "missing"));
    ASSERT_TRUE(WriteFileAtomic(dir_ / "big", std::string(100, 'x')));
    // The limit is inclusive: 100 bytes fail at 99 and pass at 100.
    EXPECT_FALSE(ReadFile(dir_ / "big", 99));
    EXPECT_TRUE(ReadFile(dir_ / "big", 100));
    EXPECT_TRUE(ListFiles(dir_ / "nothing-here").empty());
}

TEST_F(FilesTest, ResourcesAreFoundFromTheBinarysOwnLocation) {
    // Tracklist.json is what marks a folder as resources. The lambda returns nothing because a
    // failed ASSERT_TRUE leaves it with a plain return.
    auto catalogue = [&](const fs::path& folder) {
        ASSERT_TRUE(WriteFileAtomic(folder / "Tracklist.json", "{}"));
    };
    // Installed: PREFIX/bin/steplog reads PREFIX/share/steplog.
    catalogue(dir_ / "usr" / "share" / "steplog");
    EXPECT_EQ(ResourcesBeside(dir_ / "usr" / "bin" / "steplog"), dir_ / "usr" / "share" / "steplog");
    // A build: the "resources" folder of the binary's folder or the nearest one above it.
    catalogue(dir_ / "build" / "resources");
    // The search climbs from gui through apps to build before it finds the folder.
    EXPECT_EQ(ResourcesBeside(dir_ / "build" / "apps" / "gui" / "steplog"), dir_ / "build" / "resources");
    EXPECT_EQ(ResourcesBeside(dir_ / "build" / "steplog-cli"), dir_ / "build" / "resources");
    // A build folder named bin without an installed share/steplog beside it still finds its own.
    catalogue(dir_ / "out" / "resources");
    EXPECT_EQ(ResourcesBeside(dir_ / "out" / "bin" / "steplog"), dir_ / "out" / "resources");
    // A folder without the catalogue does not count.
    fs::create_directories(dir_ / "empty" / "share" / "steplog");
    fs::create_directories(dir_ / "empty" / "resources");
    EXPECT_EQ(ResourcesBeside(dir_ / "empty" / "bin" / "steplog"), std::nullopt);
}

TEST(Folders, ResourcesOverrideComesFirst) {
    SetResourcesDirectory(fs::path("/tmp/own-resources"));
    EXPECT_EQ(ResourcesDirectory(), fs::path("/tmp/own-resources"));
    SetResourcesDirectory(std::nullopt);
    // This test program sits in the build, so it finds the build's resources whatever the environment.
    const char* env = std::getenv("STEPLOG_RESOURCES");
    // Copied because setenv may invalidate the text getenv returned; env itself then only tells
    // whether the variable was set.
    std::string previous = env ? env : "";
    ASSERT_EQ(::setenv("STEPLOG_RESOURCES", "/nowhere", 1), 0);
    EXPECT_EQ(ResourcesDirectory(), fs::path(STEPLOG_RESOURCES_DIR));
    if (env)
        ::setenv("STEPLOG_RESOURCES", previous.c_str(), 1);
    else
        ::unsetenv("STEPLOG_RESOURCES");
}

TEST(Folders, DataDirectoryOverride) {
    SetDataDirectory(fs::path("/tmp/x"));
    EXPECT_EQ(DataDirectory(), fs::path("/tmp/x"));
    SetDataDirectory(std::nullopt);
    EXPECT_FALSE(DataDirectory().empty());
}

}  // namespace
}  // namespace steplog
