// Where there is no font configuration to ask (a browser), the fallback face packaged with the
// page is the one face offered for characters the app's own faces lack: a subset of Noto Sans CJK
// (kana, the common Hangul syllables and Han characters, CJK punctuation and full-width forms)
// that scripts/build-web.sh makes. The font checks that the face has the character.
#include <atomic>
#include <filesystem>

#include "platform/base/Files.h"
#include "platform/engine/FontFallback.h"

namespace steplog {

namespace {
std::atomic<uint64_t> lookups{0};
}  // namespace

std::optional<FontFile> SystemFontFor(uint32_t, bool) {
    ++lookups;
    static const std::optional<FontFile> fallback = []() -> std::optional<FontFile> {
        std::filesystem::path file = ResourcesDirectory() / "Fonts" / "Fallback" / "NotoSansCJK-Fallback.otf";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
        return FontFile(file.string());
    }();
    return fallback;
}

uint64_t SystemFontLookups() {
    return lookups;
}

}  // namespace steplog
