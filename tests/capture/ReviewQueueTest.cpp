#include "capture/panels/ReviewQueue.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "CaptureTestSupport.h"

namespace steplog {
namespace {

using namespace steplog::testing;
namespace fs = std::filesystem;

fs::path WholeScreen(const std::string& n) {
    return fs::path(STEPLOG_TEST_DATA_DIR) / "capture" / ("whole-screen-" + n + ".jpg");
}

class ReviewQueueTest : public ::testing::Test {
protected:
    Scratch dir;
    fs::path file() { return ReviewQueue::FileFor(dir.path() / "Profiles", "Player"); }
    // Three whole-screen photos taken in the evening, copied in another order than taken.
    std::vector<fs::path> Session() {
        CopyWithExifDate(WholeScreen("00002"), dir.path() / "c.jpg", "2026:12:20 19:05:00");
        CopyWithExifDate(WholeScreen("00000"), dir.path() / "a.jpg", "2026:12:20 18:42:07");
        CopyWithExifDate(WholeScreen("00001"), dir.path() / "b.jpg", "2026:12:20 18:50:30");
        return {dir.path() / "c.jpg", dir.path() / "a.jpg", dir.path() / "b.jpg"};
    }
};

TEST_F(ReviewQueueTest, ReadsPhotosInTheBackgroundInTheOrderTheyWereTaken) {
    ReviewQueue queue(file(), 2);
    queue.Add(Session());
    queue.Add({dir.path() / "a.jpg"});  // already queued
    ASSERT_EQ(queue.Entries().size(), 3u);
    queue.WaitUntilRead();
    EXPECT_TRUE(queue.Poll());
    EXPECT_EQ(queue.StillReading(), 0);
    const auto& e = queue.Entries();
    EXPECT_EQ(fs::path(e[0].path).filename(), "a.jpg");
    EXPECT_EQ(fs::path(e[1].path).filename(), "b.jpg");
    EXPECT_EQ(fs::path(e[2].path).filename(), "c.jpg");
    EXPECT_EQ(e[0].taken, (DateTime{2026, 12, 20, 18, 42, 7}));
    EXPECT_EQ(e[0].state, QueuedPhoto::State::Read);
    EXPECT_EQ(e[0].values.score(), 2669011);
    EXPECT_EQ(e[1].values.perfects(), 612);
    EXPECT_EQ(e[2].values.score(), 373197);
    EXPECT_TRUE(e[2].columnFound);
}

// A photo without EXIF, copied with its file time kept, stands by that time, not by when it
// was copied or queued.
TEST_F(ReviewQueueTest, APhotoWithoutExifIsDatedByItsFileTime) {
    std::vector<fs::path> photos = Session();
    const fs::path plain = dir.path() / "plain.jpg";
    fs::copy_file(WholeScreen("00001"), plain);
    const DateTime shot{2026, 12, 20, 18, 55, 0};
    std::tm local{};
    local.tm_year = 2026 - 1900, local.tm_mon = 11, local.tm_mday = 20, local.tm_hour = 18, local.tm_min = 55,
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    ASSERT_EQ(DateTime::FromUnixLocal(seconds), shot);
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, plain.c_str(), times, 0), 0);
    photos.push_back(plain);
    ReviewQueue queue(file(), 2);
    queue.Add(photos);
    queue.WaitUntilRead();
    queue.Poll();
    const auto& e = queue.Entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(fs::path(e[2].path).filename(), "plain.jpg");  // between 18:50 and 19:05
    EXPECT_EQ(e[2].taken, shot);
}

// The queue survives a restart; entries leave it one by one; a photo that cannot be read stays,
// marked, for the player to skip.
TEST_F(ReviewQueueTest, SurvivesARestartAndShrinksEntryByEntry) {
    std::ofstream(dir.path() / "broken.jpg") << "not a picture";
    {
        ReviewQueue queue(file(), 1);
        queue.Add(Session());
        queue.Add({dir.path() / "broken.jpg"});
        queue.WaitUntilRead();
        queue.Poll();
        ASSERT_EQ(queue.Entries().size(), 4u);
        queue.Remove((dir.path() / "b.jpg").string());
    }
    EXPECT_TRUE(fs::exists(file()));
    ReviewQueue again(file(), 1);
    ASSERT_EQ(again.Entries().size(), 3u);
    const QueuedPhoto* a = again.Find((dir.path() / "a.jpg").string());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->state, QueuedPhoto::State::Read);
    EXPECT_EQ(a->values.score(), 2669011);
    EXPECT_EQ(a->taken, (DateTime{2026, 12, 20, 18, 42, 0}));  // kept to the minute
    const QueuedPhoto* broken = again.Find((dir.path() / "broken.jpg").string());
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->state, QueuedPhoto::State::Unreadable);
    for (const std::string name : {"a.jpg", "c.jpg", "broken.jpg"})
        again.Remove((dir.path() / name).string());
    EXPECT_TRUE(again.Entries().empty());
    again.Flush();
    EXPECT_FALSE(fs::exists(file()));  // nothing left to keep
}

// A photo still being read when the app closed is read again at the next start.
TEST_F(ReviewQueueTest, PhotosNotYetReadAreReadAgainAfterARestart) {
    Session();
    fs::create_directories(file().parent_path());
    std::ofstream(file()) << R"({"photos":[{"path":")" << (dir.path() / "a.jpg").string()
                          << R"(","taken":"20.12.26 18:42","state":"reading"}]})";
    ReviewQueue queue(file(), 1);
    ASSERT_EQ(queue.Entries().size(), 1u);
    queue.WaitUntilRead();
    queue.Poll();
    EXPECT_EQ(queue.Entries()[0].state, QueuedPhoto::State::Read);
    EXPECT_EQ(queue.Entries()[0].values.score(), 2669011);
}

}  // namespace
}  // namespace steplog
