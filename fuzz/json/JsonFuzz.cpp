// Any bytes: ReadJson never crashes or hangs; what it reads survives a write and a second read
// unchanged; the catalogue's tape agrees with it on acceptance and on the tree.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalogue/JsonTape.h"
#include "platform/base/Json.h"
#include "tests/catalogue/JsonTapeTestSupport.h"

using steplog::Json;
using steplog::JsonTape;
using steplog::testing::TapeToJson;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = steplog::ReadJson(text);
    JsonTape tape;
    bool tapeOk = tape.Read(text);
    if (tapeOk != parsed.value.has_value()) std::abort();
    if (!parsed) return 0;
    if (!(TapeToJson(tape.Root()) == *parsed.value)) std::abort();
    // A text read between quotes never ends in an unescaped backslash, so writing it back between
    // quotes reads the same: the round trip is exact.
    for (auto style : {steplog::JsonStyle::Compact, steplog::JsonStyle::Indented}) {
        auto again = steplog::ReadJson(steplog::WriteJson(*parsed.value, style));
        if (!again || !(*again.value == *parsed.value)) std::abort();
    }
    return 0;
}
