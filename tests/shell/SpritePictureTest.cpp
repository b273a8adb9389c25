// The catalogue's pictures come from the engine's sprites through the screens' bridge.

#include <gtest/gtest.h>

#include "catalogue/TracklistResources.h"
#include "platform/base/Files.h"
#include "platform/engine/Harness.h"
#include "screens/SpritePicture.h"

namespace steplog {
namespace {

// Goes through the catalogue's own picture calls, so the result shows that the installed loader,
// not the catalogue, makes the sprites.
TEST(SpritePicture, CatalogueBannersAndLevelIconsComeFromTheSpriteLoader) {
    SetResourcesDirectory(std::filesystem::path(STEPLOG_RESOURCES_DIR));
    Harness h{200, 200};
    TracklistResources::SetPictureLoader(SpritePictureLoader());
    const TracklistPicture* placeholder = TracklistResources::PlaceholderBanner();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_NE(SpriteOf(placeholder), nullptr);
    const TracklistPicture* icon = TracklistResources::LoadLevelIcon(1, "S", 7);
    ASSERT_NE(icon, nullptr);
    // The level is padded to two digits, so 7 gives lv07.
    EXPECT_EQ(SpriteOf(icon)->Name(), "Levels/Single/single_lv07");
    // With 3 as the first argument the name ends in that number, lv03, and level 20 does not
    // appear in it.
    EXPECT_EQ(SpriteOf(TracklistResources::LoadLevelIcon(3, "S", 20))->Name(), "Levels/Co-Op/co-op_lv03");
    // The loader and the resources directory outlive the test body, so both are reset here for
    // tests that run later in the process.
    TracklistResources::SetPictureLoader({});
    SetResourcesDirectory(std::nullopt);
}

}  // namespace
}  // namespace steplog
