#pragma once
// Small helpers shared by the UI and the lists.

#include <string_view>

#include "platform/base/Color.h"

namespace steplog {

struct U {
    // The colour of an HTML colour text ("#RRGGBB" or "#RRGGBBAA"); a text that does not parse gives
    // the colour with all four channels 0. Does not log.
    static Color ToColor(std::string_view colorText);
};

}  // namespace steplog
