/*
 * Finds a version name by exact comparison; the first match wins.
 */
#include "catalogue/Mix.h"

namespace steplog {

int Mix::VersionByID(std::string_view id) const {
    for (size_t i = 0; i < versions.size(); ++i)
        if (versions[i] == id) return static_cast<int>(i);
    return -1;
}

}  // namespace steplog
