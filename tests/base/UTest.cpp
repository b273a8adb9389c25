#include "platform/base/U.h"

#include <gtest/gtest.h>

#include "platform/base/Log.h"

namespace steplog {
namespace {

TEST(U, ToColorReadsHtmlColourTexts) {
    const struct {
        const char* text;
        Color expected;
    } cases[] = {
        {"#FFFFFF80", {1, 1, 1, 128 / 255.0f}},
        {"#ff0000", {1, 0, 0, 1}},  // lower case, alpha 1 when absent
        {"#00000000", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},          // everything that does not parse: all four channels 0
        {"FFFFFF", {0, 0, 0, 0}},    // no number sign
        {"#FFF", {0, 0, 0, 0}},      // short form is not read
        {"#FFFFFG", {0, 0, 0, 0}},   // not hexadecimal
        {"#FFFFFF8", {0, 0, 0, 0}},  // seven digits
    };
    LogCapture log;
    for (const auto& c : cases) EXPECT_EQ(U::ToColor(c.text), c.expected) << c.text;
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace steplog
