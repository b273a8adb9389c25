/*
 * Keeps a network's sizes, weights and biases as raw doubles behind a fixed header that ties them
 * to one JSON text by length and digest. WriteCache builds the bytes, ReadCache checks and unpacks
 * them in memory, and LoadCache does the same from two files. Both readers compare the cheap
 * header fields first, then the array lengths against the real size, then the digest, and copy the
 * arrays only after that. A failed check gives nullopt, not a partly filled network.
 */
#include "recognition/NetworkCache.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

namespace steplog::NeuralNetwork {

namespace {

// Header: magic, the byte order's mark, the text's length and digest, the four sizes, the two
// arrays' lengths; then the weights and the biases as doubles in this machine's order.
constexpr std::array<char, 8> kMagic = {'S', 'L', 'N', 'E', 'T', 'B', 'I', '1'};
// Stored in native order, so a machine of the opposite order reads it back as 0x04030201 and the
// comparison fails before a double is used.
constexpr uint32_t kByteOrder = 0x01020304u;

// Copied to and from the file as raw bytes, so the order and width of the fields are the format.
// The reserved field fills the four bytes after byteOrder and puts textLength at offset 16.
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

namespace {

// Eight bytes at a time through a multiply-rotate mix, then the tail and the length; meant to tell
// a changed file, not to resist one made to collide (whoever can write one can write both). Fed in
// pieces whose lengths are multiples of 8, the last excepted.
class Digester {
public:
    // The length is part of the seed because the tail is padded with zeros: without it, a one-byte
    // text and the same byte followed by a zero byte would digest alike.
    explicit Digester(uint64_t length) : h_(k2 ^ length) {}
    void Add(const char* data, size_t n) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, data + i, 8);
            h_ = std::rotl(h_ ^ (w * k1), 31) * k2;
        }
        // Takes the last n % 8 bytes: a 20-byte text gives two mixed words and a tail of 4. The
        // next Add overwrites the tail and only Finish mixes it in, so a piece of uneven length
        // followed by another would lose bytes.
        tail_ = 0;
        std::memcpy(&tail_, data + i, n - i);
    }
    uint64_t Finish() {
        uint64_t h = std::rotl(h_ ^ (tail_ * k1), 31) * k2;
        h ^= h >> 29;
        h *= k1;
        return h ^ (h >> 32);
    }

private:
    static constexpr uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
    uint64_t h_;
    uint64_t tail_ = 0;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

uint64_t TextDigest(std::string_view text) {
    Digester d(text.size());
    d.Add(text.data(), text.size());
    return d.Finish();
}

std::string WriteCache(const JsonNetBackup& backup, std::string_view jsonText) {
    // Zeroed first so that reserved has a fixed value and equal input gives equal bytes.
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
    // Two weights and one bias make 64 + 3 * 8 = 88 bytes.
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
    // Subtracting keeps the sum from wrapping: with room for 3, lengths of 2^64 - 1 and 2 would
    // add up to 1, but the first already exceeds the room. The exact size test then rejects stray
    // bytes that the division rounded away, such as 90 bytes instead of 88.
    if (head.weights > room || head.biases > room - head.weights ||
        cache.size() != sizeof head + (head.weights + head.biases) * sizeof(double))
        return std::nullopt;
    if (head.textDigest != TextDigest(jsonText)) return std::nullopt;
    JsonNetBackup b;
    // The sizes are passed on as stored; whether the arrays are long enough for them is for
    // CanCreate to tell.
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

std::optional<JsonNetBackup> LoadCache(const std::filesystem::path& jsonFile) {
    const std::filesystem::path cacheFile = CachePathFor(jsonFile);
    std::error_code ec;
    // A network file that itself ends in .bin would be its own cache path.
    if (cacheFile == jsonFile || !std::filesystem::is_regular_file(cacheFile, ec)) return std::nullopt;
    File cache(std::fopen(cacheFile.c_str(), "rb"));
    Header head;
    if (!cache || std::fread(&head, sizeof head, 1, cache.get()) != 1) return std::nullopt;
    const auto cacheSize = std::filesystem::file_size(cacheFile, ec);
    const auto textSize = std::filesystem::file_size(jsonFile, ec);
    if (ec || head.magic != kMagic || head.byteOrder != kByteOrder || head.textLength != textSize ||
        cacheSize < sizeof head)
        return std::nullopt;
    const uint64_t room = (cacheSize - sizeof head) / sizeof(double);
    if (head.weights > room || head.biases > room - head.weights ||
        cacheSize != sizeof head + (head.weights + head.biases) * sizeof(double))
        return std::nullopt;
    // The JSON file read through a small buffer for its digest, never held whole.
    File text(std::fopen(jsonFile.c_str(), "rb"));
    if (!text) return std::nullopt;
    Digester digest(textSize);
    // The buffer's size is a multiple of 8, as Digester needs of every piece but the last.
    std::array<char, 1 << 16> buffer;
    uint64_t seen = 0;
    for (;;) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), text.get());
        seen += n;
        if (n == 0) break;
        digest.Add(buffer.data(), n);
        if (n < buffer.size()) break;
    }
    // The size was taken before the reading, so the count catches a file that grew or shrank in
    // between.
    if (std::ferror(text.get()) || seen != textSize || digest.Finish() != head.textDigest)
        return std::nullopt;
    JsonNetBackup b;
    b.InputSize = head.sizes[0];
    b.HiddenSize = head.sizes[1];
    b.OutputSize = head.sizes[2];
    b.NumHiddenLayers = head.sizes[3];
    b.FlatWeightsArray.resize(head.weights);
    b.FlatBiasesArray.resize(head.biases);
    // The stream still stands just behind the header, so the weights must be read before the
    // biases.
    if (std::fread(b.FlatWeightsArray.data(), sizeof(double), head.weights, cache.get()) != head.weights ||
        std::fread(b.FlatBiasesArray.data(), sizeof(double), head.biases, cache.get()) != head.biases)
        return std::nullopt;
    return b;
}

}  // namespace steplog::NeuralNetwork
