// The live camera in a browser: the page's camera (getUserMedia, the rear camera preferred) plays
// into a video element; each Update copies its newest frame through a canvas. The device name
// is not used: the browser asks the player which camera to allow.
#include <emscripten.h>

#include <cstdlib>

#include "platform/base/Log.h"
#include "platform/devices/camera/CameraBackends.h"

namespace steplog {

namespace {

// clang-format off
// Starts the camera; its state is kept on the page (Module.steplogCamera).
EM_JS(void, BrowserCameraStart, (), {
    if (Module.steplogCamera) return;
    const camera =
        {video : document.createElement("video"), canvas : null, error : "", ready : false, stream : null};
    Module.steplogCamera = camera;
    camera.video.muted = true;
    camera.video.playsInline = true;
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
        camera.error = "this browser gives no camera to pages";
        return;
    }
    navigator.mediaDevices
        .getUserMedia({
            video : {facingMode : {ideal : "environment"}, width : {ideal : 1920}, height : {ideal : 1080}},
            audio : false
        })
        .then(function(stream) {
            if (Module.steplogCamera != camera) {
                stream.getTracks().forEach(function(t) { t.stop(); });
                return;
            }
            camera.stream = stream;
            camera.video.srcObject = stream;
            return camera.video.play().then(function() { camera.ready = true; });
        })
        .catch(function(e) {
            camera.error = (e && e.name == "NotAllowedError") ? "the camera was not allowed"
                                                               : String(e && e.message || e);
        });
});

EM_JS(void, BrowserCameraStop, (), {
    const camera = Module.steplogCamera;
    Module.steplogCamera = null;
    if (camera && camera.stream) camera.stream.getTracks().forEach(function(t) { t.stop(); });
});

// The newest frame as RGBA rows (top row first) in a malloc'd buffer: its size in *width and
// *height, or null while there is none. A text in *error (malloc'd) when the camera failed.
EM_JS(void*, BrowserCameraFrame, (int* width, int* height, char** error), {
    const camera = Module.steplogCamera;
    if (!camera) return 0;
    if (camera.error) {
        const length = lengthBytesUTF8(camera.error) + 1;
        const text = _malloc(length);
        stringToUTF8(camera.error, text, length);
        HEAP32[error >> 2] = text;
        return 0;
    }
    const video = camera.video;
    if (!camera.ready || video.readyState < 2 || !video.videoWidth) return 0;
    const w = video.videoWidth, h = video.videoHeight;
    if (!camera.canvas || camera.canvas.width != w || camera.canvas.height != h) {
        camera.canvas = document.createElement("canvas");
        camera.canvas.width = w;
        camera.canvas.height = h;
        camera.context = camera.canvas.getContext("2d", {willReadFrequently : true});
    }
    camera.context.drawImage(video, 0, 0, w, h);
    const pixels = camera.context.getImageData(0, 0, w, h).data;
    const p = _malloc(pixels.length);
    if (!p) return 0;
    HEAPU8.set(pixels, p);
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = h;
    return p;
});
// clang-format on

}  // namespace

LiveCamera::LiveCamera(std::string device, CameraOptions options)
    : CameraDevice(options), device_(std::move(device)) {
    description_ = "the browser's camera";
}

LiveCamera::~LiveCamera() {
    Stop();
}

bool LiveCamera::Play() {
    if (playing_) return true;
    lastError_.clear();
    failed_ = false;
    BrowserCameraStart();
    playing_ = true;
    LogInfo("Camera: {0} asked for", description_);
    return true;
}

bool LiveCamera::Update(double) {
    didUpdate_ = false;
    if (!playing_ || failed_) return false;
    int width = 0, height = 0;
    char* error = nullptr;
    void* rgba = BrowserCameraFrame(&width, &height, &error);
    if (error) {
        lastError_ = error;
        std::free(error);
        failed_ = true;
        LogError("Camera: {0}", lastError_);
        return false;
    }
    if (!rgba) return false;
    didUpdate_ = RgbaRowsToPicture(static_cast<const uint8_t*>(rgba), width, height, frame_);
    std::free(rgba);
    return didUpdate_;
}

void LiveCamera::Stop() {
    if (!playing_) return;
    BrowserCameraStop();
    playing_ = false;
    didUpdate_ = false;
    LogInfo("Camera: {0} stopped", description_);
}

void LiveCamera::ReadLoop() {}

}  // namespace steplog
