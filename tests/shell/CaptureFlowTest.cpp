// The capture flows through the whole app: a result from the (file-backed) camera, one from the
// picture browser and one from a dropped photo, each kept with its photo.
#include <gtest/gtest.h>

#if STEPLOG_HAS_CAPTURE

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include <fmt/format.h>

#include "capture/CaptureGeometry.h"
#include "capture/ResultPhotos.h"
#include "capture/panels/PhotoPanel.h"
#include "capture/panels/PictureBrowserPanel.h"
#include "capture/panels/RecognizeFromGalleryPanel.h"
#include "capture/panels/ReviewQueue.h"
#include "capture/panels/ReviewQueuePanel.h"
#include "catalogue/Chart.h"
#include "platform/devices/camera/CameraBackends.h"
#include "platform/devices/picker/PictureFolder.h"
#include "platform/engine/Text.h"
#include "profile/Result.h"
#include "screens/ChartDetailsPanel2.h"
#include "screens/ChartsList.h"
#include "screens/ResultCapture.h"
#include "screens/ResultDetailsPanel.h"
#include "screens/ResultDraft.h"
#include "screens/TracklistScreen.h"
#include "tests/shell/AppFixture.h"

using namespace steplog;
using namespace steplog::testing;
namespace fs = std::filesystem;

namespace {

fs::path Fixture(const char* name) {
    return fs::path(STEPLOG_TEST_DATA_DIR) / "recognition" / name;
}

// The JPEG `from` with an EXIF DateTimeOriginal of `date` ("YYYY:MM:DD HH:MM:SS"), written to `to`.
void CopyWithExifDate(const fs::path& from, const fs::path& to, const std::string& date) {
    std::ifstream in(from, std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    // Builds a minimal little-endian TIFF block ("II") by hand. Offsets inside it count from this
    // first byte, not from the start of the JPEG.
    std::string t = "II";
    auto u16 = [&](uint16_t v) { t += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) t += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The header takes 8 bytes, so the first directory is at 8. It holds 2 bytes of count, one
    // 12-byte entry and a 4-byte next offset, which ends it at 8 + 18 = 26. Its entry 0x8769
    // points to the Exif directory at that 26.
    u16(42), u32(8), u16(1), u16(0x8769), u16(4), u32(1), u32(26), u32(0);
    // The Exif directory is another 18 bytes and ends at 26 + 18 = 44, where the text of tag
    // 0x9003 starts. Type 2 is ASCII, and the count of 20 covers 19 characters and the closing
    // zero, so `date` must be exactly 19 characters long.
    u16(1), u16(0x9003), u16(2), u32(20), u32(44), u32(0);
    t += date + '\0';
    // The explicit length of 6 keeps the two zero bytes, at which a plain C string would end.
    std::string app1 = std::string("Exif\0\0", 6) + t;
    // JPEG lengths are big-endian, unlike the block above, and count their own two bytes but not
    // the marker. Here that is 6 + 44 + 20 + 2 = 72, written as 0x00 0x48.
    std::string segment = {static_cast<char>(0xFF), static_cast<char>(0xE1),
                           static_cast<char>((app1.size() + 2) >> 8),
                           static_cast<char>((app1.size() + 2) & 0xFF)};
    // The first two bytes are the start-of-image marker, which has to stay in front; the new
    // segment goes directly behind it.
    std::ofstream(to, std::ios::binary) << jpeg.substr(0, 2) + segment + app1 + jpeg.substr(2);
}

class CaptureFlowTest : public AppTest {
protected:
    const std::string form = "Result details/frame/content/form/content/";
    ResultCapture& Capture() { return *ResultCapture::Instance(); }
    ResultDetailsPanel& Dialog() { return *root->resultDetailsPanel; }
    Chart* OpenFirstChart() {
        Chart* chart =
            root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
        TapPath("Tracklist screen/column/Charts list/content/row");
        return chart;
    }
    void Settle(int frames = 3) { h().Frames(frames); }
    // The camera panel's camera: a folder holding the fixture photo, at 60 frames a second.
    void UseCameraShowing(const char* fixture) {
        fs::create_directories(dir.path() / "camera");
        fs::copy_file(Fixture(fixture), dir.path() / "camera" / "score.jpg");
        CameraOptions options;
        options.framesPerSecond = 60;
        Capture().photoPanel->SetCamera(std::make_shared<FileCamera>(dir.path() / "camera", options));
    }
    // Every photo of the queue read, and the readings taken in by the app's frames.
    void WaitForReadings(ReviewQueue& queue) {
        queue.WaitUntilRead();
        Settle();
        ASSERT_EQ(queue.StillReading(), 0);
    }
    void ReplaceText(InputField& field, const std::string& text) {
        h().Tap(field.Object());
        h().Key(Key::A, false, true);
        h().Type(text);
        h().Key(Key::Enter);
    }
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        CreateFirstProfile("Player");
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
};

// The root holds the capture panels with the other dialogs, so that starting hides them.
TEST_F(CaptureFlowTest, TheRootHoldsTheCapturePanelsAndStartHidesThem) {
    ASSERT_EQ(root->photoPanel, Capture().photoPanel->Popup());
    ASSERT_EQ(root->recognizeFromGalleryPanel, Capture().galleryPanel->Popup());
    EXPECT_FALSE(root->photoPanel->Object().ActiveSelf());
    EXPECT_FALSE(root->recognizeFromGalleryPanel->Object().ActiveSelf());
}

TEST_F(CaptureFlowTest, ShotCorrectedSubmittedAndFoundWithItsPhoto) {
    UseCameraShowing("typical-camera.jpg");

    Chart* chart = OpenFirstChart();
    TapPath("Chart details/frame/content/Add result");
    ASSERT_TRUE(Dialog().panel()->IsOpen());
    TapPath(form + "recognize/Camera");
    PhotoPanel& camera = *Capture().photoPanel;
    ASSERT_TRUE(camera.Popup()->IsOpen());
    Settle();
    ASSERT_TRUE(camera.boundingTargetRect);
    TapPath("PhotoPanel/beforeShot/takeShot");
    Settle();
    EXPECT_EQ(camera.fields.Field(ResultValues::SCORE)->GetText(), "7107867");
    ReplaceText(*camera.fields.Field(ResultValues::MISSES), "21");
    TapPath("PhotoPanel/afterShot/submit");
    EXPECT_FALSE(camera.Popup()->IsOpen());
    // The dialog has the values; nothing is stored yet.
    EXPECT_EQ(Dialog().valueFields[ResultValues::SCORE]->GetText(), "7107867");
    EXPECT_EQ(Dialog().valueFields[ResultValues::MISSES]->GetText(), "21");
    EXPECT_EQ(Dialog().valueFields[ResultValues::MAX_COMBO]->GetText(), "1509");
    EXPECT_TRUE(Capture().HasPendingPhoto());
    EXPECT_TRUE(Find(form + "photo")->ActiveSelf());
    TapPath(form + "marks/Good");
    TapPath("Result details/frame/content/actions/new/Save");
    EXPECT_FALSE(Dialog().panel()->IsOpen());
    Result* result = chart->lastResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->values().misses(), 21);
    const fs::path photo = ResultPhotos::PathOf(*result);
    ASSERT_TRUE(fs::exists(photo));
    EXPECT_LE(fs::file_size(photo), ResultPhotos::kMaxBytes);
    EXPECT_EQ(photo.parent_path(), dir.path() / "Profiles" / "Player.photos");

    // After a restart the result is found with its photo, which can be read again.
    Restart();
    result = chart->lastResult();
    ASSERT_NE(result, nullptr);
    root->ShowResultDetails(*result);
    Settle();
    ASSERT_TRUE(Find(form + "photo")->ActiveSelf());
    EXPECT_FALSE(Dialog().isEditing());
    TapPath(form + "photo/readAgain");
    EXPECT_TRUE(Dialog().isEditing());
    EXPECT_EQ(Dialog().valueFields[ResultValues::MISSES]->GetText(), "23");  // as read, not as corrected
    TapPath("Result details/frame/content/actions/edit/Cancel");
    EXPECT_EQ(result->values().misses(), 21);

    // Deleting the result deletes its photo.
    root->ShowResultDetails(*result);
    Settle();
    TapPath("Result details/frame/content/actions/view/Delete");
    EXPECT_FALSE(fs::exists(photo));
}

// A shot read into a new result that the player has not saved when the app stops comes back at
// the next start, with its photo, and is stored with it.
TEST_F(CaptureFlowTest, AShotNotYetSavedComesBackWithItsPhotoAfterARestart) {
    UseCameraShowing("typical-camera.jpg");
    Chart* chart = OpenFirstChart();
    TapPath("Chart details/frame/content/Add result");
    TapPath(form + "recognize/Camera");
    Settle();
    TapPath("PhotoPanel/beforeShot/takeShot");
    Settle();
    ReplaceText(*Capture().photoPanel->fields.Field(ResultValues::MISSES), "21");
    TapPath("PhotoPanel/afterShot/submit");
    TapPath(form + "marks/Avg");
    // The app is paused or stops with the dialog open.
    root->SavePendingChanges();
    const fs::path draft = dir.path() / "Profiles" / "Player.draft.json";
    ASSERT_TRUE(fs::exists(draft));

    Restart();
    Settle(30);
    ASSERT_TRUE(Dialog().panel()->IsOpen());
    EXPECT_FALSE(Dialog().isExistingResult());
    EXPECT_EQ(Dialog().valueFields[ResultValues::SCORE]->GetText(), "7107867");
    EXPECT_EQ(Dialog().valueFields[ResultValues::MISSES]->GetText(), "21");
    EXPECT_TRUE(Capture().HasPendingPhoto());
    EXPECT_TRUE(Find(form + "photo")->ActiveSelf());
    TapPath("Result details/frame/content/actions/new/Save");
    EXPECT_FALSE(Dialog().panel()->IsOpen());
    Result* result = chart->lastResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->values().misses(), 21);
    EXPECT_EQ(result->mark(), ResultMark::Avg);
    EXPECT_TRUE(fs::exists(ResultPhotos::PathOf(*result)));
    EXPECT_FALSE(fs::exists(draft));
    EXPECT_FALSE(fs::exists(ResultDraft::PhotoFileFor(draft)));

    // A new result closed without saving keeps no draft; one with nothing given writes none.
    TapPath("Chart details/frame/content/Add result");
    root->SavePendingChanges();
    EXPECT_FALSE(fs::exists(draft));
    TapPath(form + "marks/Good");
    root->SavePendingChanges();
    ASSERT_TRUE(fs::exists(draft));
    TapPath("Result details/frame/content/actions/new/Cancel");
    EXPECT_FALSE(fs::exists(draft));
}

TEST_F(CaptureFlowTest, PickedFromTheBrowserPannedZoomedAndDatedByTheCapture) {
    const fs::path pictures = dir.path() / "Pictures";
    fs::create_directories(pictures);
    CopyWithExifDate(Fixture("clean-gallery.jpg"), pictures / "IMG_0042.jpg", "2026:03:01 21:07:44");
    ASSERT_TRUE(RememberPictureFolder(pictures));

    Chart* chart = OpenFirstChart();
    TapPath("Chart details/frame/content/Add result");
    TapPath(form + "recognize/Gallery");
    PictureBrowserPanel& browser = *Capture().browser;
    ASSERT_TRUE(browser.Popup()->IsOpen());
    EXPECT_EQ(browser.Folder(), fs::weakly_canonical(pictures));
    ASSERT_EQ(browser.Entries().size(), 1u);
    for (int i = 0; i < 300 && browser.ThumbnailsShown() < 1; ++i) h().Frames(1);
    EXPECT_EQ(browser.ThumbnailsShown(), 1u);
    UIObject* tile = nullptr;
    UIObject* content = browser.Object().FindDescendant("content");
    for (size_t i = 0; i < content->ChildCount(); ++i)
        if (content->Child(i)->ActiveSelf()) tile = content->Child(i);
    ASSERT_NE(tile, nullptr);
    h().Tap(*tile);
    Settle();
    RecognizeFromGalleryPanel& gallery = *Capture().galleryPanel;
    ASSERT_TRUE(gallery.Popup()->IsOpen());
    EXPECT_FALSE(browser.Popup()->IsOpen());

    // Opened on the column the finder found; pan and zoom: the photo follows; then the player
    // frames the whole photo.
    EXPECT_TRUE(gallery.FoundColumnOnPhoto());
    const GalleryView opened = gallery.CurrentView();
    UIObject* frame = Find("RecognizeFromGalleryPanel/photoArea/frameArea");
    const Vec2 c = h().CenterOf(*frame);
    h().Drag(c, {c.x - 30, c.y}, 5);
    EXPECT_NEAR(gallery.CurrentView().position.x, opened.position.x - 30, 0.01);
    h().Wheel(c, -3);  // one frame of downward scrolling: 0.9, however many notches
    EXPECT_NEAR(gallery.CurrentView().scale, opened.scale * 0.9f, 1e-4);
    h().Drag(c, {c.x + 30, c.y}, 5);
    gallery.SetViewScale(1);
    TapPath("RecognizeFromGalleryPanel/beforeRecognition/recognize");
    Settle();
    EXPECT_EQ(gallery.fields.Field(ResultValues::SCORE)->GetText(), "358917");
    TapPath("RecognizeFromGalleryPanel/afterRecognition/submit");
    EXPECT_EQ(Dialog().valueFields[ResultValues::GREATS]->GetText(), "121");
    EXPECT_EQ(Dialog().dateLabel->GetText(), "01.03.26 21:07");
    TapPath(form + "marks/Avg");
    TapPath("Result details/frame/content/actions/new/Save");
    Result* result = chart->lastResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->date().TruncatedToMinute(), (DateTime{2026, 3, 1, 21, 7, 0}));
    EXPECT_EQ(result->values().score(), 358917);
    EXPECT_TRUE(ResultPhotos::Exists(*result));
}

// A whole screen's path typed into the browser opens on the column the finder found, as a tapped
// thumbnail or --photo does, and Recognize reads it at once.
TEST_F(CaptureFlowTest, ATypedPathOpensOnTheFoundColumn) {
    const fs::path pictures = dir.path() / "Pictures";
    fs::create_directories(pictures);
    const fs::path photo = pictures / "IMG_0007.jpg";
    fs::copy_file(fs::path(STEPLOG_TEST_DATA_DIR) / "capture" / "whole-screen-00000.jpg", photo);
    ASSERT_TRUE(RememberPictureFolder(dir.path()));

    OpenFirstChart();
    TapPath("Chart details/frame/content/Add result");
    TapPath(form + "recognize/Gallery");
    PictureBrowserPanel& browser = *Capture().browser;
    ASSERT_TRUE(browser.Popup()->IsOpen());
    InputField& path = *Find("PictureBrowserPanel/path")->GetComponent<InputField>();
    ReplaceText(path, photo.string());
    Settle();
    RecognizeFromGalleryPanel& gallery = *Capture().galleryPanel;
    ASSERT_TRUE(gallery.Popup()->IsOpen());
    ASSERT_TRUE(gallery.FoundColumnOnPhoto());
    const FoundColumn column = *gallery.FoundColumnOnPhoto();
    const GalleryCutOut framed = ComputeGalleryCutOut(gallery.CurrentView(), 1200, 1600);
    EXPECT_NEAR(framed.area.x + framed.area.width * 0.5, column.centre.x, 2);
    EXPECT_NEAR(framed.area.y + framed.area.height * 0.5, column.centre.y, 2);
    EXPECT_NEAR(framed.area.height * 0.9, column.stripHeight, 2);
    TapPath("RecognizeFromGalleryPanel/beforeRecognition/recognize");
    Settle();
    EXPECT_TRUE(gallery.ReadFoundColumn());
    EXPECT_EQ(gallery.fields.Field(ResultValues::SCORE)->GetText(), "2669011");
}

TEST_F(CaptureFlowTest, DroppedPhotoWaitsForTheNextNewResult) {
    // Nothing open but the tracklist: the gallery panel reads it on its own.
    h().GetApp().InjectFileDrop(Fixture("clean-gallery.jpg").string());
    Settle();
    RecognizeFromGalleryPanel& gallery = *Capture().galleryPanel;
    ASSERT_TRUE(gallery.Popup()->IsOpen());
    gallery.SetViewScale(1);
    TapPath("RecognizeFromGalleryPanel/beforeRecognition/recognize");
    Settle();
    TapPath("RecognizeFromGalleryPanel/afterRecognition/submit");
    // With no chart open there is no result to fill, so the submitted values are held back. Adding
    // a result takes them over and ends the waiting, which keeps them from filling a second
    // result.
    EXPECT_TRUE(Capture().HasWaitingValues());

    Chart* chart = OpenFirstChart();
    TapPath("Chart details/frame/content/Add result");
    EXPECT_FALSE(Capture().HasWaitingValues());
    EXPECT_EQ(Dialog().valueFields[ResultValues::SCORE]->GetText(), "358917");
    EXPECT_TRUE(Capture().HasPendingPhoto());
    TapPath(form + "marks/Bad");
    TapPath("Result details/frame/content/actions/new/Save");
    ASSERT_NE(chart->lastResult(), nullptr);
    EXPECT_TRUE(ResultPhotos::Exists(*chart->lastResult()));

    // With the chart open, a dropped photo starts a new result of it.
    h().GetApp().InjectFileDrop(Fixture("clean-gallery.jpg").string());
    Settle();
    EXPECT_TRUE(Dialog().panel()->IsOpen());
    EXPECT_FALSE(Dialog().isExistingResult());
    EXPECT_TRUE(gallery.Popup()->IsOpen());
    // Closes the gallery panel, so that the last check sees the effect of the next drop alone.
    gallery.OnCancel();

    // A file that is not a picture: the panel closes and the banner says why.
    const fs::path junk = dir.path() / "notes.png";
    std::ofstream(junk) << "not a picture";
    h().GetApp().InjectFileDrop(junk.string());
    Settle();
    EXPECT_FALSE(gallery.Popup()->IsOpen());
}

}  // namespace

#endif  // STEPLOG_HAS_CAPTURE

namespace steplog {
namespace {

// A session's photos dropped together: read in the background, listed in the order they were
// taken; one logged through the name search (its values and time in the new result, its photo
// kept), the next offered the chart just played first; the rest survives a restart.
// The screen shot twice: the second photo's row says it reads as the first, so that the player
// skips it rather than log the result twice.
TEST_F(CaptureFlowTest, AResultShotTwiceSaysSoInTheQueue) {
    const fs::path data = fs::path(STEPLOG_TEST_DATA_DIR) / "capture";
    CopyWithExifDate(data / "whole-screen-00000.jpg", dir.path() / "first.jpg", "2026:12:20 18:42:07");
    CopyWithExifDate(data / "whole-screen-00000.jpg", dir.path() / "again.jpg", "2026:12:20 18:42:15");
    CopyWithExifDate(data / "whole-screen-00002.jpg", dir.path() / "next.jpg", "2026:12:20 18:50:30");
    for (const char* name : {"next.jpg", "again.jpg", "first.jpg"})
        h().GetApp().InjectFileDrop((dir.path() / name).string());
    Settle(1);
    ReviewQueue& queue = *Capture().Queue();
    ASSERT_EQ(queue.Entries().size(), 3u);
    WaitForReadings(queue);
    auto nameOf = [&](int row) {
        return Find(fmt::format("ReviewQueuePanel/list/content/row{0}/name", row))
            ->GetComponent<Text>()
            ->GetText();
    };
    EXPECT_EQ(nameOf(0), "first.jpg");
    EXPECT_EQ(nameOf(1), "again.jpg (same as first)");
    EXPECT_EQ(nameOf(2), "next.jpg");
}

TEST_F(CaptureFlowTest, ASessionsPhotosAreLoggedFromTheReviewQueue) {
    const fs::path data = fs::path(STEPLOG_TEST_DATA_DIR) / "capture";
    CopyWithExifDate(data / "whole-screen-00000.jpg", dir.path() / "first.jpg", "2026:12:20 18:42:07");
    CopyWithExifDate(data / "whole-screen-00002.jpg", dir.path() / "second.jpg", "2026:12:20 18:50:30");
    h().GetApp().InjectFileDrop((dir.path() / "second.jpg").string());
    h().GetApp().InjectFileDrop((dir.path() / "first.jpg").string());
    Settle(1);
    ReviewQueuePanel& panel = *Capture().queuePanel;
    ASSERT_TRUE(panel.Popup()->IsOpen());
    ReviewQueue& queue = *Capture().Queue();
    ASSERT_EQ(queue.Entries().size(), 2u);
    // The readings run on threads of their own: wait until they are done, however loaded the
    // machine, then let a frame take them in.
    WaitForReadings(queue);
    EXPECT_EQ(panel.ProgressText(), "2 photos to log");
    EXPECT_EQ(fs::path(queue.Entries()[0].path).filename(), "first.jpg");
    EXPECT_EQ(ReviewQueuePanel::ValuesText(queue.Entries()[0]), "185 97 4 19 29 107 2669011");

    // Logged through the name search: the values wait for the chart's new result.
    panel.Choose(0);
    EXPECT_TRUE(panel.Candidates().empty());  // nothing played around 18:42 yet
    panel.LogWith(ReviewQueuePanel::kCandidates);
    EXPECT_FALSE(panel.Popup()->IsOpen());
    EXPECT_TRUE(Capture().HasWaitingValues());
    EXPECT_TRUE(root->searchByNameScreen->Object().ActiveSelf());
    root->SwitchToScreen("tracklist");  // the player finds the chart in the tracklist instead
    Settle();
    Chart* chart = OpenFirstChart();
    TapPath("Chart details/frame/content/Add result");
    EXPECT_EQ(Dialog().valueFields[ResultValues::SCORE]->GetText(), "2669011");
    TapPath(form + "marks/Good");
    TapPath("Result details/frame/content/actions/new/Save");
    Result* result = chart->lastResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->date().TruncatedToMinute(), (DateTime{2026, 12, 20, 18, 42, 0}));
    EXPECT_EQ(result->values().score(), 2669011);
    EXPECT_TRUE(ResultPhotos::Exists(*result));
    // The stored result took its entry out; the queue shows the rest, the chart just played first.
    ASSERT_EQ(queue.Entries().size(), 1u);
    EXPECT_TRUE(panel.Popup()->IsOpen());
    panel.Choose(0);
    ASSERT_FALSE(panel.Candidates().empty());
    EXPECT_EQ(panel.Candidates()[0], result->chartProfile->sharedChartProfile());
    panel.Close();

    // Kept beside the profile: the next start shows what is left.
    Restart();
    ASSERT_NE(Capture().Queue(), nullptr);
    ASSERT_EQ(Capture().Queue()->Entries().size(), 1u);
    EXPECT_EQ(fs::path(Capture().Queue()->Entries()[0].path).filename(), "second.jpg");
    EXPECT_TRUE(Capture().queuePanel->Popup()->IsOpen());
}

// A queued photo logged through the queue's own search: the photos show their thumbnails, the
// chart is found by its title and label typed into the queue, and its new result holds the
// photo's values.
TEST_F(CaptureFlowTest, AQueuedPhotoIsLoggedThroughTheQueuesOwnSearch) {
    const fs::path data = fs::path(STEPLOG_TEST_DATA_DIR) / "capture";
    CopyWithExifDate(data / "whole-screen-00000.jpg", dir.path() / "first.jpg", "2026:12:20 18:42:07");
    CopyWithExifDate(data / "whole-screen-00002.jpg", dir.path() / "second.jpg", "2026:12:20 18:50:30");
    h().GetApp().InjectFileDrop((dir.path() / "first.jpg").string());
    h().GetApp().InjectFileDrop((dir.path() / "second.jpg").string());
    Settle(1);
    ReviewQueuePanel& panel = *Capture().queuePanel;
    ASSERT_TRUE(panel.Popup()->IsOpen());
    ReviewQueue& queue = *Capture().Queue();
    WaitForReadings(queue);
    panel.WaitForThumbnails();
    Settle();
    EXPECT_EQ(panel.ThumbnailsShown(), 2u);

    Chart* target = root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
    ASSERT_NE(target, nullptr);
    TapPath("ReviewQueuePanel/list/content/row0/buttons/log");
    ASSERT_TRUE(Find("ReviewQueuePanel/choices")->ActiveSelf());
    h().Tap(panel.SearchField()->Object());
    h().Type(target->track()->title + " " + target->text);
    Settle();
    ASSERT_FALSE(panel.Matches().empty()) << "typed: " << panel.SearchField()->GetText();
    EXPECT_EQ(panel.Matches()[0], target);
    TapPath("ReviewQueuePanel/choices/choice0");
    EXPECT_FALSE(panel.Popup()->IsOpen());
    ASSERT_TRUE(Dialog().isEditing());
    EXPECT_EQ(Dialog().valueFields[ResultValues::SCORE]->GetText(), "2669011");
    TapPath(form + "marks/Good");
    TapPath("Result details/frame/content/actions/new/Save");
    Result* result = target->lastResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->values().score(), 2669011);
    EXPECT_EQ(result->date().TruncatedToMinute(), (DateTime{2026, 12, 20, 18, 42, 0}));
    ASSERT_EQ(queue.Entries().size(), 1u);
    EXPECT_EQ(fs::path(queue.Entries()[0].path).filename(), "second.jpg");
    // Saved at once, though no chart details showed its chart: the next start has it.
    Restart();
    result = target->lastResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->values().score(), 2669011);
}

// Logging a queued photo opens its new result at once: the photo is decoded and cut off the main
// thread and arrives a few frames later, its place in the dialog kept meanwhile. An entry logged
// while the photo of another is still on its way gets its own photo, and keeps it when saved.
TEST_F(CaptureFlowTest, AQueuedPhotosResultOpensAtOnceAndItsOwnPhotoFollows) {
    const fs::path data = fs::path(STEPLOG_TEST_DATA_DIR) / "capture";
    CopyWithExifDate(data / "whole-screen-00000.jpg", dir.path() / "first.jpg", "2026:12:20 18:42:07");
    CopyWithExifDate(data / "whole-screen-00002.jpg", dir.path() / "second.jpg", "2026:12:20 18:50:30");
    h().GetApp().InjectFileDrop((dir.path() / "first.jpg").string());
    h().GetApp().InjectFileDrop((dir.path() / "second.jpg").string());
    Settle(1);
    ReviewQueuePanel& panel = *Capture().queuePanel;
    ReviewQueue& queue = *Capture().Queue();
    WaitForReadings(queue);
    const std::shared_ptr<Picture> firstPhoto = ReviewQueue::KeptPhoto(queue.Entries()[0].path);
    const std::shared_ptr<Picture> secondPhoto = ReviewQueue::KeptPhoto(queue.Entries()[1].path);
    ASSERT_TRUE(firstPhoto && secondPhoto);
    ASSERT_NE(*firstPhoto, *secondPhoto);
    const int secondScore = queue.Entries()[1].values.score();
    ASSERT_NE(secondScore, queue.Entries()[0].values.score());

    // The first through "Other chart": its values wait, its photo is on its way.
    panel.Choose(0);
    panel.LogWith(ReviewQueuePanel::kCandidates);
    EXPECT_TRUE(Capture().HasWaitingValues());
    // The queue shown again at once, and the second logged with a chart found by the queue's search.
    Capture().AddToQueue({});
    ASSERT_TRUE(panel.Popup()->IsOpen());
    Chart* target = root->tracklistScreen->Object().GetComponent<TracklistScreen>()->chartsList->ChartAt(0);
    panel.Choose(1);
    h().Tap(panel.SearchField()->Object());
    h().Type(target->track()->title + " " + target->text);
    Settle();
    ASSERT_FALSE(panel.Matches().empty());
    ASSERT_EQ(panel.Matches()[0], target);
    panel.LogWith(0);
    // The tap returns with the dialog open and the values in, the photo not yet decoded.
    ASSERT_TRUE(Dialog().isEditing());
    EXPECT_EQ(Dialog().valueFields[ResultValues::SCORE]->GetText(), std::to_string(secondScore));
    EXPECT_EQ(Capture().PendingPhoto(), nullptr);
    EXPECT_TRUE(Capture().HasPendingPhoto());
    EXPECT_TRUE(Find(form + "photo")->ActiveSelf());  // its place kept, empty
    EXPECT_FALSE(Find(form + "photo/strip/image")->ActiveSelf());

    Capture().WaitForQueuedPhotos();
    Settle(1);
    ASSERT_NE(Capture().PendingPhoto(), nullptr);
    EXPECT_EQ(*Capture().PendingPhoto(), *secondPhoto);
    EXPECT_TRUE(Find(form + "photo/strip/image")->ActiveSelf());
    TapPath(form + "marks/Good");
    TapPath("Result details/frame/content/actions/new/Save");
    Result* result = target->lastResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->values().score(), secondScore);
    std::optional<Picture> kept = ResultPhotos::Load(*result);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width(), secondPhoto->width());
    EXPECT_EQ(kept->height(), secondPhoto->height());
    ASSERT_EQ(queue.Entries().size(), 1u);
    EXPECT_EQ(fs::path(queue.Entries()[0].path).filename(), "first.jpg");
    EXPECT_FALSE(Capture().HasWaitingValues());
}

// On a short screen the form scrolls: the next result (a session's next photo) opens at its
// values, not where the last one was left at its marks.
TEST_F(CaptureFlowTest, EachNewResultOpensAtItsValues) {
    h().Resize(360, 520);
    OpenFirstChart();
    TapPath("Chart details/frame/content/Add result");
    UIObject& view = *Find("Result details/frame/content/form");
    auto scoreInView = [&] {
        UIObject& score = *Find(form + "score row/Score/field");
        const float top = h().CenterOf(view).y - view.Transform().WorldRect().height / 2;
        return h().CenterOf(score).y - score.Transform().WorldRect().height / 2 >= top - 0.5f;
    };
    ASSERT_TRUE(scoreInView());
    h().Wheel(h().CenterOf(view), -40);
    Settle(30);
    ASSERT_FALSE(scoreInView());  // scrolled down to the marks
    TapPath("Result details/frame/content/actions/new/Cancel");
    TapPath("Chart details/frame/content/Add result");
    Settle();
    EXPECT_TRUE(scoreInView());
}

// A session longer than the screen: the rows scroll under the progress line, and the last photo
// taken can be scrolled to, skipped and logged like the first.
TEST_F(CaptureFlowTest, AReviewQueueLongerThanTheScreenScrollsToItsLastEntry) {
    const fs::path data = fs::path(STEPLOG_TEST_DATA_DIR) / "capture";
    constexpr int kPhotos = 12;
    for (int i = kPhotos - 1; i >= 0; --i) {  // dropped latest first
        const fs::path photo = dir.path() / fmt::format("shot{0:02}.jpg", i);
        CopyWithExifDate(data / fmt::format("whole-screen-{0:05}.jpg", i % 3), photo,
                         fmt::format("2026:12:20 18:{0:02}:00", 10 + i * 3));
        h().GetApp().InjectFileDrop(photo.string());
    }
    Settle(1);
    ReviewQueuePanel& panel = *Capture().queuePanel;
    ASSERT_TRUE(panel.Popup()->IsOpen());
    ReviewQueue& queue = *Capture().Queue();
    ASSERT_EQ(queue.Entries().size(), static_cast<size_t>(kPhotos));
    WaitForReadings(queue);
    EXPECT_EQ(panel.ProgressText(), "12 photos to log");

    const std::string rows = "ReviewQueuePanel/list/content/";
    const std::string last = rows + fmt::format("row{0}", kPhotos - 1);
    ASSERT_NE(Find(last), nullptr);
    // A row is in view when it lies wholly inside the list, which stays under the progress line.
    UIObject& list = *Find("ReviewQueuePanel/list");
    const float listMiddle = h().CenterOf(list).y, listHalf = list.Transform().WorldRect().height / 2;
    EXPECT_LT(h().CenterOf(*Find("ReviewQueuePanel/progress")).y, listMiddle - listHalf);
    auto inView = [&](const std::string& path) {
        UIObject& row = *Find(path);
        const float y = h().CenterOf(row).y, half = row.Transform().WorldRect().height / 2;
        return y - half >= listMiddle - listHalf - 0.5f && y + half <= listMiddle + listHalf + 0.5f;
    };
    EXPECT_TRUE(inView(rows + "row0"));
    EXPECT_FALSE(inView(last));

    // Scrolled to the end: the last photo taken is on screen, the progress line still above it.
    h().Wheel(h().CenterOf(list), -40);
    Settle(30);
    EXPECT_TRUE(inView(last));
    EXPECT_FALSE(inView(rows + "row0"));
    EXPECT_EQ(fs::path(queue.Entries().back().path).filename(), "shot11.jpg");
    TapPath(last + "/buttons/skip");
    ASSERT_EQ(queue.Entries().size(), static_cast<size_t>(kPhotos - 1));
    EXPECT_EQ(fs::path(queue.Entries().back().path).filename(), "shot10.jpg");
    EXPECT_EQ(panel.ProgressText(), "11 photos to log");

    // The new last entry is logged from its row through the name search.
    Settle(30);
    const std::string newLast = rows + fmt::format("row{0}", kPhotos - 2);
    ASSERT_TRUE(inView(newLast));
    TapPath(newLast + "/buttons/log");
    ASSERT_TRUE(Find("ReviewQueuePanel/choices")->ActiveSelf());
    // While its chart is chosen, the entry stays in view above the choices, which name it.
    Settle(2);
    const float listBottom = h().CenterOf(list).y + list.Transform().WorldRect().height / 2;
    EXPECT_LE(listBottom, h().CenterOf(*Find("ReviewQueuePanel/choices")).y -
                              Find("ReviewQueuePanel/choices")->Transform().WorldRect().height / 2 + 0.5f);
    EXPECT_TRUE(inView(newLast));
    EXPECT_EQ(Find("ReviewQueuePanel/choices/for")
                  ->GetComponent<Text>()
                  ->GetText()
                  .rfind("Chart for shot10.jpg", 0),
              0u);
    panel.LogWith(ReviewQueuePanel::kCandidates);
    EXPECT_FALSE(panel.Popup()->IsOpen());
    EXPECT_TRUE(Capture().HasWaitingValues());
    EXPECT_TRUE(root->searchByNameScreen->Object().ActiveSelf());
}
}  // namespace
}  // namespace steplog
