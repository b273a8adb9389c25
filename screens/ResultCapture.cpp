#include "screens/ResultCapture.h"

#if STEPLOG_HAS_CAPTURE

#include "capture/CaptureRecognizer.h"
#include "capture/ColumnFinder.h"
#include "capture/ColumnReading.h"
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

namespace {

std::vector<int> DoubtsOf(const ScoreFields& fields) {
    std::vector<int> out;
    for (int i = 0; i < ScoreFields::FIELDS; ++i)
        if (fields.IsDoubtful(i)) out.push_back(i);
    return out;
}

}  // namespace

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
        draft.photo = self->pendingPhoto_;
        draft.queueEntry = self->queueEntryInDialog_;
    };
    details.onDraftRestored = [self](const ResultDraft& draft) {
        self->pendingPhoto_ = draft.photo;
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

void ResultCapture::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
    if (App* app = App::Current()) app->onFileDropped = nullptr;
    PictureBrowserPanel::onPicturesChosen = nullptr;
    Koi::getInstance().imageDelegate = nullptr;
}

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
                     [this](const Picture& photo) { pendingPhoto_ = std::make_shared<Picture>(photo); });
}

void ResultCapture::TakePhotoFromGallery() {
    Koi& koi = Koi::getInstance();
    if (!koi.HasGallery()) {
        // Without a picker: the fixed test message of a platform that has none.
        onGalleryImageOpened(
            GalleryItemObject{0, 0, (ResourcesDirectory() / "Test" / "score.jpg").string()}.ToJson(), "");
        return;
    }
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
                       [this](const Picture& photo) { pendingPhoto_ = std::make_shared<Picture>(photo); });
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
        path, [this](const Picture& photo) { waitingPhoto_ = std::make_shared<Picture>(photo); });
}

void ResultCapture::Apply(const ResultValues& values, const std::vector<int>& doubtful) {
    details->UpdateScoresContent(values);
    for (int index : doubtful) details->SetValueDoubtful(index, true);
    ShowPhotoRow();
}

void ResultCapture::ReadAgain() {
    Result* result = details->result();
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
    if (!details->isEditing()) details->SetEditMode();
    ResultValues read;
    std::vector<std::string> doubtful;
    Task task = reader_->Recognize(
        *photo,
        [&](const ResultValues& v, const std::vector<std::string>& d) {
            read = v;
            doubtful = d;
        },
        false, false);
    task.RunToCompletion();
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
    const Result* result = details->result();
    if (result != shownResult_) {
        shownResult_ = result;
        keyDate_ = result ? result->date() : DateTime();
        pendingPhoto_.reset();
    }
    if (!details->isEditing()) pendingPhoto_.reset();  // edits cancelled, or a stored result viewed
    // A dropped photo's values fill the next new result.
    if (!details->isEditing()) queueEntryInDialog_.clear();
    if (waitingValues_ && details->isEditing() && !details->isExistingResult()) {
        queueEntryInDialog_ = queueEntryWaiting_;
        queueEntryWaiting_.clear();
        ResultValues values = *waitingValues_;
        std::vector<int> doubts = waitingDoubts_;
        pendingPhoto_ = waitingPhoto_;
        waitingValues_.reset();
        waitingPhoto_.reset();
        AppMessages::ShowError("");
        Apply(values, doubts);
        return;
    }
    ShowPhotoRow();
}

void ResultCapture::ShowPhotoRow() {
    if (!photoRow_) return;
    const Result* result = details->result();
    std::optional<Picture> photo;
    std::string path;
    if (pendingPhoto_) {
        photo = *pendingPhoto_;
        path = "pending";
    } else if (result && details->isExistingResult() && ResultPhotos::Exists(*result)) {
        path = ResultPhotos::PathOf(*result).string();
        if (path != shownPhotoPath_) photo = ResultPhotos::Load(*result);
    }
    const bool visible = !path.empty();
    photoRow_->SetActive(visible);
    if (!visible) {
        shownPhotoPath_.clear();
        return;
    }
    if (photo) {
        photoImage_->SetPixels(ToPixelImage(*photo));
        photoImage_->Object().GetComponent<AspectRatioFitter>()->SetAspectRatio(
            static_cast<float>(photo->width()) / static_cast<float>(std::max(1, photo->height())));
        shownPhotoPath_ = path;
    }
}

void ResultCapture::OnStored(Result& result) {
    if (!queueEntryInDialog_.empty()) {
        // A queued photo became this result: it leaves the queue, and the queue shows what is left.
        if (ReviewQueue* queue = Queue()) {
            queue->Remove(queueEntryInDialog_);
            if (!queue->Entries().empty()) queuePanel->Show(*queue);
        }
        queueEntryInDialog_.clear();
    }
    if (pendingPhoto_) {
        if (keyDate_ != result.date()) ResultPhotos::Remove(result, keyDate_);
        ResultPhotos::Save(result, *pendingPhoto_);
        pendingPhoto_.reset();
    } else if (keyDate_ != result.date()) {
        ResultPhotos::Move(result, keyDate_);
    }
    keyDate_ = result.date();
    shownPhotoPath_.clear();
}

void ResultCapture::OnDeleting(Result& result) {
    deletedResult_ = &result;
    deletedPhoto_.reset();
    if (ResultPhotos::Exists(result))
        deletedPhoto_ = ReadFile(ResultPhotos::PathOf(result), 4 * ResultPhotos::kMaxBytes);
    ResultPhotos::Remove(result);
    if (keyDate_ != result.date()) ResultPhotos::Remove(result, keyDate_);
    pendingPhoto_.reset();
}

void ResultCapture::OnRestored(Result& result) {
    if (&result != deletedResult_ || !deletedPhoto_) return;
    std::filesystem::path path = ResultPhotos::PathOf(result);
    if (!EnsureDirectory(path.parent_path()) || !WriteFileAtomic(path, *deletedPhoto_))
        LogError("The photo of the restored result cannot be written to {0}", path.string());
    deletedPhoto_.reset();
    deletedResult_ = nullptr;
}

void ResultCapture::Update() {
    if (!drops_.empty()) {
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

void ResultCapture::LogQueued(const QueuedPhoto& entry, SharedChartProfile* chart) {
    ResultValues values = entry.values;
    if (entry.taken != DateTime{}) values.date = entry.taken;
    waitingValues_ = values;
    waitingDoubts_.clear();
    for (int i = 0; i < ResultValues::VALUES_COUNT; ++i)
        if (entry.doubtful[static_cast<size_t>(i)]) waitingDoubts_.push_back(i);
    // The part of the photo around the column, kept with the result as a gallery photo's is.
    waitingPhoto_.reset();
    if (std::optional<Picture> photo = LoadUprightPhoto(entry.path, kWholePhotoLongSide)) {
        if (auto column = ColumnFinder::Find(*photo)) {
            Picture area = ColumnFinder::ColumnArea(*photo, *column, 800);
            if (!area.empty()) waitingPhoto_ = std::make_shared<Picture>(KeptPhotoArea(area, false));
        } else {
            waitingPhoto_ = std::make_shared<Picture>(KeptPhotoArea(*photo, false));
        }
    }
    queueEntryWaiting_ = entry.path;
    AppNavigation* nav = AppNavigation::Current();
    if (chart && nav) {
        nav->ShowNewResultDetails(*chart, nullptr);
        return;
    }
    if (nav) nav->SwitchToScreen("searchByName");
    AppMessages::ShowError("Find the chart and add a result: the photo's values wait there");
}

}  // namespace steplog

#endif  // STEPLOG_HAS_CAPTURE
