#pragma once
// The desktop camera backends (made by OpenCamera; tests make them directly).

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/devices/camera/CameraDevice.h"
#include "platform/devices/camera/VideoFileModule.h"

namespace steplog {

// RGBA rows, top row first, into a picture (y = 0 the bottom row); false for an empty size.
bool RgbaRowsToPicture(const uint8_t* rgba, int width, int height, Picture& picture);
// The same from RGB rows of `stride` bytes.
bool RgbRowsToPicture(const uint8_t* rgb, int width, int height, size_t stride, Picture& picture);

// A V4L2 camera (through libv4l2, which converts whatever the camera sends to RGB) read by a thread
// of its own: the thread waits for the sensor, converts each frame
// and leaves it in a slot; Update takes the newest one. Frames that arrive faster than the app
// polls are dropped, never queued.
class LiveCamera : public CameraDevice {
public:
    // `device`: a number ("0") or a device path ("/dev/video0").
    LiveCamera(std::string device, CameraOptions options);
    ~LiveCamera() override;

    bool Play() override;
    void Stop() override;
    bool Update(double nowSeconds) override;

private:
    void ReadLoop();

    std::string device_;
    int fd_ = -1;
    int width_ = 0;
    int height_ = 0;
    size_t stride_ = 0;
    size_t frameBytes_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    Picture slot_;
    bool slotFresh_ = false;
    bool stopRequested_ = false;
    bool failed_ = false;
};

// A video file or a folder of pictures played as a camera. Frames follow the app's clock (one
// every 1/fps seconds of it), so a headless run at a fixed frame time sees the same frames every
// time. The next frame is decoded ahead on a thread while the current one is shown; when the app
// asks before it is ready, Update waits for it, so the sequence never depends on timing.
class FileCamera : public CameraDevice {
public:
    FileCamera(std::filesystem::path source, CameraOptions options);
    ~FileCamera() override;

    bool Play() override;
    void Stop() override;
    bool Update(double nowSeconds) override;

    // The pictures of a folder in play order (empty for a video).
    const std::vector<std::filesystem::path>& Pictures() const { return pictures_; }

private:
    bool DecodeNext(Picture& out, std::string& error);
    void Prefetch();
    void StartPrefetch();
    void JoinPrefetch();

    std::filesystem::path source_;
    bool isVideo_ = false;
    std::vector<std::filesystem::path> pictures_;
    std::vector<std::shared_ptr<const Picture>> decoded_;  // pictures of a folder, kept once read
    size_t nextPicture_ = 0;
    std::unique_ptr<VideoFileReader> video_;
    std::vector<uint8_t> rgba_;
    double framesPerSecond_ = 30;
    std::optional<double> nextFrameTime_;

    std::thread prefetcher_;
    std::mutex mutex_;
    std::condition_variable ready_;
    Picture prefetched_;
    std::string prefetchError_;
    bool prefetchDone_ = false;
    bool prefetchOk_ = false;
};

}  // namespace steplog
