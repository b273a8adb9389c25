#include "profile/GZip.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Memory.h"

namespace steplog {

namespace {

// Each member's header carries its own length in an extra field (subfield "SL", four bytes,
// little-endian), so a reader can find every member, and from its trailer the length of its text,
// before decoding any: the text is then allocated once and the members decoded side by side.
// Readers that do not know the subfield skip it, as the format asks.
constexpr size_t kHeaderBytes = 10 + 2 + 8;  // fixed header, extra length, one subfield
constexpr size_t kTrailerBytes = 8;          // CRC-32 and length of the text

void PutLittle32(char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}
uint32_t GetLittle32(const char* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    return value;
}

// One gzip member of `content` (libdeflate: in memory in one call, about twice as fast as zlib at
// the same level and a little smaller); "" when it failed.
std::string CompressMember(std::string_view content, int level) {
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(std::clamp(level, 0, 12)), libdeflate_free_compressor);
    if (!compressor) return {};
    std::string out;
    out.resize(kHeaderBytes + libdeflate_deflate_compress_bound(compressor.get(), content.size()) +
               kTrailerBytes);
    size_t written = libdeflate_deflate_compress(compressor.get(), content.data(), content.size(),
                                                 out.data() + kHeaderBytes, out.size() - kHeaderBytes);
    if (written == 0) return {};
    size_t total = kHeaderBytes + written + kTrailerBytes;
    const char header[12] = {'\x1f', '\x8b', 8, 4 /* FEXTRA */, 0, 0, 0, 0, 0, 3 /* Unix */, 8, 0};
    std::copy(std::begin(header), std::end(header), out.data());
    const char subfield[4] = {'S', 'L', 4, 0};
    std::copy(std::begin(subfield), std::end(subfield), out.data() + 12);
    PutLittle32(out.data() + 16, static_cast<uint32_t>(total));
    PutLittle32(out.data() + kHeaderBytes + written,
                static_cast<uint32_t>(libdeflate_crc32(0, content.data(), content.size())));
    PutLittle32(out.data() + kHeaderBytes + written + 4, static_cast<uint32_t>(content.size()));
    out.resize(total);
    return out;
}

// The members of a stream whose every member gives its length (as CompressMember writes them):
// where each starts in `bytes` and in the text, and the text's length. Nothing when a member does
// not, or the lengths do not add up to the stream and a text within `maxBytes`.
struct Framed {
    std::vector<size_t> memberStart, textStart;
    size_t textBytes = 0;
};
std::optional<Framed> FindMembers(std::string_view bytes, size_t maxBytes) {
    Framed framed;
    size_t at = 0;
    while (at < bytes.size()) {
        std::string_view rest = bytes.substr(at);
        if (rest.size() < kHeaderBytes + kTrailerBytes || rest[0] != '\x1f' || rest[1] != '\x8b' ||
            rest[2] != 8 || rest[3] != 4 || rest[10] != 8 || rest[11] != 0 || rest[12] != 'S' ||
            rest[13] != 'L' || rest[14] != 4 || rest[15] != 0)
            return std::nullopt;
        size_t length = GetLittle32(rest.data() + 16);
        if (length < kHeaderBytes + kTrailerBytes || length > rest.size()) return std::nullopt;
        size_t text = GetLittle32(rest.data() + length - 4);
        if (text > maxBytes - framed.textBytes) return std::nullopt;
        framed.memberStart.push_back(at);
        framed.textStart.push_back(framed.textBytes);
        framed.textBytes += text;
        at += length;
    }
    if (framed.memberStart.empty()) return std::nullopt;
    // Crafted lengths must not make it allocate much up front: beyond a ratio that text reaches,
    // the member-by-member reading takes over, whose text grows as the output arrives.
    if (framed.textBytes > bytes.size() * 16 + GZip::kBlockSize) return std::nullopt;
    framed.memberStart.push_back(at);
    framed.textStart.push_back(framed.textBytes);
    return framed;
}

// Runs work(i) for i in [0, count) on up to GZip::kMaxCompressThreads threads, this one included.
template <class Work>
void SideBySide(size_t count, const Work& work) {
#if defined(__EMSCRIPTEN__)
    // A browser's threads come from a small pool the page shares; its main thread does not wait on them.
    size_t threads = 1;
#else
    size_t threads =
        std::min<size_t>(GZip::kMaxCompressThreads, std::max(1u, std::thread::hardware_concurrency()));
#endif
    threads = std::min(threads, count);
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;) work(i);
    };
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the others share the work
        }
    }
    run();
    for (std::thread& worker : workers) worker.join();
}

}  // namespace

std::string GZip::CompressToBytes(std::string_view content, int level) {
    // A large text is cut into pieces compressed side by side, each a gzip member of its own; the
    // stream decodes as their concatenation (every reader of these files reads all members). A
    // piece restarts the compressor's history, which costs a fraction of a percent at this size.
    size_t pieces = std::clamp<size_t>(content.size() / kMinPieceBytes, 1, kMaxCompressThreads);
    size_t pieceSize = (content.size() + pieces - 1) / pieces;
    std::vector<std::string> members(pieces);
    SideBySide(pieces, [&](size_t i) {
        members[i] =
            CompressMember(content.substr(std::min(content.size(), i * pieceSize), pieceSize), level);
    });
    size_t total = 0;
    for (const std::string& member : members) {
        if (member.empty()) return {};
        total += member.size();
    }
    if (pieces == 1) return std::move(members[0]);
    std::string out;
    out.reserve(total);
    for (const std::string& member : members) out += member;
    return out;
}

namespace {

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The whole stream decoded by libdeflate, about twice as fast as zlib over a buffer in memory,
// into a text of `guess` bytes at first. None when libdeflate does not decode it completely: a
// corrupt or truncated member, more than maxBytes of output, or a header with a checksum of its
// own (which libdeflate skips unchecked); zlib then decodes it and says why it failed.
std::optional<std::string> InflateWhole(std::string_view bytes, size_t guess, size_t maxBytes) {
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) return std::nullopt;
    constexpr unsigned char kHeaderChecksum = 0x02;  // FHCRC in the header's flags
    std::string out;
    size_t used = 0, at = 0;
    while (true) {
        std::string_view member = bytes.substr(at);
        if (member.size() >= 4 && (static_cast<unsigned char>(member[3]) & kHeaderChecksum))
            return std::nullopt;
        size_t capacity = std::min(maxBytes - used, std::max(guess, GZip::kBlockSize));
        while (true) {
            out.reserve(used + capacity);
            AdviseHugePages(out.data(), out.capacity());
            out.resize(used + capacity);
            size_t read = 0, written = 0;
            libdeflate_result rc =
                libdeflate_gzip_decompress_ex(decompressor.get(), member.data(), member.size(),
                                              out.data() + used, capacity, &read, &written);
            if (rc == LIBDEFLATE_SUCCESS) {
                used += written;
                at += read;
                break;
            }
            // Too little room for a guess too small (a trailer of another member, or crafted):
            // decoded again with twice the room, up to the bound.
            if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || capacity >= maxBytes - used) return std::nullopt;
            capacity = std::min(maxBytes - used, capacity * 2);
        }
        if (at == bytes.size()) break;
        // Another member may follow; anything else after a complete member is ignored, as gzip
        // itself does with trailing garbage.
        if (bytes.size() - at < 2 || bytes[at] != '\x1f' || bytes[at + 1] != '\x8b') {
            LogWarning("Trailing bytes after a gzip stream ignored");
            break;
        }
        guess = (bytes.size() - at) * 4;
    }
    out.resize(used);
    return out;
}

// A stream whose members give their lengths, decoded into a text allocated once, the members
// side by side. Nothing when it is not one, or a member does not decode to the length its trailer
// gives (then the member-by-member path below decodes it, or says what is wrong with it).
std::optional<std::string> InflateFramed(std::string_view bytes, size_t maxBytes) {
    std::optional<Framed> framed = FindMembers(bytes, maxBytes);
    if (!framed) return std::nullopt;
    std::string out;
    out.reserve(framed->textBytes);
    AdviseHugePages(out.data(), out.capacity());
    out.resize(framed->textBytes);
    size_t members = framed->memberStart.size() - 1;
    std::atomic<bool> failed{false};
    SideBySide(members, [&](size_t i) {
        std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(
            libdeflate_alloc_decompressor());
        size_t from = framed->memberStart[i], to = framed->memberStart[i + 1];
        size_t textFrom = framed->textStart[i], textBytes = framed->textStart[i + 1] - textFrom;
        size_t read = 0;
        // Without a length to return, the member must decode to exactly textBytes.
        if (!decompressor ||
            libdeflate_gzip_decompress_ex(decompressor.get(), bytes.data() + from, to - from,
                                          out.data() + textFrom, textBytes, &read,
                                          nullptr) != LIBDEFLATE_SUCCESS ||
            read != to - from)
            failed = true;
    });
    if (failed) return std::nullopt;
    return out;
}

}  // namespace

// With `fast`, libdeflate first; zlib decodes what it does not, and everything without `fast`.
static GZip::Result Inflate(std::string_view bytes, size_t maxBytes, bool fast) {
    GZip::Result result;
    if (bytes.empty()) {
        result.error = "empty input";
        return result;
    }
    // The trailer's length field gives a good first guess of the size for a single-member stream.
    size_t guess = bytes.size() >= 18
                       ? (static_cast<unsigned char>(bytes[bytes.size() - 4]) |
                          static_cast<unsigned char>(bytes[bytes.size() - 3]) << 8 |
                          static_cast<unsigned char>(bytes[bytes.size() - 2]) << 16 |
                          static_cast<size_t>(static_cast<unsigned char>(bytes[bytes.size() - 1])) << 24)
                       : 0;
    // A crafted trailer must not make it allocate much up front: the guess is trusted up to a
    // ratio that text reaches; beyond it the text grows by doubling as the output arrives.
    guess = std::min(guess + 1, bytes.size() * 16 + GZip::kBlockSize);
    if (auto framed = fast ? InflateFramed(bytes, maxBytes) : std::nullopt) {
        result.text = std::move(*framed);
        return result;
    }
    if (auto whole = fast ? InflateWhole(bytes, guess, maxBytes) : std::nullopt) {
        result.text = std::move(*whole);
        return result;
    }
    z_stream stream{};
    // windowBits 15 + 16: gzip only (15 + 32 would also take bare zlib streams).
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {
        result.error = "zlib cannot start";
        return result;
    }
    // Inflated straight into the text, which grows in steps of at least GZip::kBlockSize.
    std::string out;
    out.resize(std::min(maxBytes, std::max(guess, GZip::kBlockSize)));
    size_t used = 0;
    const auto* next = reinterpret_cast<const Bytef*>(bytes.data());
    size_t left = bytes.size();
    bool done = false;
    while (!done) {
        // avail_in is 32 bits wide; feed large inputs in slices.
        if (stream.avail_in == 0 && left > 0) {
            size_t slice = std::min<size_t>(left, 1u << 30);
            stream.next_in = const_cast<Bytef*>(next);
            stream.avail_in = static_cast<uInt>(slice);
            next += slice;
            left -= slice;
        }
        if (used == out.size()) {
            if (out.size() >= maxBytes) {
                // Full up to the bound: one more byte of output would exceed it.
                unsigned char probe;
                stream.next_out = &probe;
                stream.avail_out = 1;
                int rc = inflate(&stream, Z_NO_FLUSH);
                if (stream.avail_out == 0) {
                    result.error = fmt::format("decompressed size exceeds {0} bytes", maxBytes);
                    break;
                }
                if (rc == Z_STREAM_END && stream.avail_in == 0 && left == 0) {
                    done = true;
                    break;
                }
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                    result.error = stream.msg ? fmt::format("corrupt gzip stream: {0}", stream.msg)
                                              : "corrupt gzip stream";
                    break;
                }
                if (rc == Z_BUF_ERROR && stream.avail_in == 0 && left == 0) {
                    result.error = "truncated gzip stream";
                    break;
                }
                if (rc != Z_STREAM_END) continue;
            } else {
                out.resize(std::min(maxBytes, std::max(out.size() * 2, out.size() + GZip::kBlockSize)));
            }
        }
        size_t room = std::min<size_t>(out.size() - used, 1u << 30);
        int rc = Z_OK;
        if (used < out.size()) {
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            stream.avail_out = static_cast<uInt>(room);
            rc = inflate(&stream, Z_NO_FLUSH);
            used += room - stream.avail_out;
        } else {
            rc = Z_STREAM_END;  // the probe above ended a member exactly at the bound
        }
        if (rc == Z_STREAM_END) {
            // Another member may follow; anything else after a complete member is ignored, as
            // gzip itself does with trailing garbage.
            if (stream.avail_in == 0 && left == 0) {
                done = true;
            } else if (stream.avail_in >= 2
                           ? (stream.next_in[0] == 0x1f && stream.next_in[1] == 0x8b)
                           : (stream.avail_in == 0 && left >= 2 && next[0] == 0x1f && next[1] == 0x8b)) {
                inflateReset(&stream);
            } else {
                LogWarning("Trailing bytes after a gzip stream ignored");
                done = true;
            }
        } else if (rc == Z_BUF_ERROR) {
            if (stream.avail_in == 0 && left == 0) {
                result.error = "truncated gzip stream";
                break;
            }
        } else if (rc != Z_OK) {
            result.error =
                stream.msg ? fmt::format("corrupt gzip stream: {0}", stream.msg) : "corrupt gzip stream";
            break;
        }
    }
    inflateEnd(&stream);
    if (done) {
        out.resize(used);
        result.text = std::move(out);
    }
    return result;
}

GZip::Result GZip::DecompressFromBytes(std::string_view bytes, size_t maxBytes) {
    return Inflate(bytes, maxBytes, true);
}

GZip::Result GZip::DecompressWithZlib(std::string_view bytes, size_t maxBytes) {
    return Inflate(bytes, maxBytes, false);
}

bool GZip::Compress(const std::filesystem::path& filePath, std::string_view content) {
    std::string bytes = CompressToBytes(content);
    if (bytes.empty()) {
        LogError("Cannot compress {0} bytes for {1}", content.size(), filePath.string());
        return false;
    }
    return WriteFileAtomic(filePath, bytes);
}

GZip::Result GZip::Decompress(const std::filesystem::path& filePath, size_t maxBytes) {
    Result result;
    // A compressed file larger than the decompressed bound cannot be a valid profile.
    auto bytes = ReadFile(filePath, maxBytes);
    if (!bytes) {
        result.error = fmt::format("cannot read {0}", filePath.string());
        return result;
    }
    result = DecompressFromBytes(*bytes, maxBytes);
    if (!result) result.error = fmt::format("{0}: {1}", filePath.string(), result.error);
    return result;
}

}  // namespace steplog
