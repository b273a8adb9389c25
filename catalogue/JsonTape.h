#pragma once
// A read-only JSON tree laid out flat for the catalogue loader: one array of nodes in document
// order, texts viewing the source text, no allocation per value. It reads exactly what ReadJson
// reads (texts as written between the quotes, duplicate members in order, byte-order mark,
// trailing commas and "//" comments, the same numbers, the same depth bound) and rejects what it
// rejects; callers ask ReadJson for the error message. The source text must outlive the tape.
//
// Layout: an object node is followed by its members, each a name node (a text) and then the
// value's subtree; an array node by its items. Every node knows where its subtree ends.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"

namespace steplog {

class JsonTape {
public:
    struct Entry {
        uint32_t typeIndex : 3;  // Json::Type
        uint32_t count : 29;     // members or items; text length
        uint32_t end = 0;        // index just past this node's subtree
        union {
            const char* text;  // start of a text (or name) in the source
            double number;
            bool boolean;
        };
        Entry() : typeIndex(0), count(0), text(nullptr) {}
        Json::Type type() const { return static_cast<Json::Type>(typeIndex); }
    };
    static constexpr uint32_t MaxCount = (1u << 29) - 1;

    // A node of the tape; an absent node (a member that is not there) reads as null.
    class Node {
    public:
        Node() = default;
        Node(const JsonTape* tape, uint32_t index) : tape_(tape), index_(index) {}

        explicit operator bool() const { return tape_ != nullptr; }
        Json::Type type() const { return tape_ ? entry().type() : Json::Type::Null; }
        bool IsString() const { return type() == Json::Type::String; }
        bool IsNumber() const { return type() == Json::Type::Number; }
        bool IsBool() const { return type() == Json::Type::Bool; }
        bool IsArray() const { return type() == Json::Type::Array; }
        bool IsObject() const { return type() == Json::Type::Object; }
        size_t size() const { return IsArray() || IsObject() ? entry().count : 0; }

        // The same conversions as Json's.
        std::string_view AsString() const {
            return IsString() ? std::string_view(entry().text, entry().count) : std::string_view();
        }
        double AsDouble(double fallback = 0) const { return IsNumber() ? entry().number : fallback; }
        bool AsBool(bool fallback = false) const { return IsBool() ? entry().boolean : fallback; }
        int AsInt(int fallback = 0) const {
            return IsNumber() ? Json(entry().number).AsInt(fallback) : fallback;
        }

        // The first member of that name.
        Node Find(std::string_view name) const;
        // f(std::string_view name, Node value) for each member, in document order.
        template <class F>
        void ForEachMember(F&& f) const {
            if (!IsObject()) return;
            uint32_t i = index_ + 1;
            for (uint32_t n = 0; n < entry().count; ++n) {
                const Entry& name = tape_->entries_[i];
                f(std::string_view(name.text, name.count), Node(tape_, i + 1));
                i = tape_->entries_[i + 1].end;
            }
        }
        // f(Node item) for each item, in order.
        template <class F>
        void ForEachItem(F&& f) const {
            if (!IsArray()) return;
            uint32_t i = index_ + 1;
            for (uint32_t n = 0; n < entry().count; ++n) {
                f(Node(tape_, i));
                i = tape_->entries_[i].end;
            }
        }

    private:
        const Entry& entry() const { return tape_->entries_[index_]; }
        const JsonTape* tape_ = nullptr;
        uint32_t index_ = 0;
    };

    // False when ReadJson would reject the text, or it is too large for the tape (512 MiB and more).
    bool Read(std::string_view text, const JsonReadOptions& options = {});
    Node Root() const { return entries_.empty() ? Node() : Node(this, 0); }

private:
    std::vector<Entry> entries_;
};

}  // namespace steplog
