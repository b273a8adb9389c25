#pragma once
// Video files played as a camera are decoded by OpenCV's video module, which brings a whole video
// stack (ffmpeg, gstreamer, gdal ...) with it. It lives in a module of its own, loaded the first
// time a video file plays, so the app starts without it and its package does not depend on it.
// Folders of pictures and live cameras never need it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace steplog {

// One open video file (implemented by the module).
class VideoFileReader {
public:
    virtual ~VideoFileReader() = default;
    // The file's frame rate, or 0 when it does not say.
    virtual double FramesPerSecond() const = 0;
    // The next frame as RGBA rows, top row first; false at the end of the file or on an error.
    virtual bool Read(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    // Back to the first frame.
    virtual void Rewind() = 0;
};

// The module's one entry point (extern "C", looked up by name).
using OpenVideoFileFunction = VideoFileReader* (*)(const char* path, std::string* error);
inline constexpr const char* kOpenVideoFileSymbol = "steplog_open_video_file";

// Loads the module on first use and opens `path` with it; none with a reason in `error` when the
// module is missing or the file cannot be read.
std::unique_ptr<VideoFileReader> OpenVideoFile(const std::string& path, std::string& error);

}  // namespace steplog
