/*
 * Checks how a result's photo is stored, found again, moved and deleted in a folder beside the
 * profile. No link to the photo is kept in these tests: the path is worked out from the profile's
 * name, the chart and the result's date to the minute, so changing the date must be followed by a
 * move from the old one. The fixture supplies a catalogue, a temporary folder and a profile whose
 * results the tests add. Noise pictures put the size limit under pressure.
 */
#include <gtest/gtest.h>

#include "../profile/ProfileTestData.h"
#include "capture/ResultPhotos.h"
#include "catalogue/Track.h"
#include "platform/base/Log.h"
#include "profile/ChartProfile.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/Result.h"

namespace steplog {
namespace {

using namespace steplog::testing;
namespace fs = std::filesystem;

class ResultPhotosTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the profile needs the tracklist
    // and the storage path, and the path needs the temporary folder.
    Tracklist& tracklist = InstallCatalogue();
    TempDir dir;
    fs::path storage = dir.path() / "Profiles";
    Profile profile{tracklist, "Player1", storage};

    Result& AddResult(std::string_view track, const char* date) {
        ChartProfile& record = profile.GetOrCreateProfile(ChartOf(tracklist, track, "Prime", "S-18"));
        auto result = std::make_unique<Result>(record);
        result->SetDate(At(date));
        result->SetMark(ResultMark::Good);
        // Taken before the move, which leaves the pointer empty. The result itself stays where it
        // is on the heap, so the reference holds while the record keeps it.
        Result& ref = *result;
        record.AddResult(std::move(result));
        return ref;
    }

    // A noisy picture: hard to compress, so the size limit has work to do.
    static Picture Noise(int w, int h) {
        Picture p(w, h);
        // A fixed seed gives the same picture on each run. The colours come from the upper bytes
        // because the low bits of such a generator repeat after short cycles.
        uint32_t seed = 12345;
        for (Rgba8& px : p.Pixels32()) {
            seed = seed * 1664525u + 1013904223u;
            px = {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                  static_cast<uint8_t>(seed >> 8), 255};
        }
        return p;
    }
};

TEST_F(ResultPhotosTest, KeptBesideTheProfileNamedByTheResultsKey) {
    Result& result = AddResult("T1", "05.03.19 14:07");
    // The date 05.03.19 14:07 turns into 190305-1407, year first, and the colon between mix and
    // chart is written as %3A.
    EXPECT_EQ(ResultPhotos::PathOf(result), storage / "Player1.photos" / "T1_Prime%3AS-18_190305-1407.jpg");
    EXPECT_FALSE(ResultPhotos::Exists(result));
    EXPECT_FALSE(ResultPhotos::Load(result));

    ASSERT_TRUE(ResultPhotos::Save(result, Noise(420, 560)));
    EXPECT_TRUE(ResultPhotos::Exists(result));
    EXPECT_LE(fs::file_size(ResultPhotos::PathOf(result)), ResultPhotos::kMaxBytes);
    auto back = ResultPhotos::Load(result);
    ASSERT_TRUE(back);
    EXPECT_GT(back->width(), 0);
    // The profile's own files are untouched: only the photo folder was made.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(storage)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Player1.photos"});

    // Another result of another minute has its own photo; deleting one leaves the other.
    Result& other = AddResult("T1", "05.03.19 14:08");
    ASSERT_TRUE(ResultPhotos::Save(other, Picture(40, 40, {1, 2, 3, 255})));
    EXPECT_TRUE(ResultPhotos::Remove(result));
    EXPECT_FALSE(ResultPhotos::Exists(result));
    EXPECT_TRUE(ResultPhotos::Exists(other));
    EXPECT_TRUE(ResultPhotos::Remove(result));  // nothing left to delete is fine

    // An edited date moves the photo with the result.
    const DateTime old = other.date();
    // From here the path already points to 190306-0900 while the file still lies under
    // 190305-1408, which is why Move is given the old date.
    other.SetDate(At("06.03.19 09:00"));
    EXPECT_TRUE(ResultPhotos::Move(other, old));
    EXPECT_TRUE(ResultPhotos::Exists(other));
    EXPECT_FALSE(fs::exists(ResultPhotos::PathOf(other, old)));
}

TEST_F(ResultPhotosTest, AtMost100KilobytesWhateverThePicture) {
    for (auto [w, h] : {std::pair{420, 560}, {1200, 1600}}) {
        auto bytes = ResultPhotos::EncodeWithin(Noise(w, h));
        ASSERT_TRUE(bytes) << w;
        EXPECT_LE(bytes->size(), ResultPhotos::kMaxBytes) << w;
        // The lower bound catches an encoder that meets the limit by returning next to nothing.
        EXPECT_GT(bytes->size(), 1000u) << w;
    }
    EXPECT_FALSE(ResultPhotos::EncodeWithin(Picture()));
}

TEST_F(ResultPhotosTest, KeysCannotNameAnotherFolder) {
    Profile odd{tracklist, "../..", storage};
    ChartProfile& record = odd.GetOrCreateProfile(ChartOf(tracklist, "T2", "Prime", "S-10"));
    Result result(record);
    result.SetDate(At("01.01.20 00:00"));
    const fs::path path = ResultPhotos::PathOf(result);
    // The first dot becomes %2E and the slash %2F, the other dots stay. Unescaped, the name would
    // lead to a folder outside storage.
    EXPECT_EQ(path.parent_path(), storage / "%2E.%2F...photos");
    EXPECT_EQ(path.filename().string().find('/'), std::string::npos);
}

}  // namespace
}  // namespace steplog
