#pragma once
// The camera panel: the live camera picture with a white frame over the strip that recognition
// reads, a shot on request, the values read from it in eight editable fields (doubtful ones
// marked), and the values handed back through the submit callback. The shot's framed part can be
// handed on too, so that the result keeps it.
//
// Before shot (live picture; take shot, cancel) -> take shot -> after shot (still picture, values
// read, then editable; submit, retake, cancel). Closing always stops the camera; the recognizer,
// the camera, the overlay and the last shot are kept for the next opening.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureGeometry.h"
#include "capture/panels/ScoreFields.h"
#include "platform/base/Task.h"
#include "platform/engine/Component.h"
#include "platform/pictures/Picture.h"
#include "profile/ResultValues.h"

namespace steplog {

class CameraDevice;
class CaptureRecognizer;
class PopupPanel;
class RawImage;
class Text;
class Button;

class PhotoPanel : public Component {
    STEPLOG_COMPONENT(PhotoPanel)
public:
    using OnResultSubmitted = std::function<void(const ResultValues& values)>;
    // The part of the shot that was read (KeptPhotoArea), for the result to keep.
    using OnPhotoSubmitted = std::function<void(const Picture& photo)>;

    // Builds the panel (hidden) as the last child of `parent`, its object named "PhotoPanel".
    static PhotoPanel& Create(UIObject& parent);

    // Stores the callbacks, shows the perfects row by the profile's preference, opens the popup.
    void Show(OnResultSubmitted resultSubmittedDelegate, OnPhotoSubmitted photoSubmitted = {});

    // The camera to use; by default the session's (OpenCamera(CameraSpec())) on first open.
    void SetCamera(std::shared_ptr<CameraDevice> camera);
    CameraDevice* Camera() const { return webCamTexture.get(); }

    // --- Actions
    void OnOpen();
    void OnTakeShot();
    void OnSubmit();
    void OnCancel();
    void OnRetake();
    void OnClose();
    void OnResult(const ResultValues& result, const std::vector<std::string>& doubtful = {});

    void Update() override;

    // --- State (read by tests)
    bool debug = false;
    bool shotIsTaken = false;
    bool recognizing = false;
    bool readFoundColumn = false;  // the last shot was read from the column the finder found
    std::optional<IntRect> boundingTargetRect;
    ScoreFields fields;
    double lastRecognitionMs = 0;
    // How long the last shot took from the tap to the values shown, in milliseconds.
    double lastShotToValuesMs = 0;
    const Picture& LastSavedPicture() const { return *lastSavedPicture; }
    PopupPanel* Popup() const { return popup_; }
    const std::string& StatusText() const { return status_; }

private:
    Task RecognitionRoutine();
    void ShowStatus(std::string text);
    void UpdateView();

    std::shared_ptr<CaptureRecognizer> ocr;
    std::shared_ptr<CameraDevice> webCamTexture;
    std::shared_ptr<Picture> overlayTexture = std::make_shared<Picture>();
    std::shared_ptr<Picture> editedTexture = std::make_shared<Picture>();
    std::shared_ptr<Picture> lastSavedPicture = std::make_shared<Picture>();
    OnResultSubmitted resultSubmittedDelegate_;
    OnPhotoSubmitted photoSubmitted_;
    bool ocrTried_ = false;
    bool cameraTried_ = false;

    PopupPanel* popup_ = nullptr;
    UIObject* viewArea_ = nullptr;
    UIObject* cameraView_ = nullptr;
    RawImage* cameraImage_ = nullptr;
    RawImage* overlayImage_ = nullptr;
    UIObject* beforeShot_ = nullptr;
    UIObject* afterShot_ = nullptr;
    UIObject* scoreBlock_ = nullptr;
    Text* statusText_ = nullptr;
    std::string status_;
    double shotStart_ = 0;
};

}  // namespace steplog
