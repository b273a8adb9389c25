// The browser build loads no libcrypto: no digest, as when the library cannot be loaded.
#include "platform/devices/savedgames/SavedGameFiles.h"

namespace steplog::savedgames {

std::string Sha256Hex(std::string_view) {
    return "";
}

}  // namespace steplog::savedgames
