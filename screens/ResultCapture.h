#pragma once
// The result dialog's capture actions and the photos kept with results:
//   - "Camera" opens the camera panel, "Gallery" the platform's picker (on the desktop the picture
//     browser) and then the gallery panel; their values fill the dialog, with the values still in
//     doubt framed, and the part of the photo that was read waits to be kept with the result;
//   - a stored result keeps that photo (ResultPhotos), the dialog shows it and can read it again;
//     deleting the result deletes it;
//   - a picture dropped on the window, or "--photo FILE", opens the gallery panel directly: for the
//     result being edited, else a new result of the chart that is open, else on its own, its
//     values then waiting for the next new result;
//   - several pictures at once (selected in the browser, dropped together, "--photo A B ...") go
//     to the review queue of the current profile: read in the background, listed in the order
//     they were taken; logging an entry opens a new result of the chart picked with the photo's
//     values and time at once, its photo following a few frames later (decoded and cut on a
//     thread of its own), and the stored result takes the entry out of the queue.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/engine/Component.h"
#include "platform/pictures/Picture.h"
#include "profile/ResultValues.h"

namespace steplog {

class CaptureRecognizer;
class PhotoPanel;
class QueuedPhotoLoader;
class PictureBrowserPanel;
class RawImage;
class RecognizeFromGalleryPanel;
class ReviewQueue;
class ReviewQueuePanel;
class SharedChartProfile;
struct QueuedPhoto;
class Result;
class ResultDetailsPanel;
class UIObject;

class ResultCapture : public Component {
    STEPLOG_COMPONENT(ResultCapture)
public:
    // Builds the capture panels under `root`, adds the actions and the photo row to the dialog.
    static ResultCapture& Install(UIObject& root, ResultDetailsPanel& details);
    static ResultCapture* Instance() { return instance_; }

    // --- The dialog's actions
    void TakePhoto();
    void TakePhotoFromGallery();
    // The picker's answer ({"width","height","path"}).
    void onGalleryImageOpened(const std::string& message, const std::string& data);

    // A picture dropped on the window or named by "--photo".
    void OpenPhoto(const std::string& path);
    // "--photo FILE": opened once a profile is current (after the start-up dialogs).
    void OpenAtStart(const std::string& path) { startPhotos_ = {path}; }
    void OpenAtStart(std::vector<std::string> paths) { startPhotos_ = std::move(paths); }
    // --- The review queue
    // Queues photos for the current profile and shows the queue.
    void AddToQueue(const std::vector<std::string>& paths);
    // The queue of the current profile (none without a profile).
    ReviewQueue* Queue();
    // An entry logged with a chart (none: the name search opens and the values wait there).
    void LogQueued(const QueuedPhoto& entry, SharedChartProfile* chart);
    ReviewQueuePanel* queuePanel = nullptr;
    // The kept photo, read again into the dialog's fields.
    void ReadAgain();

    PhotoPanel* photoPanel = nullptr;
    RecognizeFromGalleryPanel* galleryPanel = nullptr;
    PictureBrowserPanel* browser = nullptr;
    ResultDetailsPanel* details = nullptr;
    // A photo to keep with the result being edited (it may still be on its way from the loader).
    bool HasPendingPhoto() const { return pendingPhoto_ != nullptr || pendingPhotoTicket_ != 0; }
    const Picture* PendingPhoto() const { return pendingPhoto_.get(); }
    // Waits until the queued photos asked for are cut (tests); the next frame takes them in.
    void WaitForQueuedPhotos() const;
    bool HasWaitingValues() const { return waitingValues_.has_value(); }

    void Update() override;
    void OnDestroy() override;

private:
    void Apply(const ResultValues& values, const std::vector<int>& doubtful);
    void OnContentUpdated();
    void OnStored(Result& result);
    void OnDeleting(Result& result);
    void OnRestored(Result& result);
    void ShowPhotoRow();
    void BuildPhotoRow();
    // The photo the result keeps, replacing any queued photo still being cut for it.
    void SetPendingPhoto(std::shared_ptr<Picture> photo);
    void DropPhotoWork(uint64_t& ticket);
    // The queued photo being cut for the dialog, waited for where the result must have it now.
    void FinishPendingPhoto();
    void TakeQueuedPhotos();

    static inline ResultCapture* instance_ = nullptr;
    std::shared_ptr<Picture> pendingPhoto_;      // read from a capture, kept when the result is stored
    std::shared_ptr<CaptureRecognizer> reader_;  // for "Read again"
    std::optional<ResultValues> waitingValues_;  // a dropped photo's values, for the next new result
    std::vector<int> waitingDoubts_;
    std::shared_ptr<Picture> waitingPhoto_;
    // Queued photos being cut off the main thread, for the waiting values and for the dialog
    // (0: none). A ticket dropped or replaced is never taken, so a photo cannot reach another
    // entry's result.
    std::shared_ptr<QueuedPhotoLoader> photoLoader_;
    uint64_t waitingPhotoTicket_ = 0;
    uint64_t pendingPhotoTicket_ = 0;
    const Result* shownResult_ = nullptr;
    DateTime keyDate_;  // the date under which the shown result's photo is kept
    std::vector<std::string> startPhotos_;
    std::vector<std::string> drops_;      // dropped this frame
    std::shared_ptr<ReviewQueue> queue_;  // shared by a clone, as the reader is
    const void* queueProfile_ = nullptr;
    std::string queueEntryWaiting_;   // the queue entry whose values wait for the next new result
    std::string queueEntryInDialog_;  // the entry whose values the dialog shows
    bool queueShownAtStart_ = false;
    Ref<UIObject> photoRow_;
    Ref<RawImage> photoImage_;
    std::string shownPhotoPath_;
    // The photo of the result deleted last, written back when its delete is taken back.
    const Result* deletedResult_ = nullptr;
    std::optional<std::string> deletedPhoto_;
};

}  // namespace steplog
