#pragma once
// The JSON value tree and its reader and writer, as the catalogue and profile files need them:
//  - a text is kept exactly as written between its quotes: escape sequences are not decoded, a
//    backslash only keeps the next character from closing the text, raw control characters
//    (line breaks in notes) are accepted;
//  - duplicate member names are kept, in document order;
//  - the writer puts texts between quotes unchanged (callers encode free texts themselves).
// Leniency beyond that: a leading byte-order mark, trailing commas and "//" line comments are
// accepted. Nesting depth is bounded so that a crafted file cannot exhaust the stack.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace steplog {

struct JsonMember;

class Json {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    using Array = std::vector<Json>;
    using Object = std::vector<JsonMember>;

    // Defined below JsonMember: the value's storage needs the member type complete (clang).
    Json();  // null
    Json(std::nullptr_t);
    Json(bool value);
    Json(int value);
    Json(long value);
    Json(long long value);
    Json(unsigned value);
    Json(double value);
    Json(std::string value);
    Json(std::string_view value);
    Json(const char* value);

    static Json MakeObject();
    static Json MakeArray();

    // --- Type
    Type type() const { return static_cast<Type>(value_.index()); }
    bool IsNull() const { return type() == Type::Null; }
    bool IsBool() const { return type() == Type::Bool; }
    bool IsNumber() const { return type() == Type::Number; }
    bool IsString() const { return type() == Type::String; }
    bool IsArray() const { return type() == Type::Array; }
    bool IsObject() const { return type() == Type::Object; }

    // --- Scalars: the default when the value is of another type
    bool AsBool(bool fallback = false) const;
    double AsDouble(double fallback = 0) const;
    // Truncates toward zero; not-a-number gives the fallback, out-of-range values clamp.
    int64_t AsInt64(int64_t fallback = 0) const;
    int AsInt(int fallback = 0) const;
    // The text; empty when the value is not a text.
    const std::string& AsString() const;

    // --- Containers. A missing member or index reads as null.
    size_t size() const;  // members or items; 0 for scalars
    bool empty() const { return size() == 0; }
    const Json* Find(std::string_view name) const;  // first member of that name
    Json* Find(std::string_view name);
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    const Json& operator[](std::string_view name) const;
    const Json& operator[](const char* name) const { return (*this)[std::string_view(name)]; }
    const Json& operator[](size_t index) const;
    const Object& Members() const;  // empty unless an object
    Object& Members();
    const Array& Items() const;  // empty unless an array
    Array& Items();

    // --- Building. Add on a non-object turns it into an empty object first (Push likewise).
    Json& Add(std::string name, Json value);  // appends, keeps duplicates; returns the added value
    Json& Set(std::string name, Json value);  // replaces the first member of that name or appends
    bool Remove(std::string_view name);       // removes every member of that name
    Json& Push(Json value);

    bool operator==(const Json& other) const;

private:
    std::variant<std::monostate, bool, double, std::string, Array, Object> value_;
};

struct JsonMember {
    std::string name;
    Json value;
    bool operator==(const JsonMember& other) const = default;
};

inline Json::Json() = default;
inline Json::Json(std::nullptr_t) {}
inline Json::Json(bool value) : value_(value) {}
inline Json::Json(int value) : value_(static_cast<double>(value)) {}
inline Json::Json(long value) : value_(static_cast<double>(value)) {}
inline Json::Json(long long value) : value_(static_cast<double>(value)) {}
inline Json::Json(unsigned value) : value_(static_cast<double>(value)) {}
inline Json::Json(double value) : value_(value) {}
inline Json::Json(std::string value) : value_(std::move(value)) {}
inline Json::Json(std::string_view value) : value_(std::string(value)) {}
inline Json::Json(const char* value) : value_(std::string(value)) {}

struct JsonReadOptions {
    size_t maxDepth = 200;  // arrays and objects nested deeper fail the read
    // Values (member names count as values) beyond this fail the read as too large, which bounds
    // the memory a crafted document can take.
    size_t maxValues = SIZE_MAX;
};

struct JsonReadResult {
    std::optional<Json> value;
    std::string error;  // empty on success: "unexpected character 'x' at line 3, column 7"
    size_t offset = 0;  // byte offset of the error
    explicit operator bool() const { return value.has_value(); }
};

JsonReadResult ReadJson(std::string_view text, const JsonReadOptions& options = {});

enum class JsonStyle { Indented, Compact };
std::string WriteJson(const Json& value, JsonStyle style = JsonStyle::Indented);
void WriteJson(const Json& value, std::string& out, JsonStyle style = JsonStyle::Indented);
// Appends `value` as if it stood `level` containers deep in an indented document (its inner lines
// are indented by level + 1 steps); for writers that emit the outer document themselves.
void WriteJsonAtLevel(const Json& value, std::string& out, int level);

}  // namespace steplog
