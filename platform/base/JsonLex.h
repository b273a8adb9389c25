#pragma once
// The lexical rules of our JSON texts, shared by the tree reader (Json.h) and the catalogue's flat
// tape reader, so that both accept exactly the same texts and read the same values. Each scanner
// starts at `p` and moves it past what it read.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace steplog::jsonlex {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Blanks, line breaks and "//" line comments.
inline void SkipSpace(const char*& p, const char* end) {
    if (p<end&& static_cast<unsigned char>(*p)> ' ' && *p != '/') return;  // the usual case
    while (p < end) {
        char c = *p;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++p;
        } else if (c == '/' && p + 1 < end && p[1] == '/') {
            while (p < end && *p != '\n') ++p;
        } else {
            break;
        }
    }
}

enum class NumberScan {
    Ok,
    Unexpected,  // p stands at the byte that breaks the number's grammar (or at the end)
    Malformed,   // the grammar holds but the conversion failed; p is back at the start
};

// A number at p (which stands at '-' or a digit). Overflow reads as infinity of the right sign,
// underflow as zero.
inline NumberScan ScanNumber(const char*& p, const char* end, double& value) {
    const char* start = p;
    if (*p == '-') ++p;
    if (p >= end || !IsDigit(*p)) return NumberScan::Unexpected;
    if (*p == '0') {
        ++p;
    } else {
        while (p < end && IsDigit(*p)) ++p;
    }
    bool integral = true;
    if (p < end && *p == '.') {
        integral = false;
        ++p;
        if (p >= end || !IsDigit(*p)) return NumberScan::Unexpected;
        while (p < end && IsDigit(*p)) ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        integral = false;
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        if (p >= end || !IsDigit(*p)) return NumberScan::Unexpected;
        while (p < end && IsDigit(*p)) ++p;
    }
    // Short integers (almost every number in our files) skip the general conversion.
    if (integral && p - start <= 15) {
        const char* d = start;
        bool negative = *d == '-';
        if (negative) ++d;
        int64_t v = 0;
        for (; d < p; ++d) v = v * 10 + (*d - '0');
        value = static_cast<double>(negative ? -v : v);
        return NumberScan::Ok;
    }
    auto [ptr, ec] = std::from_chars(start, p, value);
    if (ec == std::errc::result_out_of_range) {
        bool negative = *start == '-';
        bool tiny = false;
        for (const char* e = start; e < p; ++e)
            if ((*e == 'e' || *e == 'E') && e + 1 < p && e[1] == '-') tiny = true;
        value = tiny ? (negative ? -0.0 : 0.0)
                     : (negative ? -std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::infinity());
    } else if (ec != std::errc() || ptr != p) {
        p = start;
        return NumberScan::Malformed;
    }
    return NumberScan::Ok;
}

// A text at p (which stands at its opening quote), kept exactly as written: a backslash only
// keeps the next character from closing it. On success `text`/`length` give the bytes between the
// quotes and p stands after the closing quote; an unterminated text leaves p where it was.
inline bool ScanString(const char*& p, const char* end, const char*& text, size_t& length) {
    const char* start = p + 1;
    const char* from = start;
    while (from < end) {
        const char* quote = static_cast<const char*>(std::memchr(from, '"', static_cast<size_t>(end - from)));
        if (!quote) return false;
        // Count the backslashes right before the quote: an odd number escapes it.
        const char* b = quote;
        while (b > start && b[-1] == '\\') --b;
        if (((quote - b) & 1) == 0) {
            text = start;
            length = static_cast<size_t>(quote - start);
            p = quote + 1;
            return true;
        }
        from = quote + 1;
    }
    return false;
}

}  // namespace steplog::jsonlex
