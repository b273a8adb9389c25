#pragma once
// A profile as a file the player keeps or moves to another device: export writes the profile's
// full document (the same text `steplog-cli profile export` prints), import adds the profile a
// file holds under a name of its own. Import never replaces a profile: the file's name gives the
// profile's name, made to fit the name rule; when a profile has that name (in any letter case),
// the first free "NAME 2", "NAME 3", ... is taken. A file that is too large, not a profile
// document, damaged or of a newer version changes nothing and says why.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "profile/Forward.h"
#include "profile/Profile.h"

namespace steplog {

namespace ProfileFile {

// Larger files are refused before they are read: a profile of 160,000 results is about 20 MiB.
constexpr size_t kMaxBytes = size_t{64} << 20;

// "NAME.steplog.json".
std::string FileName(std::string_view profileName);

// The profile name a file's name suggests: the file's name without its folder, its endings
// (".steplog.json", ".json", ".json.zip", a generation's ".yyMMdd-HHmmss") and the " (2)" a
// browser adds to a second download of one name; characters the name rule refuses become
// blanks, runs of blanks one; cut to the longest name. "Imported profile" when nothing is left.
std::string SuggestedName(std::string_view fileName);

// The first of `name`, "name 2", "name 3", ... that no profile has in any letter case; "" when
// none up to 999 is free.
std::string FreeName(const Profiles& profiles, std::string_view name);

// The profile's full document as the file holds it; nothing (and `problem`) when a text of the
// profile cannot be written.
std::optional<std::string> Document(const Profile& profile, std::string* problem = nullptr);

// Why `document.text` is not a profile document this run can read without losing records ("" when
// it is): it parses (within the reader's limits), is an object with a member of the profile
// layout, is not of a newer version and has no layout member twice. The tape is left read.
std::string CheckDocument(Profile::ParsedDocument& document);

struct ImportOutcome {
    Profile* profile = nullptr;  // the new profile, saved; null when nothing was imported
    std::string name;            // its name
    std::string problem;         // why nothing was imported, for the player
};

// Adds the profile that `bytes` (the file's contents: the document, or gzip of it as the profile's
// own files hold it) describe, under FreeName(SuggestedName(fileName)). Does not switch to it.
ImportOutcome Import(Profiles& profiles, std::string_view fileName, std::string_view bytes);

}  // namespace ProfileFile

}  // namespace steplog
