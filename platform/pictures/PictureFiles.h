#pragma once
// JPEG and PNG files to pictures and back (libjpeg-turbo and libpng). Files store their top row
// first; pictures keep y = 0 at the bottom, so rows are flipped on the way in and out. Unreadable,
// truncated or oversized files are refused with a logged error, never read past their end.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pictures/Picture.h"

namespace steplog {

// Pictures larger than this many pixels are refused (a guard against decompression bombs).
inline constexpr int64_t MAX_PICTURE_PIXELS = 64LL * 1024 * 1024;

// Decodes JPEG or PNG bytes (the format is told by the signature).
std::optional<Picture> DecodePicture(std::string_view bytes);
std::optional<Picture> LoadPicture(const std::filesystem::path& path);
// The same, with a JPEG decoded at a reduced scale (1/2, 1/4 or 1/8, by the decoder's own
// scaling) as long as its longer side stays at least minLongSide pixels; 0 decodes at full size.
// For readers that shrink the photo anyway, such as recognition.
std::optional<Picture> DecodePicture(std::string_view bytes, int minLongSide);
std::optional<Picture> LoadPicture(const std::filesystem::path& path, int minLongSide);

// A picture decoded at a reduced scale, and how it stands to its file.
struct ReducedPicture {
    Picture picture;
    int fileWidth = 0, fileHeight = 0;  // the file's own size
    // 1, 2, 4 or 8: the picture is the file shrunk that many times (its size rounded up), so
    // picture pixel (x, y) covers file pixels [x * reduction, (x + 1) * reduction) and the rows
    // likewise (the last ones clipped to the file).
    int reduction = 1;
};
// For a reader that looks at a large photo as a whole but needs only so many pixels of it (the
// column finder): a JPEG decoded at the largest reduction (1/2, 1/4, 1/8, by the decoder's own
// scaling, which averages the pixels it drops) that keeps the longer side at least minLongSide
// pixels; 0, a small picture and a PNG are decoded at full size. Several times faster than a full
// decode of a 12-megapixel photo.
std::optional<ReducedPicture> DecodePictureReduced(std::string_view bytes, int minLongSide);
std::optional<ReducedPicture> LoadPictureReduced(const std::filesystem::path& path, int minLongSide);

// Given the decoded picture's size, the region its reader needs.
using RegionNeeded = std::function<PictureRegion(int width, int height)>;
// For a reader that looks at only a part of a large photo (recognition's strip): a JPEG's decoder
// decodes that region and a margin around it, into a picture of that part alone. It still reads
// the rows around it (so a file cut short is still refused) but skips their pixels, and leaves
// out the columns beside it (widened to the decoder's blocks). Inside the region, the pixels are
// exactly those of the whole picture decoded. An empty region, and a PNG, give the whole picture.
std::optional<PicturePart> DecodePicturePart(std::string_view bytes, int minLongSide,
                                             const RegionNeeded& region);
std::optional<PicturePart> LoadPicturePart(const std::filesystem::path& path, int minLongSide,
                                           const RegionNeeded& region);

// For a reader that makes something smaller of a large photo as it is decoded (recognition's
// strip): the rows of the region it needs are handed over one at a time, from the top row down,
// and the picture is never held whole. The decoder asks the sink for the region once the size is
// known (after any reduced scale), says which part it decodes (the region with a margin, widened
// to its blocks, as DecodePicturePart gives it), then gives each row of that part.
class PictureRowSink {
public:
    virtual ~PictureRowSink() = default;
    virtual PictureRegion Region(int width, int height) = 0;
    // fullWidth x fullHeight: the whole picture; decoded: the part whose rows follow.
    virtual void Start(int fullWidth, int fullHeight, const PictureRegion& decoded) = 0;
    // Where row y of the picture (y = 0 the bottom) is decoded into: decoded.x1 - decoded.x0
    // pixels from column decoded.x0. Then Row(y) once it holds the row. Rows come from
    // decoded.y1 - 1 down to decoded.y0.
    virtual Rgba8* RowMemory(int y) = 0;
    virtual void Row(int y) = 0;
};
// False (logged) when the bytes are not a readable picture; the rows given before that (a file cut
// short is found at its end) are then to be dropped.
bool DecodePictureRows(std::string_view bytes, int minLongSide, PictureRowSink& sink);
bool LoadPictureRows(const std::filesystem::path& path, int minLongSide, PictureRowSink& sink);

std::optional<std::string> EncodePng(const Picture& picture);
// quality 1..100
std::optional<std::string> EncodeJpeg(const Picture& picture, int quality);
bool SavePng(const Picture& picture, const std::filesystem::path& path);
bool SaveJpeg(const Picture& picture, const std::filesystem::path& path, int quality);

}  // namespace steplog
