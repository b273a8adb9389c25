/*
 * Walks a value tree depth first and appends its standard JSON text to one output string.
 * StrictWriter handles structure, commas and indentation, and passes member names and string
 * values through AppendRawText, which keeps the escapes EscapeLength recognises and leaves the
 * other characters to AppendPlain. JsonEscaped shares AppendPlain but starts from plain text,
 * where a backslash has no special meaning. The scanning helpers report how many bytes they
 * accept, with 0 for no match, and the calling loops advance by that amount.
 */
#include "platform/base/StrictJson.h"

#include <cmath>
#include <cstddef>

namespace steplog {
namespace {

// Length of the well-formed UTF-8 sequence at the start of `s` (shortest form, no surrogates, at
// most U+10FFFF), or 0 when the first byte does not start one.
size_t Utf8SequenceLength(std::string_view s) {
    // Reads the first byte unchecked, so `s` must not be empty; the loops that lead here call only
    // while input remains.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    // The bounds check comes before the read, so a sequence cut off by the end of the text gives 0
    // and nothing past the end is read.
    auto continuation = [&](size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i < s.size() && byte(i) >= low && byte(i) <= high;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        unsigned char low = b0 == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        unsigned char high = b0 == 0xED ? 0x9F : 0xBF;  // no surrogates
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        unsigned char low = b0 == 0xF0 ? 0x90 : 0x80;
        unsigned char high = b0 == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    // Reached by a stray continuation byte (0x80 to 0xBF), by 0xC0 and 0xC1, which could only
    // start overlong forms, and by 0xF5 and above.
    return 0;
}

void AppendUnicodeEscape(unsigned char byte, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// Appends one character that is neither a backslash nor a double quote; returns the bytes used.
size_t AppendPlain(std::string_view s, std::string& out) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c < 0x20) {
        switch (c) {
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                AppendUnicodeEscape(c, out);
        }
        return 1;
    }
    size_t length = Utf8SequenceLength(s);
    if (length == 0) {
        AppendUnicodeEscape(c, out);
        return 1;
    }
    out.append(s.substr(0, length));
    return length;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of the JSON escape sequence at the start of `s` (which begins with a backslash), or 0.
size_t EscapeLength(std::string_view s) {
    // A backslash that ends the text escapes nothing; the caller then doubles it.
    if (s.size() < 2) return 0;
    switch (s[1]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return 2;
        case 'u': {
            // A surrogate escape counts only as a high and low pair (strict readers refuse a
            // lone one).
            auto unit = [&](size_t at) -> int {
                if (s.size() < at + 6 || s[at] != '\\' || s[at + 1] != 'u') return -1;
                int value = 0;
                for (size_t i = at + 2; i < at + 6; ++i) {
                    if (!IsHex(s[i])) return -1;
                    // Digits sort before letters in ASCII, so one comparison separates them, and |
                    // 0x20 folds A-F onto a-f. For 00e9 the value goes 0, 0, 14, 233.
                    value = value * 16 + (s[i] <= '9' ? s[i] - '0' : (s[i] | 0x20) - 'a' + 10);
                }
                return value;
            };
            int first = unit(0);
            if (first < 0) return 0;
            if (first < 0xD800 || first > 0xDFFF) return 6;
            int second = unit(6);
            return first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF ? 12 : 0;
        }
        default:
            return 0;
    }
}

// A text as it stands between the quotes of one of our files, mended into a standard string.
void AppendRawText(std::string_view text, std::string& out) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\\') {
            size_t escape = EscapeLength(text.substr(i));
            if (escape) {
                out.append(text.substr(i, escape));
                i += escape;
            } else {
                // Only the backslash is consumed; what follows is handled as ordinary text, so \q
                // becomes \\q.
                out += "\\\\";
                ++i;
            }
        } else if (c == '"') {
            out += "\\\"";
            ++i;
        } else {
            i += AppendPlain(text.substr(i), out);
        }
    }
    out += '"';
}

// Appends to a string owned by the caller, which must outlive the writer. Nesting is handled by
// recursion, so stack use grows with the depth of the tree.
class StrictWriter {
public:
    StrictWriter(std::string& out, JsonStyle style) : out_(out), indented_(style == JsonStyle::Indented) {}

    // `level` is the depth of the value itself. The value starts wherever the output stands; the
    // enclosing array or object has already written the line break and indentation before it.
    void Write(const Json& value, int level) {
        switch (value.type()) {
            case Json::Type::Null:
                out_ += "null";
                break;
            case Json::Type::Bool:
                out_ += value.AsBool() ? "true" : "false";
                break;
            case Json::Type::Number:
                WriteNumber(value);
                break;
            case Json::Type::String:
                AppendRawText(value.AsString(), out_);
                break;
            case Json::Type::Array: {
                const auto& items = value.Items();
                out_ += '[';
                for (size_t i = 0; i < items.size(); ++i) {
                    if (i) out_ += ',';
                    NewLine(level + 1);
                    Write(items[i], level + 1);
                }
                // Puts the closing bracket on its own line at the container's depth; an empty
                // array skips this and stays [] in both styles.
                if (!items.empty()) NewLine(level);
                out_ += ']';
                break;
            }
            case Json::Type::Object: {
                const auto& members = value.Members();
                out_ += '{';
                for (size_t i = 0; i < members.size(); ++i) {
                    if (i) out_ += ',';
                    NewLine(level + 1);
                    AppendRawText(members[i].name, out_);
                    out_ += indented_ ? ": " : ":";
                    Write(members[i].value, level + 1);
                }
                if (!members.empty()) NewLine(level);
                out_ += '}';
                break;
            }
        }
    }

private:
    // Two spaces per level, so a member at level 2 is indented by four; the compact style writes
    // nothing here.
    void NewLine(int level) {
        if (!indented_) return;
        out_ += '\n';
        out_.append(static_cast<size_t>(level) * 2, ' ');
    }

    void WriteNumber(const Json& value) {
        // Finite numbers as our own writer puts them; JSON has no form for the others.
        if (std::isfinite(value.AsDouble()))
            WriteJson(value, out_, JsonStyle::Compact);
        else
            out_ += "null";
    }

    std::string& out_;
    bool indented_;
};

}  // namespace

std::string WriteStrictJson(const Json& value, JsonStyle style) {
    std::string out;
    StrictWriter(out, style).Write(value, 0);
    return out;
}

// Escapes every backslash, even one that looks like the start of an escape: a backslash followed
// by n becomes \\n and is not read as a line break. AppendRawText recognises each escape made
// here, so the result passes through WriteStrictJson unchanged.
std::string JsonEscaped(std::string_view text) {
    std::string out;
    // A lower bound only, since each escape makes the output longer than the input.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
            ++i;
        } else {
            i += AppendPlain(text.substr(i), out);
        }
    }
    return out;
}

}  // namespace steplog
