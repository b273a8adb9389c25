#pragma once
// Included before every file of the browser build: Emscripten's C++ library (LLVM 14's libc++)
// has std::from_chars and std::to_chars for integers only. These overloads read floating-point
// numbers the same way (plain decimal with an optional exponent; no leading '+', space, hex,
// infinity or NaN), through strtod in the "C" locale the browser build always runs in, and write
// the shortest "%g" text that reads back to the same value.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

template <class T, class Convert>
inline from_chars_result steplog_float_from_chars(const char* first, const char* last, T& value,
                                                  Convert convert) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    if (p >= last || !((*p >= '0' && *p <= '9') || *p == '.')) return {first, errc::invalid_argument};
    while (p < last && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' ||
                        ((*p == '+' || *p == '-') && (p[-1] == 'e' || p[-1] == 'E'))))
        ++p;
    std::string text(first, p);
    char* end = nullptr;
    errno = 0;
    T read = convert(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE || std::isinf(read)) return {stop, errc::result_out_of_range};
    value = read;
    return {stop, errc{}};
}

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return steplog_float_from_chars(first, last, value,
                                    [](const char* s, char** e) { return std::strtod(s, e); });
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return steplog_float_from_chars(first, last, value,
                                    [](const char* s, char** e) { return std::strtof(s, e); });
}

template <class T>
inline to_chars_result steplog_float_to_chars(char* first, char* last, T value) {
    char text[40];
    int length = 0;
    for (int precision = 1; precision <= 17; ++precision) {
        length = std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (static_cast<T>(std::strtod(text, nullptr)) == value) break;
    }
    if (length <= 0 || length > last - first) return {last, errc::value_too_large};
    std::memcpy(first, text, static_cast<size_t>(length));
    return {first + length, errc{}};
}

inline to_chars_result to_chars(char* first, char* last, double value) {
    return steplog_float_to_chars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return steplog_float_to_chars(first, last, value);
}

}  // namespace std
