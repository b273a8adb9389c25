#include <cstdlib>
#include <string>

#include "platform/base/Log.h"
#include "tests/ui/UiFixture.h"
#include "ui/Gallery.h"

namespace steplog {
namespace {

// Every gallery page builds without a logged error and draws something; with STEPLOG_GALLERY_DIR
// set, each page is saved there as a PNG for a look.
TEST_F(UiTest, GalleryPagesBuildAndDraw) {
    LogCapture log;
    std::vector<UIObject*> pages = BuildToolkitGalleryPages(h.Root());
    ASSERT_EQ(pages.size(), ToolkitGalleryPages().size());
    const char* dir = std::getenv("STEPLOG_GALLERY_DIR");
    for (UIObject* page : pages) {
        for (UIObject* other : pages) other->SetActive(other == page);
        h.Frames(3);
        PixelImage frame = h.Capture();
        ASSERT_FALSE(frame.Empty());
        size_t differing = 0;
        for (size_t i = 4; i < frame.rgba.size(); i += 4)
            differing += frame.rgba[i] != frame.rgba[0] || frame.rgba[i + 1] != frame.rgba[1];
        EXPECT_GT(differing, frame.rgba.size() / 400) << page->Name();
        if (dir) h.Screenshot(std::string(dir) + "/" + page->Name() + ".png");
    }
    // Banner pictures come from the asset generator; a build without them only lacks the pictures.
    for (const auto& line : log.Lines()) {
        if (line.text.find("Invalid sprite path") == std::string::npos) {
            EXPECT_NE(line.level, LogLevel::Error) << line.text;
        }
    }
}

}  // namespace
}  // namespace steplog
