/*
 * Checks how camera text is parsed into options, how a source is chosen from it, and how frames
 * are then paced and stored. OpenCamera takes the whole text, a path with options after a comma,
 * and gives back a camera or an empty result. A camera delivers frames only after Play, and the
 * caller passes the clock to Update, so the tests step time by hand and never sleep. Files come
 * from ScratchDir folders made per test, and failures are read back through LastError.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <opencv2/videoio.hpp>

#include "DevicesTestSupport.h"
#include "platform/devices/camera/CameraBackends.h"
#include "platform/devices/camera/CameraDevice.h"

namespace steplog {
namespace {

using testing::Plain;
using testing::ScratchDir;

// The empty text stands for the defaults: no rotation, not mirrored, 30 frames per second. In the
// refused rows only the ok column counts.
TEST(CameraOptionsTest, ReadsEachOptionAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        int rotation;
        bool mirrored;
        double fps;
    };
    const Case cases[] = {
        {"", true, 0, false, 30},           {"rotate=90,mirror", true, 90, true, 30},
        {"fps=15", true, 0, false, 15},     {"rotate=270,fps=60", true, 270, false, 60},
        {"rotate=45", false, 0, false, 30}, {"rotate=", false, 0, false, 30},
        {"fps=0", false, 0, false, 30},     {"fps=nan", false, 0, false, 30},
        {"mirror=1", false, 0, false, 30},  {"size=1x1", false, 0, false, 30},
        {"zoom=2", false, 0, false, 30},
    };
    for (const Case& c : cases) {
        // A new object per row, so an option set by one text cannot leak into the next.
        CameraOptions o;
        EXPECT_EQ(ParseCameraOptions(c.text, o), c.ok) << c.text;
        // What a refused text leaves in the options is not checked.
        if (!c.ok) continue;
        EXPECT_EQ(o.rotationAngle, c.rotation) << c.text;
        EXPECT_EQ(o.mirrored, c.mirrored) << c.text;
        EXPECT_EQ(o.framesPerSecond, c.fps) << c.text;
    }
}

TEST(OpenCameraTest, ChoosesTheBackendByWhatTheTextNames) {
    ScratchDir dir("camera");
    auto folder = OpenCamera(dir.path().string() + ",rotate=90");
    ASSERT_TRUE(folder);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(folder->Description().rfind("folder ", 0), 0u);
    EXPECT_EQ(folder->videoRotationAngle(), 90);

    // A device that is not there: made, but Play fails with a reason instead of hanging.
    auto live = OpenCamera("/dev/video-steplog-missing,mirror");
    EXPECT_FALSE(live);  // neither a device path of the form /dev/videoN nor a file
    auto missing = OpenCamera("/dev/video99");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->videoVerticallyMirrored() == false);
    EXPECT_FALSE(missing->Play());
    EXPECT_FALSE(missing->LastError().empty());
    EXPECT_FALSE(missing->IsPlaying());

    EXPECT_FALSE(OpenCamera(""));
    EXPECT_FALSE(OpenCamera((dir.path() / "no-such-file.avi").string()));
    // The folder exists, so it is the angle alone that gets this text refused.
    EXPECT_FALSE(OpenCamera(dir.path().string() + ",rotate=33"));
}

// The spec is process-wide state. It is cleared at the start so that a value from outside cannot
// decide the result, and again at the end for the tests that follow.
TEST(CameraSpecTest, CommandLineThenEnvironmentThenFirstCamera) {
    unsetenv("STEPLOG_CAMERA");
    SetCameraSpec(std::nullopt);
    EXPECT_EQ(CameraSpec(), "0");
    setenv("STEPLOG_CAMERA", "/tmp/shots", 1);
    EXPECT_EQ(CameraSpec(), "/tmp/shots");
    // The environment variable is still set here, which is what shows that the explicit value
    // wins.
    SetCameraSpec("clip.avi");
    EXPECT_EQ(CameraSpec(), "clip.avi");
    SetCameraSpec(std::nullopt);
    unsetenv("STEPLOG_CAMERA");
}

// The three pictures have different widths (16, 1280, 640), so the width after each Update tells
// which file was shown.
TEST(FileCameraTest, FolderPlaysItsPicturesInNameOrderAtTheClocksRate) {
    ScratchDir dir("camera");
    // A start-up size first, as a real camera reports before it runs, then the real pictures.
    ASSERT_TRUE(SavePng(Plain(16, 16, {0, 0, 0, 255}), dir.path() / "a.png"));
    ASSERT_TRUE(SaveJpeg(Plain(1280, 720, {0, 200, 0, 255}), dir.path() / "b.jpg", 90));
    ASSERT_TRUE(SavePng(Plain(640, 480, {0, 0, 200, 255}), dir.path() / "c.PNG"));
    std::filesystem::create_directory(dir.path() / "d.png");  // a folder named like a picture
    {
        std::FILE* f = std::fopen((dir.path() / "notes.txt").c_str(), "w");
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    CameraOptions options;
    options.framesPerSecond = 20;  // one frame every 0.05 s
    FileCamera camera(dir.path(), options);
    // Five entries are in the folder: the text file and the directory d.png are left out, while
    // c.PNG counts despite its capitals.
    EXPECT_EQ(camera.Pictures().size(), 3u);
    EXPECT_FALSE(camera.Update(0));  // not started
    ASSERT_TRUE(camera.Play());

    EXPECT_TRUE(camera.Update(0.0));
    EXPECT_EQ(camera.width(), 16);
    EXPECT_FALSE(camera.Update(0.02));
    EXPECT_FALSE(camera.DidUpdateThisFrame());
    EXPECT_TRUE(camera.Update(0.05));
    EXPECT_EQ(camera.width(), 1280);
    EXPECT_EQ(camera.height(), 720);
    // The top-left marker of the file is the picture's top row (y = height - 1).
    EXPECT_GT(camera.Frame().GetPixel32(0, 719).r, 150);
    // The picture's own fill has no red, so red in row 719 and not in row 0 can only be the
    // marker.
    EXPECT_LT(camera.Frame().GetPixel32(0, 0).r, 100);
    EXPECT_TRUE(camera.Update(0.1));
    EXPECT_EQ(camera.width(), 640);
    // A late poll takes one frame, then the rate goes on from there.
    EXPECT_TRUE(camera.Update(1.0));
    // The frame after 0.1 was due at 0.15. At 1.0 the list wraps to a.png without skipping ahead,
    // and the next frame is due at 1.05, so 1.03 is still too early.
    EXPECT_EQ(camera.width(), 16);
    EXPECT_FALSE(camera.Update(1.03));
    EXPECT_TRUE(camera.Update(1.05));
    EXPECT_EQ(camera.width(), 1280);

    camera.Stop();
    EXPECT_FALSE(camera.IsPlaying());
    EXPECT_FALSE(camera.Update(2));
    // Playing again goes on with the next picture.
    ASSERT_TRUE(camera.Play());
    EXPECT_TRUE(camera.Update(3));
    // b.jpg was the last one shown before Stop, so c.PNG follows: Stop keeps the place in the
    // list.
    EXPECT_EQ(camera.width(), 640);
}

TEST(FileCameraTest, EmptyOrUnreadableFolderFailsWithAReason) {
    ScratchDir dir("camera");
    FileCamera empty(dir.path(), {});
    EXPECT_FALSE(empty.Play());
    EXPECT_NE(empty.LastError().find("no JPEG or PNG"), std::string::npos);

    {
        std::FILE* f = std::fopen((dir.path() / "broken.jpg").c_str(), "w");
        // These two bytes open a JPEG, but no picture data follows.
        std::fputs("\xFF\xD8 not really", f);
        std::fclose(f);
    }
    FileCamera broken(dir.path(), {});
    // Play succeeds because a picture name is present; the contents fail only in Update, which
    // then also stops the camera.
    ASSERT_TRUE(broken.Play());
    EXPECT_FALSE(broken.Update(0));
    EXPECT_FALSE(broken.IsPlaying());
    EXPECT_NE(broken.LastError().find("can be read"), std::string::npos);
}

TEST(FileCameraTest, VideoFilePlaysItsFramesAndLoops) {
    ScratchDir dir("camera");
    const std::string file = (dir.path() / "clip.avi").string();
    {
        // The block ends the writer's life, which completes the file before the camera opens it.
        cv::VideoWriter writer(file, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, cv::Size(64, 48));
        ASSERT_TRUE(writer.isOpened());
        for (int shade : {40, 120, 200})
            writer.write(cv::Mat(48, 64, CV_8UC3, cv::Scalar(shade, shade, shade)));
    }
    auto camera = OpenCamera(file);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->Play()) << camera->LastError();
    std::vector<int> shades;
    // Five steps over three frames: steps 3 and 4 must show the first and second frame again.
    for (int i = 0; i < 5; ++i) {
        // The video's own rate (10 per second) paces it.
        ASSERT_TRUE(camera->Update(i * 0.1));
        EXPECT_FALSE(camera->Update(i * 0.1 + 0.05));
        shades.push_back(camera->Frame().GetPixel32(32, 24).g);
        EXPECT_EQ(camera->width(), 64);
    }
    ASSERT_EQ(shades.size(), 5u);
    // Motion JPEG is lossy, so the shades are compared with a tolerance, far smaller than the 80
    // between frames.
    EXPECT_NEAR(shades[0], 40, 8);
    EXPECT_NEAR(shades[1], 120, 8);
    EXPECT_NEAR(shades[2], 200, 8);
    EXPECT_NEAR(shades[3], 40, 8);  // from the start again
    EXPECT_NEAR(shades[4], 120, 8);
}

TEST(CameraRowsTest, RgbRowsWithPaddingTurnUpsideUp) {
    // Two rows of three pixels, each row padded to 12 bytes as a driver may do.
    const uint8_t rgb[24] = {1, 2, 3, 10, 20, 30, 10, 20, 30, 0, 0, 0,  //
                             4, 5, 6, 10, 20, 30, 7,  8,  9,  0, 0, 0};
    Picture p;
    ASSERT_TRUE(RgbRowsToPicture(rgb, 3, 2, 12, p));
    EXPECT_EQ(p.width(), 3);
    EXPECT_EQ(p.height(), 2);
    EXPECT_EQ(p.GetPixel32(0, 1), (Rgba8{1, 2, 3, 255}));  // the top-left pixel
    // The last pixel starts at byte 12 + 2 * 3 = 18. Reading the rows as if unpadded would start
    // at 9 + 6 = 15 and give 10, 20, 30.
    EXPECT_EQ(p.GetPixel32(2, 0), (Rgba8{7, 8, 9, 255}));
    const uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(RgbaRowsToPicture(rgba, 1, 2, p));
    // The lower of the two rows, with its alpha of 8 kept rather than set to 255.
    EXPECT_EQ(p.GetPixel32(0, 0), (Rgba8{5, 6, 7, 8}));
    EXPECT_FALSE(RgbRowsToPicture(rgb, 0, 2, 12, p));
}

TEST(LiveCameraTest, AFileThatIsNoCameraIsRefusedWithAReason) {
    ScratchDir dir("camera");
    const std::string file = (dir.path() / "video0").string();
    { std::ofstream(file) << "not a device"; }
    LiveCamera camera(file, CameraOptions{});
    EXPECT_FALSE(camera.Play());
    EXPECT_FALSE(camera.IsPlaying());
    EXPECT_NE(camera.LastError().find("not a camera"), std::string::npos) << camera.LastError();
}

}  // namespace
}  // namespace steplog
