/*
 * Delivers pictures from a V4L2 camera without making the caller wait for the device. Play opens
 * the capture and starts a reader thread, which converts each image and leaves it in slot_; Update
 * swaps the newest one into frame_. The mutex guards slot_, slotFresh_, failed_ and
 * stopRequested_, while capture_ is used by the reader alone until Stop has joined it.
 * MatToPicture does the conversion and serves video files as well.
 */
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/base/Log.h"
#include "platform/devices/camera/CameraBackends.h"

namespace steplog {

bool MatToPicture(const cv::Mat& image, Picture& picture) {
    // Images with more than 8 bits a channel are refused here, before the picture is touched.
    if (image.empty() || image.depth() != CV_8U) return false;
    const int w = image.cols, h = image.rows;
    if (picture.width() != w || picture.height() != h) picture.Resize(w, h);
    // The picture's rows run from the bottom: image row r is picture row h - 1 - r. Converting
    // straight into the picture's memory, one row at a time, touches every pixel once.
    std::vector<Rgba8>& out = picture.Pixels32();
    for (int r = 0; r < h; ++r) {
        // dst is a header over the picture's own row. Because its size and type already match the
        // result, cvtColor writes in place and does not allocate. For h = 480, image row 0 lands
        // in picture row 479.
        cv::Mat dst(1, w, CV_8UC4, &out[static_cast<size_t>(h - 1 - r) * w]);
        const cv::Mat src = image.row(r);
        switch (image.channels()) {
            case 1:
                cv::cvtColor(src, dst, cv::COLOR_GRAY2RGBA);
                break;
            case 3:
                cv::cvtColor(src, dst, cv::COLOR_BGR2RGBA);
                break;
            case 4:
                cv::cvtColor(src, dst, cv::COLOR_BGRA2RGBA);
                break;
            default:
                return false;
        }
    }
    return true;
}

LiveCamera::LiveCamera(std::string device, CameraOptions options)
    : CameraDevice(options), device_(std::move(device)) {
    description_ = "live " + device_;
}

LiveCamera::~LiveCamera() {
    Stop();
}

bool LiveCamera::Play() {
    if (playing_) return true;
    lastError_.clear();
    capture_ = std::make_unique<cv::VideoCapture>();
    bool opened = false;
    try {
        // A name of digits alone, such as "0", is opened as a device index; anything else, such as
        // "/dev/video0", as a path. A number too large for int makes std::stoi throw, which ends
        // as a failed open.
        bool isNumber = !device_.empty() && device_.find_first_not_of("0123456789") == std::string::npos;
        opened = isNumber ? capture_->open(std::stoi(device_), cv::CAP_V4L2)
                          : capture_->open(device_, cv::CAP_V4L2);
        if (opened) {
            // The size is a request that the driver may answer with another one; MatToPicture goes
            // by the size of the image that arrives.
            capture_->set(cv::CAP_PROP_FRAME_WIDTH, options_.requestedWidth);
            capture_->set(cv::CAP_PROP_FRAME_HEIGHT, options_.requestedHeight);
        }
    } catch (const std::exception& e) {
        lastError_ = e.what();
        opened = false;
    }
    if (!opened) {
        if (lastError_.empty()) lastError_ = "cannot open camera " + device_;
        LogError("Camera: {0}", lastError_);
        capture_.reset();
        return false;
    }
    {
        // The flags left from an earlier run must be cleared before the reader starts, or it would
        // return at once on the old stopRequested_.
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
        failed_ = false;
        slotFresh_ = false;
    }
    playing_ = true;
    reader_ = std::thread([this] { ReadLoop(); });
    LogInfo("Camera: {0} started", description_);
    return true;
}

void LiveCamera::ReadLoop() {
    cv::Mat image;
    Picture converted;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) return;
        }
        bool ok = false;
        try {
            // Reading and converting happen outside the lock, so Update does not wait while the
            // device produces an image.
            ok = capture_->read(image) && MatToPicture(image, converted);
        } catch (const std::exception&) {
            ok = false;
        }
        std::lock_guard lock(mutex_);
        if (!ok) {
            failed_ = true;
            return;
        }
        // The swap gives the reader the old buffer to fill next. A picture that was not collected
        // in time is replaced, so the caller gets the newest one and no backlog builds up.
        std::swap(slot_, converted);
        slotFresh_ = true;
    }
}

bool LiveCamera::Update(double) {
    didUpdate_ = false;
    if (!playing_) return false;
    std::lock_guard lock(mutex_);
    // A picture that arrived before a failure is still delivered; the error is set on a later
    // call. playing_ stays true after a failure, so Stop has to come before Play can open the
    // device again.
    if (slotFresh_) {
        std::swap(frame_, slot_);
        slotFresh_ = false;
        didUpdate_ = true;
    } else if (failed_) {
        lastError_ = "the camera " + device_ + " stopped delivering pictures";
    }
    return didUpdate_;
}

void LiveCamera::Stop() {
    if (!playing_) return;
    {
        // The lock must be released before the join, because the reader needs it to see the
        // request. The join then lasts until the read in progress returns.
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    if (reader_.joinable()) reader_.join();
    capture_.reset();
    playing_ = false;
    didUpdate_ = false;
    LogInfo("Camera: {0} stopped", description_);
}

}  // namespace steplog
