/*
 * Connects photographed score screens with the result dialog and keeps the read part of a photo
 * with the stored result. Values reach the dialog through Apply, or wait until OnContentUpdated
 * sees a new result being edited; their photo comes along as a picture or as a ticket of a worker
 * thread. Update collects finished photos, dropped files and start photos and lets the review
 * queue read on. The dialog's callbacks then save, move, delete or restore the photo's file, which
 * is found by the result and its date.
 */
#include "screens/ResultCapture.h"

#if STEPLOG_HAS_CAPTURE

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "capture/CaptureRecognizer.h"
#include "capture/ResultPhotos.h"
#include "capture/panels/CaptureViews.h"
#include "capture/panels/PhotoPanel.h"
#include "capture/panels/PictureBrowserPanel.h"
#include "capture/panels/RecognizeFromGalleryPanel.h"
#include "capture/panels/ReviewQueue.h"
#include "capture/panels/ReviewQueuePanel.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/devices/picker/ImagePicker.h"
#include "platform/devices/picker/PhotoDate.h"
#include "platform/engine/App.h"
#include "platform/engine/AspectRatioFitter.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/UIObject.h"
#include "platform/pictures/PictureFiles.h"
#include "profile/ChartProfile.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/Result.h"
#include "screens/AppMessages.h"
#include "screens/AppNavigation.h"
#include "screens/AppStyle.h"
#include "screens/ChartDetailsPanel2.h"
#include "screens/ChartResultsList.h"
#include "screens/ResultDetailsPanel.h"
#include "ui/Builders.h"

namespace steplog {

// Cuts the kept part of queued photos on a thread of its own: decoding a phone's photo and finding
// its column take longer than a frame. Each request has a ticket; a ticket dropped before its photo
// is done is skipped or its photo thrown away.
class QueuedPhotoLoader {
public:
    QueuedPhotoLoader() : worker_([this] { Work(); }) {}
    // Jobs still queued are abandoned, but a photo being cut is finished first, so the join can
    // take as long as one photo. quit_ is set under the lock, or the worker could miss it between
    // its check and its wait.
    ~QueuedPhotoLoader() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
    QueuedPhotoLoader(const QueuedPhotoLoader&) = delete;
    QueuedPhotoLoader& operator=(const QueuedPhotoLoader&) = delete;

    // Tickets count up from 1, so the owner can use 0 for none. The ticket enters wanted_ under
    // the same lock as its job; otherwise the worker could finish the photo and throw it away as
    // not wanted.
    uint64_t Request(const std::string& path) {
        std::lock_guard lock(mutex_);
        const uint64_t ticket = ++lastTicket_;
        jobs_.emplace_back(ticket, path);
        wanted_.insert(ticket);
        wake_.notify_all();
        return ticket;
    }
    // Works in each state of a ticket: queued, its job goes; finished, its photo goes; being cut,
    // the worker later finds it missing from wanted_. Waiters are woken because Wait also ends
    // when its ticket is no longer wanted.
    void Drop(uint64_t ticket) {
        std::lock_guard lock(mutex_);
        wanted_.erase(ticket);
        done_.erase(ticket);
        std::erase_if(jobs_, [ticket](const auto& job) { return job.first == ticket; });
        finished_.notify_all();
    }
    // The photo of a ticket once it is cut (null inside: the photo could not be read); it is then
    // no longer kept here.
    std::optional<std::shared_ptr<Picture>> Take(uint64_t ticket) {
        std::lock_guard lock(mutex_);
        return TakeLocked(ticket);
    }
    // Blocks until the ticket is finished or dropped. One dropped or already taken returns null at
    // once instead of waiting for ever.
    std::shared_ptr<Picture> Wait(uint64_t ticket) {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return done_.contains(ticket) || !wanted_.contains(ticket); });
        return TakeLocked(ticket).value_or(nullptr);
    }
    // Both conditions are needed: the worker takes a job out of jobs_ before cutting it, so an
    // empty queue may still mean a photo in progress.
    void WaitIdle() const {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return jobs_.empty() && !busy_; });
    }

private:
    std::optional<std::shared_ptr<Picture>> TakeLocked(uint64_t ticket) {
        auto it = done_.find(ticket);
        if (it == done_.end()) return std::nullopt;
        std::shared_ptr<Picture> photo = std::move(it->second);
        done_.erase(it);
        wanted_.erase(ticket);
        return photo;
    }
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
            if (quit_) return;
            auto [ticket, path] = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            // Cut without the lock, or Request, Drop and Take would hold up a frame for the length
            // of a decode.
            lock.unlock();
            std::shared_ptr<Picture> photo = ReviewQueue::KeptPhoto(path);
            lock.lock();
            busy_ = false;
            // The ticket may have been dropped while the lock was open. A null photo is stored
            // too, so that the caller learns that the cut has ended.
            if (wanted_.contains(ticket)) done_[ticket] = std::move(photo);
            finished_.notify_all();
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable finished_;
    std::deque<std::pair<uint64_t, std::string>> jobs_;
    // Tickets requested and neither dropped nor taken. A ticket in done_ is also in here.
    std::set<uint64_t> wanted_;
    std::map<uint64_t, std::shared_ptr<Picture>> done_;
    uint64_t lastTicket_ = 0;
    bool busy_ = false;
    bool quit_ = false;
    std::thread worker_;  // last: it starts once the rest is built
};

namespace {

// Turns the flags of the fields into the list of indexes that Apply takes: with fields 0 and 3 in
// doubt the result is {0, 3}.
std::vector<int> DoubtsOf(const ScoreFields& fields) {
    std::vector<int> out;
    for (int i = 0; i < ScoreFields::FIELDS; ++i)
        if (fields.IsDoubtful(i)) out.push_back(i);
    return out;
}

}  // namespace

// The dialog must be built before this runs, since the actions go into its recognize row and the
// photo row into its form. The callbacks keep a raw pointer to the component.
ResultCapture& ResultCapture::Install(UIObject& root, ResultDetailsPanel& details) {
    ResultCapture& capture = root.AddComponent<ResultCapture>();
    instance_ = &capture;
    capture.details = &details;
    capture.photoPanel = &PhotoPanel::Create(root);
    capture.galleryPanel = &RecognizeFromGalleryPanel::Create(root);
    capture.browser = &PictureBrowserPanel::Create(root);
    capture.queuePanel = &ReviewQueuePanel::Create(root);
    RecognizeFromGalleryPanel::showMessage = [](const std::string& m) { AppMessages::ShowError(m); };

    ResultCapture* self = &capture;
    details.AddRecognizeAction("Camera", [self] { self->TakePhoto(); });
    details.AddRecognizeAction("Gallery", [self] { self->TakePhotoFromGallery(); });
    details.onContentUpdated = [self] { self->OnContentUpdated(); };
    details.onResultStored = [self](Result& r) { self->OnStored(r); };
    details.onResultDeleting = [self](Result& r) { self->OnDeleting(r); };
    details.onResultRestored = [self](Result& r) { self->OnRestored(r); };
    details.onDraftTaken = [self](ResultDraft& draft) {
        self->FinishPendingPhoto();
        draft.photo = self->pendingPhoto_;
        draft.queueEntry = self->queueEntryInDialog_;
    };
    details.onDraftRestored = [self](const ResultDraft& draft) {
        self->SetPendingPhoto(draft.photo);
        self->queueEntryInDialog_ = draft.queueEntry;
        self->ShowPhotoRow();
    };
    capture.BuildPhotoRow();
    capture.queuePanel->onLog = [self](const QueuedPhoto& e, SharedChartProfile* chart) {
        self->LogQueued(e, chart);
    };
    PictureBrowserPanel::onPicturesChosen = [self](const std::vector<std::filesystem::path>& paths) {
        std::vector<std::string> list;
        for (const auto& p : paths) list.push_back(p.string());
        self->AddToQueue(list);
    };
    // Files dropped together arrive in one frame: one opens the gallery panel, several the queue.
    if (App* app = App::Current())
        app->onFileDropped = [self](const std::string& path) { self->drops_.push_back(path); };
    return capture;
}

// Empties callbacks held by objects that can live longer, since they point at this component.
void ResultCapture::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
    if (App* app = App::Current()) app->onFileDropped = nullptr;
    PictureBrowserPanel::onPicturesChosen = nullptr;
    Koi::getInstance().imageDelegate = nullptr;
}

// When the form or its content is not found, photoRow_ stays null and ShowPhotoRow does nothing.
void ResultCapture::BuildPhotoRow() {
    UIObject* form = details->Object().FindDescendant("form");
    UIObject* column = form ? form->FindChild("content") : nullptr;
    if (!column) return;
    ObjGen row = ObjGen(*column).AddObj("photo");
    row.ItemHeight(132);
    ObjGen box = row("strip", 0, Unset, 99, 0, 0);
    box.MakeImage().Color("#1F2329");
    ObjGen image = box("image", Pos::Full());
    image.AddComp<AspectRatioFitter>(
        [](AspectRatioFitter& f) { f.SetAspectMode(AspectRatioFitter::AspectMode::FitInParent); });
    photoImage_ = &image.AddComponent<RawImage>();
    photoImage_->SetRaycastTarget(false);
    row("caption", 111, 0, Unset, 8, Unset, 20)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Text("Photo of the score screen")
        .Color(AppStyle::kSecondaryOnLight);
    ResultCapture* self = this;
    row("readAgain", 111, Unset, 140, 36, Unset, 44)
        .MakeTextButton("Read again", "normal.16")
        ._image([](ProceduralImageGen& i) { i.Color(AppStyle::kQuietButton); })
        .onClick()
        .Do([self] { self->ReadAgain(); });
    // Below the value grid.
    if (UIObject* perfects = column->FindChild("perfects row"))
        row.obj->SetSiblingIndex(perfects->SiblingIndex() + 1);
    row.obj->SetActive(false);
    photoRow_ = row.obj;
}

// --- Actions

void ResultCapture::TakePhoto() {
    photoPanel->Show([this](const ResultValues& values) { Apply(values, DoubtsOf(photoPanel->fields)); },
                     [this](const Picture& photo) { SetPendingPhoto(std::make_shared<Picture>(photo)); });
}

void ResultCapture::TakePhotoFromGallery() {
    Koi& koi = Koi::getInstance();
    if (!koi.HasGallery()) {
        // Without a picker: the fixed test message of a platform that has none.
        onGalleryImageOpened(
            GalleryItemObject{0, 0, (ResourcesDirectory() / "Test" / "score.jpg").string()}.ToJson(), "");
        return;
    }
    // Set before the picker opens, or its answer would find no receiver. onGalleryImageOpened
    // removes it again, so one opening accepts one answer.
    koi.imageDelegate = [this](const std::string& message, const std::string& data) {
        onGalleryImageOpened(message, data);
    };
    koi.openGallery();
}

void ResultCapture::onGalleryImageOpened(const std::string& message, const std::string&) {
    LogInfo("GAL Opened image");
    Koi::getInstance().imageDelegate = nullptr;
    std::optional<GalleryItemObject> item = GalleryItemObject::Parse(message);
    if (!item) {
        AppMessages::ShowError("The picker's answer names no picture");
        return;
    }
    LogInfo("GAL Path: {0}", item->path);
    galleryPanel->Show([this](const ResultValues& values) { Apply(values, DoubtsOf(galleryPanel->fields)); },
                       item->path,
                       [this](const Picture& photo) { SetPendingPhoto(std::make_shared<Picture>(photo)); });
}

void ResultCapture::OpenPhoto(const std::string& path) {
    const std::string answer = GalleryItemObject{0, 0, path}.ToJson();
    PopupPanel* dialog = details->panel();
    if (dialog && dialog->IsOpen() && details->isEditing()) {
        onGalleryImageOpened(answer, "");
        return;
    }
    AppNavigation* root = AppNavigation::Current();
    ChartDetailsPanel2* chart = root ? root->ChartResultsPanel() : nullptr;
    if (chart && chart->panel() && chart->panel()->IsOpen() && chart->resultsList && chart->chartProfile) {
        chart->resultsList->OnAddNewResult();
        // Adding may not have opened the dialog, so it is asked again; if it is not editing, the
        // photo is read below without a result.
        if (dialog && dialog->IsOpen() && details->isEditing()) {
            onGalleryImageOpened(answer, "");
            return;
        }
    }
    // No result to fill: read it now, the values wait for the next new result.
    galleryPanel->Show(
        [this](const ResultValues& values) {
            waitingValues_ = values;
            waitingDoubts_ = DoubtsOf(galleryPanel->fields);
            AppMessages::ShowError(
                "Open a chart and add a result: the values read from the photo wait there");
        },
        path,
        [this](const Picture& photo) {
            // A queued photo still being cut for the waiting values would otherwise replace this
            // one when TakeQueuedPhotos collects it.
            DropPhotoWork(waitingPhotoTicket_);
            waitingPhoto_ = std::make_shared<Picture>(photo);
        });
}

// The order matters: UpdateScoresContent hides the doubt marks, so marks set before it would be
// lost.
void ResultCapture::Apply(const ResultValues& values, const std::vector<int>& doubtful) {
    details->UpdateScoresContent(values);
    for (int index : doubtful) details->SetValueDoubtful(index, true);
    ShowPhotoRow();
}

void ResultCapture::ReadAgain() {
    Result* result = details->result();
    FinishPendingPhoto();
    std::optional<Picture> photo;
    if (pendingPhoto_)
        photo = *pendingPhoto_;
    else if (result)
        photo = ResultPhotos::Load(*result);
    if (!photo) {
        AppMessages::ShowError("The photo of this result cannot be read");
        return;
    }
    if (!reader_) reader_ = std::make_shared<CaptureRecognizer>();
    // Edit mode comes first, because SetEditMode refills the fields from the result and would
    // overwrite the values read.
    if (!details->isEditing()) details->SetEditMode();
    ResultValues read;
    std::vector<std::string> doubtful;
    // The callback writes into locals of this function, which works because RunToCompletion ends
    // the task before they go out of scope.
    Task task = reader_->Recognize(
        *photo,
        [&](const ResultValues& v, const std::vector<std::string>& d) {
            read = v;
            doubtful = d;
        },
        false, false);
    task.RunToCompletion();
    // Unless the profile asks for perfects to be recognized, the result's own count replaces the
    // one read.
    Profile* profile = Profiles::Current();
    if (!(profile && profile->recognizePerfects))
        read.set_perfects(result ? result->values().perfects() : -1);
    // The grade is not on the strip: keep the one typed.
    if (result) read.gradeText = result->values().gradeText;
    std::vector<int> indexes;
    for (const std::string& name : doubtful)
        if (int i = CaptureRecognizer::ValueIndexOfName(name); i >= 0) indexes.push_back(i);
    Apply(read, indexes);
}

// --- The dialog's life

void ResultCapture::OnContentUpdated() {
    // Runs at the end of each content update, so it must tell another result from a refresh of the
    // same one. Only another result resets keyDate_ here: the date can change during an edit, and
    // the old one is needed to find the photo's file.
    const Result* result = details->result();
    if (result != shownResult_) {
        shownResult_ = result;
        keyDate_ = result ? result->date() : DateTime();
        SetPendingPhoto(nullptr);
    }
    if (!details->isEditing()) SetPendingPhoto(nullptr);  // edits cancelled, or a stored result viewed
    // A dropped photo's values fill the next new result.
    if (!details->isEditing()) queueEntryInDialog_.clear();
    if (waitingValues_ && details->isEditing() && !details->isExistingResult()) {
        queueEntryInDialog_ = queueEntryWaiting_;
        queueEntryWaiting_.clear();
        ResultValues values = *waitingValues_;
        std::vector<int> doubts = waitingDoubts_;
        // SetPendingPhoto drops the ticket the dialog held, so the waiting ticket moves over only
        // afterwards; the other way round its own cut would be dropped.
        SetPendingPhoto(waitingPhoto_);
        pendingPhotoTicket_ = std::exchange(waitingPhotoTicket_, 0);
        waitingValues_.reset();
        waitingPhoto_.reset();
        AppMessages::ShowError("");
        Apply(values, doubts);
        return;
    }
    ShowPhotoRow();
}

void ResultCapture::ShowPhotoRow() {
    // A pending photo goes before one still being cut, and that before the stored file. `path` is
    // a key as well as a file name: "pending" and "loading" are marks, and an empty one hides the
    // row.
    if (!photoRow_) return;
    const Result* result = details->result();
    std::optional<Picture> photo;
    std::string path;
    if (pendingPhoto_) {
        photo = *pendingPhoto_;
        path = "pending";
    } else if (pendingPhotoTicket_ != 0) {
        // A queued photo on its way: its place is kept, so that nothing moves under the player's
        // finger when it arrives, and no earlier photo shows meanwhile.
        path = "loading";
    } else if (result && details->isExistingResult() && ResultPhotos::Exists(*result)) {
        path = ResultPhotos::PathOf(*result).string();
        // Loaded only when something else was shown last, so that repeated updates of one result
        // do not decode the file again.
        if (path != shownPhotoPath_) photo = ResultPhotos::Load(*result);
    }
    const bool visible = !path.empty();
    photoRow_->SetActive(visible);
    if (!visible) {
        shownPhotoPath_.clear();
        return;
    }
    photoImage_->Object().SetActive(path != "loading");
    if (path == "loading") shownPhotoPath_ = path;
    if (photo) {
        photoImage_->SetPixels(ToPixelImage(*photo));
        // A photo 300 wide and 900 high gives a ratio of one third. The height counts as at least
        // 1, so an empty picture does not divide by zero.
        photoImage_->Object().GetComponent<AspectRatioFitter>()->SetAspectRatio(
            static_cast<float>(photo->width()) / static_cast<float>(std::max(1, photo->height())));
        shownPhotoPath_ = path;
    }
}

// The photo's file is keyed by the result's date, which a capture may have changed since the
// result was shown; keyDate_ still tells where the earlier file lies. The cut is waited for
// because the file is written here.
void ResultCapture::OnStored(Result& result) {
    FinishPendingPhoto();
    if (!queueEntryInDialog_.empty()) {
        // A queued photo became this result: it leaves the queue, and the queue shows what is left.
        if (ReviewQueue* queue = Queue()) {
            queue->Remove(queueEntryInDialog_);
            if (!queue->Entries().empty()) queuePanel->Show(*queue);
        }
        queueEntryInDialog_.clear();
    }
    if (pendingPhoto_) {
        // A new photo also removes the file under the old date; without a new photo that file is
        // moved to the new date.
        if (keyDate_ != result.date()) ResultPhotos::Remove(result, keyDate_);
        ResultPhotos::Save(result, *pendingPhoto_);
        pendingPhoto_.reset();
    } else if (keyDate_ != result.date()) {
        ResultPhotos::Move(result, keyDate_);
    }
    keyDate_ = result.date();
    // The file can have new contents under an unchanged path, so the next ShowPhotoRow has to load
    // it.
    shownPhotoPath_.clear();
}

void ResultCapture::OnDeleting(Result& result) {
    // The file's bytes are read before it is removed, so that OnRestored can write them back. Only
    // the last deleted result is remembered; one without a photo leaves deletedPhoto_ empty.
    deletedResult_ = &result;
    deletedPhoto_.reset();
    if (ResultPhotos::Exists(result))
        deletedPhoto_ = ReadFile(ResultPhotos::PathOf(result), 4 * ResultPhotos::kMaxBytes);
    ResultPhotos::Remove(result);
    if (keyDate_ != result.date()) ResultPhotos::Remove(result, keyDate_);
    SetPendingPhoto(nullptr);
}

void ResultCapture::OnRestored(Result& result) {
    if (&result != deletedResult_ || !deletedPhoto_) return;
    std::filesystem::path path = ResultPhotos::PathOf(result);
    if (!EnsureDirectory(path.parent_path()) || !WriteFileAtomic(path, *deletedPhoto_))
        LogError("The photo of the restored result cannot be written to {0}", path.string());
    deletedPhoto_.reset();
    deletedResult_ = nullptr;
}

// Finished cuts and dropped files are handled before the profile check; start photos and the
// leftover queue wait until a profile and the navigation exist.
void ResultCapture::Update() {
    TakeQueuedPhotos();
    if (!drops_.empty()) {
        // Taken out of the member first, so that files dropped while these are handled stay for a
        // later frame. clear() is there because the contents of a moved-from vector are
        // unspecified.
        std::vector<std::string> dropped = std::move(drops_);
        drops_.clear();
        if (dropped.size() == 1)
            OpenPhoto(dropped[0]);
        else
            AddToQueue(dropped);
    }
    if (!Profiles::Current() || !AppNavigation::Current()) return;
    // After the start-up dialogs: the profile is current and the first screen shows.
    if (!startPhotos_.empty()) {
        std::vector<std::string> paths = std::move(startPhotos_);
        startPhotos_.clear();
        queueShownAtStart_ = true;
        if (paths.size() == 1)
            OpenPhoto(paths[0]);
        else
            AddToQueue(paths);
    }
    // Photos left in the queue when the app last closed are shown once.
    if (!queueShownAtStart_) {
        queueShownAtStart_ = true;
        if (ReviewQueue* queue = Queue(); queue && !queue->Entries().empty()) queuePanel->Show(*queue);
    }
    // The queue keeps reading while its panel is closed.
    if (queue_ && !queuePanel->Popup()->IsOpen()) queue_->Poll();
}

// Made on first use and again when another profile, told by its address, is current. Callers must
// expect null.
ReviewQueue* ResultCapture::Queue() {
    Profile* profile = Profiles::Current();
    if (!profile) return nullptr;
    if (!queue_ || queueProfile_ != profile) {
        queue_ = std::make_shared<ReviewQueue>(ReviewQueue::FileFor(profile->storageDir(), profile->name()));
        queueProfile_ = profile;
    }
    return queue_.get();
}

void ResultCapture::AddToQueue(const std::vector<std::string>& paths) {
    ReviewQueue* queue = Queue();
    if (!queue) {
        AppMessages::ShowError("Create a profile first: the photos are logged into it");
        return;
    }
    std::vector<std::filesystem::path> photos(paths.begin(), paths.end());
    queue->Add(photos);
    queuePanel->Show(*queue);
}

// The values, the ticket and the entry's path must be in place before the dialog opens, because
// the first content update of a new result takes them over.
void ResultCapture::LogQueued(const QueuedPhoto& entry, SharedChartProfile* chart) {
    ResultValues values = entry.values;
    // A default time stands for none known; the date among the values is then left as it is.
    if (entry.taken != DateTime{}) values.date = entry.taken;
    waitingValues_ = values;
    waitingDoubts_.clear();
    for (int i = 0; i < ResultValues::VALUES_COUNT; ++i)
        if (entry.doubtful[static_cast<size_t>(i)]) waitingDoubts_.push_back(i);
    // The part of the photo around the column, kept with the result: cut by the loader while the
    // dialog opens with the values.
    waitingPhoto_.reset();
    // The previous entry's photo must not arrive with this entry's values.
    DropPhotoWork(waitingPhotoTicket_);
    if (!photoLoader_) photoLoader_ = std::make_shared<QueuedPhotoLoader>();
    waitingPhotoTicket_ = photoLoader_->Request(entry.path);
    queueEntryWaiting_ = entry.path;
    AppNavigation* nav = AppNavigation::Current();
    if (chart && nav) {
        nav->ShowNewResultDetails(*chart, nullptr);
        return;
    }
    if (nav) nav->SwitchToScreen("searchByName");
    AppMessages::ShowError("Find the chart and add a result: the photo's values wait there");
}

// Null clears the photo. The ticket is dropped in either case, or a queued cut could overwrite the
// new photo in a later frame.
void ResultCapture::SetPendingPhoto(std::shared_ptr<Picture> photo) {
    DropPhotoWork(pendingPhotoTicket_);
    pendingPhoto_ = std::move(photo);
}

void ResultCapture::DropPhotoWork(uint64_t& ticket) {
    if (ticket != 0 && photoLoader_) photoLoader_->Drop(ticket);
    ticket = 0;
}

// Blocks until the cut is done. An unreadable photo leaves pendingPhoto_ null, and the ticket is 0
// afterwards.
void ResultCapture::FinishPendingPhoto() {
    if (pendingPhotoTicket_ == 0 || !photoLoader_) return;
    pendingPhoto_ = photoLoader_->Wait(std::exchange(pendingPhotoTicket_, 0));
}

// Asks for both photos without waiting for a cut. A filled optional holding null still ends its
// ticket, so the row stops showing as loading and goes back to a stored photo or hides.
void ResultCapture::TakeQueuedPhotos() {
    if (!photoLoader_) return;
    if (waitingPhotoTicket_ != 0)
        if (auto photo = photoLoader_->Take(waitingPhotoTicket_)) {
            waitingPhoto_ = std::move(*photo);
            waitingPhotoTicket_ = 0;
        }
    if (pendingPhotoTicket_ != 0)
        if (auto photo = photoLoader_->Take(pendingPhotoTicket_)) {
            pendingPhoto_ = std::move(*photo);
            pendingPhotoTicket_ = 0;
            ShowPhotoRow();
        }
}

void ResultCapture::WaitForQueuedPhotos() const {
    if (photoLoader_) photoLoader_->WaitIdle();
}

}  // namespace steplog

#endif  // STEPLOG_HAS_CAPTURE
