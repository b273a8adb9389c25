#pragma once
// Thumbnails of photos, decoded off the main thread. JPEGs are decoded at a reduced scale by
// libjpeg itself (1/2, 1/4 or 1/8: a 12-megapixel photo costs a fraction of a full decode) and
// then averaged down to fit the thumbnail box; PNGs are decoded whole and averaged down. Each
// thumbnail also carries the photo's date (EXIF first, read from the bytes already in memory).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/devices/picker/PhotoDate.h"

namespace steplog {

struct Thumbnail {
    bool ok = false;
    int width = 0;  // fits in the box asked for, the photo's aspect kept
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, row 0 at the top
    int sourceWidth = 0;
    int sourceHeight = 0;
    std::optional<PhotoDate> date;
};

// One thumbnail, on the calling thread; ok is false when the file cannot be read or decoded.
Thumbnail DecodeThumbnail(const std::filesystem::path& path, int maxSize);

// A pool of decoding threads fed by the browser: it asks for what is on screen (the first of the
// list first), takes what is finished each frame, and replaces its wishes when the view moves, so
// pictures scrolled past are never decoded for nothing.
class ThumbnailLoader {
public:
    using Key = uint64_t;

    // threads 0: one less than the processor's cores, at least 2 and at most 4.
    explicit ThumbnailLoader(int maxSize = 160, int threads = 0);
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // Replaces the waiting requests by these, in order; those already being decoded finish.
    void Request(std::vector<std::pair<Key, std::filesystem::path>> wanted);
    // Thumbnails finished since the last call.
    std::vector<std::pair<Key, Thumbnail>> TakeFinished();
    // Requests waiting or being decoded.
    size_t Outstanding() const;
    // Blocks until nothing is outstanding (tests, benchmarks).
    void WaitIdle() const;
    int MaxSize() const { return maxSize_; }

private:
    void Work();

    int maxSize_;
    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable idle_;
    std::deque<std::pair<Key, std::filesystem::path>> queue_;
    std::vector<std::pair<Key, Thumbnail>> finished_;
    int busy_ = 0;
    bool quit_ = false;
};

}  // namespace steplog
