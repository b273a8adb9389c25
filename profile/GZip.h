#pragma once
// Gzip streams of the profile files and backups (zlib; read with libdeflate where it can). A stream
// may hold several members, which decode as their concatenation. Decoding is bounded (kMaxDecompressedBytes
// by default) so that a crafted file cannot exhaust memory; a truncated or corrupt stream is refused, never
// partly used.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace steplog {

class GZip {
public:
    static constexpr size_t kMaxDecompressedBytes = size_t{256} << 20;  // 256 MiB
    static constexpr size_t kBlockSize = 32768;                         // copy buffer

    // Fastest level: profile documents are repetitive, so it compresses them well anyway and keeps
    // a full save of a large profile short.
    static constexpr int kDefaultLevel = 1;
    // A text of at least twice kMinPieceBytes is compressed in up to kMaxCompressThreads pieces
    // side by side, each a member of the stream, and read back side by side. A profile of 20,000
    // results is a text of about 3 MB: in four pieces it compresses in about a third of the time
    // of one, inflates in about a third, and comes out 0.2% larger.
    static constexpr size_t kMinPieceBytes = size_t{512} << 10;
    static constexpr unsigned kMaxCompressThreads = 4;

    struct Result {
        std::optional<std::string> text;
        std::string error;  // why decoding failed; empty on success
        explicit operator bool() const { return text.has_value(); }
    };

    // --- In memory. "" when compressing failed.
    static std::string CompressToBytes(std::string_view content, int level = kDefaultLevel);
    static Result DecompressFromBytes(std::string_view bytes, size_t maxBytes = kMaxDecompressedBytes);
    // The same with zlib alone: the reference the fast reader is checked against (tests, fuzzing).
    static Result DecompressWithZlib(std::string_view bytes, size_t maxBytes = kMaxDecompressedBytes);

    // --- Files. Compress replaces the file atomically (temporary file, flush, rename), so a
    // failed write leaves the previous content in place; false (logged) when it failed.
    static bool Compress(const std::filesystem::path& filePath, std::string_view content);
    static Result Decompress(const std::filesystem::path& filePath, size_t maxBytes = kMaxDecompressedBytes);
};

}  // namespace steplog
