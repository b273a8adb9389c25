/*
 * Looks up, checks and converts members of Json objects, and builds such objects for writing.
 * Readers that take an object reach the member through OptionalField, so a null or non-object
 * parent acts like a missing member, and the Optional readers then test the member's kind before
 * they convert it. The AddField overloads all write through Created. Nothing is kept between
 * calls; Encode and Decode are a pair and must change together, or stored texts no longer come
 * back as written.
 */
#include "profile/JSU.h"

#include <cmath>
#include <limits>

namespace steplog {

const Json* JSU::OptionalField(const Json* object, std::string_view name) {
    if (!object || !object->IsObject()) return nullptr;
    return object->Find(name);
}

// Presence alone decides: a first name whose member is null or of the wrong kind still hides the
// later names.
const Json* JSU::AnyOf(const Json* object, std::initializer_list<std::string_view> names) {
    for (auto name : names)
        if (const Json* member = OptionalField(object, name)) return member;
    return nullptr;
}

std::string JSU::MandatoryString(const Json* object, std::string_view name) {
    const Json* member = OptionalField(object, name);
    return member ? member->AsString() : std::string();
}

int JSU::MandatoryInt(const Json* object, std::string_view name) {
    const Json* member = OptionalField(object, name);
    return member ? member->AsInt(0) : 0;
}

int JSU::MandatoryIndex(const Json* object, std::string_view name,
                        const std::vector<std::string_view>& allowed) {
    std::string text = MandatoryString(object, name);
    for (size_t i = 0; i < allowed.size(); ++i)
        if (allowed[i] == text) return static_cast<int>(i);
    return -1;
}

std::string JSU::OptionalString(const Json* object, std::string_view name, std::string_view fallback) {
    return OptionalString(OptionalField(object, name), fallback);
}

std::string JSU::OptionalString(const Json* member, std::string_view fallback) {
    if (!member || !member->IsString()) return std::string(fallback);
    return member->AsString();
}

// The fallback text replaces an absent or non-text member and is then searched like a stored one.
// A stored text outside `allowed` gives -1, not the position of the fallback.
int JSU::OptionalIndex(const Json* object, std::string_view name,
                       const std::vector<std::string_view>& allowed, std::string_view fallbackText) {
    std::string text = OptionalString(object, name, fallbackText);
    for (size_t i = 0; i < allowed.size(); ++i)
        if (allowed[i] == text) return static_cast<int>(i);
    return -1;
}

int JSU::OptionalIndex(const Json* object, std::string_view name,
                       const std::vector<std::string_view>& allowed, int fallbackIndex) {
    // Only an absent member gives fallbackIndex; a present one with an unknown text gives -1.
    if (!OptionalField(object, name)) return fallbackIndex;
    return MandatoryIndex(object, name, allowed);
}

int JSU::OptionalInt(const Json* object, std::string_view name, int fallback) {
    const Json* member = OptionalField(object, name);
    if (!member || !member->IsNumber()) return fallback;
    return member->AsInt(fallback);
}

float JSU::OptionalFloat(const Json* object, std::string_view name, float fallback) {
    const Json* member = OptionalField(object, name);
    if (!member || !member->IsNumber()) return fallback;
    double value = member->AsDouble(fallback);
    // Tested before the cast, because converting a double beyond float's range is undefined: 1e39
    // gives the fallback, as do NaN and infinity.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return fallback;
    return static_cast<float>(value);
}

bool JSU::OptionalBool(const Json* object, std::string_view name, bool fallback) {
    const Json* member = OptionalField(object, name);
    if (!member || !member->IsBool()) return fallback;
    return member->AsBool(fallback);
}

std::string JSU::Encode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    // Backslashes are doubled first, then quotes get their backslash; one pass does both.
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out;
}

std::string JSU::Decode(std::string_view text) {
    if (text.find('\\') == std::string_view::npos) return std::string(text);  // nearly every text
    // Two replacements in order: backslash + quote gives a quote, then two backslashes give one.
    std::string quotes;
    quotes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash followed by a quote is stored as three backslashes and a quote. This pass
        // drops the backslash next to the quote and leaves two; the pass below makes them one.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
            quotes += '"';
            ++i;
        } else {
            quotes += text[i];
        }
    }
    std::string out;
    out.reserve(quotes.size());
    for (size_t i = 0; i < quotes.size(); ++i) {
        out += quotes[i];
        // Stepping over the second of a pair keeps it from starting another pair, so four
        // backslashes give two. A lone backslash stays as it is.
        if (quotes[i] == '\\' && i + 1 < quotes.size() && quotes[i + 1] == '\\') ++i;
    }
    return out;
}

std::string JSU::DecodedMandatoryString(const Json* object, std::string_view name) {
    return Decode(MandatoryString(object, name));
}

std::string JSU::DecodedOptionalString(const Json* member, std::string_view fallback) {
    if (!member || !member->IsString()) return Decode(fallback);
    return Decode(member->AsString());
}

std::string JSU::DecodedOptionalString(const Json* object, std::string_view name, std::string_view fallback) {
    return DecodedOptionalString(OptionalField(object, name), fallback);
}

// Anything that is not an object is replaced, not just null, so an array passed here loses its
// items.
Json& JSU::Created(Json& object) {
    if (!object.IsObject()) object = Json::MakeObject();
    return object;
}

void JSU::AddField(Json& object, std::string name, std::string_view value) {
    Created(object).Add(std::move(name), Json(value));
}

void JSU::AddField(Json& object, std::string name, bool value) {
    Created(object).Add(std::move(name), Json(value));
}

void JSU::AddField(Json& object, std::string name, int value) {
    Created(object).Add(std::move(name), Json(value));
}

void JSU::AddField(Json& object, std::string name, Json value) {
    // Returns before Created, so a null value does not turn an absent object into an empty one.
    if (value.IsNull()) return;
    Created(object).Add(std::move(name), std::move(value));
}

std::string JSU::Date_dMyHm(const DateTime& date) {
    // Written for every result of every save, so without the general formatter.
    auto two = [](char* at, int value) {
        // Reduced to 0..99 so that both characters are digits even for odd input: the year 2024
        // gives 24, and -1 gives 99.
        value = ((value % 100) + 100) % 100;
        at[0] = static_cast<char>('0' + value / 10);
        at[1] = static_cast<char>('0' + value % 10);
    };
    // The template supplies the separators and the length; the offsets 0, 3, 6, 9 and 12 below are
    // the starts of its digit pairs and must follow any change to it.
    std::string text = "dd.MM.yy HH:mm";
    two(&text[0], date.day);
    two(&text[3], date.month);
    two(&text[6], date.year);
    two(&text[9], date.hour);
    two(&text[12], date.minute);
    return text;
}

std::optional<DateTime> JSU::TryParseDate_dMyHm(std::string_view text) {
    return ParseDateMinutes(text);
}

std::optional<DateTime> JSU::TryParseDate_dMyHm(const Json* member) {
    if (!member || !member->IsString()) return std::nullopt;
    return ParseDateMinutes(member->AsString());
}

}  // namespace steplog
