#pragma once
// A picture the widgets draw: the decoded pixels (kept, so textures can be re-made for another
// renderer), its texture, and an optional nine-slice border in pixels.

#include <memory>
#include <string>

#include "platform/engine/Texture.h"

namespace steplog {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;  // pixels of the picture
};

class Sprite {
public:
    Sprite(std::string name, PixelImage image, SpriteBorder border = {});
    const std::string& Name() const { return name_; }
    int Width() const { return image_.width; }
    int Height() const { return image_.height; }
    const PixelImage& Image() const { return image_; }
    SpriteBorder Border() const { return border_; }
    // Pixels per UI unit of the picture at its natural size (1: one pixel per unit).
    float PixelsPerUnit() const { return 1.0f; }
    // Uploads on first use with the running renderer.
    const Texture& GetTexture() const;

private:
    std::string name_;
    PixelImage image_;
    SpriteBorder border_;
    mutable Texture texture_;
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace steplog
