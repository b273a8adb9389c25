/*
 * Lower-cases UTF-8 text and strips its accents with utf8proc. Each loop copies ASCII directly and
 * decodes the rest with utf8proc_iterate, which returns the number of bytes used or a negative
 * error. After an error one byte is copied and decoding starts again at the next, so malformed
 * text is still walked to its end.
 */
#include "platform/base/UnicodeCase.h"

#include <utf8proc.h>

#include <cstdlib>

namespace steplog {

std::string LowerCaseUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const utf8proc_ssize_t length = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_ssize_t i = 0;
    while (i < length) {
        unsigned char c = bytes[i];
        if (c < 0x80) {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
            ++i;
            continue;
        }
        utf8proc_int32_t code = 0;
        // Passing length - i keeps the decoder inside the text when a sequence is cut off at its
        // end.
        utf8proc_ssize_t used = utf8proc_iterate(bytes + i, length - i, &code);
        if (used <= 0 || code < 0) {  // not UTF-8: the byte stands for itself
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        utf8proc_uint8_t buffer[4];
        utf8proc_ssize_t written = utf8proc_encode_char(utf8proc_tolower(code), buffer);
        out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(written));
        i += used;
    }
    return out;
}

std::string WithoutAccentsUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const utf8proc_ssize_t length = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_ssize_t i = 0;
    while (i < length) {
        unsigned char c = bytes[i];
        utf8proc_int32_t code = 0;
        utf8proc_ssize_t used = c < 0x80 ? 1 : utf8proc_iterate(bytes + i, length - i, &code);
        if (c < 0x80 || used <= 0 || code < 0) {  // ASCII, or not UTF-8: the byte stands for itself
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        i += used;
        // The canonical decomposition, its marks dropped, the rest composed again (a Hangul
        // syllable decomposes into letters).
        utf8proc_int32_t parts[32];
        int last = 0;
        utf8proc_ssize_t n = utf8proc_decompose_char(code, parts, 32, UTF8PROC_DECOMPOSE, &last);
        // utf8proc_decompose_char returns the count it needs, which may exceed the 32 places
        // given, or a negative error. In both cases the character stands as its own decomposition,
        // so nothing past the array is read.
        if (n <= 0 || n > 32) {
            parts[0] = code;
            n = 1;
        }
        std::string kept;
        for (utf8proc_ssize_t k = 0; k < n; ++k) {
            // A combining mark that stands alone in the text is dropped too, leaving kept empty: e
            // followed by U+0301 gives just e.
            if (utf8proc_category(parts[k]) == UTF8PROC_CATEGORY_MN) continue;
            utf8proc_uint8_t buffer[4];
            utf8proc_ssize_t written = utf8proc_encode_char(parts[k], buffer);
            kept.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(written));
        }
        utf8proc_uint8_t* composed = nullptr;
        if (!kept.empty() &&
            utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(kept.data()),
                         static_cast<utf8proc_ssize_t>(kept.size()), &composed, UTF8PROC_COMPOSE) >= 0) {
            // The result is allocated with malloc and ends with a zero byte, so it can be appended
            // as a C string and must be freed. A zero byte in the text itself was already copied
            // as ASCII above.
            out += reinterpret_cast<const char*>(composed);
            std::free(composed);
        } else {
            out += kept;
        }
    }
    return out;
}

}  // namespace steplog
