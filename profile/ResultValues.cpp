#include "profile/ResultValues.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace steplog {
namespace {

std::vector<std::string_view> SplitAtSpaces(std::string_view text) {
    std::vector<std::string_view> fields;
    fields.reserve(8);  // the stored form has eight fields
    size_t start = 0;
    while (true) {
        size_t space = text.find(' ', start);
        if (space == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, space - start));
        start = space + 1;
    }
}

}  // namespace

ResultValues::ResultValues(const std::array<std::string, VALUES_COUNT>& valueTexts, std::string grade,
                           std::optional<DateTime> readDate)
    : gradeText(std::move(grade)), date(readDate) {
    for (int i = 0; i < VALUES_COUNT; ++i) array[i] = ParseValue(valueTexts[i], -1);
}

ResultValues::ResultValues(std::string_view text) {
    auto fields = SplitAtSpaces(text);
    if (fields.size() >= 8) {
        for (int i = 0; i < VALUES_COUNT; ++i) array[i] = ParseValueElem(fields, i, -1);
        gradeText = std::string(fields[7]);
    } else {
        for (int i = 0; i < 6; ++i) array[i] = ParseValueElem(fields, i, -1);
        array[PERFECTS] = -1;
        if (fields.size() == 7) gradeText = std::string(fields[6]);
    }
}

bool ResultValues::IsReadable(std::string_view text) {
    if (text.empty()) return true;
    auto fields = SplitAtSpaces(text);
    if (fields.size() > 8) return false;
    size_t valueFields = fields.size() >= 8 ? VALUES_COUNT : std::min<size_t>(fields.size(), 6);
    for (size_t i = 0; i < valueFields; ++i)
        if (!fields[i].empty() && numberToText(ParseValue(fields[i], -1)) != fields[i]) return false;
    // The six-value form has no seventh value; a seventh field is its grade, an eighth is lost.
    return true;
}

ResultValues ResultValues::ReadStored(std::string_view text, bool& readable) {
    // The first eight fields; any further space makes the text unreadable (its fields would be lost).
    std::string_view fields[8];
    size_t count = 0;
    bool more = false;
    for (size_t start = 0;;) {
        size_t space = text.find(' ', start);
        if (count == 8) {
            more = true;
            break;
        }
        if (space == std::string_view::npos) {
            fields[count++] = text.substr(start);
            break;
        }
        fields[count++] = text.substr(start, space - start);
        start = space + 1;
    }
    ResultValues values;
    readable = !more;
    // A field is readable when it is empty or the decimal text of a number, as numberToText writes
    // it; anything else is read by ParseValue and marks the text unreadable.
    auto read = [&](std::string_view field) {
        if (field.empty()) return -1;
        if (field.size() <= 10 && (field.size() == 1 || field[0] != '0')) {
            int64_t value = 0;
            bool digits = true;
            for (char c : field) {
                if (c < '0' || c > '9') {
                    digits = false;
                    break;
                }
                value = value * 10 + (c - '0');
            }
            if (digits && value <= std::numeric_limits<int>::max()) return static_cast<int>(value);
        }
        readable = false;
        return ParseValue(field, -1);
    };
    if (count >= 8) {
        for (int i = 0; i < VALUES_COUNT; ++i) values.array[i] = read(fields[i]);
        values.gradeText = std::string(fields[7]);
    } else {
        for (size_t i = 0; i < 6; ++i) values.array[i] = i < count ? read(fields[i]) : -1;
        if (count == 7) values.gradeText = std::string(fields[6]);
    }
    return values;
}

std::string ResultValues::numberToText(int value) {
    return value < 0 ? std::string() : std::to_string(value);
}

std::string ResultValues::indexedValueToText(int index) const {
    if (index < 0 || index >= VALUES_COUNT) return {};
    return numberToText(array[index]);
}

bool ResultValues::empty() const {
    for (int v : array)
        if (v >= 0) return false;
    return gradeText.empty();
}

std::string ResultValues::JSaved() const {
    // Written for every result of every save, so straight into one buffer.
    char buffer[VALUES_COUNT * 12];
    char* at = buffer;
    for (int i = 0; i < VALUES_COUNT; ++i) {
        if (array[i] >= 0) at = std::to_chars(at, buffer + sizeof buffer, array[i]).ptr;
        *at++ = ' ';
    }
    std::string text(buffer, at);
    text += gradeText;
    return text;
}

int ResultValues::ParseValueElem(const std::vector<std::string_view>& fields, size_t index, int fallback) {
    if (index >= fields.size()) return fallback;
    return ParseValue(fields[index], fallback);
}

int ResultValues::ParseValue(std::string_view text, int fallback) {
    // A decimal integer with an optional sign, nothing else (as the managed int parser reads it,
    // surrounding blanks allowed).
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return fallback;
    if (text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return fallback;
    return value;
}

bool ResultValues::IsValidGrade(std::string_view grade) {
    for (char c : grade)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace steplog
