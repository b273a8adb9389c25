#include "platform/pictures/PictureFiles.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace steplog {

namespace {

// --- JPEG

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// A file that ends early decodes as grey padding with only a warning; treat it as unreadable.
void JpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) JpegExit(info);
}

// Pixels decoded around a region beyond what its reader needs: the decoder's smoothing of
// subsampled colour at the edge of a cropped or skipped part then never reaches the region.
constexpr int kRegionMargin = 16;

// Where the decoder puts the rows of the part it decodes.
class RowTarget {
public:
    virtual ~RowTarget() = default;
    virtual PictureRegion Region(int width, int height) = 0;  // empty: the whole picture
    // False when the part cannot be held (its memory is then not asked for).
    virtual bool Start(int fullWidth, int fullHeight, const PictureRegion& decoded) = 0;
    // The memory row y is decoded into (the part's width of RGBA pixels), and the call after it.
    virtual uint8_t* RowMemory(int y) = 0;
    virtual void RowDone(int y) = 0;
    // The file's own size and the reduction the decoder takes (1, 2, 4 or 8), before Region.
    virtual void Reduced(int /*fileWidth*/, int /*fileHeight*/, int /*reduction*/) {}
};

// The whole picture, or with a region the part of it that the region and its margin cover, row by
// row into `target`.
bool DecodeJpeg(std::string_view bytes, int minLongSide, RowTarget& target) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegExit;
    err.mgr.emit_message = JpegMessage;
    err.message[0] = 0;
    // Everything the jump can skip over lives outside this frame's automatic objects with
    // destructors, except `lastRow`, which is declared before setjmp and only filled afterwards.
    std::vector<uint8_t> lastRow;
    if (setjmp(err.jump)) {
        LogError("Picture: cannot decode JPEG ({0})", err.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Decoded straight into the picture's RGBA layout, each file row into its picture row.
    info.out_color_space = JCS_EXT_RGBA;
    if (minLongSide > 0) {
        // The largest reduction (1/2, 1/4, 1/8) that keeps the long side at least minLongSide;
        // the decoder's own scaling averages the dropped pixels.
        const unsigned longSide = std::max(info.image_width, info.image_height);
        unsigned denom = 1;
        while (denom < 8 && longSide / (denom * 2) >= static_cast<unsigned>(minLongSide)) denom *= 2;
        info.scale_num = 1;
        info.scale_denom = denom;
    }
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > MAX_PICTURE_PIXELS || info.output_components != 4) {
        LogError("Picture: JPEG of {0}x{1} pixels refused", w, h);
        jpeg_destroy_decompress(&info);
        return false;
    }
    target.Reduced(static_cast<int>(info.image_width), static_cast<int>(info.image_height),
                   static_cast<int>(info.scale_denom / std::max(1u, info.scale_num)));
    PictureRegion decoded{0, 0, w, h};
    const PictureRegion r = target.Region(w, h);
    const bool empty = r.x0 >= r.x1 || r.y0 >= r.y1;  // nothing asked for: all of it
    const int x0 = std::clamp(r.x0 - kRegionMargin, 0, w), x1 = std::clamp(r.x1 + kRegionMargin, 0, w);
    const int y0 = std::clamp(r.y0 - kRegionMargin, 0, h), y1 = std::clamp(r.y1 + kRegionMargin, 0, h);
    if (!empty && x0 < x1 && y0 < y1) {
        // The decoder widens the columns to its blocks.
        auto column = static_cast<JDIMENSION>(x0), width = static_cast<JDIMENSION>(x1 - x0);
        if (x0 > 0 || x1 < w) jpeg_crop_scanline(&info, &column, &width);
        decoded = {static_cast<int>(column), y0, static_cast<int>(column + width), y1};
    }
    if (!target.Start(w, h, decoded)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The file's rows from the top: the part's top row (y1 - 1 in the picture) first.
    const auto firstRow = static_cast<JDIMENSION>(h - decoded.y1),
               endRow = static_cast<JDIMENSION>(h - decoded.y0);
    if (firstRow > 0) jpeg_skip_scanlines(&info, firstRow);
    while (info.output_scanline < endRow) {
        const int y = h - 1 - static_cast<int>(info.output_scanline);
        JSAMPROW row = target.RowMemory(y);
        jpeg_read_scanlines(&info, &row, 1);
        target.RowDone(y);
    }
    // A file cut short is refused as a whole decode refuses it. A complete file ends with its
    // end-of-image marker, which entropy-coded data cannot hold (a 0xFF byte there is always
    // followed by 0x00), so the rows after the part need not be read to tell. Otherwise they are
    // read: the decoder skips rows by decoding and dropping them, except a skip to the very end,
    // which reads nothing, so the last row is decoded, into a row of its own.
    const auto* last = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size();
    const bool ends = bytes.size() >= 4 && last[-2] == 0xFF && last[-1] == 0xD9;
    if (info.output_scanline < info.output_height && ends) {
        jpeg_abort_decompress(&info);
        jpeg_destroy_decompress(&info);
        return true;
    }
    if (info.output_scanline < info.output_height) {
        if (info.output_height - info.output_scanline > 1)
            jpeg_skip_scanlines(&info, info.output_height - 1 - info.output_scanline);
        lastRow.resize(static_cast<size_t>(info.output_width) * 4);
        JSAMPROW row = lastRow.data();
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Rows straight into a picture of the part.
class PartTarget : public RowTarget {
public:
    explicit PartTarget(const RegionNeeded& region) : region_(region) {}
    PictureRegion Region(int width, int height) override {
        return region_ ? region_(width, height) : PictureRegion{};
    }
    bool Start(int fullWidth, int fullHeight, const PictureRegion& decoded) override {
        part.fullWidth = fullWidth;
        part.fullHeight = fullHeight;
        part.region = decoded;
        part.picture = Picture(decoded.x1 - decoded.x0, decoded.y1 - decoded.y0);
        base_ = reinterpret_cast<uint8_t*>(part.picture.Pixels32().data());  // Rgba8 is 4 packed bytes
        return true;
    }
    uint8_t* RowMemory(int y) override {
        return base_ +
               static_cast<size_t>(y - part.region.y0) * static_cast<size_t>(part.picture.width()) * 4;
    }
    void RowDone(int) override {}
    void Reduced(int width, int height, int by) override {
        fileWidth = width;
        fileHeight = height;
        reduction = by;
    }
    PicturePart part;
    int fileWidth = 0, fileHeight = 0, reduction = 1;

private:
    const RegionNeeded& region_;
    uint8_t* base_ = nullptr;
};

// Rows straight into the memory a sink gives.
class SinkTarget : public RowTarget {
public:
    explicit SinkTarget(PictureRowSink& sink) : sink_(sink) {}
    PictureRegion Region(int width, int height) override { return sink_.Region(width, height); }
    bool Start(int fullWidth, int fullHeight, const PictureRegion& decoded) override {
        sink_.Start(fullWidth, fullHeight, decoded);
        return true;
    }
    uint8_t* RowMemory(int y) override { return reinterpret_cast<uint8_t*>(sink_.RowMemory(y)); }
    void RowDone(int y) override { sink_.Row(y); }

private:
    PictureRowSink& sink_;
};

// --- PNG

struct PngReader {
    std::string_view bytes;
    size_t offset = 0;
    bool overrun = false;
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (r->bytes.size() - r->offset < count) {
        r->overrun = true;
        png_error(png, "file ends early");
    }
    std::memcpy(out, r->bytes.data() + r->offset, count);
    r->offset += count;
}

void PngFail(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message;
    png_longjmp(png, 1);
}
void PngWarn(png_structp, png_const_charp) {}

std::optional<Picture> DecodePngBytes(std::string_view bytes) {
    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, PngFail, PngWarn);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    PngReader reader{bytes, 0, false};
    std::vector<uint8_t> rows;
    std::vector<png_bytep> rowPointers;
    if (setjmp(png_jmpbuf(png))) {
        LogError("Picture: cannot decode PNG ({0})", message);
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &reader, PngRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || static_cast<int64_t>(w) * h > MAX_PICTURE_PIXELS) {
        message = "size refused";
        png_longjmp(png, 1);
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != w * 4) {
        message = "unexpected pixel layout";
        png_longjmp(png, 1);
    }
    rows.resize(static_cast<size_t>(w) * 4 * h);
    rowPointers.resize(h);
    // The file's top row goes to the picture's top row (y = h - 1).
    for (png_uint_32 j = 0; j < h; ++j) rowPointers[j] = rows.data() + static_cast<size_t>(h - 1 - j) * w * 4;
    png_read_image(png, rowPointers.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    Picture picture(static_cast<int>(w), static_cast<int>(h));
    std::memcpy(picture.Pixels32().data(), rows.data(), rows.size());
    return picture;
}

void PngWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), count);
}
void PngFlush(png_structp) {}

bool IsJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

}  // namespace

std::optional<Picture> DecodePicture(std::string_view bytes) {
    return DecodePicture(bytes, 0);
}

std::optional<Picture> DecodePicture(std::string_view bytes, int minLongSide) {
    auto part = DecodePicturePart(bytes, minLongSide, RegionNeeded());
    if (!part) return std::nullopt;
    return std::move(part->picture);
}

std::optional<PicturePart> DecodePicturePart(std::string_view bytes, int minLongSide,
                                             const RegionNeeded& region) {
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0) {
        auto picture = DecodePngBytes(bytes);
        if (!picture) return std::nullopt;
        PicturePart whole;
        whole.fullWidth = picture->width();
        whole.fullHeight = picture->height();
        whole.region = {0, 0, picture->width(), picture->height()};
        whole.picture = std::move(*picture);
        return whole;
    }
    if (IsJpeg(bytes)) {
        PartTarget target(region);
        if (!DecodeJpeg(bytes, minLongSide, target)) return std::nullopt;
        return std::move(target.part);
    }
    LogError("Picture: {0} bytes are neither JPEG nor PNG", bytes.size());
    return std::nullopt;
}

std::optional<ReducedPicture> DecodePictureReduced(std::string_view bytes, int minLongSide) {
    ReducedPicture out;
    if (IsJpeg(bytes)) {
        const RegionNeeded whole;
        PartTarget target(whole);
        if (!DecodeJpeg(bytes, minLongSide, target)) return std::nullopt;
        out.picture = std::move(target.part.picture);
        out.fileWidth = target.fileWidth;
        out.fileHeight = target.fileHeight;
        out.reduction = target.reduction;
        return out;
    }
    auto picture = DecodePicture(bytes);  // a PNG, or refused there
    if (!picture) return std::nullopt;
    out.fileWidth = picture->width();
    out.fileHeight = picture->height();
    out.picture = std::move(*picture);
    return out;
}

std::optional<ReducedPicture> LoadPictureReduced(const std::filesystem::path& path, int minLongSide) {
    auto bytes = ReadFile(path, 512u * 1024 * 1024);
    if (!bytes) {
        LogError("Picture: cannot read \"{0}\"", path.string());
        return std::nullopt;
    }
    auto picture = DecodePictureReduced(*bytes, minLongSide);
    if (!picture) LogError("Picture: \"{0}\" is not a readable JPEG or PNG picture", path.string());
    return picture;
}

bool DecodePictureRows(std::string_view bytes, int minLongSide, PictureRowSink& sink) {
    if (IsJpeg(bytes)) {
        SinkTarget target(sink);
        return DecodeJpeg(bytes, minLongSide, target);
    }
    // A PNG (or anything else, refused there) decoded whole, then handed over row by row.
    auto part = DecodePicturePart(bytes, minLongSide, RegionNeeded());
    if (!part) return false;
    const Picture& p = part->picture;
    sink.Region(p.width(), p.height());
    sink.Start(p.width(), p.height(), part->region);
    for (int y = p.height() - 1; y >= 0; --y) {
        std::copy_n(p.Pixels32().data() + static_cast<size_t>(y) * static_cast<size_t>(p.width()), p.width(),
                    sink.RowMemory(y));
        sink.Row(y);
    }
    return true;
}

bool LoadPictureRows(const std::filesystem::path& path, int minLongSide, PictureRowSink& sink) {
    auto bytes = ReadFile(path, 512u * 1024 * 1024);
    if (!bytes) {
        LogError("Picture: cannot read \"{0}\"", path.string());
        return false;
    }
    if (!DecodePictureRows(*bytes, minLongSide, sink)) {
        LogError("Picture: \"{0}\" is not a readable JPEG or PNG picture", path.string());
        return false;
    }
    return true;
}

std::optional<Picture> LoadPicture(const std::filesystem::path& path) {
    return LoadPicture(path, 0);
}

std::optional<Picture> LoadPicture(const std::filesystem::path& path, int minLongSide) {
    auto part = LoadPicturePart(path, minLongSide, RegionNeeded());
    if (!part) return std::nullopt;
    return std::move(part->picture);
}

std::optional<PicturePart> LoadPicturePart(const std::filesystem::path& path, int minLongSide,
                                           const RegionNeeded& region) {
    auto bytes = ReadFile(path, 512u * 1024 * 1024);
    if (!bytes) {
        LogError("Picture: cannot read \"{0}\"", path.string());
        return std::nullopt;
    }
    auto part = DecodePicturePart(*bytes, minLongSide, region);
    if (!part) LogError("Picture: \"{0}\" is not a readable JPEG or PNG picture", path.string());
    return part;
}

std::optional<std::string> EncodePng(const Picture& picture) {
    if (picture.empty()) {
        LogError("Picture: an empty picture cannot be saved");
        return std::nullopt;
    }
    std::string out, message;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, PngFail, PngWarn);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rowPointers(static_cast<size_t>(picture.height()));
    if (setjmp(png_jmpbuf(png))) {
        LogError("Picture: cannot encode PNG ({0})", message);
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()),
                 static_cast<png_uint_32>(picture.height()), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    auto* base = reinterpret_cast<png_bytep>(const_cast<Rgba8*>(picture.Pixels32().data()));
    for (int j = 0; j < picture.height(); ++j)
        rowPointers[static_cast<size_t>(j)] =
            base + static_cast<size_t>(picture.height() - 1 - j) * picture.width() * 4;
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::optional<std::string> EncodeJpeg(const Picture& picture, int quality) {
    if (picture.empty()) {
        LogError("Picture: an empty picture cannot be saved");
        return std::nullopt;
    }
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegExit;
    err.message[0] = 0;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row(static_cast<size_t>(picture.width()) * 3);
    if (setjmp(err.jump)) {
        LogError("Picture: cannot encode JPEG ({0})", err.message);
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width());
    info.image_height = static_cast<JDIMENSION>(picture.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const int y = picture.height() - 1 - static_cast<int>(info.next_scanline);
        for (int x = 0; x < picture.width(); ++x) {
            Rgba8 p = picture.GetPixel32(x, y);
            row[3 * x] = p.r;
            row[3 * x + 1] = p.g;
            row[3 * x + 2] = p.b;
        }
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&info, &rp, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

bool SavePng(const Picture& picture, const std::filesystem::path& path) {
    auto bytes = EncodePng(picture);
    return bytes && WriteFileAtomic(path, *bytes);
}

bool SaveJpeg(const Picture& picture, const std::filesystem::path& path, int quality) {
    auto bytes = EncodeJpeg(picture, quality);
    return bytes && WriteFileAtomic(path, *bytes);
}

}  // namespace steplog
