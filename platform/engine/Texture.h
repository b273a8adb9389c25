#pragma once
// GPU-side pictures of the renderer and the CPU-side pictures they come from. A Texture belongs
// to the renderer that was running when it was made; if that renderer is gone, the Texture is
// just dropped. Pictures are RGBA8 with row 0 at the top (as files store them).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Texture;
struct SDL_Surface;

namespace steplog {

// Decoded RGBA picture in memory, row 0 at the top.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    bool Empty() const { return width <= 0 || height <= 0; }
    uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Decodes PNG or JPEG bytes; empty on failure (logged by the caller).
PixelImage DecodeImage(const std::string& bytes);
PixelImage LoadImageFile(const std::string& path);
bool SavePng(const PixelImage& image, const std::string& path);

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Uploads to the current renderer (none when no renderer runs; retried at draw time).
    static Texture FromImage(const PixelImage& image);
    static Texture FromSurface(SDL_Surface* surface);  // the surface is not freed
    // Replaces the pixels of a valid texture of the same size (a camera picture each frame);
    // false when it cannot, and the caller makes a new texture.
    bool Update(const PixelImage& image);

    // The SDL texture if it belongs to the running renderer, else none.
    SDL_Texture* Get() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Valid() const { return Get() != nullptr; }
    void Reset();

private:
    SDL_Texture* texture_ = nullptr;
    uint64_t rendererGeneration_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace steplog
