// Inputs that once broke the catalogue loader or the JSON reader: each must load (or be rejected)
// without a crash or a hang.

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/Tracklist.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"

namespace steplog {
namespace {

TEST(CatalogueRegressions, SavedInputsLoadWithoutCrashing) {
    std::filesystem::path dir = std::filesystem::path(STEPLOG_TEST_DATA_DIR) / "catalogue" / "regressions";
    LogCapture quiet;
    size_t count = 0;
    for (const auto& entry : ListFiles(dir)) {
        auto text = ReadFile(entry.path);
        ASSERT_TRUE(text) << entry.name;
        TracklistLoadReport report;
        auto tl = Tracklist::LoadText(*text, &report);
        EXPECT_TRUE(report.readOk || !report.error.empty()) << entry.name;
        (void)ReadJson(*text);
        ++count;
    }
    EXPECT_GT(count, 0u);
}

}  // namespace
}  // namespace steplog
