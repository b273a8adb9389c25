#include "platform/devices/savedgames/SavedGameFiles.h"

#include <charconv>
#include <random>

namespace steplog::savedgames {

bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 100) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == ' ' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string DataFileName(std::string_view name) {
    return std::string(name) + std::string(kDataSuffix);
}

std::string DescriptionFileName(std::string_view stem) {
    return std::string(stem) + std::string(kDescriptionSuffix);
}

std::string TemporaryFileName(std::string_view name) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string suffix;
    uint64_t bits = random();
    for (int i = 0; i < 12; ++i, bits >>= 4) suffix += digits[bits & 15];
    return "." + DataFileName(name) + ".upload-" + suffix;
}

std::string TemporaryDescriptionFileName(std::string_view temporaryDataName) {
    return std::string(temporaryDataName) + std::string(kDescriptionSuffix);
}

std::optional<StoredCopy> ParseDataFileName(std::string_view fileName) {
    if (fileName.size() <= kDataSuffix.size() || fileName.front() == '.') return std::nullopt;
    if (fileName.substr(fileName.size() - kDataSuffix.size()) != kDataSuffix) return std::nullopt;
    std::string_view stem = fileName.substr(0, fileName.size() - kDataSuffix.size());
    if (IsValidName(stem)) return StoredCopy{std::string(stem), std::string(stem), false};
    // Conflict copies of sync clients: "<name> (conflicted copy ...)" and "<name>.sync-conflict-...".
    for (std::string_view marker : {std::string_view(" ("), std::string_view(".sync-conflict-")}) {
        size_t at = stem.find(marker);
        if (at != std::string_view::npos && at > 0 && IsValidName(stem.substr(0, at)))
            return StoredCopy{std::string(stem.substr(0, at)), std::string(stem), true};
    }
    return std::nullopt;
}

std::string FormatDescription(const Description& description) {
    std::string text;
    // One line each: line breaks in a description would start a new key.
    for (char c : description.text) text += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    std::string saved = description.saved ? "\nsaved=" + FormatFileStamp(*description.saved) : "";
    return "description=" + text + saved + "\nsha256=" + description.sha256 +
           "\nsize=" + std::to_string(description.size) + "\n";
}

Description ParseDescription(std::string_view fileText) {
    Description out;
    while (!fileText.empty()) {
        size_t end = fileText.find('\n');
        std::string_view line = fileText.substr(0, end);
        fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "description") {
            out.text = std::string(value);
        } else if (key == "saved") {
            out.saved = ParseFileStamp(value);
        } else if (key == "sha256") {
            out.sha256 = std::string(value);
        } else if (key == "size") {
            std::from_chars(value.data(), value.data() + value.size(), out.size);
        }
    }
    return out;
}

std::optional<DateTime> SavedTime(const Description& description, uint64_t storedSize,
                                  std::optional<DateTime> modified) {
    if (description.saved && description.size == storedSize) return description.saved;
    return modified;
}

}  // namespace steplog::savedgames
