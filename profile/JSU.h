#pragma once
// JSU: the readers and writers of members that all profile and filter JSON goes through.
// An object argument may be null (absent); "present" means the member exists, whatever its value.
// A member of the wrong kind (a number where a text is expected) reads like an absent one.
//
// Free texts (notes, conditions) are encoded by the app itself, because the JSON writer puts
// texts between quotes unchanged and the reader gives them back exactly as stored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "profile/Enums.h"

namespace steplog {

class JSU {
public:
    // --- Lookups
    static const Json* OptionalField(const Json* object, std::string_view name);
    // The first of the named members that is present.
    static const Json* AnyOf(const Json* object, std::initializer_list<std::string_view> names);

    // --- Mandatory members: defaults "" and 0 when absent
    static std::string MandatoryString(const Json* object, std::string_view name);
    static int MandatoryInt(const Json* object, std::string_view name);
    // Position of the text among `allowed`, -1 when not among them.
    static int MandatoryIndex(const Json* object, std::string_view name,
                              const std::vector<std::string_view>& allowed);

    // --- Optional members
    static std::string OptionalString(const Json* object, std::string_view name, std::string_view fallback);
    static std::string OptionalString(const Json* member, std::string_view fallback);
    // Position of OptionalString(object, name, fallbackText) among `allowed` (-1 when absent).
    static int OptionalIndex(const Json* object, std::string_view name,
                             const std::vector<std::string_view>& allowed, std::string_view fallbackText);
    // MandatoryIndex when the member is present, else fallbackIndex.
    static int OptionalIndex(const Json* object, std::string_view name,
                             const std::vector<std::string_view>& allowed, int fallbackIndex);
    static int OptionalInt(const Json* object, std::string_view name, int fallback);
    static float OptionalFloat(const Json* object, std::string_view name, float fallback);
    static bool OptionalBool(const Json* object, std::string_view name, bool fallback);

    // --- Enumerations by name
    template <class T>
    static T ParseEnum(std::string_view text, T fallback) {
        if (auto value = EnumFromName<T>(text)) return *value;
        LogError("Invalid enum value '{0}'", text);
        return fallback;
    }
    template <class T>
    static T OptionalEnum(const Json* object, std::string_view name, T fallback) {
        const Json* member = OptionalField(object, name);
        if (!member) return fallback;
        return ParseEnum<T>(member->AsString(), fallback);
    }

    // --- The app's own escaping of backslash and double quote
    static std::string Encode(std::string_view text);
    static std::string Decode(std::string_view text);
    static std::string DecodedMandatoryString(const Json* object, std::string_view name);
    static std::string DecodedOptionalString(const Json* member, std::string_view fallback);
    static std::string DecodedOptionalString(const Json* object, std::string_view name,
                                             std::string_view fallback);

    // --- Building. A null Json stands for "none": Created turns it into an empty object first,
    // so a section or track object is only made when something is added to it.
    static Json& Created(Json& object);
    static void AddField(Json& object, std::string name, std::string_view value);
    static void AddField(Json& object, std::string name, const std::string& value) {
        AddField(object, std::move(name), std::string_view(value));
    }
    static void AddField(Json& object, std::string name, const char* value) {
        AddField(object, std::move(name), std::string_view(value));
    }
    static void AddField(Json& object, std::string name, bool value);
    static void AddField(Json& object, std::string name, int value);
    // Does nothing when the value is null.
    static void AddField(Json& object, std::string name, Json value);

    // --- Dates as "dd.MM.yy HH:mm"
    static std::string Date_dMyHm(const DateTime& date);
    static std::optional<DateTime> TryParseDate_dMyHm(std::string_view text);
    static std::optional<DateTime> TryParseDate_dMyHm(const Json* member);
};

}  // namespace steplog
