// Built once per backend of the Unicode tables (ICU on the desktop, utf8proc in the browser), so
// that both read the catalogue's titles the same way.
#include "platform/base/UnicodeCase.h"

#include <gtest/gtest.h>

namespace steplog {
namespace {

TEST(UnicodeCase, LowerCaseAndAccentsAgreeAcrossBackends) {
    const struct {
        const char* text;
        const char* lower;
        const char* plain;
    } cases[] = {
        {"ABC xyz 019", "abc xyz 019", "ABC xyz 019"},
        {"\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C", "\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC",
         "AEIOU"},                                                                             // ÀÉÎÕÜ
        {"\xCE\x91\xCE\x92\xCE\x93", "\xCE\xB1\xCE\xB2\xCE\xB3", "\xCE\x91\xCE\x92\xCE\x93"},  // ΑΒΓ
        {"\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8", "\xD0\x9F\xD0\xA0\xD0\x98"},  // ПРИ
        {"\xD0\x99", "\xD0\xB9", "\xD0\x98"},  // Й: its breve is a mark
        {"\xEF\xBC\xA1\xEF\xBC\xA2", "\xEF\xBD\x81\xEF\xBD\x82",
         "\xEF\xBC\xA1\xEF\xBC\xA2"},  // fullwidth ＡＢ
        {"\xEC\x82\xAC\xEB\x9E\x91", "\xEC\x82\xAC\xEB\x9E\x91",
         "\xEC\x82\xAC\xEB\x9E\x91"},                      // 사랑 stays whole
        {"\xE3\x82\xAC", "\xE3\x82\xAC", "\xE3\x82\xAB"},  // ガ -> カ
        {"e\xCC\x81"
         "clair",
         "e\xCC\x81"
         "clair",
         "eclair"},                                                    // a combining acute
        {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},  // a note sign
        {"A\xFF"
         "B\xC3",
         "a\xFF"
         "b\xC3",
         "A\xFF"
         "B\xC3"},                                         // not UTF-8: the bytes stay
        {"\xED\xA0\x80", "\xED\xA0\x80", "\xED\xA0\x80"},  // an encoded surrogate is no character
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LowerCaseUtf8(c.text), c.lower) << c.text;
        EXPECT_EQ(WithoutAccentsUtf8(c.text), c.plain) << c.text;
    }
}

}  // namespace
}  // namespace steplog
