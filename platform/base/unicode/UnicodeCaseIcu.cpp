/*
 * Lower-cases UTF-8 text and strips its accents with ICU, one code point at a time. Both functions
 * walk the text with U8_NEXT, which moves the index past the bytes it read and gives a negative
 * code for ill-formed ones; those bytes are copied as they stand and the walk goes on. No state is
 * kept between calls and no error reaches the caller.
 */
#include "platform/base/UnicodeCase.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace steplog {

std::string LowerCaseUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        if (c < 0x80) {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
            ++i;
            continue;
        }
        int32_t start = i;
        UChar32 code = 0;
        U8_NEXT(text.data(), i, length, code);
        if (code < 0) {  // not UTF-8: the bytes stand for themselves
            out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            continue;
        }
        char buffer[U8_MAX_LENGTH];  // room for any code point
        int32_t written = 0;
        // The simple mapping gives one code point for one, but the UTF-8 length may change: the
        // Kelvin sign U+212A takes three bytes, its lower case k only one.
        U8_APPEND_UNSAFE(buffer, written, u_tolower(code));
        out.append(buffer, static_cast<size_t>(written));
    }
    return out;
}

std::string WithoutAccentsUtf8(std::string_view text) {
    bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns both normalizers, so they are not deleted here.
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 code = 0;
        U8_NEXT(text.data(), i, length, code);
        if (code < 0) {  // not UTF-8: the bytes stand for themselves
            out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            continue;
        }
        icu::UnicodeString decomposed;
        // É (U+00C9) becomes E and U+0301; the mark is dropped below and E remains. A letter
        // without a canonical decomposition, such as ø, stays whole.
        nfd->normalize(icu::UnicodeString(code), decomposed, status);
        if (U_FAILURE(status)) {
            // ICU calls do nothing when handed a failed status, so without this reset one failure
            // would spoil the rest of the text.
            status = U_ZERO_ERROR;
            decomposed = icu::UnicodeString(code);
        }
        // The marks dropped, the rest composed again (a Hangul syllable decomposes into letters).
        icu::UnicodeString kept;
        for (int32_t k = 0; k < decomposed.length();) {
            UChar32 part = decomposed.char32At(k);
            // UnicodeString counts UTF-16 units, so a code point above U+FFFF moves the index by
            // two.
            k += U16_LENGTH(part);
            if (u_charType(part) != U_NON_SPACING_MARK) kept.append(part);
        }
        icu::UnicodeString composed = nfc->normalize(kept, status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            composed = kept;
        }
        composed.toUTF8String(out);
    }
    return out;
}

}  // namespace steplog
