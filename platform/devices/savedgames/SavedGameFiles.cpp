/*
 * Translates between game names and the file names that store them, and between a Description and
 * its "key=value" text. It reads and writes no game files itself; callers pass in names and
 * contents. Temporary names carry the installation, process and time of their maker, which
 * IsLeftoverTemporary later takes apart to decide whether an upload is dead. IsValidName is the
 * base of the scheme: its narrow alphabet lets ParseDataFileName tell a plain name from a conflict
 * copy.
 */
#include "platform/devices/savedgames/SavedGameFiles.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "platform/base/DateTime.h"

namespace steplog::savedgames {

// Accepts 1 to 100 ASCII letters, digits, underscores, spaces and hyphens. With no dot, slash or
// parenthesis, a name can neither point outside the folder nor contain a conflict marker. The
// explicit ranges keep the answer independent of the locale.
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

namespace {

// This installation: the machine and the user, as eight hex digits in temporary names.
std::string InstallationTag() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::string key = std::string(host) + ":" + std::to_string(::getuid());
    // A 32-bit FNV-1a hash, wrapping on overflow. It has to give the same value in every run,
    // because the tag is compared with those in files left by earlier processes; std::hash does
    // not promise that.
    uint32_t hash = 2166136261u;
    for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
    return fmt::format("{:08x}", hash);
}

int64_t NowSeconds() {
    return DateTime::Now().TotalSeconds();
}

}  // namespace

std::string TemporaryFileName(std::string_view name) {
    // One generator per thread, so no lock is needed when several threads make names.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // Who made it and when, so that a later upload can tell a leftover of a killed one from an
    // upload still running: this installation, the process, the time, then a random part.
    return fmt::format(".{0}.upload-{1}-{2}-{3}-{4:06x}", DataFileName(name), InstallationTag(), ::getpid(),
                       NowSeconds(), random() & 0xFFFFFF);
}

// Matches data and description temporaries of exactly this game: the data suffix follows the name
// in the prefix, so "quiz" does not match files of "quiz 2".
bool IsLeftoverTemporary(std::string_view fileName, std::string_view name) {
    std::string prefix = "." + DataFileName(name) + ".upload-";
    if (fileName.size() <= prefix.size() || fileName.substr(0, prefix.size()) != prefix) return false;
    std::string_view rest = fileName.substr(prefix.size());
    if (rest.size() > kDescriptionSuffix.size() &&
        rest.substr(rest.size() - kDescriptionSuffix.size()) == kDescriptionSuffix)
        rest.remove_suffix(kDescriptionSuffix.size());
    // The older form (twelve random hex digits) tells nothing of its maker: only a killed upload
    // of an earlier version leaves one behind.
    if (rest.size() == 12 && rest.find_first_not_of("0123456789abcdef") == std::string_view::npos)
        return true;
    // Splits at the dashes: "0012abcd-4321-5000-00beef" gives tag, process, time and random part.
    // The `<=` keeps an empty last part, so "a-b-" counts as three.
    std::vector<std::string_view> parts;
    for (size_t at = 0; at <= rest.size();) {
        size_t dash = rest.find('-', at);
        if (dash == std::string_view::npos) dash = rest.size();
        parts.push_back(rest.substr(at, dash - at));
        at = dash + 1;
    }
    if (parts.size() != 4) return false;
    int64_t pid = 0, made = 0;
    // The whole text must be a number: "12x" and an empty part are refused, and the file is then
    // left alone.
    auto number = [](std::string_view text, int64_t& value) {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc() && end == text.data() + text.size();
    };
    if (!number(parts[1], pid) || !number(parts[2], made)) return false;
    // An upload of this installation whose process has ended; or anyone's, a day old.
    bool ended = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    // A process number means something only on its own machine, hence the tag. Signal 0 sends
    // nothing and ESRCH means no such process; EPERM would mean that it exists. For other
    // installations age alone decides.
    if (parts[0] == InstallationTag() && ended) return true;
    return NowSeconds() - made > kLeftoverSeconds;
}

std::string TemporaryDescriptionFileName(std::string_view temporaryDataName) {
    return std::string(temporaryDataName) + std::string(kDescriptionSuffix);
}

// Returns the game, the stem and whether it is a conflict copy. "quiz (conflicted copy 2)" is not
// a valid name, so the marker " (" is found at 4, giving game "quiz" with the whole text as stem.
std::optional<StoredCopy> ParseDataFileName(std::string_view fileName) {
    // The length test comes first, so front() is never called on an empty name.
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

// Writes what ParseDescription reads. The saved line is left out when there is no time.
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
        // Splits at the first '=' only, so "description=a=b" keeps "a=b". Lines without one and
        // unknown keys are skipped, and a repeated key takes its last value.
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
            // Text that is not a number leaves size unchanged.
            std::from_chars(value.data(), value.data() + value.size(), out.size);
        }
    }
    return out;
}

// The recorded time counts only if the recorded size fits the stored file, since the two files can
// come apart: a description saying 1200 bytes beside a file of 1500 gives the file's own time.
std::optional<DateTime> SavedTime(const Description& description, uint64_t storedSize,
                                  std::optional<DateTime> modified) {
    if (description.saved && description.size == storedSize) return description.saved;
    return modified;
}

}  // namespace steplog::savedgames
