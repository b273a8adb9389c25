/*
 * Lets the player place a photo behind a fixed frame, reads the values in it and hands them to the
 * caller. Show loads the photo and looks for the score column, and Update moves the view onto that
 * column once layout has given the view its size. OnRecognizeClick cuts out the framed part and
 * starts RecognitionRoutine, which fills the fields; OnSubmit then passes on the values as the
 * player left them. framedView_ remembers where the panel itself put the view, which is how later
 * steps tell whether the player has moved it. Closing the popup leads to OnClose, which stops the
 * reading and empties the pictures.
 */
#include "capture/panels/RecognizeFromGalleryPanel.h"

#include <cmath>

#include "capture/CaptureRecognizer.h"
#include "capture/ColumnReading.h"
#include "capture/panels/CaptureViews.h"
#include "capture/panels/PhotoManipulator.h"
#include "platform/base/Log.h"
#include "platform/devices/picker/PhotoDate.h"
#include "platform/engine/AspectRatioFitter.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Text.h"
#include "platform/pictures/PictureFiles.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "recognition/TextureTools.h"
#include "ui/Builders.h"

namespace steplog {

namespace {

// With no current profile the answer is false, so the perfects field stays hidden.
bool PerfectsWanted() {
    Profile* profile = Profiles::Current();
    return profile && profile->recognizePerfects;
}

// Without a handler for messages the text goes to the log, so a failure still leaves a trace.
void Message(const std::string& text) {
    if (RecognizeFromGalleryPanel::showMessage)
        RecognizeFromGalleryPanel::showMessage(text);
    else
        LogWarning("{0}", text);
}

}  // namespace

RecognizeFromGalleryPanel& RecognizeFromGalleryPanel::Create(UIObject& parent) {
    ObjGen node = ObjGen(parent).AddObj("RecognizeFromGalleryPanel");
    PopupPanelGen popup = node.MakePopupPanel(true);
    MakeCaptureSheet(node, "Frame the score column");
    auto& panel = node.AddComponent<RecognizeFromGalleryPanel>();
    panel.popup_ = popup.c;

    // The frame area keeps the frame's 3:4 shape and clips the photo moved inside it.
    // The status line has its own row below the photo, so it never covers the photo's digits.
    const float statusBottom = 8 + 48 + 8 + ScoreFields::kHeight + 4;
    // The bottom is stacked upwards: a button row 48 high with margins of 8, the score fields,
    // then the status row. The same 8 + 48 + 8 is repeated for scoreBlock below, so a change of
    // the button height has to be made in each place.
    ObjGen area = node("photoArea", 8, 8, Unset, 52, statusBottom + kStatusRowHeight + 4);
    ObjGen frame = area("frameArea", Pos::Full());
    frame.AddComp<AspectRatioFitter>([](AspectRatioFitter& f) {
        f.SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
        f.SetAspectRatio(static_cast<float>(targetWidth) / targetHeight);
    });
    frame.MakeImage().Color("#000000");
    frame.AddComp<RectMask>();
    panel.frameArea_ = frame.obj;
    // The mover carries the player's position and scale, while the view inside it carries the
    // photo's shape. Keeping them apart lets the aspect fitter resize the view without disturbing
    // the framing.
    ObjGen mover = frame("photoMover", Pos::Full());
    panel.mover_ = mover.obj;
    ObjGen view = mover("photoView", Pos::Full());
    view.AddComp<AspectRatioFitter>(
        [](AspectRatioFitter& f) { f.SetAspectMode(AspectRatioFitter::AspectMode::EnvelopeParent); });
    panel.photoImage_ = &view.AddComponent<RawImage>();
    panel.photoImage_->SetRaycastTarget(false);
    panel.photoView_ = view.obj;
    ObjGen overlay = frame("overlayView", Pos::Full());
    panel.overlayImage_ = &overlay.AddComponent<RawImage>();
    panel.overlayImage_->SetRaycastTarget(false);
    // Gestures are caught by the fixed frame and applied to the mover, so the photo can be dragged
    // from anywhere in the frame, even when it has been moved partly out of it.
    frame.AddComp<PhotoManipulator>([&](PhotoManipulator& m) { m.target = mover.obj; });
    node("status", 16, 16, Unset, Unset, statusBottom, kStatusRowHeight)
        .MakeLabel("bold.16.#F2F2F2")
        .MiddleCenter()
        .Get(panel.statusText_);

    ObjGen score = node("scoreBlock", 8, 8, Unset, Unset, 8 + 48 + 8, ScoreFields::kHeight);
    panel.fields.Build(score);
    panel.scoreBlock_ = score.obj;

    // This row and the one after it occupy the same place; EnableControls and OnRecognizeClick
    // keep just one of them active.
    ObjGen before = node("beforeRecognition", 8, 8, Unset, Unset, 8, 48);
    MakeButtonRow(before, {{"cancel", "Cancel", [&panel] { panel.OnCancel(); }},
                           {"recognize", "Recognize", [&panel] { panel.OnRecognizeClick(); }, true}});
    panel.beforeBlock_ = before.obj;
    ObjGen after = node("afterRecognition", 8, 8, Unset, Unset, 8, 48);
    MakeButtonRow(after, {{"cancel", "Cancel", [&panel] { panel.OnCancel(); }},
                          {"reframe", "Reframe", [&panel] { panel.EnableControls(); }},
                          {"submit", "Submit", [&panel] { panel.OnSubmit(); }, true}});
    panel.afterBlock_ = after.obj;

    // The clean-up hangs on the popup's closed event, so OnCancel, OnSubmit and a failed Show only
    // need to close the popup.
    popup.c->onOpened.AddListener([&panel] { panel.OnOpen(); });
    popup.c->onClosed.AddListener([&panel] { panel.OnClose(); });
    node.Active(false);
    return panel;
}

void RecognizeFromGalleryPanel::ShowStatus(std::string text) {
    status_ = std::move(text);
    if (statusText_) statusText_->SetText(status_);
}

// Opens the panel on a photo and returns false, with a message, if it cannot be loaded; in that
// case neither callback is called. The callbacks are stored for OnSubmit and replace those of the
// previous opening.
bool RecognizeFromGalleryPanel::Show(OnResultSubmitted resultSubmittedDelegate, const std::string& path,
                                     OnPhotoSubmitted photoSubmitted) {
    // In front of the dialog that opened it.
    Object().SetAsLastSibling();
    popup_->Open();
    imagePath = path;
    resultSubmittedDelegate_ = std::move(resultSubmittedDelegate);
    photoSubmitted_ = std::move(photoSubmitted);
    fields.SetPerfectsVisible(PerfectsWanted());
    // An empty result clears the values left from the previous photo.
    OnResult(ResultValues());
    // The recognizer is built on the first opening only and then reused. Whether it has a network
    // is checked when a reading starts.
    if (!ocrTried_) {
        ocrTried_ = true;
        ocr = std::make_shared<CaptureRecognizer>();
    }

    std::optional<Picture> photo = LoadUprightPhoto(path, kWholePhotoLongSide);
    if (!photo) {
        popup_->Close();
        Message("The picture cannot be read: " + std::filesystem::path(path).filename().string());
        return false;
    }
    *pictureTexture = std::move(*photo);
    // The view shows a copy of at most kPreviewSize pixels; the cut-out reads the photo itself.
    Picture preview = *pictureTexture;
    const int longest = std::max(preview.width(), preview.height());
    if (longest > kPreviewSize) {
        // One factor for both sides keeps the shape: with a limit of 1000, a photo of 4000 by 3000
        // gets 0.25 and is shown at 1000 by 750. The minimum of 1 keeps a very narrow photo from
        // being rounded to nothing.
        const float f = static_cast<float>(kPreviewSize) / static_cast<float>(longest);
        TextureTools::ThreadedScale(preview, std::max(1, static_cast<int>(preview.width() * f)),
                                    std::max(1, static_cast<int>(preview.height() * f)), true);
    }
    photoImage_->SetPixels(ToPixelImage(preview));
    // Taken from the full photo, since rounding the preview's sides can shift the ratio slightly
    // and Update compares the view with the full photo's ratio.
    photoView_->GetComponent<AspectRatioFitter>()->SetAspectRatio(
        static_cast<float>(pictureTexture->width()) / static_cast<float>(pictureTexture->height()));
    // Reset the view: centred, scale 2; where the finder finds the column, the view moves there
    // once the photo view has its size (the next frame).
    mover_->Transform().SetAnchoredPosition({0, 0});
    mover_->Transform().SetLocalScale({2, 2, 1});
    framedView_.reset();
    // The search runs on the full photo, so the column's centre and height are in its pixels, as
    // ViewFramingArea expects in Update.
    column_ = ColumnFinder::Find(*pictureTexture, FinderOptionsFor(*pictureTexture, PhotoPath::Gallery));
    framingPending_ = column_.has_value();
    UpdateOverlayRect();
    EnableControls();
    // Has to follow EnableControls, which clears the status line.
    if (!column_) ShowStatus(kNoColumnHint);
    return true;
}

// Puts the found column into the frame, once after Show and again after a resize. Without a column
// it does nothing, and the view stays as Show set it.
void RecognizeFromGalleryPanel::Update() {
    if (!column_ || pictureTexture->empty()) return;
    const GalleryView now = CurrentView();
    // The photo view takes the photo's shape in a layout pass after Show; a window resized while
    // the player has not moved the view frames the column again.
    const float photoAspect = static_cast<float>(pictureTexture->width()) / pictureTexture->height();
    // Written as !(x > 0) so that a NaN size is turned away along with zero. The ratio may differ
    // by 1 percent: for a 4000 by 3000 photo, anything from about 1.320 to 1.347 counts as laid
    // out, and other values wait for a later frame.
    if (!(now.size.x > 0) || !(now.size.y > 0) ||
        std::fabs(now.size.x / now.size.y / photoAspect - 1) > 0.01f)
        return;
    // Exact comparison of floats works here because framedView_ was read back from the same
    // transforms; values nobody has written since are identical.
    const bool untouched = framedView_ && now.scale == framedView_->scale &&
                           now.position.x == framedView_->position.x &&
                           now.position.y == framedView_->position.y;
    const bool resized =
        untouched && (now.size.x != framedView_->size.x || now.size.y != framedView_->size.y ||
                      now.sizeDelta.x != framedView_->sizeDelta.x);
    if (!framingPending_ && !resized) return;
    // One request is answered once, so later frames leave the view to the player. Dividing by 0.9
    // below leaves room around the strip: one 900 pixels high is framed as an area of 1000.
    framingPending_ = false;
    // The frame's strip is 0.9 of the framed area's height: the column's strip fills it.
    const GalleryView view =
        ViewFramingArea(now, pictureTexture->width(), pictureTexture->height(), column_->centre.x,
                        column_->centre.y, column_->stripHeight / 0.9);
    SetViewScale(view.scale);
    SetViewPosition(view.position.x, view.position.y);
    // Reads the view back instead of storing the computed one, so the record matches what the
    // transforms really hold after SetScale.
    framedView_ = CurrentView();
}

// Draws the frame at the target size, on which the cut-out is based too, and keeps it in
// overlayTexture so that EnableControls can put it back after a debug picture has replaced it.
void RecognizeFromGalleryPanel::UpdateOverlayRect() {
    boundingTargetRect = GalleryOverlayRect();
    const IntRect& r = *boundingTargetRect;
    *overlayTexture = FramePicture(targetWidth, targetHeight, r, Rgba8{255, 255, 255, 0}, 1);
    overlayImage_->SetPixels(ToPixelImage(*overlayTexture));
    overlayImage_->SetColor(Color{1, 1, 1, 1});
    overlayImage_->Object().SetActive(true);
    LogInfo("Update: Picture size {0}x{1}", pictureTexture->width(), pictureTexture->height());
    LogInfo("Update: Overlay rect {0}, {1}, {2}, {3}", r.x, r.y, r.width, r.height);
    LogInfo("GAL Overlay done");
}

// Returns to framing, both for a new photo and for "Reframe". The running task is stopped first so
// that a late result cannot overwrite the fields; a stopped task never reaches its own last line,
// so recognizing is cleared here.
void RecognizeFromGalleryPanel::EnableControls() {
    Scheduler::Instance().StopTask(&Object(), "recognition");
    recognizing = false;
    beforeBlock_->SetActive(true);
    afterBlock_->SetActive(false);
    scoreBlock_->SetActive(true);
    frameArea_->GetComponent<PhotoManipulator>()->SetEnabled(true);
    if (overlayTexture->width() > 0) overlayImage_->SetPixels(ToPixelImage(*overlayTexture));
    ShowStatus("");
}

void RecognizeFromGalleryPanel::OnOpen() {
    LogInfo("GAL Open");
}

// Gathers the layout numbers that the framing and the cut-out are calculated from. The scale is
// taken from x alone, which relies on the mover being scaled equally in x and y.
GalleryView RecognizeFromGalleryPanel::CurrentView() const {
    const RectTransform& view = photoView_->Transform();
    const RectTransform& mover = mover_->Transform();
    GalleryView v;
    v.size = {view.Size().x, view.Size().y};
    v.sizeDelta = {view.SizeDelta().x, view.SizeDelta().y};
    v.scale = mover.LocalScale().x;
    v.position = {mover.AnchoredPosition().x, mover.AnchoredPosition().y};
    return v;
}

void RecognizeFromGalleryPanel::SetViewScale(float scale) {
    frameArea_->GetComponent<PhotoManipulator>()->SetScale(scale);
}

void RecognizeFromGalleryPanel::SetViewPosition(float x, float y) {
    mover_->Transform().SetAnchoredPosition({x, y});
}

// Cuts the framed area from the full photo, not the preview, and starts the reading. A second
// click during a reading is ignored, as is a click with no photo loaded.
void RecognizeFromGalleryPanel::OnRecognizeClick() {
    if (recognizing || pictureTexture->empty()) return;
    GalleryCutOut cut =
        ComputeGalleryCutOut(CurrentView(), pictureTexture->width(), pictureTexture->height());
    std::optional<Picture> out = CutOutPicture(*pictureTexture, cut);
    if (!out) {
        ShowStatus("Zoom in: the frame is far larger than the photo");
        return;
    }
    // While the view stands where the finder put it, the column itself is read (turned upright and
    // unrolled, as the command line's --find reads it); a view the player moved reads the frame.
    const GalleryView now = CurrentView();
    // Decided now and stored, because the routine runs on over later frames. The cut-out is then
    // kept twice: editedTexture goes to the recognizer and cutOut_ stays as cut for OnSubmit. The
    // copy has to come before the move, which empties out.
    readFoundColumn_ = column_ && framedView_ && now.scale == framedView_->scale &&
                       now.position.x == framedView_->position.x && now.position.y == framedView_->position.y;
    *editedTexture = *out;
    *cutOut_ = std::move(*out);
    // The photo must stay put while it is read, so dragging is off until EnableControls turns it
    // on again.
    frameArea_->GetComponent<PhotoManipulator>()->SetEnabled(false);
    Scheduler::Instance().StartTask(RecognitionRoutine(), "recognition", &Object());
    beforeBlock_->SetActive(false);
    afterBlock_->SetActive(true);
}

// Runs as a named task, which is how EnableControls and OnClose find it to stop it. If there is no
// network it ends early with recognizing still false, and the player can type the values and
// submit them.
Task RecognizeFromGalleryPanel::RecognitionRoutine() {
    if (!ocr || !ocr->HasNetwork()) {
        ShowStatus("The digit network is missing: type the values");
        co_return;
    }
    recognizing = true;
    ShowStatus("Reading the values...");
    // The lambda lives in the coroutine's frame, so it remains valid across the awaits below. No
    // doubtful value clears the status, one gives the singular text, and three give "Check the 3
    // values marked ?".
    auto shown = [this](const ResultValues& values, const std::vector<std::string>& doubtful) {
        OnResult(values, doubtful);
        const int doubts = fields.DoubtfulCount();
        ShowStatus(doubts == 0   ? ""
                   : doubts == 1 ? "Check the value marked ?"
                                 : fmt::format("Check the {0} values marked ?", doubts));
    };
    // The view where the finder put it: the photo read as recognize --find --upright reads it.
    if (readFoundColumn_)
        co_await ocr->ReadPhoto(*pictureTexture, PhotoPath::Gallery, shown, *editedTexture, readFoundColumn_);
    else
        co_await ocr->Recognize(*editedTexture, shown, false, debug);
    lastRecognitionMs = ocr->LastMilliseconds();
    if (debug) overlayImage_->SetPixels(ToPixelImage(*editedTexture));
    recognizing = false;
}

void RecognizeFromGalleryPanel::OnResult(const ResultValues& result,
                                         const std::vector<std::string>& doubtful) {
    fields.Show(result, doubtful);
}

// Takes the values from the fields, so corrections typed by the player win over what was
// recognized. A date found in the photo file replaces the one from the fields.
void RecognizeFromGalleryPanel::OnSubmit() {
    ResultValues values = fields.Read();
    if (auto date = ReadPhotoDate(imagePath)) values.date = date->date;
    // The photo is handed over before the values, so a receiver of both has the picture when the
    // values arrive. An empty cut-out, as when nothing was recognized, skips this step.
    if (photoSubmitted_ && !cutOut_->empty()) {
        Picture kept = KeptPhotoArea(*cutOut_, false);
        if (!kept.empty()) photoSubmitted_(kept);
    }
    if (resultSubmittedDelegate_) resultSubmittedDelegate_(values);
    // Closing comes last because OnClose empties cutOut_, which is needed above.
    popup_->Close();
}

void RecognizeFromGalleryPanel::OnCancel() {
    popup_->Close();
}

// Stops the task before emptying the pictures it reads. The empty pictureTexture also makes Update
// and OnRecognizeClick return early until the next Show.
void RecognizeFromGalleryPanel::OnClose() {
    Scheduler::Instance().StopTask(&Object(), "recognition");
    recognizing = false;
    *editedTexture = Picture();
    *pictureTexture = Picture();
    *overlayTexture = Picture();
    *cutOut_ = Picture();
    // The view holds pixels of its own from the preview, so it is cleared separately.
    photoImage_->SetPixels(PixelImage());
}

}  // namespace steplog
