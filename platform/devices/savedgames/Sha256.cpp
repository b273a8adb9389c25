// SHA-256 through libcrypto, loaded on first use (NetworkLibraries.h).
#include "platform/devices/savedgames/NetworkLibraries.h"
#include "platform/devices/savedgames/SavedGameFiles.h"

namespace steplog::savedgames {

// Gives 64 lowercase hex characters for the 32-byte digest, high half of a byte first: 0xAF gives
// "af". The empty string means no digest could be made, so callers must not take it for a
// checksum.
std::string Sha256Hex(std::string_view bytes) {
    const CryptoLibrary* crypto = Crypto();
    if (!crypto) return "";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!crypto->Digest(bytes.data(), bytes.size(), digest, &length, crypto->sha256(), nullptr)) return "";
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

}  // namespace steplog::savedgames
