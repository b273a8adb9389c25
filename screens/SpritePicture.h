#pragma once
// The catalogue's pictures (banners, level icons) as engine sprites: install SpritePictureLoader()
// with TracklistResources::SetPictureLoader, then SpriteOf(picture) gives the sprite to show.
// It lives with the screens: the engine knows nothing of the catalogue above it.

#include <memory>
#include <string>

#include "catalogue/TracklistPicture.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Sprite.h"

namespace steplog {

class SpritePicture : public TracklistPicture {
public:
    explicit SpritePicture(SpritePtr s) : sprite(std::move(s)) {}
    SpritePtr sprite;
};

inline TracklistPictureLoader SpritePictureLoader() {
    return [](const std::string& path) -> std::unique_ptr<TracklistPicture> {
        SpritePtr sprite = Resources::LoadSprite(path);
        if (!sprite) return nullptr;
        return std::make_unique<SpritePicture>(std::move(sprite));
    };
}

inline SpritePtr SpriteOf(const TracklistPicture* picture) {
    auto* p = dynamic_cast<const SpritePicture*>(picture);
    return p ? p->sprite : nullptr;
}

}  // namespace steplog
