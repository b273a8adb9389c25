#pragma once
// Unicode lower case and accent removal of UTF-8 text, code point by code point (simple case
// mapping). Bytes that are not UTF-8 stand for themselves. The tables come from ICU on the desktop and from
// utf8proc where ICU is too large to ship (the browser).

#include <string>
#include <string_view>

namespace steplog {

std::string LowerCaseUtf8(std::string_view text);
// The text with its accents (non-spacing marks of each character's canonical decomposition)
// dropped, each character composed again: "Éclair" -> "Eclair".
std::string WithoutAccentsUtf8(std::string_view text);

}  // namespace steplog
