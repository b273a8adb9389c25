#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <zlib.h>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "profile/GZip.h"
#include "tests/SharedTestData.h"

using namespace steplog;
namespace fs = std::filesystem;

TEST(GZip, RoundTrip) {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + " \"notes\"\n";
    // Large enough to be compressed in pieces side by side, of a length no piece count divides.
    std::string huge;
    for (long i = 0; huge.size() < 4 * GZip::kMinPieceBytes + 7; ++i) huge += std::to_string(i * 7919) + ",";
    for (const std::string& text :
         {std::string(), std::string("x"), big, std::string("\0\xff\x1f\x8b", 4), huge}) {
        std::string bytes = GZip::CompressToBytes(text);
        ASSERT_GE(bytes.size(), 18u);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1f);
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8b);
        auto back = GZip::DecompressFromBytes(bytes);
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(*back.text, text);
        auto zlib = GZip::DecompressWithZlib(bytes);  // any gzip reader
        ASSERT_TRUE(zlib) << zlib.error;
        EXPECT_EQ(*zlib.text, text);
    }
}

TEST(GZip, DamagedStreamsAreRefused) {
    std::string good = GZip::CompressToBytes("some profile text, some profile text, some profile text");
    std::string flippedCrc = good;
    // The trailer is four checksum bytes followed by four length bytes, both low byte first, so
    // size - 6 is the third checksum byte.
    flippedCrc[flippedCrc.size() - 6] ^= 0x55;
    std::string flippedLength = good;
    // This is the third length byte: flipping its lowest bit turns the stated length from 55 into
    // 55 + 65536 = 65591, while data and checksum still match.
    flippedLength[flippedLength.size() - 2] ^= 0x01;
    const struct {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"{\"version\": 2}", "plain JSON, not gzip"},
        {good.substr(0, good.size() - 1), "last trailer byte missing"},
        {good.substr(0, good.size() / 2), "cut in the middle"},
        {good.substr(0, 10), "header only"},
        {flippedCrc, "checksum does not match"},
        {flippedLength, "length does not match"},
    };
    for (const auto& c : cases) {
        auto result = GZip::DecompressFromBytes(c.bytes);
        EXPECT_FALSE(result) << c.why;
        EXPECT_FALSE(result.error.empty()) << c.why;
    }
}

TEST(GZip, ConcatenatedMembersAndTrailingBytes) {
    std::string two = GZip::CompressToBytes("first\n") + GZip::CompressToBytes("second\n");
    EXPECT_EQ(*GZip::DecompressFromBytes(two).text, "first\nsecond\n");
    LogCapture log;
    // Bytes after a complete member that don't start another one are dropped with a warning, and
    // the text decoded so far is kept.
    EXPECT_EQ(*GZip::DecompressFromBytes(GZip::CompressToBytes("text") + "junk").text, "text");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Trailing bytes"));
}

// The fast reader and zlib alone agree on what they accept and what it decodes to, also where the
// fast reader has to hand over: a header with its own checksum (right and wrong), a guess of the
// size from the trailer that is too small, a member beyond the bound, several members.
TEST(GZip, FastReaderAgreesWithZlib) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "\"05.03.19 14:09\": {\"values\": \"" + std::to_string(i) + " 0 0 0\"},\n";
    std::string good = GZip::CompressToBytes(text);
    // The same member with a header checksum (FHCRC): flags bit 1, then the CRC-16 of the header
    // (after its extra field, when it has one).
    auto withHeaderCrc = [&](bool right) {
        size_t headerBytes = 10;
        if (good[3] & 0x04) headerBytes += 2 + (static_cast<unsigned char>(good[10]) | good[11] << 8);
        std::string header = good.substr(0, headerBytes);
        header[3] = static_cast<char>(header[3] | 0x02);
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(headerBytes));
        if (!right) crc ^= 1;
        return header + static_cast<char>(crc & 0xff) + static_cast<char>((crc >> 8) & 0xff) +
               good.substr(headerBytes);
    };
    // The length a member's header gives of itself (read to decode members side by side) is
    // only a hint: a wrong one leaves the member-by-member reading.
    auto wrongMemberLength = [&](uint32_t delta) {
        std::string bytes = good + GZip::CompressToBytes("tail");
        EXPECT_EQ(bytes.substr(12, 2), "SL");
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[16 + i])) << (8 * i);
        length -= delta;
        for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
        return bytes;
    };
    std::string smallGuess = good;  // the trailer's length field says 1 byte
    smallGuess.replace(smallGuess.size() - 4, 4, std::string("\x01\0\0\0", 4));
    const struct {
        std::string bytes;
        size_t bound;
        bool accepted;
        const char* why;
    } cases[] = {
        {good, GZip::kMaxDecompressedBytes, true, "one member"},
        {good + GZip::CompressToBytes("tail"), GZip::kMaxDecompressedBytes, true, "two members"},
        {good + "\x1f", GZip::kMaxDecompressedBytes, true, "one byte of trailing garbage"},
        {withHeaderCrc(true), GZip::kMaxDecompressedBytes, true, "header checksum right"},
        {withHeaderCrc(false), GZip::kMaxDecompressedBytes, false, "header checksum wrong"},
        {smallGuess, GZip::kMaxDecompressedBytes, false, "length field wrong"},
        {wrongMemberLength(1), GZip::kMaxDecompressedBytes, true, "member's own length one byte short"},
        {wrongMemberLength(1 << 30), GZip::kMaxDecompressedBytes, true, "member's own length far too long"},
        {good, text.size(), true, "exactly at the bound"},
        {good, text.size() - 1, false, "one byte over the bound"},
        {good + good, text.size() + 1, false, "second member over the bound"},
    };
    for (const auto& c : cases) {
        LogCapture quiet;
        auto fast = GZip::DecompressFromBytes(c.bytes, c.bound);
        auto zlib = GZip::DecompressWithZlib(c.bytes, c.bound);
        EXPECT_EQ(static_cast<bool>(fast), c.accepted) << c.why << ": " << fast.error;
        EXPECT_EQ(fast.text, zlib.text) << c.why;
        EXPECT_EQ(fast.error, zlib.error) << c.why;
    }
}

TEST(GZip, DecompressedSizeIsBounded) {
    // 3 MiB of zeros shrink to less than 64 KiB, so the refusal under a bound of 1 MiB can only
    // come from the size of the output, not of the input.
    std::string zeros(3 << 20, '\0');
    std::string bomb = GZip::CompressToBytes(zeros);
    ASSERT_LT(bomb.size(), 64u << 10);
    auto refused = GZip::DecompressFromBytes(bomb, 1 << 20);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("exceeds"), std::string::npos);
    // The bound is inclusive: 3145728 bytes pass a bound of 3145728.
    EXPECT_TRUE(GZip::DecompressFromBytes(bomb, zeros.size()));
}

TEST(GZip, FilesAreReplacedWhole) {
    // The process ID keeps test runs going on at the same time apart; the removal clears what an
    // aborted run with the same ID left.
    fs::path dir = fs::temp_directory_path() / ("steplog-gzip-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::path file = dir / "sub" / "a.json.zip";
    // Neither dir nor sub exists at this point, so Compress has to create the parent folders.
    ASSERT_TRUE(GZip::Compress(file, "one"));
    ASSERT_TRUE(GZip::Compress(file, "two"));
    EXPECT_EQ(*GZip::Decompress(file).text, "two");
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(dir / "sub")) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1u);  // no temporary file left behind
    EXPECT_FALSE(GZip::Decompress(dir / "missing.json.zip"));
    fs::remove_all(dir);
}

// Every file of the shared gzip corpus: streams listed as good decode to their expected output,
// the others are refused, and nothing crashes (run also under the sanitizers).
TEST(GZip, SharedCorpus) {
    STEPLOG_SHARED_TESTDATA(table, "EXPECTED.tsv");
    fs::path root = table.parent_path();
    std::ifstream expected(table);
    ASSERT_TRUE(expected) << table;
    std::string line;
    int accepted = 0, rejected = 0;
    while (std::getline(expected, line)) {
        if (line.rfind("gzip/", 0) != 0) continue;
        std::istringstream fields(line);
        std::string file, expect, notes;
        std::getline(fields, file, '\t');
        std::getline(fields, expect, '\t');
        // Read without a delimiter, so the notes keep any further tabs.
        std::getline(fields, notes);
        auto bytes = ReadFile(root / file);
        ASSERT_TRUE(bytes) << file;
        auto result = GZip::DecompressFromBytes(*bytes);
        EXPECT_EQ(result.text, GZip::DecompressWithZlib(*bytes).text) << file;
        if (expect == "accept") {
            ASSERT_TRUE(result) << file << ": " << result.error;
            ++accepted;
            // The notes may name the file with the expected output: from "output = a/b.txt; more"
            // the 9 characters of the label are skipped and the name is cut at the semicolon,
            // leaving "a/b.txt".
            size_t at = notes.find("output = ");
            if (at == std::string::npos) continue;
            std::string output = notes.substr(at + 9);
            output = output.substr(0, output.find_first_of(" ;(\t"));
            // A word without a slash isn't taken for a path; such a row only checks that the
            // stream is accepted.
            if (output.find('/') == std::string::npos) continue;
            auto plain = ReadFile(root / "gzip" / output);
            ASSERT_TRUE(plain) << output;
            EXPECT_EQ(*result.text, *plain) << file;
        } else if (expect == "reject") {
            EXPECT_FALSE(result) << file;
            ++rejected;
        }
    }
    // A table that is empty or no longer matches the prefix would otherwise pass unnoticed.
    EXPECT_GT(accepted, 10);
    EXPECT_GT(rejected, 0);
    // Files that are not gzip at all (plain outputs, licences) are refused cleanly too.
    for (auto& entry : fs::recursive_directory_iterator(root / "gzip")) {
        if (!entry.is_regular_file()) continue;
        auto bytes = ReadFile(entry.path());
        ASSERT_TRUE(bytes);
        auto result = GZip::DecompressFromBytes(*bytes);
        // A file starting with 0x1f may be a good or a bad stream, which the table has settled
        // above, so here it only must not crash. The size is tested first because an empty file
        // has no first byte.
        if (bytes->size() < 2 || (*bytes)[0] != '\x1f') {
            EXPECT_FALSE(result) << entry.path();
        }
    }
}
