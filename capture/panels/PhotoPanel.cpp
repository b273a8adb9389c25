/*
 * Runs the camera panel from live picture to submitted values. Opening the popup fires OnOpen,
 * which resets the state and starts the camera; Update then copies each new frame to the view
 * until OnTakeShot freezes one and starts the recognition task. That task fills the fields through
 * OnResult, and OnSubmit hands back what the fields hold at that moment. shotIsTaken separates the
 * two phases: it halts Update and lets OnResult set the status and timing. Retake and close both
 * stop the task first, so a late reading cannot reach a panel that has been reset.
 */
#include "capture/panels/PhotoPanel.h"

#include <chrono>

#include "capture/CaptureRecognizer.h"
#include "capture/ColumnReading.h"
#include "capture/panels/CaptureViews.h"
#include "platform/base/Log.h"
#include "platform/devices/camera/CameraDevice.h"
#include "platform/engine/App.h"
#include "platform/engine/AspectRatioFitter.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Text.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "ui/Builders.h"

namespace steplog {

namespace {

// The steady clock does not jump when the system time is changed, but its value is no time of day:
// only differences between two calls mean anything.
double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool PerfectsWanted() {
    Profile* profile = Profiles::Current();
    // With no current profile the perfects row stays hidden.
    return profile && profile->recognizePerfects;
}

}  // namespace

PhotoPanel& PhotoPanel::Create(UIObject& parent) {
    ObjGen node = ObjGen(parent).AddObj("PhotoPanel");
    PopupPanelGen popup = node.MakePopupPanel(true);
    MakeCaptureSheet(node, "Photograph the score screen");
    PhotoPanel& panel = node.AddComponent<PhotoPanel>();
    panel.popup_ = popup.c;

    // The camera view keeps the picture's aspect inside the view area; the overlay lies on it.
    // The status line has its own row below the view, so it never covers the photo's digits.
    const float statusBottom = 8 + 56 + 8 + ScoreFields::kHeight + 4;
    // The view area ends 108 units plus ScoreFields::kHeight above the panel's bottom: 76 plus
    // that height up to the status row, 28 for the row and 4 for the gap.
    ObjGen area = node("viewArea", 8, 8, Unset, 52, statusBottom + kStatusRowHeight + 4);
    area.MakeImage().Color("#000000");
    panel.viewArea_ = area.obj;
    ObjGen view = area("cameraView", 0, 0, Unset, 0, 0);
    view.AddComp<AspectRatioFitter>([](AspectRatioFitter& f) {
        f.SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
        f.SetAspectRatio(16.0f / 9.0f);
    });
    panel.cameraImage_ = &view.AddComponent<RawImage>();
    panel.cameraImage_->SetRaycastTarget(false);
    panel.cameraView_ = view.obj;
    // The overlay is a child of the camera view, so the turn and size that UpdateView gives the
    // view carry the white frame along with the picture.
    ObjGen overlay = view("overlayView", Pos::Full());
    panel.overlayImage_ = &overlay.AddComponent<RawImage>();
    panel.overlayImage_->SetRaycastTarget(false);
    node("status", 16, 16, Unset, Unset, statusBottom, kStatusRowHeight)
        .MakeLabel("bold.16.#F2F2F2")
        .MiddleCenter()
        .Get(panel.statusText_);

    ObjGen score = node("scoreBlock", 8, 8, Unset, Unset, 8 + 56 + 8, ScoreFields::kHeight);
    panel.fields.Build(score);
    panel.scoreBlock_ = score.obj;

    ObjGen before = node("beforeShot", 8, 8, Unset, Unset, 8, 48);
    MakeButtonRow(before, {{"cancel", "Cancel", [&panel] { panel.OnCancel(); }},
                           {"takeShot", "Take shot", [&panel] { panel.OnTakeShot(); }, true}});
    panel.beforeShot_ = before.obj;
    ObjGen after = node("afterShot", 8, 8, Unset, Unset, 8, 48);
    MakeButtonRow(after, {{"cancel", "Cancel", [&panel] { panel.OnCancel(); }},
                          {"retake", "Retake", [&panel] { panel.OnRetake(); }},
                          {"submit", "Submit", [&panel] { panel.OnSubmit(); }, true}});
    panel.afterShot_ = after.obj;

    // Show only opens the popup; the reset and the camera start hang on this listener, and the
    // camera stop on the next one.
    popup.c->onOpened.AddListener([&panel] { panel.OnOpen(); });
    popup.c->onClosed.AddListener([&panel] { panel.OnClose(); });
    node.Active(false);
    return panel;
}

void PhotoPanel::SetCamera(std::shared_ptr<CameraDevice> camera) {
    if (webCamTexture && webCamTexture->IsPlaying()) webCamTexture->Stop();
    webCamTexture = std::move(camera);
    // Marking the camera as tried makes a null camera stick: OnOpen will not open the default one
    // in its place.
    cameraTried_ = true;
    // Clearing the rectangle makes Update rebuild the frame for the new camera, even when its
    // pictures have the same size as the last one's.
    boundingTargetRect.reset();
}

void PhotoPanel::Show(OnResultSubmitted resultSubmittedDelegate, OnPhotoSubmitted photoSubmitted) {
    resultSubmittedDelegate_ = std::move(resultSubmittedDelegate);
    photoSubmitted_ = std::move(photoSubmitted);
    // The preference is read at each Show, so a change of profile or setting takes effect at the
    // next opening.
    fields.SetPerfectsVisible(PerfectsWanted());
    if (!ocrTried_) {
        ocrTried_ = true;
        ocr = std::make_shared<CaptureRecognizer>();
    }
    // In front of the dialog that opened it.
    Object().SetAsLastSibling();
    popup_->Open();
}

void PhotoPanel::ShowStatus(std::string text) {
    status_ = std::move(text);
    if (statusText_) statusText_->SetText(status_);
}

void PhotoPanel::OnOpen() {
    // This must come before the OnResult call below, which then only empties the fields and leaves
    // the status and timing alone. OnRetake calls this method too, with the popup still open.
    shotIsTaken = false;
    recognizing = false;
    beforeShot_->SetActive(true);
    afterShot_->SetActive(false);
    scoreBlock_->SetActive(false);
    OnResult(ResultValues());
    if (!webCamTexture && !cameraTried_) {
        cameraTried_ = true;
        // A camera that could not be opened stays null, and cameraTried_ keeps later openings from
        // trying again.
        webCamTexture = std::shared_ptr<CameraDevice>(OpenCamera(CameraSpec()).release());
    }
    // A debug reading hides the overlay, so it is switched on again for the next shot.
    if (overlayImage_) overlayImage_->Object().SetActive(true);
    if (!webCamTexture) {
        ShowStatus("No camera. Start steplog with --camera DEVICE, FILE or FOLDER");
        return;
    }
    if (!webCamTexture->IsPlaying() && !webCamTexture->Play()) {
        ShowStatus("The camera cannot start: " + webCamTexture->LastError());
        return;
    }
    // Until the camera's first new frame the view shows nothing: the picture it kept from the last
    // time the panel was open is no shot of the screen in front of the player now.
    ShowStatus("Starting the camera...");
    cameraImage_->SetPixels(PixelImage());
}

void PhotoPanel::Update() {
    if (!webCamTexture || !webCamTexture->IsPlaying() || shotIsTaken) return;
    webCamTexture->Update(Time::Now());
    if (!webCamTexture->DidUpdateThisFrame()) {
        // The error is shown only while the status line is blank, so it neither replaces a message
        // already there nor is set again on every update.
        if (!webCamTexture->LastError().empty() && status_.empty()) ShowStatus(webCamTexture->LastError());
        return;
    }
    const int W = webCamTexture->width(), H = webCamTexture->height();
    // Narrower sizes are reported while the camera is still starting.
    if (W < kMinCameraFrameWidth) return;
    // The overlay is drawn again only when the rectangle was cleared or the picture size changed.
    // The ring count is an integer division: a picture 1920 wide gets 1920 / 500 = 3 extra rings.
    if (!boundingTargetRect || overlayTexture->width() != W || overlayTexture->height() != H) {
        boundingTargetRect = CameraFrameRect(W, H);
        const IntRect& r = *boundingTargetRect;
        // The outline is a single pixel of the camera picture; a few more rings outside it keep it
        // visible in a view several times smaller.
        *overlayTexture = FramePicture(W, H, r, Rgba8{0, 0, 0, 0}, W / 500);
        overlayImage_->SetPixels(ToPixelImage(*overlayTexture));
        overlayImage_->SetColor(Color{1, 1, 1, 1});
        LogInfo("Update: Camera size {0}x{1}", W, H);
        LogInfo("Update: Angle {0}, mirrored {1}", webCamTexture->videoRotationAngle(),
                webCamTexture->videoVerticallyMirrored());
        LogInfo("Update: Overlay rect {0}, {1}, {2}, {3}", r.x, r.y, r.width, r.height);
    }
    // The first usable frame clears the starting message here.
    if (!status_.empty() && webCamTexture->LastError().empty()) ShowStatus("");
    UpdateView();
    PixelImage image;
    ToPixelImage(webCamTexture->Frame(), image);
    cameraImage_->SetPixels(std::move(image));
}

void PhotoPanel::UpdateView() {
    const bool mirrored = webCamTexture->videoVerticallyMirrored();
    const int angle = webCamTexture->videoRotationAngle();
    // For a mirrored picture the half turn works together with the left-right flip of the texture
    // below: the two amount to a top-bottom flip. An angle of 90 gives -90 unmirrored and 90
    // mirrored.
    const float rotation = (mirrored ? 180.0f : 0.0f) - static_cast<float>(angle);
    cameraView_->Transform().SetLocalEulerAngles({0, 0, rotation});
    const float aspect =
        static_cast<float>(webCamTexture->width()) / static_cast<float>(webCamTexture->height());
    // The view keeps the picture's own shape and is turned as a whole; a picture turned a quarter
    // must fit the view area once turned, so its unturned rectangle is sized with the area's sides
    // swapped.
    auto* fitter = cameraView_->GetComponent<AspectRatioFitter>();
    RectTransform& t = cameraView_->Transform();
    if (angle % 180 != 0) {
        // This method runs for each new frame, so the fitter is touched only when its mode or
        // aspect really differs.
        if (fitter->Mode() != AspectRatioFitter::AspectMode::None)
            fitter->SetAspectMode(AspectRatioFitter::AspectMode::None);
        const Vec2 area = viewArea_->Transform().Size();
        // Once turned, the width runs along the area's height and the height along its width. In
        // an area of 400x600 with aspect 16:9 the width is min(600, 711) = 600 and the height
        // 337.5, which covers 337.5x600 after the turn.
        const float width = std::min(area.y, area.x * aspect);
        t.SetAnchorMin({0.5f, 0.5f});
        t.SetAnchorMax({0.5f, 0.5f});
        t.SetSizeDelta({width, width / aspect});
        t.SetAnchoredPosition({0, 0});
    } else {
        if (fitter->Mode() != AspectRatioFitter::AspectMode::FitInParent)
            fitter->SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
        if (fitter->AspectRatio() != aspect) fitter->SetAspectRatio(aspect);
    }
    // The negative width reads the texture from right to left. The overlay gets the same rectangle
    // so that the frame stays over the same pixels.
    const Rect uv = mirrored ? Rect{1, 0, -1, 1} : Rect{0, 0, 1, 1};
    cameraImage_->SetUvRect(uv);
    overlayImage_->SetUvRect(uv);
}

void PhotoPanel::OnTakeShot() {
    if (shotIsTaken) return;
    if (!webCamTexture || webCamTexture->width() < kMinCameraFrameWidth) {
        ShowStatus("No camera picture yet");
        return;
    }
    shotStart_ = WallMs();
    *lastSavedPicture = webCamTexture->Frame();
    // The frame has been copied by now, so stopping the camera cannot affect the shot.
    // lastSavedPicture stays as taken for OnSubmit, while editedTexture is the copy handed to
    // recognition.
    webCamTexture->Stop();
    *editedTexture = *lastSavedPicture;
    cameraImage_->SetPixels(ToPixelImage(*lastSavedPicture));
    // Set before the task starts, because OnResult ignores the status and timing while no shot is
    // taken.
    shotIsTaken = true;
    afterShot_->SetActive(true);
    scoreBlock_->SetActive(true);
    beforeShot_->SetActive(false);
    // The name and owner given here are what OnRetake and OnClose use to stop the task.
    Scheduler::Instance().StartTask(RecognitionRoutine(), "recognition", &Object());
}

Task PhotoPanel::RecognitionRoutine() {
    recognizing = true;
    if (!ocr || !ocr->HasNetwork()) {
        // OnResult comes first because it sets the status itself, to blank when nothing is in
        // doubt, and would wipe out the message that follows.
        OnResult(ResultValues());
        ShowStatus("The digit network is missing: type the values");
        recognizing = false;
        co_return;
    }
    ShowStatus("Reading the values...");
    // The column found near the frame (the player rarely frames it exactly), the frame's strip
    // where that leaves fewer values in doubt; the command line's recognize --find reads a camera
    // picture the same way.
    const Picture shot = *editedTexture;
    // The shot is a copy of its own, held by the coroutine across the wait, since editedTexture is
    // also passed to this call.
    co_await ocr->ReadPhoto(
        shot, PhotoPath::Camera,
        [this](const ResultValues& values, const std::vector<std::string>& doubtful) {
            OnResult(values, doubtful);
        },
        *editedTexture, readFoundColumn);
    lastRecognitionMs = ocr->LastMilliseconds();
    if (debug) {
        cameraImage_->SetPixels(ToPixelImage(*editedTexture));
        overlayImage_->Object().SetActive(false);
    }
    recognizing = false;
}

void PhotoPanel::OnResult(const ResultValues& result, const std::vector<std::string>& doubtful) {
    fields.Show(result, doubtful);
    if (!shotIsTaken) return;
    // The time is taken after the fields are filled, so it covers the whole way from the tap to
    // the values shown.
    lastShotToValuesMs = WallMs() - shotStart_;
    const int doubts = fields.DoubtfulCount();
    ShowStatus(doubts == 0   ? ""
               : doubts == 1 ? "Check the value marked ?"
                             : fmt::format("Check the {0} values marked ?", doubts));
}

void PhotoPanel::OnSubmit() {
    // Reading the fields rather than the recognizer's result takes in what the player typed.
    // Nothing waits for recognition here: a submit during a reading takes the fields as they are,
    // and closing stops the task.
    ResultValues values = fields.Read();
    if (photoSubmitted_ && !lastSavedPicture->empty()) {
        Picture kept = KeptPhotoArea(*lastSavedPicture, true);
        // The photo is handed over before the values, so the receiver already has it when the
        // result arrives. Either callback may be empty.
        if (!kept.empty()) photoSubmitted_(kept);
    }
    if (resultSubmittedDelegate_) resultSubmittedDelegate_(values);
    popup_->Close();
}

void PhotoPanel::OnCancel() {
    popup_->Close();
}

void PhotoPanel::OnRetake() {
    // Without this stop, the reading of the old shot could still fill the fields that OnOpen is
    // about to empty.
    Scheduler::Instance().StopTask(&Object(), "recognition");
    OnOpen();
}

void PhotoPanel::OnClose() {
    Scheduler::Instance().StopTask(&Object(), "recognition");
    // A stopped task never reaches its own last line, so the flag is cleared here.
    recognizing = false;
    if (shotIsTaken) {
        *editedTexture = Picture();
        shotIsTaken = false;
    }
    if (webCamTexture && webCamTexture->IsPlaying()) webCamTexture->Stop();
    cameraImage_->SetPixels(PixelImage());
}

}  // namespace steplog
