#pragma once
// An opaque picture of the catalogue (a banner or a level icon). The catalogue never looks inside:
// the engine derives its own texture or sprite type from this and installs a loader that makes one
// from a resource path (TracklistResources::SetPictureLoader). Keeps the catalogue free of SDL.

#include <functional>
#include <memory>
#include <string>

namespace steplog {

class TracklistPicture {
public:
    virtual ~TracklistPicture() = default;
};

// Loads the picture resource at a path relative to the packaged resources, without extension
// ("Banners/00_placeholder"); none when there is no such resource.
using TracklistPictureLoader =
    std::function<std::unique_ptr<TracklistPicture>(const std::string& resourcePath)>;

}  // namespace steplog
