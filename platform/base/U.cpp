/*
 * Wraps ParseHtmlColor so that callers get a colour, not an optional.
 */
#include "platform/base/U.h"

namespace steplog {

Color U::ToColor(std::string_view colorText) {
    return ParseHtmlColor(colorText).value_or(Color(0, 0, 0, 0));
}

}  // namespace steplog
