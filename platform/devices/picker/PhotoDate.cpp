/*
 * Dates a photo and turns it upright from the metadata at the head of its file. JPEG segments and
 * PNG chunks are walked to reach an embedded TIFF structure, and TiffReader looks up single
 * entries in it. The two file-level functions read at most kHeaderBytes and pass them to the
 * byte-level parsers, which answer none for damaged data. ReadPhotoDate then falls back on file
 * times, while LoadUprightPhoto leaves the picture as decoded.
 */
#include "platform/devices/picker/PhotoDate.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/pictures/PictureFiles.h"

namespace steplog {

namespace {

// The EXIF block sits in the first segments of a JPEG; a megabyte covers every camera's layout.
constexpr size_t kHeaderBytes = 1 << 20;

// Init must succeed before the other methods are used, since it sets the byte order and guarantees
// the 8 header bytes FirstIfd relies on. U16 and U32 check no bounds themselves; callers ask Has
// first.
class TiffReader {
public:
    explicit TiffReader(std::string_view tiff) : t_(tiff) {}

    bool Init() {
        if (t_.size() < 8) return false;
        if (t_.substr(0, 2) == "II")
            little_ = true;
        else if (t_.substr(0, 2) == "MM")
            little_ = false;
        else
            return false;
        // The byte order has to be known by now: the bytes 2A 00 are 42 only when read as
        // little-endian.
        return U16(2) == 42;
    }
    uint32_t FirstIfd() const { return U32(4); }

    // The value offset field of the first entry with `tag` in the IFD at `ifd`; none when absent.
    // `type` and `count` receive the entry's type and count.
    std::optional<uint32_t> FindEntry(uint32_t ifd, uint16_t tag, uint16_t& type, uint32_t& count) const {
        if (!Has(ifd, 2)) return std::nullopt;
        const uint16_t n = U16(ifd);
        for (uint32_t i = 0; i < n; ++i) {
            // Entries are 12 bytes each after a 2-byte count, so with the IFD at 8, entry 1 starts
            // at 8 + 2 + 12 = 22 and its value field at 30. The sum is 64-bit because an offset
            // from the file may lie close to the 32-bit limit and would wrap.
            const uint64_t at = ifd + 2ull + 12ull * i;
            if (!Has(at, 12)) return std::nullopt;
            if (U16(at) != tag) continue;
            type = U16(at + 2);
            count = U32(at + 4);
            return static_cast<uint32_t>(at + 8);
        }
        return std::nullopt;
    }

    // `fieldAt` is the position FindEntry returned. A date of 19 characters plus its zero has
    // count 20, so it is read through the offset. The view returned includes the terminating zero
    // and points into the caller's bytes.
    std::optional<std::string_view> Ascii(uint32_t fieldAt, uint16_t type, uint32_t count) const {
        if (type != 2 || count == 0) return std::nullopt;
        // Up to four bytes stand in the field itself; longer texts at the offset it holds.
        uint64_t at = count <= 4 ? fieldAt : U32(fieldAt);
        if (!Has(at, count)) return std::nullopt;
        return t_.substr(static_cast<size_t>(at), count);
    }

    // The cast to uint8_t keeps a byte such as 0xE1 at 225 where char is signed. The bytes 01 02
    // give 0x0201 in little-endian order and 0x0102 in big-endian.
    uint16_t U16(uint64_t at) const {
        auto b = [&](uint64_t i) { return static_cast<uint8_t>(t_[static_cast<size_t>(at + i)]); };
        return little_ ? static_cast<uint16_t>(b(0) | b(1) << 8) : static_cast<uint16_t>(b(0) << 8 | b(1));
    }
    uint32_t U32(uint64_t at) const {
        auto b = [&](uint64_t i) {
            return static_cast<uint32_t>(static_cast<uint8_t>(t_[static_cast<size_t>(at + i)]));
        };
        return little_ ? (b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24)
                       : (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
    }
    // Subtracting avoids the overflow that at + n could have. With 100 bytes, at 96 and n 4 pass,
    // n 5 does not; the first test keeps the subtraction from going below zero.
    bool Has(uint64_t at, uint64_t n) const { return at <= t_.size() && n <= t_.size() - at; }

private:
    std::string_view t_;
    bool little_ = true;
};

std::optional<DateTime> ParseExifDate(std::string_view text) {
    // "YYYY:MM:DD HH:MM:SS" followed by its terminating zero; blank dates are spaces or zeros.
    if (text.size() < 19) return std::nullopt;
    // Gives -1 for any non-digit, which the range checks below reject, so a date of blanks ends as
    // none.
    auto num = [&](size_t at, size_t len) -> int {
        int v = 0;
        for (size_t i = at; i < at + len; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    if (text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    DateTime d{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2)};
    if (d.year < 1900 || d.month < 1 || d.day < 1 || d.hour < 0 || d.minute < 0 || d.second < 0 ||
        d.second > 59 || !d.IsValid())
        return std::nullopt;
    return d;
}

// Takes two lookups: an entry in the first IFD holds the offset of a second IFD, and the date is
// an entry there. FindEntry checks that second offset, so a wild one gives none.
std::optional<DateTime> DateFromTiff(std::string_view tiff) {
    TiffReader r(tiff);
    if (!r.Init()) return std::nullopt;
    uint16_t type = 0;
    uint32_t count = 0;
    auto exifPointer = r.FindEntry(r.FirstIfd(), 0x8769, type, count);
    if (!exifPointer || (type != 4 && type != 13) || !r.Has(*exifPointer, 4)) return std::nullopt;
    const uint32_t exifIfd = r.U32(*exifPointer);
    auto field = r.FindEntry(exifIfd, 0x9003, type, count);  // DateTimeOriginal
    if (!field) return std::nullopt;
    auto text = r.Ascii(*field, type, count);
    return text ? ParseExifDate(*text) : std::nullopt;
}

// Each EXIF block of a JPEG's segments before its image data (the TIFF structure inside it),
// until `take` gives a value.
template <class T, class Take>
std::optional<T> FromJpegExif(std::string_view b, Take take) {
    size_t at = 2;  // after the start-of-image marker
    while (at + 4 <= b.size()) {
        if (static_cast<uint8_t>(b[at]) != 0xFF) return std::nullopt;
        const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers carry no length field, so only their two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data: no EXIF before it
        // The length counts its own two bytes but not the marker. With `at` 2 and length 16, the
        // payload is 14 bytes from 6, and the next marker is at 2 + 2 + 16 = 20.
        const size_t length = static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]);
        if (length < 2 || length > b.size() - at - 2) return std::nullopt;
        std::string_view segment = b.substr(at + 4, length - 2);
        if (marker == 0xE1 && segment.size() >= 6 &&
            segment.substr(0, 6) == std::string_view("Exif\0\0", 6)) {
            // A block without the wanted value does not end the search; a later EXIF segment may
            // still have it.
            if (std::optional<T> v = take(segment.substr(6))) return v;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<DateTime> DateFromJpeg(std::string_view b) {
    return FromJpegExif<DateTime>(b, DateFromTiff);
}

// IFD0's Orientation (a SHORT, 1 to 8).
std::optional<int> OrientationFromTiff(std::string_view tiff) {
    TiffReader r(tiff);
    if (!r.Init()) return std::nullopt;
    uint16_t type = 0;
    uint32_t count = 0;
    auto field = r.FindEntry(r.FirstIfd(), 0x0112, type, count);
    if (!field || type != 3 || count < 1 || !r.Has(*field, 2)) return std::nullopt;
    const int value = r.U16(*field);
    if (value < 1 || value > 8) return std::nullopt;
    return value;
}

// Starts after the 8-byte signature. Each chunk has 12 bytes around its data: length, type and
// checksum. A 13-byte chunk at 8 therefore puts the next one at 8 + 12 + 13 = 33. The checksum is
// not verified.
std::optional<DateTime> DateFromPng(std::string_view b) {
    size_t at = 8;
    while (at + 12 <= b.size()) {
        const uint32_t length = static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
                                static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
                                static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
        std::string_view type = b.substr(at + 4, 4);
        // The loop condition keeps this subtraction from wrapping. A chunk that runs past the
        // bytes read ends the search.
        if (length > b.size() - at - 12) return std::nullopt;
        // A PNG chunk holds the TIFF structure directly, without the "Exif" prefix of a JPEG
        // segment. The first such chunk decides, even when it has no date.
        if (type == "eXIf") return DateFromTiff(b.substr(at + 8, length));
        if (type == "IDAT" || type == "IEND") return std::nullopt;
        at += 12 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<DateTime> ReadExifDateTimeOriginal(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xD8)
        return DateFromJpeg(bytes);
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return DateFromPng(bytes);
    return std::nullopt;
}

// Anything but a JPEG, PNG included, reads as 1, and so does a JPEG with no usable entry.
int ReadExifOrientation(std::string_view bytes) {
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != 0xFF || static_cast<uint8_t>(bytes[1]) != 0xD8)
        return 1;
    return FromJpegExif<int>(bytes, OrientationFromTiff).value_or(1);
}

Picture UprightByOrientation(const Picture& picture, int orientation) {
    if (orientation < 2 || orientation > 8) return picture;
    const int w = picture.width(), h = picture.height();
    const bool quarter = orientation >= 5;
    // Orientations 5 to 8 swap the axes, so a 4 by 3 picture comes out 3 by 4.
    const int dw = quarter ? h : w, dh = quarter ? w : h;
    Picture out(dw, dh);
    const auto& src = picture.Pixels32();
    auto& dst = out.Pixels32();
    // In rows from the top: the shown pixel (x, y) is the stored pixel (sx, sy).
    for (int y = 0; y < dh; ++y) {
        // Pixels32 holds the bottom row first, hence the flipped row index here and in the read
        // below. For orientation 6 on a 4 by 3 picture, shown (0, 0) takes stored (0, 2), which is
        // src index (3 - 1 - 2) * 4 + 0 = 0.
        Rgba8* row = &dst[static_cast<size_t>(dh - 1 - y) * static_cast<size_t>(dw)];
        for (int x = 0; x < dw; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x, sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y, sy = x;
                    break;
                case 6:
                    sx = y, sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y, sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y, sy = x;
                    break;
                default:
                    break;
            }
            row[x] = src[static_cast<size_t>(h - 1 - sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)];
        }
    }
    return out;
}

std::optional<Picture> LoadUprightPhoto(const std::filesystem::path& path, int minLongSide) {
    std::optional<Picture> photo = LoadPicture(path, minLongSide);
    if (!photo) return photo;
    std::ifstream in(path, std::ios::binary);
    std::string head(kHeaderBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cut to what was really read. If the file cannot be reopened, `head` is empty, the
    // orientation is 1 and the picture stays as decoded.
    head.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    const int orientation = ReadExifOrientation(head);
    if (orientation != 1) *photo = UprightByOrientation(*photo, orientation);
    return photo;
}

std::optional<DateTime> FileCreationTime(const std::filesystem::path& path) {
#ifndef STATX_BTIME
    // No birth times where statx is missing (a browser's file system).
    (void)path;
    return std::nullopt;
#else
    struct statx sx;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) != 0) return std::nullopt;
    // statx can succeed without a birth time, so the returned mask tells whether the field was
    // filled. Zero seconds also counts as unknown.
    if (!(sx.stx_mask & STATX_BTIME) || sx.stx_btime.tv_sec == 0) return std::nullopt;
    return DateTime::FromUnixLocal(sx.stx_btime.tv_sec);
#endif
}

std::optional<PhotoDate> ReadPhotoDate(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head(kHeaderBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer sets the stream's fail state, yet gcount still gives the
    // bytes that arrived.
    head.resize(static_cast<size_t>(in.gcount()));
    if (auto d = ReadExifDateTimeOriginal(head)) return PhotoDate{*d, PhotoDateSource::Exif};
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    const DateTime modified = DateTime::FromUnixLocal(st.st_mtim.tv_sec);
    // A copy that kept the photo's modification time (cp -p, rsync, most phone transfers) was
    // born at the copy: the earlier of the two is the closer to the shot.
    if (auto created = FileCreationTime(path); created && *created < modified)
        return PhotoDate{*created, PhotoDateSource::Created};
    // Reached when there is no creation time or it is not earlier. A photo modified on Monday and
    // copied on Friday gives Monday; one created on Monday and edited on Friday gives Monday too,
    // but as Created.
    return PhotoDate{modified, PhotoDateSource::Modified};
}

}  // namespace steplog
