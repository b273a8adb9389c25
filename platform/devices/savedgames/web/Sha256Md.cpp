// SHA-256 in the browser build through libmd, linked (the desktop loads libcrypto instead).
#include <sha2.h>

#include "platform/devices/savedgames/SavedGameFiles.h"

namespace steplog::savedgames {

std::string Sha256Hex(std::string_view bytes) {
    char hex[SHA256_DIGEST_STRING_LENGTH];
    if (!SHA256Data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), hex)) return "";
    return hex;
}

}  // namespace steplog::savedgames
