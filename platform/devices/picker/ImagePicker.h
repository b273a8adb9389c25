#pragma once
// The image picker seam. On a phone the platform's gallery picker answers with a JSON text
// {"width":W,"height":H,"path":"..."} naming the chosen picture; on the desktop the in-app picture
// browser, a dropped file and "--photo FILE" answer with the same text through the same path, so
// the result panel does not know which one it was.
//
// Koi is the wrapper the app talks to: it holds the callback of the one waiting request
// (imageDelegate) and a backend that opens the picker. The backend's answer comes back through
// HandleImage, which calls the delegate, then lets the backend release what it kept (cleanUp).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace steplog {

// The picker's answer.
struct GalleryItemObject {
    int width = 0;
    int height = 0;
    std::string path;

    // The answer text, with the path escaped for JSON.
    std::string ToJson() const;
    // None (logged) when the text is not an object with a non-empty text "path"; a missing or
    // non-numeric width or height reads as 0 (the picker may not know them).
    static std::optional<GalleryItemObject> Parse(std::string_view message);
};

// What opens the platform's picker and releases what an answer kept.
struct ImagePickerBackend {
    // Opens the gallery; the backend later calls Koi::Instance().KoiGallery_PickDone(answer).
    std::function<void()> launchGallery;
    std::function<void()> launchCamera;
    // The picture's bytes as the platform delivers them with an answer (the app ignores them).
    std::function<std::string()> getPluginData;
    std::function<void()> cleanUp;
};

class Koi {
public:
    using ImageDataReceived = std::function<void(const std::string& message, const std::string& imageData)>;

    static Koi& getInstance();

    ImageDataReceived imageDelegate;

    // The backend of this platform (the desktop's picture browser, a phone plugin).
    void SetBackend(ImagePickerBackend backend) { backend_ = std::move(backend); }
    bool HasGallery() const { return static_cast<bool>(backend_.launchGallery); }

    void openGallery();
    void openCamera();
    void cleanUp();
    // An answer of the picker: calls imageDelegate with it (and the plugin data), then cleanUp;
    // without a delegate only logs "You must assign imageDelegate first".
    void handleImage(const std::string& param);

    // The messages a picker sends.
    void KoiGallery_PickDone(const std::string& param) { handleImage(param); }
    void KoiCamera_PickDone(const std::string& param) { handleImage(param); }

private:
    ImagePickerBackend backend_;
};

}  // namespace steplog
