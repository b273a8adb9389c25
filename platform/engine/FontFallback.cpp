/*
 * Asks fontconfig for an installed font file that covers a code point. SystemFontFor looks in one
 * process-wide State, starts fontconfig on the first miss and runs Query, then stores the result
 * even when it is empty. The State's mutex is held throughout, so threads asking for the same
 * character and weight cause one query.
 */
#include "platform/engine/FontFallback.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace steplog {

namespace {

struct State {
    std::mutex mutex;
    // Set before the outcome of FcInit is known, so a failed start is not retried.
    bool initialised = false;
    bool available = false;
    std::unordered_map<uint64_t, std::optional<FontFile>> cache;
    uint64_t lookups = 0;
};

State& S() {
    static State state;
    return state;
}

std::optional<FontFile> Query(uint32_t codepoint, bool bold) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, codepoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before the sort, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    std::optional<FontFile> found;
    if (fonts) {
        // The best-sorted face whose character set really has the code point (sorting weighs the
        // family too, so the first entry may lack it).
        for (int i = 0; i < fonts->nfont && !found; ++i) {
            FcPattern* font = fonts->fonts[i];
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            FcBool scalable = FcTrue;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
                !FcCharSetHasChar(has, codepoint))
                continue;
            // A face that does not state whether it is scalable is accepted; only an explicit no
            // rules it out.
            if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            // Copies the path, which belongs to the font set destroyed below.
            found = FontFile(reinterpret_cast<const char*>(file), index);
        }
        FcFontSetDestroy(fonts);
    }
    // The pattern holds its own reference to the character set, so both are released.
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

std::optional<FontFile> SystemFontFor(uint32_t codepoint, bool bold) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Bit 32 holds the weight: bold U+AC00 gives 0x10000AC00, regular 0xAC00.
    uint64_t key = (static_cast<uint64_t>(bold) << 32) | codepoint;
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    if (!s.initialised) {
        s.initialised = true;
        s.available = FcInit() == FcTrue;
        // Fontconfig keeps its configuration and caches behind offsets a leak checker cannot
        // follow; they are released at exit.
        if (s.available) std::atexit([] { FcFini(); });
    }
    std::optional<FontFile> found = s.available ? Query(codepoint, bold) : std::nullopt;
    // Counts cache misses, including those left empty because fontconfig did not start.
    ++s.lookups;
    s.cache.emplace(key, found);
    return found;
}

uint64_t SystemFontLookups() {
    std::lock_guard lock(S().mutex);
    return S().lookups;
}

}  // namespace steplog
