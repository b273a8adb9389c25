#pragma once
// The camera feed as the capture panel uses it: started and stopped, polled once per app frame for
// a new picture, with the picture's size, the angle by which it must be turned to stand upright and
// whether it arrives mirrored. A phone backend implements the same interface.
//
// Backends on the desktop:
//   - a live camera through OpenCV's videoio (V4L2): a device number ("0") or a device path
//     ("/dev/video0"); frames are read and converted on a thread of the camera, so polling never
//     waits for the sensor;
//   - a file-backed camera: a video file, or a folder of JPEG/PNG pictures played in name order,
//     looping, at a fixed rate of the app's clock (tests and the headless harness use it).
// OpenCamera picks one from a text: "--camera DEVICE|FILE|FOLDER" or $STEPLOG_CAMERA.

#include <memory>
#include <optional>
#include <string>

#include "platform/pictures/Picture.h"

namespace steplog {

struct CameraOptions {
    int requestedWidth = 1280;  // live cameras: the size asked for (the driver may give another)
    int requestedHeight = 720;
    int rotationAngle = 0;        // degrees clockwise the picture must be turned to stand upright
    bool mirrored = false;        // the picture arrives vertically mirrored (front cameras)
    double framesPerSecond = 30;  // file-backed cameras of pictures; videos use their own rate
};

class CameraDevice {
public:
    virtual ~CameraDevice() = default;

    // "live 0", "file clip.avi", "folder shots/": what the camera is, for the log.
    const std::string& Description() const { return description_; }
    // Why the last Play failed, or why the feed stopped.
    const std::string& LastError() const { return lastError_; }

    // Starts the feed; false (with LastError) when it cannot be opened.
    virtual bool Play() = 0;
    virtual void Stop() = 0;
    bool IsPlaying() const { return playing_; }

    // Called once per app frame with the app's clock in seconds: whether a new picture arrived
    // since the previous call (it is then in Frame()).
    virtual bool Update(double nowSeconds) = 0;
    bool DidUpdateThisFrame() const { return didUpdate_; }

    // The latest picture (y = 0 the bottom row); empty before the first one.
    const Picture& Frame() const { return frame_; }
    int width() const { return frame_.width(); }
    int height() const { return frame_.height(); }
    int videoRotationAngle() const { return options_.rotationAngle; }
    bool videoVerticallyMirrored() const { return options_.mirrored; }
    const CameraOptions& Options() const { return options_; }

protected:
    explicit CameraDevice(CameraOptions options) : options_(options) {}

    CameraOptions options_;
    std::string description_;
    std::string lastError_;
    Picture frame_;
    bool playing_ = false;
    bool didUpdate_ = false;
};

// The camera a text names: a folder (pictures), an existing file (a video, or one picture shown
// as a still feed), a device number or "/dev/videoN" (live). Trailing options after a comma, as
// in "/dev/video0,rotate=90,mirror" or "shots/,fps=15", set the rotation, the mirror flag and the
// rate. None (logged) for an empty text or options that cannot be read; opening the device
// itself happens at Play.
std::unique_ptr<CameraDevice> OpenCamera(const std::string& spec);
// The camera of the session: the one set by SetCameraSpec ("--camera"), else $STEPLOG_CAMERA,
// else the first live camera ("0").
std::string CameraSpec();
void SetCameraSpec(std::optional<std::string> spec);

// Parses the options part of a camera text; false when one is not understood.
bool ParseCameraOptions(const std::string& text, CameraOptions& options);

}  // namespace steplog
