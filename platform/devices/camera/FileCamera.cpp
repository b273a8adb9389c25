/*
 * Plays a video or a list of pictures as a camera feed, with one frame decoded ahead. Play starts
 * the first decode; each Update that is due joins the decoding thread, swaps the finished frame in
 * and starts the next decode. The decoder's own state (nextPicture_, decoded_, video_, rgba_) is
 * used without the mutex, so other code may touch it only while no decode runs, which is why
 * Update and Stop join first. The mutex covers just the handover of the prefetched frame and its
 * flags.
 */
#include <algorithm>
#include <system_error>

#include "platform/base/Log.h"
#include "platform/devices/camera/CameraBackends.h"
#include "platform/devices/camera/VideoFileModule.h"
#include "platform/pictures/PictureFiles.h"

namespace steplog {

namespace {

bool IsPictureName(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // std::tolower is undefined for negative values, which a plain char may hold for bytes from
    // 0x80 up; hence the unsigned char parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

// Pictures of a folder are kept once decoded while they take less than this in all.
constexpr size_t kCacheBytes = 512u << 20;

}  // namespace

FileCamera::FileCamera(std::filesystem::path source, CameraOptions options)
    : CameraDevice(options), source_(std::move(source)) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(source_, ec)) {
        description_ = "folder " + source_.string();
        // A folder that cannot be opened sets ec and yields no entries; pictures_ then stays empty
        // and Play reports it.
        for (const auto& entry : fs::directory_iterator(source_, ec))
            if (entry.is_regular_file(ec) && IsPictureName(entry.path())) pictures_.push_back(entry.path());
        // The iterator promises no order, while the play order has to repeat from run to run.
        std::sort(pictures_.begin(), pictures_.end());
    } else if (IsPictureName(source_)) {
        description_ = "picture " + source_.string();
        pictures_.push_back(source_);
    } else {
        description_ = "video " + source_.string();
        isVideo_ = true;
    }
    decoded_.resize(pictures_.size());
}

FileCamera::~FileCamera() {
    Stop();
}

bool FileCamera::Play() {
    if (playing_) return true;
    lastError_.clear();
    framesPerSecond_ = options_.framesPerSecond;
    if (isVideo_) {
        video_ = OpenVideoFile(source_.string(), lastError_);
        if (!video_) {
            LogError("Camera: {0}", lastError_);
            return false;
        }
        double fps = video_->FramesPerSecond();
        // A video rate of 0 or less, or above 240, is ignored and the rate from the options stays.
        if (fps > 0 && fps <= 240) framesPerSecond_ = fps;
    } else if (pictures_.empty()) {
        lastError_ = "no JPEG or PNG pictures in " + source_.string();
        LogError("Camera: {0}", lastError_);
        return false;
    }
    playing_ = true;
    nextFrameTime_.reset();
    // A frame decoded ahead before the last stop is still the next one.
    bool haveNext;
    {
        std::lock_guard lock(mutex_);
        haveNext = prefetchDone_ && prefetchOk_;
    }
    if (!haveNext) StartPrefetch();
    LogInfo("Camera: {0} started at {1} frames per second", description_, framesPerSecond_);
    return true;
}

bool FileCamera::DecodeNext(Picture& out, std::string& error) {
    if (isVideo_) {
        // The second attempt is the read after rewinding. If that fails as well, the video gives
        // no pictures at all, and stopping here avoids an endless loop.
        for (int attempt = 0; attempt < 2; ++attempt) {
            int width = 0, height = 0;
            if (video_->Read(rgba_, width, height) && RgbaRowsToPicture(rgba_.data(), width, height, out))
                return true;
            // The end of the file: play it again from the start.
            video_->Rewind();
        }
        error = "cannot read a picture from the video " + source_.string();
        return false;
    }
    // A folder: the next picture that can be read, in name order, looping.
    for (size_t tries = 0; tries < pictures_.size(); ++tries) {
        size_t index = nextPicture_;
        // Moved on before loading, so an unreadable picture is skipped rather than tried again at
        // once. With three pictures, index 2 is followed by 0.
        nextPicture_ = (nextPicture_ + 1) % pictures_.size();
        if (decoded_[index]) {
            out = *decoded_[index];
            return true;
        }
        if (auto picture = LoadPicture(pictures_[index])) {
            out = *picture;
            // The total is counted afresh before a picture is kept. At four bytes a pixel, a
            // 1280x720 picture takes 3,686,400 bytes, so 145 of them fit; later ones are decoded
            // again on each round.
            size_t kept = 0;
            for (const auto& d : decoded_)
                if (d) kept += d->Pixels32().size() * sizeof(Rgba8);
            if (kept + out.Pixels32().size() * sizeof(Rgba8) <= kCacheBytes)
                decoded_[index] = std::make_shared<const Picture>(std::move(*picture));
            return true;
        }
    }
    error = "none of the pictures in " + source_.string() + " can be read";
    return false;
}

void FileCamera::Prefetch() {
    Picture next;
    std::string error;
    bool ok = DecodeNext(next, error);
    std::lock_guard lock(mutex_);
    prefetched_ = std::move(next);
    prefetchError_ = error;
    prefetchOk_ = ok;
    prefetchDone_ = true;
    ready_.notify_all();
}

void FileCamera::StartPrefetch() {
    {
        // The lock ends with this block because Prefetch, which may run on this same thread below,
        // takes the same mutex.
        std::lock_guard lock(mutex_);
        prefetchDone_ = false;
    }
    // A picture already kept needs no thread.
    if (!isVideo_ && decoded_[nextPicture_]) {
        Prefetch();
        return;
    }
    // The previous thread must have been joined by now: assigning to a std::thread that is still
    // joinable ends the program.
    prefetcher_ = std::thread([this] { Prefetch(); });
}

void FileCamera::JoinPrefetch() {
    if (prefetcher_.joinable()) prefetcher_.join();
}

bool FileCamera::Update(double nowSeconds) {
    didUpdate_ = false;
    if (!playing_) return false;
    if (nextFrameTime_ && nowSeconds < *nextFrameTime_) return false;
    // Frames are due at fixed steps of the clock; a late poll takes one frame, not a backlog.
    const double step = 1.0 / framesPerSecond_;
    // At 10 frames per second, a first poll at 0.0 makes the next frame due at 0.1. A poll at 0.12
    // takes it and sets 0.2, so small delays do not add up. A poll at 0.45 is more than one step
    // late, so the schedule restarts at 0.55.
    if (!nextFrameTime_ || nowSeconds - *nextFrameTime_ > step)
        nextFrameTime_ = nowSeconds + step;
    else
        *nextFrameTime_ += step;
    JoinPrefetch();
    bool ok;
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return prefetchDone_; });
        ok = prefetchOk_;
        // On failure frame_ keeps the last good picture.
        if (ok)
            std::swap(frame_, prefetched_);
        else
            lastError_ = prefetchError_;
    }
    if (!ok) {
        LogError("Camera: {0}", lastError_);
        Stop();
        return false;
    }
    didUpdate_ = true;
    StartPrefetch();
    return true;
}

void FileCamera::Stop() {
    // Joins even when not playing, so the destructor never meets a running thread, and before
    // video_ is released, since the thread reads from it.
    JoinPrefetch();
    if (!playing_) return;
    playing_ = false;
    didUpdate_ = false;
    video_.reset();
    LogInfo("Camera: {0} stopped", description_);
}

}  // namespace steplog
