#pragma once
// The gallery panel: a picked photo under a white 3:4 frame, opened where the column finder found
// the score column (centred at scale 2 with a hint when it found none), moved and zoomed by the
// player if need be, then read: the found column itself (turned upright, unrolled) while the view
// stands where the finder put it, otherwise the framed area cut out (white beyond the photo);
// the values
// (doubtful ones marked) handed back dated with the photo's capture time (EXIF, else the file's
// creation time, else its modification time). A photo that cannot be read closes the panel with
// a message.
//
// Framing (recognize, cancel; the photo moves) -> recognize -> values shown and editable (submit,
// reframe, cancel).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureGeometry.h"
#include "capture/ColumnFinder.h"
#include "capture/panels/ScoreFields.h"
#include "platform/base/Task.h"
#include "platform/engine/Component.h"
#include "platform/pictures/Picture.h"
#include "profile/ResultValues.h"

namespace steplog {

class CaptureRecognizer;
class PopupPanel;
class RawImage;
class Text;
class PhotoManipulator;

class RecognizeFromGalleryPanel : public Component {
    STEPLOG_COMPONENT(RecognizeFromGalleryPanel)
public:
    using OnResultSubmitted = std::function<void(const ResultValues& values)>;
    using OnPhotoSubmitted = std::function<void(const Picture& photo)>;

    static constexpr int targetWidth = kGalleryTargetWidth;
    static constexpr int targetHeight = kGalleryTargetHeight;
    static constexpr Rgba8 clearColor{255, 255, 255, 255};
    // Photos are shown at most this many pixels on their longer side (the cut-out uses all of them).
    static constexpr int kPreviewSize = 2048;

    static RecognizeFromGalleryPanel& Create(UIObject& parent);

    // Opens the popup on the photo at `path`; false (panel closed, message given) when it cannot
    // be read.
    bool Show(OnResultSubmitted resultSubmittedDelegate, const std::string& path,
              OnPhotoSubmitted photoSubmitted = {});

    void UpdateOverlayRect();
    void EnableControls();
    void OnOpen();
    void OnRecognizeClick();
    void OnResult(const ResultValues& result, const std::vector<std::string>& doubtful = {});
    void OnSubmit();
    void OnCancel();
    void OnClose();
    void Update() override;

    // Where messages for the player go (the app's banner); the log by default.
    static inline std::function<void(const std::string&)> showMessage;

    // The photo view's standing, as the cut-out reads it.
    GalleryView CurrentView() const;
    void SetViewScale(float scale);
    void SetViewPosition(float x, float y);

    bool debug = false;
    bool recognizing = false;
    std::optional<IntRect> boundingTargetRect;
    std::string imagePath;
    ScoreFields fields;
    double lastRecognitionMs = 0;
    const Picture& PictureTexture() const { return *pictureTexture; }
    const Picture& CutOut() const { return *cutOut_; }
    // What the finder found on the photo, and whether the last reading's values are that column's
    // (not the frame's or the photo's central strip's).
    const std::optional<FoundColumn>& FoundColumnOnPhoto() const { return column_; }
    bool ReadFoundColumn() const { return readFoundColumn_; }
    // The hint shown when the finder found no column.
    static constexpr const char* kNoColumnHint = "No score column found: move and zoom it into the frame";
    PopupPanel* Popup() const { return popup_; }
    const std::string& StatusText() const { return status_; }

private:
    Task RecognitionRoutine();
    void ShowStatus(std::string text);

    std::shared_ptr<CaptureRecognizer> ocr;
    std::shared_ptr<Picture> pictureTexture = std::make_shared<Picture>();
    std::shared_ptr<Picture> editedTexture = std::make_shared<Picture>();
    std::shared_ptr<Picture> overlayTexture = std::make_shared<Picture>();
    std::shared_ptr<Picture> cutOut_ = std::make_shared<Picture>();
    OnResultSubmitted resultSubmittedDelegate_;
    OnPhotoSubmitted photoSubmitted_;
    bool ocrTried_ = false;
    std::optional<FoundColumn> column_;
    bool framingPending_ = false;
    std::optional<GalleryView> framedView_;  // the view the finder set, while the player has not moved it
    bool readFoundColumn_ = false;

    PopupPanel* popup_ = nullptr;
    UIObject* frameArea_ = nullptr;
    UIObject* mover_ = nullptr;
    UIObject* photoView_ = nullptr;
    RawImage* photoImage_ = nullptr;
    RawImage* overlayImage_ = nullptr;
    UIObject* beforeBlock_ = nullptr;
    UIObject* afterBlock_ = nullptr;
    UIObject* scoreBlock_ = nullptr;
    Text* statusText_ = nullptr;
    std::string status_;
};

}  // namespace steplog
