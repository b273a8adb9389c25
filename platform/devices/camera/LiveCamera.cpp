/*
 * Reads a V4L2 camera through libv4l2 on a thread of its own. Play opens the device, settles the
 * RGB24 format and starts ReadLoop, which converts each frame and swaps it into slot_; Update
 * swaps the slot into frame_. The mutex guards the slot and the three flags. The descriptor and
 * the frame sizes are read by the thread without it, so they are set before the thread starts, and
 * the descriptor is closed only after the join.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/base/Log.h"
#include "platform/devices/camera/CameraBackends.h"

namespace steplog {

namespace {

std::string SystemError(int error) {
    return std::strerror(error);
}

// libv4l2 and the converters it loads are needed only while a live camera plays, so the library is
// loaded when the first one opens rather than with the program.
struct V4l2Library {
    // decltype takes only the types from the header, so the program does not need the library in
    // order to start.
    decltype(&v4l2_open) open = nullptr;
    decltype(&v4l2_close) close = nullptr;
    decltype(&v4l2_ioctl) ioctl = nullptr;
    decltype(&v4l2_read) read = nullptr;
    std::string error;  // why it cannot be used; "" when it can
};

// Loads the library on the first call, once even if several threads ask. The handle is never
// closed, so the function pointers stay valid. Callers must find error empty before they use a
// pointer, since the pointers may be null otherwise.
const V4l2Library& V4l2() {
    static V4l2Library library;
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr const char* kFile = "libv4l2.so.0";
        void* handle = dlopen(kFile, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            library.error = std::string("live cameras need ") + kFile + ", which cannot be loaded (" +
                            (why ? why : "unknown error") + ")";
            return;
        }
        library.open = reinterpret_cast<decltype(&v4l2_open)>(dlsym(handle, "v4l2_open"));
        library.close = reinterpret_cast<decltype(&v4l2_close)>(dlsym(handle, "v4l2_close"));
        library.ioctl = reinterpret_cast<decltype(&v4l2_ioctl)>(dlsym(handle, "v4l2_ioctl"));
        library.read = reinterpret_cast<decltype(&v4l2_read)>(dlsym(handle, "v4l2_read"));
        if (!library.open || !library.close || !library.ioctl || !library.read)
            library.error = std::string(kFile) + " lacks the functions of libv4l2";
    });
    return library;
}

// Repeats a request that a signal interrupted, so that EINTR is not taken for a refusal by the
// camera.
int Ioctl(int fd, unsigned long request, void* arg) {
    int result;
    do {
        result = V4l2().ioctl(fd, request, arg);
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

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
    // Digits alone name a device by number: "0" becomes /dev/video0. Other texts are used as the
    // path.
    const bool isNumber = !device_.empty() && device_.find_first_not_of("0123456789") == std::string::npos;
    const std::string path = isNumber ? "/dev/video" + device_ : device_;
    // Every failed step leaves through here, which closes the descriptor if it was opened and puts
    // fd_ back to -1, so Play can be tried again.
    auto fail = [this](std::string why) {
        lastError_ = std::move(why);
        LogError("Camera: {0}", lastError_);
        if (fd_ >= 0) V4l2().close(fd_);
        fd_ = -1;
        return false;
    };
    if (!V4l2().error.empty()) return fail(V4l2().error);
    // O_NONBLOCK lets a read without a frame return EAGAIN instead of blocking, which would keep
    // ReadLoop from seeing a stop request.
    fd_ = V4l2().open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno == ENOTTY) return fail(device_ + " is not a camera");
        return fail("cannot open camera " + device_ + ": " + SystemError(errno));
    }
    v4l2_capability caps{};
    if (Ioctl(fd_, VIDIOC_QUERYCAP, &caps) < 0 || !(caps.capabilities & V4L2_CAP_VIDEO_CAPTURE))
        return fail(device_ + " is not a camera");
    // libv4l2 converts the camera's own format (YUYV, MJPEG, ...) to RGB24 and emulates read().
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Without the lower bound of 1, a negative request would turn into a huge unsigned size.
    format.fmt.pix.width = static_cast<uint32_t>(std::max(1, options_.requestedWidth));
    format.fmt.pix.height = static_cast<uint32_t>(std::max(1, options_.requestedHeight));
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (Ioctl(fd_, VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24)
        return fail("the camera " + device_ + " gives no pictures the app can read");
    // The driver may have changed the requested size, so the sizes come from what it wrote back.
    width_ = static_cast<int>(format.fmt.pix.width);
    height_ = static_cast<int>(format.fmt.pix.height);
    // Rows may be padded, and a reported length of 0 falls back to three bytes a pixel: 640 pixels
    // need at least 1920 bytes.
    stride_ = std::max<size_t>(format.fmt.pix.bytesperline, static_cast<size_t>(width_) * 3);
    frameBytes_ = std::max<size_t>(format.fmt.pix.sizeimage, stride_ * static_cast<size_t>(height_));
    {
        // Clears what an earlier run left behind; an old stop request would end the new thread at
        // once.
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
        failed_ = false;
        slotFresh_ = false;
    }
    playing_ = true;
    reader_ = std::thread([this] { ReadLoop(); });
    LogInfo("Camera: {0} started at {1}x{2}", description_, width_, height_);
    return true;
}

void LiveCamera::ReadLoop() {
    std::vector<uint8_t> buffer(frameBytes_);
    Picture converted;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) return;
        }
        // Waits a tenth of a second at most, so a stop is seen soon.
        pollfd wait{fd_, POLLIN, 0};
        int ready = poll(&wait, 1, 100);
        if (ready < 0 && errno == EINTR) continue;
        bool ok = ready >= 0;
        if (ok && ready > 0) {
            // poll also wakes for device errors; the read then fails and the loop ends with
            // failed_ set.
            ssize_t n = V4l2().read(fd_, buffer.data(), buffer.size());
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // The last row may come without its padding. With 638 pixels (1914 bytes) in a stride
            // of 1920 and 480 rows, 921,594 bytes are enough instead of 921,600.
            ok =
                n >= static_cast<ssize_t>(stride_ * static_cast<size_t>(height_) - (stride_ - width_ * 3u)) &&
                RgbRowsToPicture(buffer.data(), width_, height_, stride_, converted);
        } else if (ok) {
            continue;
        }
        std::lock_guard lock(mutex_);
        if (!ok) {
            failed_ = true;
            return;
        }
        // The conversion ran outside the lock, so Update waits for no more than this swap. A
        // picture nobody took comes back in converted and is overwritten by the next frame.
        std::swap(slot_, converted);
        slotFresh_ = true;
    }
}

bool LiveCamera::Update(double) {
    didUpdate_ = false;
    if (!playing_) return false;
    std::lock_guard lock(mutex_);
    // A picture delivered before a failure is handed out first; the error text is set by a later
    // poll.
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
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    // The lock is released before the join, because ReadLoop needs it to see the request. The wait
    // is usually a tenth of a second at most, the timeout of poll.
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) V4l2().close(fd_);
    fd_ = -1;
    playing_ = false;
    didUpdate_ = false;
    LogInfo("Camera: {0} stopped", description_);
}

}  // namespace steplog
