#pragma once
// Standard JSON (RFC 8259) out of the lenient value tree, for other programs: jq, Python, a
// spreadsheet's importer. The tree holds texts as they stand between the quotes of our own files,
// so most of them already are valid JSON string contents (the app escapes backslash and double
// quote as JSON does). Only what standard JSON forbids is mended:
//  - a backslash that does not start a JSON escape is written as "\\";
//  - a double quote that is not escaped gets its backslash;
//  - control characters (line breaks in notes) become \n, \t ... or \u00XX;
//  - bytes that are not UTF-8 become \u00XX, read as Latin-1 (the likeliest meaning of stray
//    bytes in a player's text);
//  - numbers that are not finite become null.
// Duplicate member names are kept as separate members, in document order, as RFC 8259 allows;
// this project's reader gives them back as they were.

#include <string>
#include <string_view>

#include "platform/base/Json.h"

namespace steplog {

std::string WriteStrictJson(const Json& value, JsonStyle style = JsonStyle::Indented);

// The contents (without the quotes) of a standard JSON string that reads back as `text`: for
// putting a plain text (a title, a file name) into a tree that is then written.
std::string JsonEscaped(std::string_view text);

}  // namespace steplog
