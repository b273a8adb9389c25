#pragma once
// Temporary folders and small pictures for the device tests.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/pictures/PictureFiles.h"

namespace steplog::testing {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag) {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("steplog-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A picture of one colour with a red marker in its top-left corner (up to 8 x 8 pixels, so that
// it survives JPEG's colour subsampling).
inline Picture Plain(int w, int h, Rgba8 color) {
    Picture p(w, h, color);
    for (int y = 0; y < std::min(8, h / 4 + 1); ++y)
        for (int x = 0; x < std::min(8, w / 4 + 1); ++x) p.SetPixel32(x, h - 1 - y, Rgba8{255, 0, 0, 255});
    return p;
}

}  // namespace steplog::testing
