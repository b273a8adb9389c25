#include <cmath>

#include "CaptureTestSupport.h"
#include "capture/panels/PhotoPanel.h"
#include "platform/base/Log.h"
#include "platform/devices/camera/CameraBackends.h"
#include "platform/engine/RawImage.h"
#include "ui/PopupPanel.h"

namespace steplog {
namespace {

using namespace steplog::testing;
namespace fs = std::filesystem;

// Each test gets its own folder, camera and open-ready panel. The panel lives in the object tree
// under the harness's root, so the pointer here does not own it.
class CameraPanelTest : public CaptureTest {
protected:
    Scratch shots;
    PhotoPanel* panel = nullptr;
    std::shared_ptr<FileCamera> camera;

    void SetUp() override {
        // The camera reports a start-up size first, then the score screen.
        ASSERT_TRUE(SavePng(Picture(16, 16), shots.path() / "0-startup.png"));
        // The number prefixes put the start-up picture first by name, and the tests count on that
        // playing order.
        fs::copy_file(Fixture("typical-camera.jpg"), shots.path() / "1-score.jpg");
        CameraOptions options;
        options.framesPerSecond = 60;  // one picture per app frame
        camera = std::make_shared<FileCamera>(shots.path(), options);
        panel = &PhotoPanel::Create(h.Root());
        panel->SetCamera(camera);
    }
};

TEST_F(CameraPanelTest, ShotCorrectedAndSubmitted) {
    std::optional<ResultValues> submitted;
    Picture kept;
    LogCapture log;
    panel->Show([&](const ResultValues& v) { submitted = v; }, [&](const Picture& p) { kept = p; });
    EXPECT_TRUE(panel->Popup()->IsOpen());
    EXPECT_TRUE(camera->IsPlaying());
    h.Frames(1);
    // The 16 x 16 start-up picture gets no frame.
    EXPECT_EQ(camera->width(), 16);
    EXPECT_FALSE(panel->boundingTargetRect);
    h.Frames(1);
    ASSERT_TRUE(panel->boundingTargetRect);
    // The frame is centred in the 1280 x 720 picture: 64 + 1152 + 64 = 1280 across, and 114 + 493
    // + 113 = 720 down, the odd pixel going to one side.
    EXPECT_EQ(*panel->boundingTargetRect, (IntRect{64, 114, 1152, 493}));
    EXPECT_TRUE(log.Contains("Update: Camera size 1280x720"));
    EXPECT_TRUE(log.Contains("Update: Overlay rect 64, 114, 1152, 493"));
    EXPECT_FALSE(Find(panel->Object(), "scoreBlock").ActiveSelf());
    while (camera->width() != 1280) h.Frames(1);  // the next picture is the score screen again
    h.Frames(1);

    h.Tap(Find(panel->Object(), "beforeShot/takeShot"));
    EXPECT_TRUE(panel->shotIsTaken);
    EXPECT_FALSE(camera->IsPlaying());
    EXPECT_TRUE(Find(panel->Object(), "scoreBlock").ActiveSelf());
    EXPECT_TRUE(Find(panel->Object(), "afterShot").ActiveSelf());
    EXPECT_FALSE(Find(panel->Object(), "beforeShot").ActiveSelf());
    // The values are checked only after these frames, since reading need not be finished when the
    // tap returns.
    h.Frames(2);
    EXPECT_FALSE(panel->recognizing);
    // The recognized values (perfects hidden: the preference is off without a profile).
    EXPECT_EQ(panel->fields.Field(ResultValues::SCORE)->GetText(), "7107867");
    EXPECT_EQ(panel->fields.Field(ResultValues::MISSES)->GetText(), "23");
    EXPECT_EQ(panel->fields.Field(ResultValues::PERFECTS)->GetText(), "");
    EXPECT_FALSE(panel->fields.PerfectsVisible());
    // The saved picture is the camera's full width, not just the part inside the frame.
    EXPECT_EQ(panel->LastSavedPicture().width(), 1280);

    // One value that was read is corrected and one that only the player knows is added; score and
    // combo must come through as they were read.
    TypeInto(*panel->fields.Field(ResultValues::MISSES), "22");
    TypeInto(*panel->fields.Field(ScoreFields::GRADE), "A");
    h.Tap(Find(panel->Object(), "afterShot/submit"));
    ASSERT_TRUE(submitted);
    EXPECT_EQ(submitted->misses(), 22);
    EXPECT_EQ(submitted->score(), 7107867);
    EXPECT_EQ(submitted->maxCombo(), 1509);
    EXPECT_EQ(submitted->perfects(), -1);  // read, but its row is hidden
    EXPECT_EQ(submitted->gradeText, "A");
    EXPECT_FALSE(submitted->date);
    EXPECT_FALSE(panel->Popup()->IsOpen());
    EXPECT_FALSE(camera->IsPlaying());
    // The part that was read, upright, for the result to keep.
    EXPECT_EQ(kept.height(), 560);
    EXPECT_EQ(kept.width(), 420);
}

// The status line ("Check the 2 values marked ?" and the like) has a row of its own: on a narrow
// phone and a tall one it covers neither the picture nor the values.
TEST_F(CameraPanelTest, TheStatusLineCoversNeitherThePictureNorTheValues) {
    for (Vec2 size : {Vec2{340, 736}, Vec2{414, 896}}) {
        h.Resize(static_cast<int>(size.x), static_cast<int>(size.y));
        panel->Show([](const ResultValues&) {});
        h.Frames(3);
        h.Tap(Find(panel->Object(), "beforeShot/takeShot"));
        h.Frames(2);
        const Rect status = Find(panel->Object(), "status").Transform().WorldRect();
        const Rect picture = Find(panel->Object(), "viewArea/cameraView").Transform().WorldRect();
        const Rect values = Find(panel->Object(), "scoreBlock").Transform().WorldRect();
        EXPECT_GE(status.height, 20) << size.x;
        EXPECT_FALSE(status.Overlaps(picture)) << size.x;
        EXPECT_FALSE(status.Overlaps(values)) << size.x;
        h.Tap(Find(panel->Object(), "afterShot/cancel"));
    }
}

TEST_F(CameraPanelTest, RetakeAndCancel) {
    int calls = 0;
    panel->Show([&](const ResultValues&) { ++calls; });
    h.Frames(3);
    h.Tap(Find(panel->Object(), "beforeShot/takeShot"));
    h.Frames(2);
    EXPECT_NE(panel->fields.Field(ResultValues::SCORE)->GetText(), "");
    h.Tap(Find(panel->Object(), "afterShot/retake"));
    EXPECT_FALSE(panel->shotIsTaken);
    EXPECT_TRUE(camera->IsPlaying());
    EXPECT_EQ(panel->fields.Field(ResultValues::SCORE)->GetText(), "");
    EXPECT_TRUE(Find(panel->Object(), "beforeShot").ActiveSelf());
    h.Tap(Find(panel->Object(), "beforeShot/cancel"));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(panel->Popup()->IsOpen());
    EXPECT_FALSE(camera->IsPlaying());

    // Opened again: the camera and the frame are kept, and the view shows no picture of the last
    // time until the camera's next frame; the back key cancels.
    panel->Show([&](const ResultValues&) { ++calls; });
    EXPECT_TRUE(camera->IsPlaying());
    EXPECT_TRUE(panel->boundingTargetRect);
    EXPECT_TRUE(Find(panel->Object(), "viewArea/cameraView").GetComponent<RawImage>()->Pixels().Empty());
    h.Frames(2);
    EXPECT_FALSE(Find(panel->Object(), "viewArea/cameraView").GetComponent<RawImage>()->Pixels().Empty());
    h.Key(Key::Escape);
    EXPECT_FALSE(panel->Popup()->IsOpen());
    EXPECT_EQ(calls, 0);
}

// A camera whose picture must be turned a quarter: the view keeps the picture's own shape and,
// turned, stays inside the view area.
TEST_F(CameraPanelTest, ATurnedCameraKeepsThePicturesShapeInsideTheView) {
    CameraOptions options;
    options.framesPerSecond = 60;
    options.rotationAngle = 90;
    panel->SetCamera(std::make_shared<FileCamera>(shots.path(), options));
    panel->Show([](const ResultValues&) {});
    h.Frames(4);
    UIObject& view = Find(panel->Object(), "viewArea/cameraView");
    const Vec2 size = view.Transform().Size();
    const Vec2 area = Find(panel->Object(), "viewArea").Transform().Size();
    EXPECT_NEAR(size.x / size.y, 1280.0f / 720.0f, 0.01f);
    // Turned a quarter, its width runs up the area and its height across it.
    EXPECT_LE(size.x, area.y + 0.5f);
    EXPECT_LE(size.y, area.x + 0.5f);
    EXPECT_TRUE(std::fabs(size.x - area.y) < 0.5f || std::fabs(size.y - area.x) < 0.5f);  // as large as fits
}

// A shot is read from the column the finder finds near the frame.
TEST_F(CameraPanelTest, TheShotIsReadFromTheColumnFoundNearTheFrame) {
    panel->Show([](const ResultValues&) {});
    while (camera->width() != 1280) h.Frames(1);
    h.Frames(1);
    h.Tap(Find(panel->Object(), "beforeShot/takeShot"));
    h.Frames(2);
    EXPECT_TRUE(panel->readFoundColumn);
    EXPECT_EQ(panel->fields.Field(ResultValues::SCORE)->GetText(), "7107867");
    EXPECT_EQ(panel->fields.Field(ResultValues::MAX_COMBO)->GetText(), "1509");
}

TEST_F(CameraPanelTest, DoubtfulFieldsStayMarkedUntilEditedOrConfirmed) {
    panel->Show([](const ResultValues&) {});
    ResultValues v;
    v.set_misses(8);
    v.set_score(901234);
    v.set_perfects(300);
    // Four names are passed but two marks result: perfects has a hidden row, and a name that
    // matches no field is ignored.
    panel->OnResult(v, {"misses", "score", "perfects", "unknownName"});
    EXPECT_TRUE(panel->fields.IsDoubtful(ResultValues::MISSES));
    EXPECT_TRUE(panel->fields.IsDoubtful(ResultValues::SCORE));
    EXPECT_FALSE(panel->fields.IsDoubtful(ResultValues::PERFECTS));  // hidden row: nothing to check
    EXPECT_EQ(panel->fields.DoubtfulCount(), 2);
    UIObject& missesMark = Find(panel->fields.Field(ResultValues::MISSES)->Object(), "doubt");
    // No shot was taken, so the fields may still be hidden as a block; the mark has to be visible
    // only if they are.
    EXPECT_TRUE(missesMark.ActiveInHierarchy() || !panel->fields.Root()->ActiveInHierarchy());
    // Editing the value clears its mark; the "?" badge confirms the other one.
    panel->fields.Root()->SetActive(true);
    h.Frames(1);
    TypeInto(*panel->fields.Field(ResultValues::MISSES), "9");
    EXPECT_FALSE(panel->fields.IsDoubtful(ResultValues::MISSES));
    EXPECT_FALSE(missesMark.ActiveSelf());
    h.Tap(Find(panel->fields.Field(ResultValues::SCORE)->Object(), "doubt/badge"));
    EXPECT_FALSE(panel->fields.IsDoubtful(ResultValues::SCORE));
    // Confirming removes the mark and leaves the value alone.
    EXPECT_EQ(panel->fields.Field(ResultValues::SCORE)->GetText(), "901234");
    // New values clear every old mark.
    panel->OnResult(v, {"misses"});
    // Misses was edited before, yet it is marked again: a new result starts afresh and keeps no
    // earlier edits or confirmations.
    EXPECT_EQ(panel->fields.DoubtfulCount(), 1);
    panel->OnResult(ResultValues());
    EXPECT_EQ(panel->fields.DoubtfulCount(), 0);
}

TEST_F(CameraPanelTest, WithoutACameraThePanelSaysWhy) {
    panel->SetCamera(nullptr);
    panel->Show([](const ResultValues&) {});
    EXPECT_NE(panel->StatusText().find("No camera"), std::string::npos);
    h.Tap(Find(panel->Object(), "beforeShot/takeShot"));
    // The button can still be tapped without a camera, and must not move the panel on to the
    // correction stage.
    EXPECT_FALSE(panel->shotIsTaken);
    // A device number the test machine is not expected to have, so that starting the camera fails.
    auto broken = std::make_shared<LiveCamera>("/dev/video99", CameraOptions{});
    panel->SetCamera(broken);
    // The panel was not closed in between, so opening is triggered by hand to make it try the new
    // camera.
    panel->OnOpen();
    EXPECT_NE(panel->StatusText().find("cannot start"), std::string::npos);
}

}  // namespace
}  // namespace steplog
