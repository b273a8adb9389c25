/*
 * Drives the gallery reading panel and the picture browser in a headless app, by taps, drags,
 * wheel turns and typed text, and checks what they show and hand over. Fixtures put a panel on the
 * harness's root in SetUp; a test then shows it a photo or folder from its scratch directory and
 * runs frames, since layout, thumbnails and read values are looked at only after frames have
 * passed. Results come back through callbacks and the picker's answer string. Some of those
 * callbacks are static or sit in the picker singleton, so fixture destructors clear them before
 * the next test.
 */
#include <chrono>

#include "CaptureTestSupport.h"
#include "capture/panels/PictureBrowserPanel.h"
#include "capture/panels/RecognizeFromGalleryPanel.h"
#include "platform/base/Log.h"
#include "platform/devices/picker/ImagePicker.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Text.h"
#include "ui/PopupPanel.h"

namespace steplog {
namespace {

using namespace steplog::testing;
namespace fs = std::filesystem;

// The base class has already built the harness and its popup stack when SetUp creates the panel.
// The panel is reached by a plain pointer into the harness's object tree and is not deleted here.
// Members go before the base, so the scratch folder is removed while the panel still exists.
class GalleryPanelTest : public CaptureTest {
protected:
    Scratch dir;
    RecognizeFromGalleryPanel* panel = nullptr;
    void SetUp() override { panel = &RecognizeFromGalleryPanel::Create(h.Root()); }
    // The callback is static and a test may set it to a lambda that refers to its own locals. Left
    // in place, it would outlive them and could be called by a later test.
    ~GalleryPanelTest() override { RecognizeFromGalleryPanel::showMessage = nullptr; }
    // Worked out anew on each call, because the frame's place depends on the window size and on
    // how the view was laid out.
    Vec2 FrameCentre() { return h.CenterOf(Find(panel->Object(), "photoArea/frameArea")); }
};

TEST_F(GalleryPanelTest, TheStatusLineCoversNeitherThePhotoNorTheValues) {
    const fs::path photo = dir.path() / "IMG_2041.jpg";
    fs::copy_file(Fixture("clean-gallery.jpg"), photo);
    for (Vec2 size : {Vec2{340, 736}, Vec2{414, 896}}) {
        // The resize comes before Show, so each pass opens the panel in a window that already has
        // its size.
        h.Resize(static_cast<int>(size.x), static_cast<int>(size.y));
        ASSERT_TRUE(panel->Show([](const ResultValues&) {}, photo.string()));
        h.Frames(2);
        h.Tap(Find(panel->Object(), "beforeRecognition/recognize"));
        h.Frames(2);
        const Rect status = Find(panel->Object(), "status").Transform().WorldRect();
        const Rect shown = Find(panel->Object(), "photoArea/frameArea").Transform().WorldRect();
        const Rect values = Find(panel->Object(), "scoreBlock").Transform().WorldRect();
        // A status line squeezed to nothing could hardly cover anything, so its height is checked
        // too; otherwise the overlap checks would prove little.
        EXPECT_GE(status.height, 20) << size.x;
        EXPECT_FALSE(status.Overlaps(shown)) << size.x;
        EXPECT_FALSE(status.Overlaps(values)) << size.x;
        // The same panel is shown again for the second size, so it has to be closed first.
        panel->Popup()->Close();
        h.Frames(1);
    }
}

// One session from opening to submitting, in an order that matters: reading the column as found,
// then each gesture from a reset view, then a reading of the frame as placed by hand, and last an
// edited value and the submit.
TEST_F(GalleryPanelTest, PanZoomRecognizeSubmitDatedByTheCapture) {
    const fs::path photo = dir.path() / "IMG_2041.jpg";
    CopyWithExifDate(Fixture("clean-gallery.jpg"), photo, "2026:12:20 18:42:07");
    std::optional<ResultValues> submitted;
    Picture kept;
    LogCapture log;
    ASSERT_TRUE(panel->Show([&](const ResultValues& v) { submitted = v; }, photo.string(),
                            [&](const Picture& p) { kept = p; }));
    h.Frames(2);  // the photo view takes the photo's shape, then the view frames the column
    EXPECT_TRUE(log.Contains("GAL Open"));
    EXPECT_TRUE(log.Contains("Update: Overlay rect 117, 32, 246, 576"));
    EXPECT_EQ(*panel->boundingTargetRect, (IntRect{117, 32, 246, 576}));
    GalleryView v = panel->CurrentView();
    // The photo has the frame's 3:4 shape: the view fills its parent exactly.
    EXPECT_NEAR(v.sizeDelta.x, 0, 0.01);
    EXPECT_NEAR(v.sizeDelta.y, 0, 0.01);
    const float unitsTall = v.size.y;
    // The panel opens on the column the finder found: the frame's strip holds it, and reading
    // right away reads the column itself.
    ASSERT_TRUE(panel->FoundColumnOnPhoto());
    const FoundColumn column = *panel->FoundColumnOnPhoto();
    // The cut-out is computed from the view alone, with 768 x 1024 as the photo's pixel size, so
    // the framing is checked before anything is read.
    const GalleryCutOut framed = ComputeGalleryCutOut(v, 768, 1024);
    EXPECT_NEAR(framed.area.x + framed.area.width * 0.5, column.centre.x, 2);
    EXPECT_NEAR(framed.area.y + framed.area.height * 0.5, column.centre.y, 2);
    // The column's strip fills nine tenths of the frame's height: a strip of 450 pixels would go
    // with a framed area of 500.
    EXPECT_NEAR(framed.area.height * 0.9, column.stripHeight, 2);
    EXPECT_EQ(panel->StatusText(), "");
    h.Tap(Find(panel->Object(), "beforeRecognition/recognize"));
    h.Frames(2);
    EXPECT_TRUE(panel->ReadFoundColumn());
    EXPECT_EQ(panel->fields.Field(ResultValues::SCORE)->GetText(), "358917");
    EXPECT_EQ(panel->fields.Field(ResultValues::GREATS)->GetText(), "121");
    // Brings back the controls used before a reading; the second tap on "recognize" further down
    // needs them.
    h.Tap(Find(panel->Object(), "afterRecognition/reframe"));

    // Drag: the photo follows the pointer.
    panel->SetViewPosition(0, 0);
    // Scale 2 shows that dragging does not depend on the zoom: 40 pixels of pointer travel move
    // the position by 40, not by 20 or 80.
    panel->SetViewScale(2);
    const Vec2 c = FrameCentre();
    h.Drag(c, {c.x + 40, c.y + 30}, 6);
    v = panel->CurrentView();
    EXPECT_NEAR(v.position.x, 40, 0.01);
    EXPECT_NEAR(v.position.y, -30, 0.01);  // screen y runs down, the view's up
    // Wheel: 1.1 up, 0.9 down per notch.
    h.Wheel(c, 1);
    // The notches multiply the scale: 2 x 1.1 = 2.2, then 2.2 x 0.9 = 1.98. One notch up and one
    // down therefore do not return to 2.
    EXPECT_NEAR(panel->CurrentView().scale, 2.2, 1e-4);
    h.Wheel(c, -1);
    EXPECT_NEAR(panel->CurrentView().scale, 1.98, 1e-4);
    // Two fingers: spread apart, the photo grows about their midpoint; still fingers change nothing.
    panel->SetViewPosition(0, 0);
    panel->SetViewScale(1);
    h.Down({c.x - 50, c.y}, 0);
    h.Down({c.x + 50, c.y}, 1);
    h.Frames(1);
    // The second finger is moved to where it already is, so the pinch gets an event without any
    // change in distance, and the scale has to stay at 1.
    h.Move({c.x + 50, c.y}, 1);
    h.Frames(1);
    EXPECT_NEAR(panel->CurrentView().scale, 1, 1e-5);
    // The first step takes the distance from 100 to 110, a ratio of 1.1, and the midpoint 5 to the
    // right. Zooming about that midpoint puts the photo at 5 + (0 - 5) x 1.1 = -0.5, and moving
    // along adds 5, which makes 4.5. Each later step also adds 4.5, so five give 22.5. The ratios
    // multiply to 150 / 100 = 1.5.
    for (int i = 1; i <= 5; ++i) {
        h.Move({c.x + 50 + 10.0f * i, c.y}, 1);
        h.Frames(1);
    }
    // Both fingers are lifted exactly where they last were, so letting go adds no movement of its
    // own.
    h.Up({c.x + 100, c.y}, 1);
    h.Up({c.x - 50, c.y}, 0);
    h.Frames(1);
    v = panel->CurrentView();
    EXPECT_NEAR(v.scale, 1.5, 1e-3);  // finger distance 100 -> 150
    // Each step zooms about the fingers' new midpoint and moves with it: over these five steps the
    // photo shifts 22.5 units toward the moving finger (a still finger's point would need 25).
    EXPECT_NEAR(v.position.x, 22.5, 0.01);

    // The player lines the column up with the frame: the whole photo, unscaled.
    panel->SetViewPosition(0, 0);
    panel->SetViewScale(1);
    h.Tap(Find(panel->Object(), "beforeRecognition/recognize"));
    EXPECT_EQ(panel->CutOut().width(), 768);
    EXPECT_EQ(panel->CutOut().height(), 1024);
    h.Frames(2);
    EXPECT_FALSE(panel->ReadFoundColumn());  // moved by hand: the frame is read
    EXPECT_TRUE(Find(panel->Object(), "afterRecognition").ActiveSelf());
    EXPECT_EQ(panel->fields.Field(ResultValues::SCORE)->GetText(), "358917");
    EXPECT_EQ(panel->fields.Field(ResultValues::GOODS)->GetText(), "38");
    // One value is corrected by hand, to show that the submitted result takes the edited field
    // while the others keep what was read.
    TypeInto(*panel->fields.Field(ResultValues::BADS), "10");
    h.Tap(Find(panel->Object(), "afterRecognition/submit"));
    ASSERT_TRUE(submitted);
    EXPECT_EQ(submitted->score(), 358917);
    EXPECT_EQ(submitted->bads(), 10);
    EXPECT_EQ(submitted->greats(), 121);
    ASSERT_TRUE(submitted->date);
    // The date can only have come from the EXIF block written above: the file name holds none, and
    // the file itself was written during the test.
    EXPECT_EQ(*submitted->date, (DateTime{2026, 12, 20, 18, 42, 7}));
    // The picture handed over for keeping is smaller than the cut-out, which is 1024 pixels high.
    EXPECT_EQ(kept.height(), 560);
    EXPECT_FALSE(panel->Popup()->IsOpen());
    EXPECT_TRUE(panel->PictureTexture().empty());  // released on close
    (void)unitsTall;
}

// A photo on which the finder finds no column opens centred at scale 2, with a hint.
TEST_F(GalleryPanelTest, WithoutAColumnOpensCentredWithAHintAndReframes) {
    // A picture of one flat colour has no marks that could be taken for a column.
    const fs::path blank = dir.path() / "wall.png";
    ASSERT_TRUE(SavePng(Picture(768, 1024, Rgba8{40, 40, 50, 255}), blank));
    ASSERT_TRUE(panel->Show([](const ResultValues&) {}, blank.string()));
    h.Frames(1);
    EXPECT_FALSE(panel->FoundColumnOnPhoto());
    EXPECT_EQ(panel->StatusText(), RecognizeFromGalleryPanel::kNoColumnHint);
    EXPECT_FLOAT_EQ(panel->CurrentView().scale, 2);
    h.Tap(Find(panel->Object(), "beforeRecognition/recognize"));
    // Scale 2, centred: the central half of the photo.
    EXPECT_EQ(panel->CutOut().width(), 384);
    EXPECT_EQ(panel->CutOut().height(), 512);
    h.Tap(Find(panel->Object(), "afterRecognition/reframe"));
    EXPECT_TRUE(Find(panel->Object(), "beforeRecognition").ActiveSelf());
    // Moved far right: the frame reaches beyond the photo's left edge, which comes out white.
    panel->SetViewPosition(panel->CurrentView().size.x * 0.75f, 0);
    // At scale 2 the photo is twice as wide as the frame. Centred, its left edge lies half a frame
    // width beyond the frame's; moved right by three quarters, it lies a quarter inside. That
    // leaves about 96 of the 384 columns without photo, and the pixel at x = 2 is among them.
    h.Tap(Find(panel->Object(), "beforeRecognition/recognize"));
    EXPECT_EQ(panel->CutOut().GetPixel32(2, 256), (Rgba8{255, 255, 255, 255}));
    h.Tap(Find(panel->Object(), "afterRecognition/cancel"));
    EXPECT_FALSE(panel->Popup()->IsOpen());
}

TEST_F(GalleryPanelTest, UnreadableFileClosesThePanelWithAMessage) {
    std::string message;
    RecognizeFromGalleryPanel::showMessage = [&](const std::string& m) { message = m; };
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the panel tries to read it.
    std::ofstream(dir.path() / "broken.jpg") << "not a picture";
    int calls = 0;
    EXPECT_FALSE(panel->Show([&](const ResultValues&) { ++calls; }, (dir.path() / "broken.jpg").string()));
    EXPECT_FALSE(panel->Popup()->IsOpen());
    EXPECT_EQ(message, "The picture cannot be read: broken.jpg");
    // A missing file takes the same path as an unreadable one: Show returns false, the message
    // gives the bare file name, and the result callback is not called.
    EXPECT_FALSE(panel->Show([&](const ResultValues&) { ++calls; }, (dir.path() / "gone.png").string()));
    EXPECT_EQ(message, "The picture cannot be read: gone.png");
    EXPECT_EQ(calls, 0);
}

class BrowserTest : public CaptureTest {
protected:
    Scratch dir;
    PictureBrowserPanel* browser = nullptr;
    void SetUp() override {
        // Set before the browser is created, so that settings looked up through this variable land
        // in the scratch folder and not among the user's own. The last argument replaces a value
        // that is already set.
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        browser = &PictureBrowserPanel::Create(h.Root());
    }
    // The picker is a singleton that outlives the test. Its delegate may refer to a test's locals
    // or members, so it is cleared here along with the backend.
    ~BrowserTest() override {
        unsetenv("XDG_CONFIG_HOME");
        Koi::getInstance().imageDelegate = nullptr;
        Koi::getInstance().SetBackend({});
    }
    // Writes shot0.png and onwards, each one minute newer than the one before, so a listing by
    // time has one definite order. With the times of writing, files made in quick succession could
    // tie.
    void MakePictures(const fs::path& folder, int count) {
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            fs::path p = folder / ("shot" + std::to_string(i) + ".png");
            ASSERT_TRUE(SavePng(Picture(32, 24, Rgba8{static_cast<uint8_t>(i), 90, 200, 255}), p));
            // The two entries are the access and the modification time. For example, shot6 is 360
            // seconds newer than shot0.
            struct timespec times[2] = {{1700000000 + i * 60, 0}, {1700000000 + i * 60, 0}};
            utimensat(AT_FDCWD, p.c_str(), times, 0);
        }
    }
    void WaitForThumbnails() {
        // Thumbnails are decoded on a thread: wait for them however loaded the machine is.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Frames have to keep running while waiting, as the browser gets to show decoded pictures
        // only when the app advances. Running out of time is not reported here; a test that
        // depends on the count checks it afterwards.
        while (browser->ThumbnailsShown() < PicturesOnTiles() && std::chrono::steady_clock::now() < giveUp) {
            usleep(2000);
            h.Frames(1);
        }
    }
    // Counts the pictures among the first entries, as many as there are visible tiles. Folders are
    // left out because they get no thumbnail: seven pictures and one folder, all visible, give 7.
    size_t PicturesOnTiles() const {
        size_t n = 0;
        for (size_t i = 0; i < browser->Entries().size() && i < browser->VisibleTiles(); ++i)
            n += !browser->Entries()[i].isFolder;
        return n;
    }
};

// Tiles keep a tile's size in units: a phone's width shows three across, a wide window more of
// them, side by side without overlapping; a resized window places them again.
TEST_F(BrowserTest, AWideWindowShowsMoreColumnsOfTilesOfTheSameSize) {
    // Thirty pictures are enough to fill the first row of the wide window, which is expected to
    // hold nine columns or more.
    MakePictures(dir.path() / "pictures", 30);
    Koi::getInstance().openGallery();
    browser->ShowFolder(dir.path() / "pictures");
    h.Frames(1);
    EXPECT_EQ(browser->Columns(), PictureBrowserPanel::kMinColumns);
    const float narrowRow = browser->RowHeight();
    h.Resize(1366, 768);
    h.Frames(1);
    EXPECT_GE(browser->Columns(), 9);
    EXPECT_LE(browser->RowHeight(), narrowRow * 1.5f);
    // The first row's tiles lie side by side across the grid's width.
    const UIObject& content = *browser->Object().FindDescendant("content");
    const Rect grid = content.Transform().WorldRect();
    std::vector<float> lefts;
    for (size_t i = 0; i < content.ChildCount(); ++i) {
        const UIObject& tile = *content.Child(i);
        // Tiles not in use stay in the tree as inactive children, so they must not be counted.
        if (!tile.ActiveSelf()) continue;
        const Rect r = tile.Transform().WorldRect();
        EXPECT_GE(r.width, PictureBrowserPanel::kTileWidth - 0.5f);
        // World rectangles run upwards, so y + height is the top edge. A tile whose top meets the
        // grid's top belongs to the first row.
        if (std::fabs(r.y + r.height - (grid.y + grid.height)) < 1) lefts.push_back(r.x);
    }
    std::sort(lefts.begin(), lefts.end());
    ASSERT_EQ(static_cast<int>(lefts.size()), browser->Columns());
    // With the left edges sorted, a gap of at least one tile width between neighbours means that
    // no two tiles overlap. Half a unit is allowed for rounding.
    for (size_t i = 1; i < lefts.size(); ++i)
        EXPECT_GE(lefts[i] - lefts[i - 1], PictureBrowserPanel::kTileWidth - 0.5f);
    h.Resize(414, 896);
    h.Frames(1);
    EXPECT_EQ(browser->Columns(), PictureBrowserPanel::kMinColumns);
    // Compared exactly: going back to the old size must give the old layout, whatever size came
    // between.
    EXPECT_EQ(browser->RowHeight(), narrowRow);
}

TEST_F(BrowserTest, PicksAPictureThroughThePickersAnswer) {
    MakePictures(dir.path() / "pictures", 7);
    fs::create_directories(dir.path() / "pictures" / "Camera");
    // A folder whose name begins with a dot is not listed, so the browser shows Camera and the
    // seven pictures, eight entries.
    fs::create_directories(dir.path() / "pictures" / ".hidden");
    MakePictures(dir.path() / "pictures" / "Camera", 2);
    std::string answer;
    Koi::getInstance().imageDelegate = [&](const std::string& message, const std::string&) {
        answer = message;
    };
    Koi::getInstance().openGallery();  // the desktop's picker is the browser
    ASSERT_TRUE(browser->Popup()->IsOpen());
    browser->ShowFolder(dir.path() / "pictures");
    h.Frames(1);
    ASSERT_EQ(browser->Entries().size(), 8u);
    EXPECT_TRUE(browser->Entries()[0].isFolder);
    EXPECT_EQ(browser->Entries()[0].name, "Camera");
    EXPECT_EQ(browser->Entries()[1].name, "shot6.png");  // newest first
    EXPECT_EQ(browser->Entries()[7].name, "shot0.png");
    WaitForThumbnails();
    EXPECT_EQ(browser->ThumbnailsShown(), 7u);

    // Into the folder and back up.
    browser->Choose(0);
    EXPECT_EQ(browser->Folder().filename(), "Camera");
    EXPECT_EQ(browser->Entries().size(), 2u);
    browser->GoUp();
    EXPECT_EQ(browser->Folder().filename(), "pictures");
    h.Frames(1);
    WaitForThumbnails();

    // A tap on the newest picture's tile.
    UIObject* tile = nullptr;
    for (size_t i = 0; i < browser->Object().FindDescendant("content")->ChildCount(); ++i) {
        UIObject* t = browser->Object().FindDescendant("content")->Child(i);
        // The folder takes the first tile, so the newest picture is second in the top row. With
        // three columns that tile's left anchor is about 1/3, hence the range from 0.3 to 0.4, and
        // a top offset of 0 picks the first row.
        if (t->ActiveSelf() && t->Find("caption") && t->Transform().AnchorMin().x > 0.3f &&
            t->Transform().AnchorMin().x < 0.4f && t->Transform().OffsetMax().y == 0)
            tile = t;
    }
    ASSERT_TRUE(tile);
    h.Tap(*tile);
    EXPECT_FALSE(browser->Popup()->IsOpen());
    auto item = GalleryItemObject::Parse(answer);
    ASSERT_TRUE(item);
    EXPECT_EQ(fs::path(item->path).filename(), "shot6.png");
    EXPECT_EQ(item->width, 32);
    EXPECT_EQ(item->height, 24);
    // Choosing a picture also records its folder. The expected path is made canonical because the
    // temporary directory may be reached through a symbolic link.
    EXPECT_EQ(LastPictureFolder(), fs::weakly_canonical(dir.path() / "pictures"));
}

TEST_F(BrowserTest, HundredsOfPicturesScrollOnAFixedSetOfTiles) {
    MakePictures(dir.path() / "many", 300);
    browser->Open(dir.path() / "many");
    h.Frames(1);
    // The number of tiles is taken before scrolling and compared again afterwards: scrolling must
    // reuse the tiles, not add one for each picture.
    const size_t tiles = browser->Object().FindDescendant("content")->ChildCount();
    EXPECT_LE(tiles, 21u);
    WaitForThumbnails();
    EXPECT_EQ(browser->ThumbnailsShown(), browser->VisibleTiles());
    const Vec2 c = h.CenterOf(*browser->Object().FindDescendant("grid"));
    for (int i = 0; i < 20; ++i) h.Wheel(c, -4);
    // Gives the scrolling time to settle before its position is read.
    h.Frames(30);
    EXPECT_LT(browser->Scroll()->VerticalNormalizedPosition(), 0.9f);
    EXPECT_EQ(browser->Object().FindDescendant("content")->ChildCount(), tiles);
    WaitForThumbnails();
    EXPECT_EQ(browser->ThumbnailsShown(), browser->VisibleTiles());
    h.Key(Key::Escape);
    EXPECT_FALSE(browser->Popup()->IsOpen());
}

TEST_F(BrowserTest, EmptyFolderSaysSo) {
    fs::create_directories(dir.path() / "empty");
    browser->Open(dir.path() / "empty");
    h.Frames(1);
    EXPECT_TRUE(browser->Entries().empty());
    EXPECT_TRUE(browser->Object().FindDescendant("empty")->ActiveSelf());
}

}  // namespace
}  // namespace steplog

namespace steplog {
namespace {

using namespace steplog::testing;
namespace fs = std::filesystem;

// Adds a delegate that keeps the picker's answer, so a test can tell a single picture given as an
// answer from several handed over through the static callback.
class BrowserChoiceTest : public BrowserTest {
protected:
    std::string answer;
    void SetUp() override {
        // Runs first because it creates the browser and points the settings at the scratch folder.
        BrowserTest::SetUp();
        Koi::getInstance().imageDelegate = [this](const std::string& message, const std::string&) {
            answer = message;
        };
    }
    ~BrowserChoiceTest() override { PictureBrowserPanel::onPicturesChosen = nullptr; }
    InputField& PathField() { return *Find(browser->Object(), "path").GetComponent<InputField>(); }
};

// Typed paths: a folder opens, a picture is chosen, anything else is named and nothing changes.
TEST_F(BrowserChoiceTest, ATypedPathOpensAFolderOrChoosesAPicture) {
    MakePictures(dir.path() / "pictures", 2);
    MakePictures(dir.path() / "other", 1);
    browser->Open(dir.path() / "pictures");
    h.Frames(1);
    EXPECT_EQ(PathField().GetText(), fs::weakly_canonical(dir.path() / "pictures").string());
    // The trailing slash matters: a path ending in one has an empty filename(), so the next check
    // also shows that the browser drops it.
    TypeInto(PathField(), (dir.path() / "other").string() + "/");
    EXPECT_EQ(browser->Folder().filename(), "other");
    TypeInto(PathField(), (dir.path() / "nowhere").string());
    EXPECT_EQ(browser->Folder().filename(), "other");
    EXPECT_NE(
        Find(browser->Object(), "title").GetComponent<Text>()->GetText().find("No folder or picture at"),
        std::string::npos);
    // A typed picture path ends like a tap on its tile: the browser closes and the picker's answer
    // names the file.
    TypeInto(PathField(), (dir.path() / "pictures" / "shot1.png").string());
    EXPECT_FALSE(browser->Popup()->IsOpen());
    EXPECT_NE(answer.find("shot1.png"), std::string::npos);
}

// The file name stands under each thumbnail, the date below it.
TEST_F(BrowserChoiceTest, TilesShowTheFileName) {
    MakePictures(dir.path() / "pictures", 3);
    browser->Open(dir.path() / "pictures");
    h.Frames(1);
    std::vector<std::string> names;
    UIObject* content = browser->Object().FindDescendant("content");
    for (size_t i = 0; i < content->ChildCount(); ++i)
        if (content->Child(i)->ActiveSelf())
            names.push_back(content->Child(i)->FindChild("name")->GetComponent<Text>()->GetText());
    // Sorted because the order of the tiles in the tree need not be the order of the entries.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"shot0.png", "shot1.png", "shot2.png"}));
}

// Selecting several pictures hands them over oldest first; without a taker there is no "Select".
TEST_F(BrowserChoiceTest, SeveralPicturesAreHandedOverOldestFirst) {
    MakePictures(dir.path() / "pictures", 4);
    browser->Open(dir.path() / "pictures");
    h.Frames(1);
    EXPECT_FALSE(Find(browser->Object(), "select").ActiveSelf());
    std::vector<fs::path> chosen;
    PictureBrowserPanel::onPicturesChosen = [&](const std::vector<fs::path>& p) { chosen = p; };
    // Opened a second time because the "select" button is expected only once a taker is set; the
    // first opening had none.
    browser->Open(dir.path() / "pictures");
    h.Frames(1);
    ASSERT_TRUE(Find(browser->Object(), "select").ActiveSelf());
    h.Tap(Find(browser->Object(), "select"));
    EXPECT_TRUE(browser->Selecting());
    // Newest first in the listing: entries 0..3 are shot3..shot0.
    browser->Choose(0);
    // Chosen as shot3, shot1, shot2, with shot2 then taken out again. The result is shot1 before
    // shot3, so the order follows the pictures' times and not the order of the taps.
    browser->Choose(2);
    browser->Choose(1);
    browser->Choose(1);  // tapped again: out of the selection
    EXPECT_TRUE(browser->Popup()->IsOpen());
    EXPECT_EQ(browser->Selection().size(), 2u);
    h.Frames(1);
    ASSERT_TRUE(Find(browser->Object(), "read").ActiveSelf());
    h.Tap(Find(browser->Object(), "read"));
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].filename(), "shot1.png");
    EXPECT_EQ(chosen[1].filename(), "shot3.png");
    EXPECT_FALSE(browser->Popup()->IsOpen());
    // Several pictures go only to the callback; the picker gives no answer for them.
    EXPECT_TRUE(answer.empty());
}

}  // namespace
}  // namespace steplog
