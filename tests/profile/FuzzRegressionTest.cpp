// Documents found by fuzzing and the fuzzing seeds: read without a crash, and what is written
// settles after one round (writing, reading and writing again gives the same text).

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "profile/Profile.h"
#include "tests/profile/ProfileTestData.h"

using namespace steplog;
using namespace steplog::testing;
namespace fs = std::filesystem;

TEST(ProfileFuzzRegression, DocumentsReadAndSettle) {
    Tracklist& tracklist = InstallCatalogue();
    // Takes up the log output of all the loads, which stays captured until the test ends.
    LogCapture quiet;
    const std::string_view separator = "\n#PATCH#\n";
    int files = 0;
    for (const char* folder : {"fuzz-regressions", "corpus"}) {
        for (auto& entry : fs::directory_iterator(fs::path(STEPLOG_TEST_DATA_DIR) / "profile" / folder)) {
            // The bytes are owned here, and main and patch are only views into them, so text has
            // to outlive the first load.
            auto text = ReadFile(entry.path());
            ASSERT_TRUE(text);
            std::string_view main = *text;
            std::optional<std::string_view> patch;
            // Only the first separator splits: "A\n#PATCH#\nB" gives main "A" and patch "B". The
            // patch is cut out before main is shortened, as it is taken from main.
            if (size_t at = main.find(separator); at != std::string_view::npos) {
                patch = main.substr(at + separator.size());
                main = main.substr(0, at);
            }
            Profile profile(tracklist, "F", "/nonexistent");
            // A refused document is fine as long as it doesn't crash; it is skipped and not
            // counted.
            if (!profile.LoadFromRawText(main, patch)) continue;
            std::string first = WriteJson(profile.JSaved(true));
            Profile again(tracklist, "F", "/nonexistent");
            ASSERT_TRUE(again.LoadFromRawText(first, std::nullopt)) << entry.path();
            std::string second = WriteJson(again.JSaved(true));
            Profile third(tracklist, "F", "/nonexistent");
            ASSERT_TRUE(third.LoadFromRawText(second, std::nullopt)) << entry.path();
            // The first text may differ from the second; only from the second on must it stand
            // still.
            EXPECT_EQ(WriteJson(third.JSaved(true)), second) << entry.path();
            ++files;
        }
    }
    // Keeps the test from passing on documents that are all refused.
    EXPECT_GE(files, 3);
}
