/*
 * Wraps a pointer to a Json value so that templates such as ReadChart can treat it like a tape
 * node. A view without a value answers as null: type tests fail, conversions give their fallback
 * and the loops visit nothing, so callers can chain lookups without testing each step. The view
 * owns nothing, so the Json value must outlive it and any view obtained from it.
 */
#pragma once
// A Json value seen through the same small interface as JsonTape::Node, so that the catalogue
// loader reads either with one code path.

#include <string_view>

#include "platform/base/Json.h"

namespace steplog {

class JsonNodeView {
public:
    JsonNodeView() = default;
    explicit JsonNodeView(const Json* json) : json_(json) {}

    // True for a value that is there, even a JSON null; use type() to tell the two apart.
    explicit operator bool() const { return json_ != nullptr; }
    Json::Type type() const { return json_ ? json_->type() : Json::Type::Null; }
    bool IsString() const { return json_ && json_->IsString(); }
    bool IsNumber() const { return json_ && json_->IsNumber(); }
    bool IsBool() const { return json_ && json_->IsBool(); }
    bool IsArray() const { return json_ && json_->IsArray(); }
    bool IsObject() const { return json_ && json_->IsObject(); }
    size_t size() const { return json_ ? json_->size() : 0; }

    std::string_view AsString() const {
        return json_ ? std::string_view(json_->AsString()) : std::string_view();
    }
    double AsDouble(double fallback = 0) const { return json_ ? json_->AsDouble(fallback) : fallback; }
    bool AsBool(bool fallback = false) const { return json_ ? json_->AsBool(fallback) : fallback; }
    int AsInt(int fallback = 0) const { return json_ ? json_->AsInt(fallback) : fallback; }

    JsonNodeView Find(std::string_view name) const {
        // A missing name gives an empty view, on which a further Find again gives an empty view.
        return JsonNodeView(json_ ? json_->Find(name) : nullptr);
    }
    template <class F>
    void ForEachMember(F&& f) const {
        if (!json_) return;
        for (const auto& member : json_->Members())
            f(std::string_view(member.name), JsonNodeView(&member.value));
    }
    template <class F>
    void ForEachItem(F&& f) const {
        if (!json_) return;
        for (const auto& item : json_->Items()) f(JsonNodeView(&item));
    }

private:
    const Json* json_ = nullptr;
};

}  // namespace steplog
