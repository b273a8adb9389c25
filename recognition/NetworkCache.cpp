#include "recognition/NetworkCache.h"

#include <array>
#include <bit>
#include <cstring>

namespace steplog::NeuralNetwork {

namespace {

// Header: magic, the byte order's mark, the text's length and digest, the four sizes, the two
// arrays' lengths; then the weights and the biases as doubles in this machine's order.
constexpr std::array<char, 8> kMagic = {'S', 'L', 'N', 'E', 'T', 'B', 'I', '1'};
constexpr uint32_t kByteOrder = 0x01020304u;

struct Header {
    std::array<char, 8> magic;
    uint32_t byteOrder;
    uint32_t reserved;
    uint64_t textLength;
    uint64_t textDigest;
    int32_t sizes[4];
    uint64_t weights;
    uint64_t biases;
};
static_assert(sizeof(Header) == 64, "the header has no padding");

}  // namespace

std::filesystem::path CachePathFor(const std::filesystem::path& jsonFile) {
    std::filesystem::path p = jsonFile;
    p.replace_extension(".bin");
    return p;
}

uint64_t TextDigest(std::string_view text) {
    // Eight bytes at a time through a multiply-rotate mix, then the tail and the length; meant to
    // tell a changed file, not to resist one made to collide (whoever can write one can write both).
    constexpr uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
    uint64_t h = k2 ^ text.size();
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        h = std::rotl(h ^ (w * k1), 31) * k2;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, text.data() + i, text.size() - i);
    h = std::rotl(h ^ (tail * k1), 31) * k2;
    h ^= h >> 29;
    h *= k1;
    return h ^ (h >> 32);
}

std::string WriteCache(const JsonNetBackup& backup, std::string_view jsonText) {
    Header head{};
    head.magic = kMagic;
    head.byteOrder = kByteOrder;
    head.textLength = jsonText.size();
    head.textDigest = TextDigest(jsonText);
    head.sizes[0] = backup.InputSize;
    head.sizes[1] = backup.HiddenSize;
    head.sizes[2] = backup.OutputSize;
    head.sizes[3] = backup.NumHiddenLayers;
    head.weights = backup.FlatWeightsArray.size();
    head.biases = backup.FlatBiasesArray.size();
    std::string out(sizeof head + (head.weights + head.biases) * sizeof(double), '\0');
    std::memcpy(out.data(), &head, sizeof head);
    std::memcpy(out.data() + sizeof head, backup.FlatWeightsArray.data(), head.weights * sizeof(double));
    std::memcpy(out.data() + sizeof head + head.weights * sizeof(double), backup.FlatBiasesArray.data(),
                head.biases * sizeof(double));
    return out;
}

std::optional<JsonNetBackup> ReadCache(std::string_view cache, std::string_view jsonText) {
    Header head;
    if (cache.size() < sizeof head) return std::nullopt;
    std::memcpy(&head, cache.data(), sizeof head);
    if (head.magic != kMagic || head.byteOrder != kByteOrder || head.textLength != jsonText.size())
        return std::nullopt;
    // Lengths from the file are checked against its size before any is multiplied or used.
    const uint64_t room = (cache.size() - sizeof head) / sizeof(double);
    if (head.weights > room || head.biases > room - head.weights ||
        cache.size() != sizeof head + (head.weights + head.biases) * sizeof(double))
        return std::nullopt;
    if (head.textDigest != TextDigest(jsonText)) return std::nullopt;
    JsonNetBackup b;
    b.InputSize = head.sizes[0];
    b.HiddenSize = head.sizes[1];
    b.OutputSize = head.sizes[2];
    b.NumHiddenLayers = head.sizes[3];
    b.FlatWeightsArray.resize(head.weights);
    b.FlatBiasesArray.resize(head.biases);
    std::memcpy(b.FlatWeightsArray.data(), cache.data() + sizeof head, head.weights * sizeof(double));
    std::memcpy(b.FlatBiasesArray.data(), cache.data() + sizeof head + head.weights * sizeof(double),
                head.biases * sizeof(double));
    return b;
}

}  // namespace steplog::NeuralNetwork
