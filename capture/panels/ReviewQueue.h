#pragma once
// A session's photos waiting to be logged. Each photo is read in the background (decoded, its
// column found and read as recognize --find reads it, dated by its EXIF capture time, else its
// file's time) by a few reader threads, each with its own recognizer; the main thread takes the
// readings in Poll. Entries stand in the order the photos were taken. The queue is kept in a file
// beside the profile's ("<profile>.queue.json"), written at every change, so it survives a
// restart (photos not yet read are read again); an entry leaves it when it is logged or skipped.
//
// The queue never stores a result itself: the app turns an entry into a new result of the chart
// the player picks, dated by the photo, and removes the entry once that result is stored.

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/pictures/Picture.h"
#include "profile/ResultValues.h"

namespace steplog {

struct QueuedPhoto {
    enum class State { Reading, Read, Unreadable };
    std::string path;
    DateTime taken;  // the photo's capture time (EXIF), else its file's
    State state = State::Reading;
    ResultValues values;                                      // when read
    std::array<bool, ResultValues::VALUES_COUNT> doubtful{};  // by ResultValues index
    bool columnFound = false;
};

class ReviewQueue {
public:
    // The queue kept in `file` (loaded at once); `readers` threads read photos (0: the cores', up to 4).
    explicit ReviewQueue(std::filesystem::path file, int readers = 0);
    ~ReviewQueue();
    ReviewQueue(const ReviewQueue&) = delete;
    ReviewQueue& operator=(const ReviewQueue&) = delete;

    // The queue file of a profile kept in `storageDir` under `profileName`.
    static std::filesystem::path FileFor(const std::filesystem::path& storageDir,
                                         const std::string& profileName);
    // The part of a queued photo kept with the result it becomes, as a gallery photo's is: around
    // the column found, else the whole photo; none when it cannot be read. It decodes the photo
    // and finds its column (tens of milliseconds on a phone's photo): never on the main thread.
    static std::shared_ptr<Picture> KeptPhoto(const std::filesystem::path& photo);

    // Adds photos (a photo already queued is not added twice) and starts reading them.
    void Add(const std::vector<std::filesystem::path>& photos);
    // Takes the readings finished since the last call (main thread); true when any arrived.
    bool Poll();
    // Waits until every photo has been read (tests, the command line).
    void WaitUntilRead();

    // In the order the photos were taken.
    const std::vector<QueuedPhoto>& Entries() const { return entries_; }
    const QueuedPhoto* Find(const std::string& path) const;
    int StillReading() const;
    // Removes the entry of that photo (logged or skipped).
    void Remove(const std::string& path);
    const std::filesystem::path& File() const { return file_; }
    // Waits until the queue file holds the last change (it is written by a thread of its own, so
    // that a slow disk never holds a frame).
    void Flush();

private:
    struct Finished {
        QueuedPhoto entry;
    };
    void Load();
    void Save();
    void SaverLoop();
    bool Write(const std::optional<std::string>& text) const;
    void Sort();
    void Start(const std::string& path);
    void ReaderLoop();

    std::filesystem::path file_;
    std::vector<QueuedPhoto> entries_;
    int readerCount_ = 1;
    std::vector<std::thread> readers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::string> jobs_;
    std::vector<QueuedPhoto> finished_;
    int busy_ = 0;
    bool stopping_ = false;
    // The queue file's writer: the newest text waiting (none: remove the file), and whether one waits.
    std::thread saver_;
    std::mutex saveMutex_;
    std::condition_variable saveWake_;
    std::condition_variable saved_;
    std::optional<std::string> saveText_;
    bool savePending_ = false;
    bool saving_ = false;
    bool saverStopping_ = false;
};

}  // namespace steplog
