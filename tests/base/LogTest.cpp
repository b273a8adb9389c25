/*
 * Checks how log messages are filled in, reading them back through a LogCapture.
 */
#include "platform/base/Log.h"

#include <gtest/gtest.h>

namespace steplog {
namespace {

TEST(Log, NumberedPlaceholders) {
    LogCapture capture;
    // Placeholders count from 0 and may come in any order: {1} takes 1024, {0} the seconds.
    LogInfo("Loaded {1} bytes in {0} sec", FormatSeconds(0.256), 1024);
    LogWarning("bad {0}", "x");
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].text, "Loaded 1024 bytes in 0.26 sec");
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "bad x"));
}

TEST(Log, BadFormatNeverThrows) {
    LogCapture capture;
    LogError("missing {3}", 1);
    EXPECT_EQ(capture.Lines()[0].text, "missing {3}");
}

}  // namespace
}  // namespace steplog
