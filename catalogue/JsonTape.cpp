/*
 * Parses JSON text in one recursive pass into a flat array of entries, and looks members up in it.
 * Each value appends its own entry before those of its children, and a container's count and end
 * are filled in once its closing bracket is found. Lookups use end to jump over whole subtrees.
 * Strings point into the source text, so it must stay alive and unchanged while the tape is used.
 * Any failure unwinds through false returns and leaves the tape empty.
 */
#include "catalogue/JsonTape.h"

#include <cstring>

#include "platform/base/JsonLex.h"
#include "platform/base/Memory.h"

namespace steplog {

JsonTape::Node JsonTape::Node::Find(std::string_view name) const {
    Node found;
    if (!IsObject()) return found;
    uint32_t i = index_ + 1;
    for (uint32_t n = 0; n < entry().count; ++n) {
        const Entry& member = tape_->entries_[i];
        if (member.count == name.size() && std::memcmp(member.text, name.data(), name.size()) == 0)
            return Node(tape_, i + 1);
        // Steps from the value to the next name. In {"a":[1,2],"b":3} the name "a" is entry 1 and
        // its array entry 2 with end 5, so the next name is read at entry 5.
        i = tape_->entries_[i + 1].end;
    }
    return found;
}

namespace {

// The grammar of ReadJson, step for step; only the result differs (a flat tape instead of a tree).
class TapeReader {
public:
    TapeReader(std::string_view text, const JsonReadOptions& options, std::vector<JsonTape::Entry>& entries)
        : p_(text.data()), end_(text.data() + text.size()), options_(options), entries_(entries) {}

    bool Read() {
        // Skips a UTF-8 byte-order mark, which is accepted only at the very start.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        SkipSpace();
        if (!ParseValue(0)) return false;
        SkipSpace();
        // Anything left after the root value makes the text invalid.
        return p_ == end_;
    }

private:
    void SkipSpace() { jsonlex::SkipSpace(p_, end_); }

    // The returned reference holds only until the next Push, which may move the vector's storage.
    JsonTape::Entry& Push(Json::Type type) {
        entries_.emplace_back();
        JsonTape::Entry& e = entries_.back();
        e.typeIndex = static_cast<uint32_t>(type);
        // Right as it stands for a value without children: the subtree ends just past its own
        // entry. Containers overwrite it when they close.
        e.end = static_cast<uint32_t>(entries_.size());
        return e;
    }

    bool ParseValue(size_t depth) {
        if (p_ >= end_) return false;
        if (entries_.size() >= options_.maxValues) return false;
        switch (*p_) {
            case '{':
                // The root container has depth 1 and each nested one adds 1, so with a maxDepth of
                // 1 "[1]" passes and "[[1]]" fails.
                return ParseObject(depth + 1);
            case '[':
                return ParseArray(depth + 1);
            case '"':
                return ParseString();
            case 't':
                return ParseLiteral("true", Json::Type::Bool, true);
            case 'f':
                return ParseLiteral("false", Json::Type::Bool, false);
            case 'n':
                return ParseLiteral("null", Json::Type::Null, false);
            default:
                if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return ParseNumber();
                return false;
        }
    }

    bool ParseLiteral(std::string_view word, Json::Type type, bool value) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        // What follows the word is not looked at here: in "truex" the word matches, and the caller
        // then fails on the "x".
        p_ += word.size();
        JsonTape::Entry& e = Push(type);
        // The value shares a union with the text pointer, so for null the pointer set by the
        // constructor is left in place.
        if (type == Json::Type::Bool) e.boolean = value;
        return true;
    }

    bool ParseNumber() {
        double value = 0;
        if (jsonlex::ScanNumber(p_, end_, value) != jsonlex::NumberScan::Ok) return false;
        Push(Json::Type::Number).number = value;
        return true;
    }

    bool ParseString() {
        const char* text = nullptr;
        size_t length = 0;
        if (!jsonlex::ScanString(p_, end_, text, length)) return false;
        JsonTape::Entry& e = Push(Json::Type::String);
        e.text = text;
        e.count = static_cast<uint32_t>(length);
        return true;
    }

    bool ParseArray(size_t depth) {
        if (depth > options_.maxDepth) return false;
        ++p_;
        // An index and not a reference, because parsing the items can reallocate the entries.
        size_t self = entries_.size();
        Push(Json::Type::Array);
        uint32_t count = 0;
        SkipSpace();
        while (true) {
            if (p_ >= end_) return false;
            if (*p_ == ']') {
                ++p_;
                entries_[self].count = count;
                // By now all items are on the tape, so its size is the end of this subtree: for
                // "[1,2]" as the root, count is 2 and end is 3.
                entries_[self].end = static_cast<uint32_t>(entries_.size());
                return true;
            }
            if (!ParseValue(depth)) return false;
            ++count;
            SkipSpace();
            if (p_ >= end_) return false;
            // After a comma the loop returns to the bracket test, which is what lets "[1,]"
            // through. "[,]" fails, since a comma cannot start a value.
            if (*p_ == ',') {
                ++p_;
                SkipSpace();
            } else if (*p_ != ']') {
                return false;
            }
        }
    }

    bool ParseObject(size_t depth) {
        if (depth > options_.maxDepth) return false;
        ++p_;
        size_t self = entries_.size();
        Push(Json::Type::Object);
        uint32_t count = 0;
        SkipSpace();
        while (true) {
            if (p_ >= end_) return false;
            if (*p_ == '}') {
                ++p_;
                // count is the number of members, not of entries: {"a":[1,2]} has count 1 but
                // takes five entries, so its end is 5.
                entries_[self].count = count;
                entries_[self].end = static_cast<uint32_t>(entries_.size());
                return true;
            }
            if (*p_ != '"') return false;
            // Names take entries too and ParseString does not check the limit, so it is checked
            // here; a member thus uses up at least two of maxValues.
            if (entries_.size() >= options_.maxValues) return false;
            if (!ParseString()) return false;
            SkipSpace();
            if (p_ >= end_ || *p_ != ':') return false;
            ++p_;
            SkipSpace();
            if (!ParseValue(depth)) return false;
            ++count;
            SkipSpace();
            if (p_ >= end_) return false;
            if (*p_ == ',') {
                ++p_;
                SkipSpace();
            } else if (*p_ != '}') {
                return false;
            }
        }
    }

    const char* p_;
    const char* end_;
    const JsonReadOptions& options_;
    std::vector<JsonTape::Entry>& entries_;
};

}  // namespace

bool JsonTape::Read(std::string_view text, const JsonReadOptions& options) {
    entries_.clear();
    if (text.size() >= MaxCount) return false;  // every count and index then fits
    // Room for one entry per eight bytes of source plus 16, so 8000 bytes reserve 1016 entries;
    // denser text makes the vector grow.
    entries_.reserve(text.size() / 8 + 16);
    // Must follow the reserve, as it needs the address and size of the allocated block.
    AdviseHugePages(entries_.data(), entries_.capacity() * sizeof(Entry));
    if (!TapeReader(text, options, entries_).Read()) {
        // Drops the entries read before the error, so that Root() gives an absent node and not a
        // half-built tree.
        entries_.clear();
        return false;
    }
    return true;
}

}  // namespace steplog
