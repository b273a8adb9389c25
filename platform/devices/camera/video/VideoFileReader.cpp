// The video module: OpenCV's videoio behind the small reader interface of VideoFileModule.h.
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/devices/camera/VideoFileModule.h"

namespace steplog {
namespace {

// Keeps the last decoded frame in image_ between calls, so OpenCV can reuse its buffer for the
// next one.
class OpenCvVideoFile : public VideoFileReader {
public:
    explicit OpenCvVideoFile(std::unique_ptr<cv::VideoCapture> video) : video_(std::move(video)) {}

    double FramesPerSecond() const override { return video_->get(cv::CAP_PROP_FPS); }

    bool Read(std::vector<uint8_t>& rgba, int& width, int& height) override {
        try {
            // Frames with more than 8 bits a channel are refused, as the copy below counts one
            // byte per channel.
            if (!video_->read(image_) || image_.empty() || image_.depth() != CV_8U) return false;
            cv::Mat out;
            switch (image_.channels()) {
                case 1:
                    cv::cvtColor(image_, out, cv::COLOR_GRAY2RGBA);
                    break;
                case 3:
                    cv::cvtColor(image_, out, cv::COLOR_BGR2RGBA);
                    break;
                case 4:
                    cv::cvtColor(image_, out, cv::COLOR_BGRA2RGBA);
                    break;
                default:
                    return false;
            }
            width = out.cols;
            height = out.rows;
            rgba.resize(static_cast<size_t>(width) * height * 4);
            // Copied row by row because a cv::Mat may pad its rows, while `rgba` is packed. At a
            // width of 640, row 2 starts at byte 2 * 640 * 4 = 5120.
            for (int r = 0; r < height; ++r)
                std::copy_n(out.ptr<uint8_t>(r), static_cast<size_t>(width) * 4,
                            rgba.data() + static_cast<size_t>(r) * width * 4);
            return true;
        } catch (const std::exception&) {
            // A decoding exception ends the video like the end of the file, and does not cross
            // into the caller.
            return false;
        }
    }

    void Rewind() override { video_->set(cv::CAP_PROP_POS_FRAMES, 0); }

private:
    std::unique_ptr<cv::VideoCapture> video_;
    cv::Mat image_;
};

}  // namespace
}  // namespace steplog

// extern "C" keeps the name unmangled, so that dlsym finds it under kOpenVideoFileSymbol, and the
// visibility attribute exports it even from a build that hides symbols. The caller owns the
// returned reader.
extern "C" __attribute__((visibility("default"))) steplog::VideoFileReader* steplog_open_video_file(
    const char* path, std::string* error) {
    auto video = std::make_unique<cv::VideoCapture>();
    try {
        // If opening fails or throws, `video` still owns the capture and frees it.
        if (video->open(path, cv::CAP_ANY)) return new steplog::OpenCvVideoFile(std::move(video));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    if (error) *error = std::string("cannot read the video ") + path;
    return nullptr;
}
