/*
 * Rebuilds a Json tree from a tape node by recursion: scalars are converted directly, while arrays
 * and objects visit their children in tape order and convert each one before adding it.
 */
#pragma once
// Turns a tape node back into a Json value, to compare the tape with ReadJson.

#include "catalogue/JsonTape.h"
#include "platform/base/Json.h"

namespace steplog::testing {

inline Json TapeToJson(JsonTape::Node node) {
    switch (node.type()) {
        case Json::Type::Null:
            return Json();
        case Json::Type::Bool:
            return Json(node.AsBool());
        case Json::Type::Number:
            // Whole numbers pass through double too, so very large ones are rounded.
            return Json(node.AsDouble());
        case Json::Type::String:
            return Json(node.AsString());
        case Json::Type::Array: {
            Json array = Json::MakeArray();
            node.ForEachItem([&](JsonTape::Node item) { array.Push(TapeToJson(item)); });
            return array;
        }
        case Json::Type::Object: {
            Json object = Json::MakeObject();
            node.ForEachMember([&](std::string_view name, JsonTape::Node value) {
                object.Add(std::string(name), TapeToJson(value));
            });
            return object;
        }
    }
    // Each case above returns, so only a type value outside them gets here.
    return Json();
}

}  // namespace steplog::testing
