// Where there is no font configuration to ask (a browser), the app's bundled faces are the only
// ones: characters they lack have no fallback face.
#include "platform/engine/FontFallback.h"

namespace steplog {

std::optional<FontFile> SystemFontFor(uint32_t, bool) {
    return std::nullopt;
}

uint64_t SystemFontLookups() {
    return 0;
}

}  // namespace steplog
