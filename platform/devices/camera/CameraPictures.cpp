// Camera frames into pictures, shared by the camera backends.
#include <cstring>

#include "platform/devices/camera/CameraBackends.h"

namespace steplog {

bool RgbaRowsToPicture(const uint8_t* rgba, int width, int height, Picture& picture) {
    if (width <= 0 || height <= 0) return false;
    if (picture.width() != width || picture.height() != height) picture.Resize(width, height);
    // The picture's rows run from the bottom: row r of the frame is picture row h - 1 - r.
    std::vector<Rgba8>& out = picture.Pixels32();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int r = 0; r < height; ++r)
        std::memcpy(&out[static_cast<size_t>(height - 1 - r) * width], rgba + r * rowBytes, rowBytes);
    return true;
}

bool RgbRowsToPicture(const uint8_t* rgb, int width, int height, size_t stride, Picture& picture) {
    if (width <= 0 || height <= 0) return false;
    if (picture.width() != width || picture.height() != height) picture.Resize(width, height);
    std::vector<Rgba8>& out = picture.Pixels32();
    for (int r = 0; r < height; ++r) {
        const uint8_t* in = rgb + r * stride;
        Rgba8* row = &out[static_cast<size_t>(height - 1 - r) * width];
        for (int x = 0; x < width; ++x, in += 3) row[x] = {in[0], in[1], in[2], 255};
    }
    return true;
}

}  // namespace steplog
