#pragma once
// A headless app with a popup stack for the capture panels, fixture photos and scratch folders.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Harness.h"
#include "platform/engine/InputField.h"
#include "platform/engine/UIObject.h"
#include "platform/pictures/PictureFiles.h"
#include "ui/PopupPanelStack.h"

namespace steplog::testing {

inline std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(STEPLOG_TEST_DATA_DIR) / "recognition" / name;
}

class Scratch {
public:
    Scratch() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("steplog-capture-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The JPEG at `from` with an EXIF block naming `exifDate` ("YYYY:MM:DD HH:MM:SS") as the time it
// was taken, written to `to`.
inline void CopyWithExifDate(const std::filesystem::path& from, const std::filesystem::path& to,
                             const std::string& exifDate) {
    std::ifstream in(from, std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    // Little-endian TIFF: IFD0 with the Exif IFD pointer (-> 26), the Exif IFD with
    // DateTimeOriginal (ASCII, 20 bytes at 44).
    std::string t = "II";
    auto u16 = [&](uint16_t v) { t += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) t += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    u16(42), u32(8), u16(1), u16(0x8769), u16(4), u32(1), u32(26), u32(0);
    u16(1), u16(0x9003), u16(2), u32(20), u32(44), u32(0);
    t += exifDate;
    t += '\0';
    std::string app1 = std::string("Exif\0\0", 6) + t;
    const size_t length = app1.size() + 2;
    std::string segment = {static_cast<char>(0xFF), static_cast<char>(0xE1), static_cast<char>(length >> 8),
                           static_cast<char>(length & 0xFF)};
    std::ofstream(to, std::ios::binary) << jpeg.substr(0, 2) + segment + app1 + jpeg.substr(2);
}

class CaptureTest : public ::testing::Test {
protected:
    Harness h{414, 896};
    CaptureTest() { h.Root().AddComponent<PopupPanelStack>(); }

    // Replaces a field's text as a player would: tap it, select all, type.
    void TypeInto(InputField& field, const std::string& text) {
        h.Tap(field.Object());
        h.Key(Key::A, false, true);
        h.Type(text);
        h.Key(Key::Enter);
    }
    UIObject& Find(UIObject& from, std::string_view path) {
        UIObject* o = from.Find(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return o ? *o : from;
    }
};

}  // namespace steplog::testing
