/*
 * Holds a JSON value tree and turns it to and from text. Reading runs ReadJson through a Reader, a
 * recursive descent parser that moves one cursor over the caller's text and fills the tree in
 * place; the first error stops it and becomes a line, column and byte offset. Writing runs a
 * Writer that walks a const tree and appends to a string. The const accessors answer a wrong type
 * or a missing entry with a fallback or a shared empty value, while the non-const container
 * accessors convert the value to the container asked for.
 */
#include "platform/base/Json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "platform/base/JsonLex.h"

namespace steplog {
namespace {

// These four give the const accessors something to return by reference when there is nothing to
// find. Each is a function-local static, so the reference does not depend on the lifetime of the
// Json that was asked.
const Json& NullValue() {
    static const Json null;
    return null;
}
const std::string& EmptyString() {
    static const std::string empty;
    return empty;
}
const Json::Array& EmptyArray() {
    static const Json::Array empty;
    return empty;
}
const Json::Object& EmptyObject() {
    static const Json::Object empty;
    return empty;
}

}  // namespace

Json Json::MakeObject() {
    Json json;
    json.value_ = Object{};
    return json;
}

Json Json::MakeArray() {
    Json json;
    json.value_ = Array{};
    return json;
}

bool Json::AsBool(bool fallback) const {
    if (auto* b = std::get_if<bool>(&value_)) return *b;
    return fallback;
}

double Json::AsDouble(double fallback) const {
    if (auto* d = std::get_if<double>(&value_)) return *d;
    return fallback;
}

int64_t Json::AsInt64(int64_t fallback) const {
    auto* d = std::get_if<double>(&value_);
    if (!d || std::isnan(*d)) return fallback;
    // 2^63 is exactly representable; anything at or beyond it clamps.
    constexpr double limit = 9223372036854775808.0;
    // Clamping comes before the cast because converting a double outside the int64_t range is
    // undefined in C++. The largest int64_t, 2^63 - 1, has no double of its own, so the test is
    // against 2^63: 1e19 gives the maximum, -1e19 the minimum, and -2.7 passes both tests and
    // truncates to -2.
    if (*d >= limit) return std::numeric_limits<int64_t>::max();
    if (*d <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(*d);
}

int Json::AsInt(int fallback) const {
    auto* d = std::get_if<double>(&value_);
    if (!d || std::isnan(*d)) return fallback;
    // Both int limits are exact as doubles, so they can be compared directly; 2147483647.5 gives
    // 2147483647 here instead of reaching the cast.
    if (*d >= 2147483647.0) return std::numeric_limits<int>::max();
    if (*d <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(*d);
}

const std::string& Json::AsString() const {
    if (auto* s = std::get_if<std::string>(&value_)) return *s;
    return EmptyString();
}

size_t Json::size() const {
    if (auto* a = std::get_if<Array>(&value_)) return a->size();
    if (auto* o = std::get_if<Object>(&value_)) return o->size();
    return 0;
}

// Scans linearly, so the cost grows with the member count. The null pointer covers both a
// non-object and an absent name, whereas a member holding JSON null gives a real pointer;
// operator[] cannot tell these cases apart.
const Json* Json::Find(std::string_view name) const {
    if (auto* o = std::get_if<Object>(&value_))
        for (const auto& member : *o)
            if (member.name == name) return &member.value;
    return nullptr;
}

Json* Json::Find(std::string_view name) {
    // Reuses the const lookup; dropping const is valid because this overload is chosen for
    // non-const objects, which own the member found.
    return const_cast<Json*>(static_cast<const Json*>(this)->Find(name));
}

const Json& Json::operator[](std::string_view name) const {
    const Json* found = Find(name);
    // The shared null accepts further lookups, so json["a"]["b"] reads as null when "a" is absent.
    return found ? *found : NullValue();
}

const Json& Json::operator[](size_t index) const {
    if (auto* a = std::get_if<Array>(&value_))
        if (index < a->size()) return (*a)[index];
    return NullValue();
}

const Json::Object& Json::Members() const {
    if (auto* o = std::get_if<Object>(&value_)) return *o;
    return EmptyObject();
}

// Calling this on a value of another type discards that value. The overload follows constness, not
// use, so even a loop that only reads a non-const number through Members() turns it into an empty
// object; read through a const Json to keep it.
Json::Object& Json::Members() {
    if (!IsObject()) value_ = Object{};
    return std::get<Object>(value_);
}

const Json::Array& Json::Items() const {
    if (auto* a = std::get_if<Array>(&value_)) return *a;
    return EmptyArray();
}

Json::Array& Json::Items() {
    if (!IsArray()) value_ = Array{};
    return std::get<Array>(value_);
}

Json& Json::Add(std::string name, Json value) {
    auto& members = Members();
    members.push_back({std::move(name), std::move(value)});
    // The reference points into the member vector, so a later Add or Remove on the same object may
    // invalidate it.
    return members.back().value;
}

Json& Json::Set(std::string name, Json value) {
    // Find also returns null for a non-object, so Set on a number falls through to Add, which
    // makes it an object. The name is moved only after the search, which reads it through a view.
    if (Json* existing = Find(name)) {
        *existing = std::move(value);
        return *existing;
    }
    return Add(std::move(name), std::move(value));
}

bool Json::Remove(std::string_view name) {
    if (!IsObject()) return false;
    auto& members = std::get<Object>(value_);
    size_t before = members.size();
    // The remaining members keep their order, and the change in size tells whether one matched.
    std::erase_if(members, [&](const JsonMember& m) { return m.name == name; });
    return members.size() != before;
}

Json& Json::Push(Json value) {
    auto& items = Items();
    items.push_back(std::move(value));
    return items.back();
}

bool Json::operator==(const Json& other) const {
    // Compares the held type first, then the contents recursively. Objects compare as sequences,
    // so {"a":1,"b":2} differs from {"b":2,"a":1}, and a tree holding not-a-number does not equal
    // itself.
    return value_ == other.value_;
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

// Reads one document per instance: the cursor, the value count and the first error are not reset.
// The text and the options are referenced, not copied, so both must outlive Read; the resulting
// tree copies its strings and does not depend on the text. A parse method returns false once an
// error is recorded, and its callers pass that straight up.
class Reader {
public:
    Reader(std::string_view text, const JsonReadOptions& options)
        : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()), options_(options) {}

    JsonReadResult Read() {
        JsonReadResult result;
        // The mark is stepped over but begin_ stays put, so error offsets still count its three
        // bytes.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        // Built locally and moved into the result only on success, so a failed read exposes no
        // partial tree.
        Json value;
        SkipSpace();
        if (!ParseValue(value, 0)) return Fail(result);
        SkipSpace();
        if (p_ != end_) {
            SetError("unexpected text after the value");
            return Fail(result);
        }
        result.value = std::move(value);
        return result;
    }

private:
    JsonReadResult& Fail(JsonReadResult& result) {
        size_t line = 1, column = 1;
        for (const char* c = begin_; c < errorAt_; ++c) {
            if (*c == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        result.error = fmt::format("{0} at line {1}, column {2}", error_, line, column);
        result.offset = static_cast<size_t>(errorAt_ - begin_);
        return result;
    }

    bool SetError(std::string message) {
        // Takes the cursor as the error position, so it must stand at the offending byte when this
        // is called. The constant false lets callers return the call directly.
        if (error_.empty()) {
            error_ = std::move(message);
            errorAt_ = p_;
        }
        return false;
    }

    bool Unexpected() {
        if (p_ >= end_) return SetError("unexpected end of text");
        // Through unsigned char, bytes from 0x80 up do not turn negative and print as two hex
        // digits; a tab is reported as 0x09.
        unsigned char c = static_cast<unsigned char>(*p_);
        if (c >= 0x20 && c < 0x7F)
            return SetError(fmt::format("unexpected character '{0}'", static_cast<char>(c)));
        return SetError(fmt::format("unexpected byte 0x{0:02X}", c));
    }

    void SkipSpace() { jsonlex::SkipSpace(p_, end_); }

    bool ParseValue(Json& out, size_t depth) {
        if (p_ >= end_) return Unexpected();
        // Counted before the value is built. Containers count too: [1,2] is three values, and so
        // is {"a":1}, because ParseObject counts the name.
        if (++values_ > options_.maxValues) return SetError("too many values: the document is too large");
        switch (*p_) {
            case '{':
                // A top-level container has depth 1. With maxDepth 2, [[1]] is read and [[[1]]]
                // fails at its third bracket.
                return ParseObject(out, depth + 1);
            case '[':
                return ParseArray(out, depth + 1);
            case '"': {
                std::string text;
                if (!ParseString(text)) return false;
                out = Json(std::move(text));
                return true;
            }
            case 't':
                return ParseLiteral("true", Json(true), out);
            case 'f':
                return ParseLiteral("false", Json(false), out);
            case 'n':
                return ParseLiteral("null", Json(), out);
            default:
                if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return ParseNumber(out);
                return Unexpected();
        }
    }

    bool ParseLiteral(std::string_view word, Json value, Json& out) {
        // The size test comes first to keep the view inside the text. On a mismatch the cursor has
        // not moved, so "trve" is reported at its t. A longer word such as "truex" passes here,
        // and the caller stops at the x.
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return Unexpected();
        p_ += word.size();
        out = std::move(value);
        return true;
    }

    bool ParseNumber(Json& out) {
        double value = 0;
        switch (jsonlex::ScanNumber(p_, end_, value)) {
            case jsonlex::NumberScan::Ok:
                out = Json(value);
                return true;
            case jsonlex::NumberScan::Unexpected:
                // The scanner has left the cursor at the byte that breaks the number, so "1.x" is
                // reported at x.
                return Unexpected();
            case jsonlex::NumberScan::Malformed:
                return SetError("malformed number");
        }
        return false;
    }

    bool ParseString(std::string& out) {
        const char* text = nullptr;
        size_t length = 0;
        // The cursor has not moved on failure, so the error points to the opening quote, not to
        // the end of the text.
        if (!jsonlex::ScanString(p_, end_, text, length)) return SetError("unterminated text");
        out.assign(text, length);
        return true;
    }

    bool ParseArray(Json& out, size_t depth) {
        if (depth > options_.maxDepth) return SetError("nesting too deep");
        ++p_;
        out = Json::MakeArray();
        // This reference stays valid through the loop because nested ParseValue calls fill only
        // the new element, not this vector.
        auto& items = out.Items();
        SkipSpace();
        while (true) {
            if (p_ >= end_) return Unexpected();
            // Testing at the top of each round handles both an empty array and a trailing comma:
            // [1,] comes back here after the comma and ends with one item. [,] still fails,
            // because ParseValue does not accept a comma.
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            items.emplace_back();
            if (!ParseValue(items.back(), depth)) return false;
            SkipSpace();
            if (p_ >= end_) return Unexpected();
            if (*p_ == ',') {
                ++p_;
                SkipSpace();
            } else if (*p_ != ']') {
                // Only a closing bracket may follow an item without a comma, so [1 2] stops at the
                // 2.
                return Unexpected();
            }
        }
    }

    bool ParseObject(Json& out, size_t depth) {
        if (depth > options_.maxDepth) return SetError("nesting too deep");
        ++p_;
        out = Json::MakeObject();
        auto& members = out.Members();
        SkipSpace();
        while (true) {
            if (p_ >= end_) return Unexpected();
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != '"') return Unexpected();
            // ParseValue counts only the member's value, so without this step names would escape
            // the limit.
            if (++values_ > options_.maxValues) return SetError("too many values: the document is too large");
            members.emplace_back();
            if (!ParseString(members.back().name)) return false;
            SkipSpace();
            if (p_ >= end_ || *p_ != ':') return Unexpected();
            ++p_;
            SkipSpace();
            if (!ParseValue(members.back().value, depth)) return false;
            SkipSpace();
            if (p_ >= end_) return Unexpected();
            if (*p_ == ',') {
                ++p_;
                SkipSpace();
            } else if (*p_ != '}') {
                return Unexpected();
            }
        }
    }

    const char* p_;
    const char* begin_;
    const char* end_;
    const JsonReadOptions& options_;
    std::string error_;
    // Set together with error_; Fail needs it, so Fail may run only after SetError.
    const char* errorAt_ = nullptr;
    size_t values_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Writer

class Writer {
public:
    Writer(std::string& out, JsonStyle style) : out_(out), indented_(style == JsonStyle::Indented) {}

    // Appends at the current end of the string with no indent before the first character. The
    // level is the depth of the line the value starts on, and it sets the indent of the closing
    // bracket.
    void Write(const Json& value, int level) {
        switch (value.type()) {
            case Json::Type::Null:
                out_ += "null";
                break;
            case Json::Type::Bool:
                out_ += value.AsBool() ? "true" : "false";
                break;
            case Json::Type::Number:
                WriteNumber(value.AsDouble());
                break;
            case Json::Type::String:
                out_ += '"';
                out_ += value.AsString();
                out_ += '"';
                break;
            case Json::Type::Array: {
                const auto& items = value.Items();
                if (items.empty()) {
                    out_ += "[]";
                    break;
                }
                out_ += '[';
                for (size_t i = 0; i < items.size(); ++i) {
                    if (i) out_ += ',';
                    NewLine(level + 1);
                    Write(items[i], level + 1);
                }
                NewLine(level);
                out_ += ']';
                break;
            }
            case Json::Type::Object: {
                const auto& members = value.Members();
                if (members.empty()) {
                    out_ += "{}";
                    break;
                }
                out_ += '{';
                for (size_t i = 0; i < members.size(); ++i) {
                    if (i) out_ += ',';
                    NewLine(level + 1);
                    out_ += '"';
                    out_ += members[i].name;
                    out_ += indented_ ? "\": " : "\":";
                    Write(members[i].value, level + 1);
                }
                NewLine(level);
                out_ += '}';
                break;
            }
        }
    }

private:
    void NewLine(int level) {
        if (!indented_) return;
        out_ += '\n';
        out_.append(static_cast<size_t>(level) * 2, ' ');
    }

    void WriteNumber(double v) {
        if (!std::isfinite(v)) {
            // JSON has no form for these; the reader's overflow rule gives them back as the
            // largest magnitudes, which is the closest readable value.
            out_ += std::isnan(v) ? "0" : (v > 0 ? "1e999" : "-1e999");
            return;
        }
        char buffer[32];
        // Whole numbers go through int64_t to come out as plain digits: the shortest form of the
        // double 100000 would be 1e+05. Below 1e15 the cast is exact and in range. Other values
        // use the shortest text that reads back as the same double, and 32 bytes hold either form.
        if (v == std::trunc(v) && std::fabs(v) < 1e15) {
            auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(v));
            out_.append(buffer, ptr);
            return;
        }
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
        out_.append(buffer, ptr);
    }

    std::string& out_;
    bool indented_;
};

}  // namespace

JsonReadResult ReadJson(std::string_view text, const JsonReadOptions& options) {
    return Reader(text, options).Read();
}

std::string WriteJson(const Json& value, JsonStyle style) {
    std::string out;
    WriteJson(value, out, style);
    return out;
}

void WriteJson(const Json& value, std::string& out, JsonStyle style) {
    // Appends without clearing, so text already in the string is kept.
    Writer(out, style).Write(value, 0);
}

// At level 1, direct items are indented by four spaces and the closing bracket by two.
void WriteJsonAtLevel(const Json& value, std::string& out, int level) {
    Writer(out, JsonStyle::Indented).Write(value, level);
}

}  // namespace steplog
