/*
 * Decodes pictures into RGBA8 pixels and uploads them as SDL textures for the running renderer.
 * Bytes and file paths go through the same surface conversion, and the resulting PixelImage feeds
 * Texture::FromImage. Each texture records the renderer generation it was made under, and Get and
 * Reset compare it with the shared counter before using the SDL handle. SetCurrentRenderer
 * therefore has to run before an upload can succeed, and calling it again makes earlier textures
 * invalid.
 */
#include "platform/engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"

namespace steplog {

// The running renderer (set by the app) and its generation; textures of another generation are
// gone with their renderer.
SDL_Renderer* g_renderer = nullptr;
uint64_t g_rendererGeneration = 0;

// The counter rises on every call, even for a null or repeated pointer, so a new renderer at a
// reused address is not mistaken for the old one. A texture made at generation 1 reads as invalid
// once the counter is 2.
void SetCurrentRenderer(SDL_Renderer* renderer) {
    g_renderer = renderer;
    ++g_rendererGeneration;
}

namespace {
// Gives an empty picture for a null surface or a failed conversion. The caller still owns the
// loaded surface and frees it.
PixelImage FromSurface(SDL_Surface* loaded) {
    PixelImage image;
    if (!loaded) return image;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Rows are copied one by one because the surface's pitch may exceed width * 4, while the
    // picture is tightly packed: at width 3 a row takes 12 bytes here even if the pitch is 16.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.rgba[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}
}  // namespace

PixelImage DecodeImage(const std::string& bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return {};
    // The 1 makes SDL_image close the stream, on failure too.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    PixelImage image = FromSurface(loaded);
    if (loaded) SDL_FreeSurface(loaded);
    return image;
}

PixelImage LoadImageFile(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    PixelImage image = FromSurface(loaded);
    if (loaded) SDL_FreeSurface(loaded);
    return image;
}

bool SavePng(const PixelImage& image, const std::string& path) {
    if (image.Empty()) return false;
    // The surface borrows the picture's pixels, so freeing it below leaves them alone.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) LogError("Cannot save screenshot '{0}': {1}", path, IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

Texture::~Texture() {
    Reset();
}

Texture::Texture(Texture&& o) noexcept
    : texture_(o.texture_), rendererGeneration_(o.rendererGeneration_), width_(o.width_), height_(o.height_) {
    o.texture_ = nullptr;
}

Texture& Texture::operator=(Texture&& o) noexcept {
    if (this != &o) {
        // Must come before the fields are overwritten, since Reset checks the old handle against
        // its own generation.
        Reset();
        texture_ = o.texture_;
        rendererGeneration_ = o.rendererGeneration_;
        width_ = o.width_;
        height_ = o.height_;
        o.texture_ = nullptr;
    }
    return *this;
}

void Texture::Reset() {
    // SDL destroys a renderer's textures along with it, so a handle from an older generation is
    // only dropped, not destroyed a second time.
    if (texture_ && g_renderer && rendererGeneration_ == g_rendererGeneration) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
}

SDL_Texture* Texture::Get() const {
    return (texture_ && g_renderer && rendererGeneration_ == g_rendererGeneration) ? texture_ : nullptr;
}

Texture Texture::FromImage(const PixelImage& image) {
    Texture t;
    if (!g_renderer || image.Empty()) return t;
    SDL_Texture* tex = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         image.width, image.height);
    if (!tex) {
        LogError("Cannot create a {0}x{1} texture: {2}", image.width, image.height, SDL_GetError());
        return t;
    }
    SDL_UpdateTexture(tex, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    t.texture_ = tex;
    t.rendererGeneration_ = g_rendererGeneration;
    t.width_ = image.width;
    t.height_ = image.height;
    return t;
}

bool Texture::Update(const PixelImage& image) {
    SDL_Texture* tex = Get();
    if (!tex || image.width != width_ || image.height != height_ || image.Empty()) return false;
    return SDL_UpdateTexture(tex, nullptr, image.rgba.data(), image.width * 4) == 0;
}

Texture Texture::FromSurface(SDL_Surface* surface) {
    Texture t;
    if (!g_renderer || !surface) return t;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(g_renderer, surface);
    if (!tex) return t;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    t.texture_ = tex;
    t.rendererGeneration_ = g_rendererGeneration;
    t.width_ = surface->w;
    t.height_ = surface->h;
    return t;
}

// --- Sprite

Sprite::Sprite(std::string name, PixelImage image, SpriteBorder border)
    : name_(std::move(name)), image_(std::move(image)), border_(border) {}

const Texture& Sprite::GetTexture() const {
    // The pixels stay in image_, so the upload happens on first use and again after a renderer
    // change.
    if (!texture_.Valid()) texture_ = Texture::FromImage(image_);
    return texture_;
}

}  // namespace steplog
