/*
 * Finds fonts, pictures and texts by resource path and keeps the fonts and pictures in one
 * process-wide cache. A load looks in the cache first, then checks the path, tries candidate files
 * in order and stores the outcome, even a failure, so a missing item is searched for and logged
 * once. Known font names skip the path check and become families built from regular, bold and
 * oblique files plus fallback faces. Texts are read from disk on every call.
 */
#include "platform/engine/Resources.h"

#include <filesystem>
#include <map>

#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace steplog {

namespace {

// The cache owns the fonts through unique_ptr, so the raw pointers handed out stay valid while the
// map grows; erasing a font entry would leave them dangling. The transparent std::less<> lets
// lookups take a string_view without building a string.
struct Cache {
    std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts;
    std::map<std::string, SpritePtr, std::less<>> sprites;
};
Cache& C() {
    static Cache cache;
    return cache;
}

// Order is priority: the first path that exists wins, and an empty string means none did.
std::string Existing(const std::vector<std::filesystem::path>& candidates) {
    for (auto& p : candidates)
        if (std::filesystem::exists(p)) return p.string();
    return {};
}

// Faces tried for glyphs the main face lacks (symbols, arrows, Hangul, kana, kanji), in order; the
// system's font configuration is asked after them. The CJK faces are collections: face 0 is the
// Japanese one, which has every Hangul syllable and the unified ideographs too.
std::vector<FontFile> Fallbacks(bool bold) {
    std::vector<FontFile> out;
    const FontFile candidates[] = {
        {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf"},
        {"/usr/share/fonts/truetype/freefont/FreeSans.ttf"},
        {"/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf"},
        {bold ? "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
              : "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
         0},
        {"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"},
        {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"},
    };
    for (const FontFile& f : candidates) {
        std::error_code ec;
        // The error_code overload makes a path that cannot be examined count as absent instead of
        // throwing.
        if (std::filesystem::exists(f.path, ec)) out.push_back(f);
    }
    return out;
}

// The main face goes first so that it is preferred over the fallbacks. An empty main is left out,
// so a style whose file is missing gets the fallback faces alone.
std::vector<FontFile> WithFallbacks(const std::string& main, const std::vector<FontFile>& extra) {
    std::vector<FontFile> out;
    if (!main.empty()) out.push_back(main);
    for (auto& e : extra) out.push_back(e);
    return out;
}

std::unique_ptr<Font> MakeFamily(const std::string& name, bool boldFace) {
    // For each style, a file in the resources folder takes precedence over the system's copy.
    auto dir = ResourcesDirectory() / "Fonts";
    std::string regular =
        Existing({dir / "DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    std::string bold =
        Existing({dir / "DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    std::string italic =
        Existing({dir / "DejaVuSans-Oblique.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"});
    std::string boldItalic = Existing(
        {dir / "DejaVuSans-BoldOblique.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"});
    // Only the regular file is required; without it there is no family, even if the bold one
    // exists.
    if (regular.empty()) return nullptr;
    auto fb = Fallbacks(false), fbBold = Fallbacks(true);
    if (boldFace) {
        // The bold family: its regular weight is the bold file.
        return std::make_unique<Font>(name, WithFallbacks(bold.empty() ? regular : bold, fbBold),
                                      WithFallbacks(bold, fbBold), WithFallbacks(boldItalic, fbBold),
                                      WithFallbacks(boldItalic, fbBold));
    }
    return std::make_unique<Font>(name, WithFallbacks(regular, fb), WithFallbacks(bold, fbBold),
                                  WithFallbacks(italic, fb), WithFallbacks(boldItalic, fbBold));
}

// Resource paths come partly from data (a catalogue names its banners); they must stay inside the
// resources folder: no absolute paths, no ".." steps.
bool SafeResourcePath(std::string_view path) {
    if (path.empty()) return false;
    std::filesystem::path p{std::string(path)};
    if (p.is_absolute() || path.front() == '/' || path.front() == '\\') return false;
    // Whole path components are compared, so "a/../b" is refused while "a..b" passes.
    for (auto& part : p)
        if (part == "..") return false;
    // A NUL would end the name early in C file calls, which would then open a different path from
    // the one checked here.
    return path.find('\0') == std::string_view::npos;
}

}  // namespace

Font* Resources::LoadFont(std::string_view path) {
    auto it = C().fonts.find(path);
    // A null entry records an earlier failure and is returned as it is, without a second search or
    // log line.
    if (it != C().fonts.end()) return it->second.get();
    std::string name(path);
    std::unique_ptr<Font> font;
    if (name == "Fonts/Eurostile" || name == "Arial.ttf" || name == "Fonts/Regular") {
        font = MakeFamily(name, false);
    } else if (name == "Fonts/EurostileBold" || name == "Fonts/Bold") {
        font = MakeFamily(name, true);
    } else if (SafeResourcePath(name)) {
        auto base = ResourcesDirectory() / name;
        // Extensions are appended, not substituted, and the bare path comes last, for names that
        // already carry one. That bare path may be a directory, hence the regular-file test below.
        std::string file = Existing({base.string() + ".ttf", base.string() + ".otf", base});
        if (!file.empty() && std::filesystem::is_regular_file(file))
            font = std::make_unique<Font>(name, WithFallbacks(file, Fallbacks(false)));
    }
    if (!font) LogError("Font '{0}' not found", name);
    // The pointer is taken before the move, which leaves `font` null.
    Font* raw = font.get();
    C().fonts.emplace(name, std::move(font));
    return raw;
}

Font* Resources::DefaultFont() {
    return LoadFont("Arial.ttf");
}

SpritePtr Resources::LoadSprite(std::string_view path) {
    auto it = C().sprites.find(path);
    if (it != C().sprites.end()) return it->second;
    std::string name(path);
    if (!SafeResourcePath(name)) {
        LogWarning("Picture path '{0}' leaves the resources; not loaded", name);
        C().sprites.emplace(name, nullptr);
        return nullptr;
    }
    auto base = ResourcesDirectory() / name;
    SpritePtr sprite;
    // The empty extension serves paths that already include theirs.
    for (const char* ext : {".png", ".jpg", ".jpeg", ""}) {
        std::filesystem::path file = base.string() + ext;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        PixelImage image = LoadImageFile(file.string());
        if (image.Empty()) {
            LogWarning("Cannot decode the picture '{0}'", file.string());
            // A file that fails to decode ends the search: a broken ".png" is not replaced by a
            // ".jpg" of the same name.
            break;
        }
        sprite = std::make_shared<const Sprite>(name, std::move(image));
        break;
    }
    // Misses are stored too, so a picture added to the folder later is found only after
    // ClearCache.
    C().sprites.emplace(name, sprite);
    return sprite;
}

bool Resources::SpriteExists(std::string_view path) {
    // This decodes and caches the picture, so a file that is present but undecodable counts as not
    // existing.
    return LoadSprite(path) != nullptr;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    if (!SafeResourcePath(path)) {
        LogWarning("Resource path '{0}' leaves the resources; not read", std::string(path));
        return std::nullopt;
    }
    auto file = ResourcesDirectory() / std::string(path);
    if (!std::filesystem::exists(file)) return std::nullopt;
    return ReadFile(file);
}

void Resources::ClearCache() {
    // Sprites are shared, so those still held elsewhere survive; a later load of the same path
    // makes a new object.
    C().sprites.clear();
}

void Resources::CloseFontFaces() {
    for (auto& [name, font] : C().fonts)
        if (font) font->CloseFaces();
}

}  // namespace steplog
