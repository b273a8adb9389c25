#pragma once
// The member readers of JSU over the nodes of a JsonTape, which the profile document is read
// from: a flat tape of the text read in one pass, without a tree of values to build and free.

#include <optional>
#include <string>
#include <string_view>

#include "catalogue/JsonTape.h"
#include "platform/base/DateTime.h"
#include "platform/base/Json.h"
#include "profile/JSU.h"

namespace steplog::doc {

using Node = JsonTape::Node;

// The member of an object (an absent node when the object is not one or has no such member).
inline Node Member(Node object, std::string_view name) {
    return object.IsObject() ? object.Find(name) : Node();
}
inline std::string Decoded(Node member, std::string_view fallback) {
    return JSU::Decode(member.IsString() ? member.AsString() : fallback);
}
inline int Int(Node member, int fallback) {
    return member.IsNumber() ? member.AsInt(fallback) : fallback;
}
inline bool Bool(Node member, bool fallback) {
    return member.IsBool() ? member.AsBool(fallback) : fallback;
}
template <class T>
T Enum(Node member, T fallback) {
    return member ? JSU::ParseEnum<T>(member.AsString(), fallback) : fallback;
}
inline std::optional<DateTime> Date(Node member) {
    if (!member.IsString()) return std::nullopt;
    return ParseDateMinutes(member.AsString());
}

// The node as a value tree (records kept as read, the small preferences object).
inline Json ToJson(Node node) {
    switch (node.type()) {
        case Json::Type::Null:
            return Json();
        case Json::Type::Bool:
            return Json(node.AsBool());
        case Json::Type::Number:
            return Json(node.AsDouble());
        case Json::Type::String:
            return Json(node.AsString());
        case Json::Type::Array: {
            Json array = Json::MakeArray();
            array.Items().reserve(node.size());
            node.ForEachItem([&](Node item) { array.Push(ToJson(item)); });
            return array;
        }
        case Json::Type::Object: {
            Json object = Json::MakeObject();
            object.Members().reserve(node.size());
            node.ForEachMember(
                [&](std::string_view name, Node value) { object.Add(std::string(name), ToJson(value)); });
            return object;
        }
    }
    return Json();
}

}  // namespace steplog::doc
