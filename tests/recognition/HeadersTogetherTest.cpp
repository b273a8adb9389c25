// The capture panels include the recognizer beside the engine's geometry; both must compile in
// one file, each rectangle type under its own name.
#include <gtest/gtest.h>

#include "platform/engine/Geometry.h"
#include "recognition/AndroidOCR.h"

namespace steplog {
namespace {

TEST(RecognitionHeaders, CharacterBoxesAndEngineRectanglesLiveTogether) {
    const CharBox box{1, 2, 3, 4};
    EXPECT_EQ(box.ToString(), "{X=1,Y=2,Width=3,Height=4}");
    constexpr Rect screen(1, 2, 3, 4);
    EXPECT_EQ(screen.XMax(), 4.0f);
}

}  // namespace
}  // namespace steplog
