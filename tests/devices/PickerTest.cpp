/*
 * Checks the image picker's parts: EXIF dates and orientation, gallery answers, picture folders
 * and thumbnails. The builder functions put EXIF bytes together by hand and splice them into
 * pictures encoded in memory, so a test knows the fields it feeds to the reader. Files go into a
 * ScratchDir, which removes them when the test ends, and their times are set with utimensat
 * instead of waiting. The Koi singleton and the environment variables outlive a test, so the tests
 * that change them finish with steps that reset them.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "DevicesTestSupport.h"
#include "platform/base/Log.h"
#include "platform/devices/picker/ImagePicker.h"
#include "platform/devices/picker/PhotoDate.h"
#include "platform/devices/picker/PictureFolder.h"
#include "platform/devices/picker/Thumbnails.h"

namespace steplog {
namespace {

using testing::Plain;
using testing::ScratchDir;
namespace fs = std::filesystem;

// --- EXIF blocks written by hand: IFD0 with the Exif IFD pointer, the Exif IFD with one ASCII
// entry (DateTimeOriginal unless another tag is given).
std::string Tiff(bool little, const std::string& date, uint16_t tag = 0x9003, uint32_t dateOffsetShift = 0) {
    // Bytes are appended strictly in order, so the offsets below are sums. The header takes 8
    // bytes; an IFD with one entry takes 2 for the count, 12 for the entry and 4 for the next
    // offset. That gives 8 + 18 = 26 and 26 + 18 = 44, and another entry would move both.
    std::string t;
    auto u16 = [&](uint16_t v) {
        if (little)
            t += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
        else
            t += {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // The value 26 (0x1A) comes out as 1A 00 00 00 in little-endian order and as 00 00 00
            // 1A in big-endian order.
            int shift = little ? 8 * i : 8 * (3 - i);
            t += static_cast<char>((v >> shift) & 0xFF);
        }
    };
    t += little ? "II" : "MM";
    u16(42);
    u32(8);
    // IFD0 at 8: one entry, ExifIFDPointer (LONG) -> 26
    u16(1);
    u16(0x8769), u16(4), u32(1), u32(26);
    u32(0);
    // Exif IFD at 26: one entry, the date (ASCII, count 20) at 44
    u16(1);
    // The count includes the closing NUL, 20 for a 19-character date. The shift moves only the
    // offset the entry claims; the text itself stays at 44.
    u16(tag), u16(2), u32(static_cast<uint32_t>(date.size() + 1)), u32(44 + dateOffsetShift);
    u32(0);
    t += date;
    t += '\0';
    return t;
}

std::string JpegWithExif(const std::string& tiff) {
    std::string jpeg = *EncodeJpeg(Plain(8, 8, {9, 9, 9, 255}), 90);
    // The explicit 6 keeps both NUL bytes, which the bare literal would lose.
    std::string app1 = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two bytes but not the marker: 6 + 64 + 2 = 72 for a
    // 64-byte TIFF block. It is written high byte first whatever the byte order of the block.
    const size_t length = app1.size() + 2;
    std::string segment = {static_cast<char>(0xFF), static_cast<char>(0xE1), static_cast<char>(length >> 8),
                           static_cast<char>(length & 0xFF)};
    return jpeg.substr(0, 2) + segment + app1 + jpeg.substr(2);
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A 40 x 20 photo, red above and blue below, stored with the given EXIF Orientation (IFD0,
// big-endian as many phones write it).
std::string StoredPhoto(int orientation) {
    Picture stored(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            stored.SetPixel32(x, y, y >= 10 ? Rgba8{230, 20, 20, 255} : Rgba8{20, 20, 230, 255});
    std::string t = "MM";
    // One entry of type SHORT, count 1. A SHORT fills only the first two bytes of the four-byte
    // value field, so in big-endian order the number sits in the second byte and two zeros pad the
    // rest.
    t += {0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, static_cast<char>(orientation), 0, 0};
    t += {0, 0, 0, 0};
    std::string jpeg = *EncodeJpeg(stored, 95);
    std::string app1 = std::string("Exif\0\0", 6) + t;
    const size_t length = app1.size() + 2;
    std::string segment = {static_cast<char>(0xFF), static_cast<char>(0xE1), static_cast<char>(length >> 8),
                           static_cast<char>(length & 0xFF)};
    return jpeg.substr(0, 2) + segment + app1 + jpeg.substr(2);
}

TEST(ExifTest, DateTimeOriginalOfJpegAndPngInBothByteOrders) {
    const DateTime expected{2026, 11, 3, 21, 45, 12};
    EXPECT_EQ(ReadExifDateTimeOriginal(JpegWithExif(Tiff(true, "2026:11:03 21:45:12"))), expected);
    EXPECT_EQ(ReadExifDateTimeOriginal(JpegWithExif(Tiff(false, "2026:11:03 21:45:12"))), expected);

    // PNG: an eXIf chunk before the image data.
    std::string png = *EncodePng(Plain(4, 4, {1, 2, 3, 255}));
    std::string tiff = Tiff(false, "2025:01:31 08:00:00");
    std::string chunk = {0, 0, static_cast<char>(tiff.size() >> 8), static_cast<char>(tiff.size() & 0xFF)};
    chunk += "eXIf" + tiff + std::string(4, '\0');                      // the CRC is not checked
    // 33 is the 8-byte signature plus the header chunk: 4 length, 4 type, 13 data and 4 CRC bytes.
    std::string withExif = png.substr(0, 33) + chunk + png.substr(33);  // after the header chunk
    EXPECT_EQ(ReadExifDateTimeOriginal(withExif), (DateTime{2025, 1, 31, 8, 0, 0}));
}

TEST(ExifTest, AbsentBlankDamagedOrImpossibleDatesGiveNothing) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Twelve bytes come before the TIFF block, so the cut at 40 leaves 28 of it: the file ends
    // just after the entry count of the Exif IFD at 26. The shift of 5000 points to 5044 in a
    // block of 64 bytes.
    std::string good = JpegWithExif(Tiff(true, "2026:11:03 21:45:12"));
    const Case cases[] = {
        {"no EXIF", *EncodeJpeg(Plain(8, 8, {9, 9, 9, 255}), 90)},
        {"blank date", JpegWithExif(Tiff(true, "    :  :     :  :  "))},
        {"zero date", JpegWithExif(Tiff(true, "0000:00:00 00:00:00"))},
        {"the 31st of February", JpegWithExif(Tiff(true, "2026:02:31 10:00:00"))},
        {"only DateTimeDigitized", JpegWithExif(Tiff(true, "2026:11:03 21:45:12", 0x9004))},
        {"date offset past the block", JpegWithExif(Tiff(true, "2026:11:03 21:45:12", 0x9003, 5000))},
        {"cut inside the block", good.substr(0, 40)},
        {"not a picture", "hello"},
        {"empty", ""},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReadExifDateTimeOriginal(c.bytes)) << c.name;
    // Every prefix of a good file is read without reaching past its end.
    for (size_t n = 0; n < good.size(); n += 7)
        (void)ReadExifDateTimeOriginal(std::string_view(good).substr(0, n));
}

TEST(PhotoDateTest, ExifFirstThenTheEarlierOfCreationAndModification) {
    ScratchDir dir("picker");
    const fs::path withExif = dir.path() / "phone.jpg";
    WriteBytes(withExif, JpegWithExif(Tiff(true, "2024:07:14 19:30:05")));
    auto date = ReadPhotoDate(withExif);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->source, PhotoDateSource::Exif);
    EXPECT_EQ(date->date, (DateTime{2024, 7, 14, 19, 30, 5}));

    const fs::path plain = dir.path() / "copy.png";
    ASSERT_TRUE(SavePng(Plain(4, 4, {1, 1, 1, 255}), plain));
    // The access time comes first, the modification time second.
    struct timespec times[2] = {{1500000000, 0}, {1500000000, 0}};  // 2017-07-14 02:40 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, plain.c_str(), times, 0), 0);
    // A copy that kept the shot's modification time: born now, dated by the shot.
    date = ReadPhotoDate(plain);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->source, PhotoDateSource::Modified);
    EXPECT_EQ(date->date, DateTime::FromUnixLocal(1500000000));
    // Changed after it was made: the creation time, where the file system keeps one.
    const struct timespec later[2] = {{4102444800, 0}, {4102444800, 0}};  // 2100-01-01
    ASSERT_EQ(utimensat(AT_FDCWD, plain.c_str(), later, 0), 0);
    date = ReadPhotoDate(plain);
    ASSERT_TRUE(date);
    // Some file systems record no creation time, so the expected source depends on what is found
    // here; without one, only the modification time is left, even in the future.
    if (auto created = FileCreationTime(plain)) {
        EXPECT_EQ(date->source, PhotoDateSource::Created);
        EXPECT_EQ(date->date, *created);
    } else {
        EXPECT_EQ(date->source, PhotoDateSource::Modified);
    }
    EXPECT_FALSE(ReadPhotoDate(dir.path() / "missing.jpg"));
}

// A phone's camera app stores a portrait shot on its side and says how to turn it: the photo and
// its thumbnail stand as shot. Where the red half (the stored top) ends up, by orientation.
TEST(PhotoOrientationTest, APhotoAndItsThumbnailStandAsShot) {
    ScratchDir dir("orientation");
    struct Case {
        int orientation;
        int width, height;  // shown
        int redX, redY;     // a pixel of the red half, shown, from the top-left
        int blueX, blueY;
    };
    // Each probe lies 2 pixels from the outer edge of its half, away from the line where JPEG
    // blurs red into blue. Orientation 6 turns the stored 40 x 20 into 20 x 40 and carries the red
    // top to the right, hence red at x = 17 and blue at x = 2.
    const Case cases[] = {{1, 40, 20, 20, 2, 20, 17},  // as stored
                          {3, 40, 20, 20, 17, 20, 2},  // upside down
                          {6, 20, 40, 17, 20, 2, 20},  // turned a quarter clockwise to stand
                          {8, 20, 40, 2, 20, 17, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const fs::path file = dir.path() / ("photo" + std::to_string(c.orientation) + ".jpg");
        WriteBytes(file, StoredPhoto(c.orientation));
        EXPECT_EQ(ReadExifOrientation(StoredPhoto(c.orientation)), c.orientation);
        const std::optional<Picture> photo = LoadUprightPhoto(file, 0);
        ASSERT_TRUE(photo);
        ASSERT_EQ(photo->width(), c.width);
        ASSERT_EQ(photo->height(), c.height);
        // Picture rows count from the bottom.
        EXPECT_GT(photo->GetPixel32(c.redX, c.height - 1 - c.redY).r, 150);
        EXPECT_GT(photo->GetPixel32(c.blueX, c.height - 1 - c.blueY).b, 150);
        const Thumbnail thumb = DecodeThumbnail(file, 40);
        ASSERT_TRUE(thumb.ok);
        ASSERT_EQ(thumb.width, c.width);
        ASSERT_EQ(thumb.height, c.height);
        // Thumbnail rows start at the top, so no flip is needed as for Picture. Orientation 6
        // reads red at (20 * 20 + 17) * 4 = 1668; blue is two bytes into its pixel.
        EXPECT_GT(thumb.rgba[(static_cast<size_t>(c.redY) * thumb.width + c.redX) * 4], 150);
        EXPECT_GT(thumb.rgba[(static_cast<size_t>(c.blueY) * thumb.width + c.blueX) * 4 + 2], 150);
        EXPECT_EQ(thumb.sourceWidth, c.width);
    }
}

TEST(GalleryItemObjectTest, AnswerTextRoundTripsAnyPath) {
    // JSON must escape the quote, the backslash and the line break, so an escape missed on either
    // side changes the path.
    GalleryItemObject item{1200, 1600, "/home/p/Pictures/score \"best\" \\ 2026\n.jpg"};
    auto back = GalleryItemObject::Parse(item.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, item.path);
    EXPECT_EQ(back->width, 1200);
    EXPECT_EQ(back->height, 1600);

    auto picker =
        GalleryItemObject::Parse(R"({"width":0,"height":0,"path":"\/sdcard\/DCIM\/\u00e9t\u00e9.jpg"})");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->path, "/sdcard/DCIM/\xC3\xA9t\xC3\xA9.jpg");

    LogCapture log;
    for (const char* bad :
         {"", "[]", "{\"width\":1}", "{\"path\":\"\"}", "{\"path\":3}", "{\"path\":\"a\\u00\"}",
          "{\"path\":\"a\\q\"}", "{\"path\":\"a\\u0000b\"}", "not json"})
        EXPECT_FALSE(GalleryItemObject::Parse(bad)) << bad;
    // A size of the wrong type does not spoil the answer; it reads as 0.
    auto noSizes = GalleryItemObject::Parse(R"({"path":"x.jpg","width":"wide"})");
    ASSERT_TRUE(noSizes);
    EXPECT_EQ(noSizes->width, 0);
}

TEST(KoiTest, AnswerReachesTheDelegateThenCleansUp) {
    Koi& koi = Koi::getInstance();
    std::vector<std::string> calls;
    koi.SetBackend({[&] { calls.push_back("launch"); },
                    {},
                    [&] { return std::string("DATA"); },
                    [&] { calls.push_back("cleanUp"); }});
    koi.imageDelegate = nullptr;
    {
        LogCapture log;
        // Without a delegate the answer is dropped with a log message, and cleanUp does not run
        // either.
        koi.KoiGallery_PickDone("{}");
        EXPECT_TRUE(log.Contains("You must assign imageDelegate first"));
        EXPECT_TRUE(calls.empty());
    }
    koi.imageDelegate = [&](const std::string& message, const std::string& data) {
        calls.push_back(message + "/" + data);
    };
    koi.openGallery();
    // The answer comes in through the camera's entry point although the gallery was opened; it
    // reaches the same delegate, together with the backend's data, and cleanUp runs after it.
    koi.KoiCamera_PickDone("answer");
    EXPECT_EQ(calls, (std::vector<std::string>{"launch", "answer/DATA", "cleanUp"}));
    // The lambdas capture the local vector by reference and Koi outlives the test, so both must be
    // cleared before it returns.
    koi.imageDelegate = nullptr;
    koi.SetBackend({});
}

TEST(PictureFolderTest, PicturesNewestFirstAndNothingElse) {
    ScratchDir dir("picker");
    auto make = [&](const char* name, int64_t seconds) {
        WriteBytes(dir.path() / name, "x");
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        utimensat(AT_FDCWD, (dir.path() / name).c_str(), times, 0);
    };
    make("old.jpg", 1000000000);
    make("new.PNG", 1700000000);
    make("mid.jpeg", 1600000000);
    // Has the same time as mid.jpeg, and the tie is settled by name. The two files after it are
    // newer than every picture, so they would head the list if extensions were not checked.
    make("same-b.jpg", 1600000000);
    make("notes.txt", 1800000000);
    make("noext", 1800000000);
    fs::create_directory(dir.path() / "folder.jpg");
    std::vector<std::string> names;
    for (const PictureEntry& e : ListPictures(dir.path())) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"new.PNG", "mid.jpeg", "same-b.jpg", "old.jpg"}));
    EXPECT_TRUE(ListPictures(dir.path() / "missing").empty());
}

TEST(PictureFolderTest, PicturesFolderAndLastFolderFromTheUsersSettings) {
    ScratchDir dir("picker");
    const fs::path home = dir.path() / "home", config = dir.path() / "config";
    fs::create_directories(home / "Bilder");
    fs::create_directories(config);
    const char* oldHome = std::getenv("HOME");
    // setenv may invalidate the pointer from getenv, so the text is copied first; afterwards
    // oldHome only tells whether HOME was set.
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    // The answer follows the disk from call to call: the home folder at first, then ~/Pictures
    // once it exists, then the folder named in user-dirs.dirs with $HOME filled in.
    EXPECT_EQ(PicturesFolder(), home);  // no settings, no ~/Pictures
    fs::create_directories(home / "Pictures");
    EXPECT_EQ(PicturesFolder(), home / "Pictures");
    WriteBytes(config / "user-dirs.dirs",
               "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(PicturesFolder(), home / "Bilder");
    EXPECT_EQ(BrowserStartFolder(), home / "Bilder");

    // The quotes and the backslash check that the path survives being stored in picker.json.
    const fs::path odd = dir.path() / "shots \"2026\" \\ x";
    fs::create_directories(odd);
    ASSERT_TRUE(RememberPictureFolder(odd));
    EXPECT_EQ(LastPictureFolder(), odd);
    EXPECT_EQ(BrowserStartFolder(), odd);
    struct stat st;
    ASSERT_EQ(stat((config / "steplog" / "picker.json").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::remove_all(odd);  // a folder that went away is forgotten
    EXPECT_FALSE(LastPictureFolder());
    WriteBytes(config / "steplog" / "picker.json", "{garbage");
    EXPECT_FALSE(LastPictureFolder());

    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
}

TEST(ThumbnailTest, FitsTheBoxKeepsTheAspectAndTheDate) {
    ScratchDir dir("picker");
    Picture photo = Plain(1280, 720, {0, 120, 240, 255});
    ASSERT_TRUE(SaveJpeg(photo, dir.path() / "a.jpg", 90));
    ASSERT_TRUE(SavePng(Plain(300, 600, {200, 10, 10, 255}), dir.path() / "b.png"));
    WriteBytes(dir.path() / "c.jpg", JpegWithExif(Tiff(true, "2024:07:14 19:30:05")));
    // Begins as a JPEG does, so looking at the first bytes is not enough to reject it.
    WriteBytes(dir.path() / "broken.jpg", "\xFF\xD8\xFF\xE0 broken");

    Thumbnail a = DecodeThumbnail(dir.path() / "a.jpg", 160);
    ASSERT_TRUE(a.ok);
    // The longer side sets the scale: 160 / 1280 = 1/8 turns 720 into 90. For b.png it is the
    // height, and 160 / 600 turns 300 into 80.
    EXPECT_EQ(a.width, 160);
    EXPECT_EQ(a.height, 90);
    EXPECT_EQ(a.sourceWidth, 1280);
    // The middle of the picture, clear of the red marker; + 2 picks blue, and the margin of 6
    // allows for JPEG's loss.
    EXPECT_NEAR(a.rgba[(45 * 160 + 80) * 4 + 2], 240, 6);
    Thumbnail b = DecodeThumbnail(dir.path() / "b.png", 160);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.width, 80);
    EXPECT_EQ(b.height, 160);
    EXPECT_EQ(b.rgba[0], 255);  // the marker pixel, top-left
    EXPECT_EQ(b.rgba[(100 * 80 + 40) * 4], 200);
    Thumbnail c = DecodeThumbnail(dir.path() / "c.jpg", 160);
    ASSERT_TRUE(c.ok && c.date);
    EXPECT_EQ(c.date->source, PhotoDateSource::Exif);
    EXPECT_EQ(c.width, 8);  // small pictures are not blown up
    EXPECT_FALSE(DecodeThumbnail(dir.path() / "broken.jpg", 160).ok);
    EXPECT_FALSE(DecodeThumbnail(dir.path() / "missing.jpg", 160).ok);
}

TEST(ThumbnailTest, LoaderDecodesOffTheCallerAndDropsWishesReplaced) {
    ScratchDir dir("picker");
    // Each picture has its own red, from 0 to 200 in steps of 40, so a thumbnail delivered under
    // the wrong key shows.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(SaveJpeg(Plain(400, 300, {static_cast<uint8_t>(i * 40), 0, 0, 255}),
                             dir.path() / (std::to_string(i) + ".jpg"), 80));
    ThumbnailLoader loader(64, 2);
    std::vector<std::pair<ThumbnailLoader::Key, fs::path>> wanted;
    for (int i = 0; i < 6; ++i) wanted.emplace_back(i, dir.path() / (std::to_string(i) + ".jpg"));
    loader.Request(wanted);
    loader.WaitIdle();
    auto done = loader.TakeFinished();
    ASSERT_EQ(done.size(), 6u);
    // The expected red is worked out from the key and not from the position, so the order in which
    // pictures finish does not matter.
    for (auto& [key, thumb] : done) {
        EXPECT_TRUE(thumb.ok);
        EXPECT_EQ(thumb.width, 64);
        EXPECT_NEAR(thumb.rgba[(20 * 64 + 30) * 4], static_cast<int>(key) * 40, 6);
    }
    EXPECT_TRUE(loader.TakeFinished().empty());
    EXPECT_EQ(loader.Outstanding(), 0u);

    // Wishes replaced before they start are never decoded.
    ThumbnailLoader one(64, 1);
    one.Request(wanted);
    one.Request({wanted[5]});
    one.WaitIdle();
    auto some = one.TakeFinished();
    // How many of the first six had started before the second request depends on timing, so this
    // is a bound and not an exact count. Key 5, the one wish left, has to come last.
    EXPECT_LE(some.size(), 3u);
    EXPECT_EQ(some.back().first, 5u);
}

}  // namespace
}  // namespace steplog
