// Any bytes: decoded or refused, within the size bound, never a crash; a decoded stream compresses
// and decodes back to the same text. The fast reader (libdeflate) and zlib alone accept the same
// streams and decode them to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base/Log.h"
#include "profile/GZip.h"

using namespace steplog;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (SetLogLevel(LogLevel::Error), true);
    (void)quiet;
    constexpr size_t kBound = size_t{16} << 20;  // keeps each run short; the bound logic is the same
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    GZip::Result result = GZip::DecompressFromBytes(bytes, kBound);
    GZip::Result reference = GZip::DecompressWithZlib(bytes, kBound);
    if (result.text != reference.text) std::abort();
    if (result) {
        if (result.text->size() > kBound) std::abort();
        GZip::Result again = GZip::DecompressFromBytes(GZip::CompressToBytes(*result.text), kBound);
        if (!again || *again.text != *result.text) std::abort();
    } else if (result.error.empty()) {
        std::abort();
    }
    return 0;
}
