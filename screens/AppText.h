#pragma once
// Texts of the app's screens: the numbered-placeholder formatting ("{0} min ago") of the log,
// for labels.

#include <string>

#include "platform/base/Log.h"

namespace steplog {

template <class... Args>
std::string AppText(fmt::string_view format, const Args&... args) {
    return FormatMessage(format, fmt::make_format_args(args...));
}

}  // namespace steplog
