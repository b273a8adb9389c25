/*
 * Turns photo files into small upright RGBA pictures, on the calling thread or on a pool of
 * workers. DecodeThumbnail reads a file once, sends JPEG data through DecodeJpegScaled and other
 * data through DecodePicture, has Shrink average the pixels down, then applies the EXIF
 * orientation and finds the date. ThumbnailLoader runs that function in its workers: Request fills
 * queue_, Work moves each result to finished_, and TakeFinished hands them over. One mutex guards
 * the queue, the results, busy_ and quit_, and no decoding happens while it is held.
 */
#include "platform/devices/picker/Thumbnails.h"

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/base/Files.h"
#include "platform/pictures/PictureFiles.h"

namespace steplog {

namespace {

// Photos bigger than this are not thumbnailed (a guard against huge files in the folder).
constexpr size_t kMaxFileBytes = 64u << 20;

// mgr must stay the first member: libjpeg knows only a pointer to it, and JpegExit casts that
// pointer back to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default one ends the process. Jumping
// back to the setjmp in DecodeJpegScaled turns a fatal error into a false result.
void JpegExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
// Drops libjpeg's warnings and trace messages. Decoding goes on after a warning, so a JPEG with
// its end cut off can still give a thumbnail.
void JpegQuiet(j_common_ptr, int) {}

// Decodes at the smallest of libjpeg's scales that still covers `maxSize`; RGB rows, top first.
bool DecodeJpegScaled(const std::string& bytes, int maxSize, std::vector<uint8_t>& rgb, int& w, int& h,
                      int& fullW, int& fullH) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegExit;
    err.mgr.emit_message = JpegQuiet;
    // A libjpeg error in any call below lands here a second time with the value 1. longjmp runs no
    // destructors, so locals that own memory do not belong in this function; the pixel buffer is
    // the caller's.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    fullW = static_cast<int>(info.image_width);
    fullH = static_cast<int>(info.image_height);
    // Checked from the header alone, before pixel memory is allocated. The product needs 64 bits:
    // 60000 x 60000 is 3.6 billion, too much for a 32-bit int.
    if (fullW <= 0 || fullH <= 0 || static_cast<int64_t>(fullW) * fullH > MAX_PICTURE_PIXELS) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // For 4000 x 3000 and maxSize 160 the halves 2000, 1000 and 500 all cover the box, so denom
    // ends at 8 and the decode gives 500 x 375. With a longest side of 1000 it stops at 4, since
    // 125 would be too small.
    const int longest = std::max(fullW, fullH);
    int denom = 1;
    while (denom < 8 && longest / (denom * 2) >= maxSize) denom *= 2;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(denom);
    // Fixes three bytes per pixel, which the buffer size and row stride below rely on. A colour
    // space libjpeg cannot convert to RGB ends in JpegExit.
    info.out_color_space = JCS_RGB;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    // Known only after jpeg_start_decompress, and rounded up by libjpeg: 1001 pixels at 1/8 become
    // 126.
    w = static_cast<int>(info.output_width);
    h = static_cast<int>(info.output_height);
    rgb.resize(static_cast<size_t>(w) * h * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * w * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Area average of an RGB(A) image (row 0 at the top) into an RGBA thumbnail fitting maxSize.
void Shrink(const uint8_t* src, int w, int h, int channels, int maxSize, Thumbnail& out) {
    // Capped at 1, so a picture smaller than the box keeps its size. 500 x 375 into 160 gives 0.32
    // and a 160 x 120 thumbnail.
    const double scale = std::min(1.0, static_cast<double>(maxSize) / std::max(w, h));
    out.width = std::max(1, static_cast<int>(w * scale + 0.5));
    out.height = std::max(1, static_cast<int>(h * scale + 0.5));
    // Filled with 255 so that three-channel input, which never writes the fourth byte, comes out
    // opaque.
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 255);
    for (int ty = 0; ty < out.height; ++ty) {
        const int y0 = static_cast<int>(static_cast<int64_t>(ty) * h / out.height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(ty + 1) * h / out.height));
        for (int tx = 0; tx < out.width; ++tx) {
            // Box edges come from whole-number division, so neighbouring boxes meet without gap or
            // overlap. From 500 columns to 160, box 0 covers columns 0 to 2 and box 7 covers 21 to
            // 24.
            const int x0 = static_cast<int>(static_cast<int64_t>(tx) * w / out.width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(tx + 1) * w / out.width));
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const uint8_t* p = src + (static_cast<size_t>(y) * w + x0) * channels;
                for (int x = x0; x < x1; ++x, p += channels)
                    for (int c = 0; c < channels; ++c) sum[c] += p[c];
            }
            const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            uint8_t* d = &out.rgba[(static_cast<size_t>(ty) * out.width + tx) * 4];
            // Adding n / 2 rounds to the nearest value: a sum of 10 over 4 pixels gives 3, not 2.
            for (int c = 0; c < channels; ++c) d[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
}

}  // namespace

Thumbnail DecodeThumbnail(const std::filesystem::path& path, int maxSize) {
    Thumbnail out;
    maxSize = std::max(1, maxSize);
    auto bytes = ReadFile(path, kMaxFileBytes);
    if (!bytes) return out;
    // The content decides, not the file extension: FF D8 opens every JPEG. The size test comes
    // first so that the indexing stays inside the data.
    const bool isJpeg = bytes->size() > 3 && static_cast<uint8_t>((*bytes)[0]) == 0xFF &&
                        static_cast<uint8_t>((*bytes)[1]) == 0xD8;
    if (isJpeg) {
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        if (!DecodeJpegScaled(*bytes, maxSize, rgb, w, h, out.sourceWidth, out.sourceHeight)) return out;
        Shrink(rgb.data(), w, h, 3, maxSize, out);
    } else {
        auto picture = DecodePicture(*bytes);
        if (!picture) return out;
        out.sourceWidth = picture->width();
        out.sourceHeight = picture->height();
        // Pictures keep their bottom row first; the thumbnail's rows run from the top.
        std::vector<uint8_t> rgba(static_cast<size_t>(picture->width()) * picture->height() * 4);
        for (int y = 0; y < picture->height(); ++y)
            std::memcpy(&rgba[static_cast<size_t>(picture->height() - 1 - y) * picture->width() * 4],
                        &picture->Pixels32()[static_cast<size_t>(y) * picture->width()],
                        static_cast<size_t>(picture->width()) * 4);
        Shrink(rgba.data(), picture->width(), picture->height(), 4, maxSize, out);
    }
    // Stood upright as the phone's gallery shows it (a portrait shot stored on its side).
    if (const int orientation = ReadExifOrientation(*bytes); orientation != 1) {
        // Turned after shrinking, so only thumbnail pixels are moved. Picture rows run bottom
        // first, hence the flip on the way in and again on the way out.
        Picture stored(out.width, out.height);
        for (int y = 0; y < out.height; ++y)
            std::memcpy(&stored.Pixels32()[static_cast<size_t>(out.height - 1 - y) * out.width],
                        &out.rgba[static_cast<size_t>(y) * out.width * 4],
                        static_cast<size_t>(out.width) * 4);
        const Picture shown = UprightByOrientation(stored, orientation);
        out.width = shown.width();
        out.height = shown.height();
        out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
        for (int y = 0; y < out.height; ++y)
            std::memcpy(&out.rgba[static_cast<size_t>(out.height - 1 - y) * out.width * 4],
                        &shown.Pixels32()[static_cast<size_t>(y) * out.width],
                        static_cast<size_t>(out.width) * 4);
        // Orientations 5 to 8 include a quarter turn, so a 4000 x 3000 source is reported as 3000
        // x 4000, matching the turned thumbnail.
        if (orientation >= 5) std::swap(out.sourceWidth, out.sourceHeight);
    }
    if (auto exif = ReadExifDateTimeOriginal(*bytes))
        out.date = PhotoDate{*exif, PhotoDateSource::Exif};
    else
        out.date = ReadPhotoDate(path);
    // Set last, so each early return above leaves ok false.
    out.ok = true;
    return out;
}

ThumbnailLoader::ThumbnailLoader(int maxSize, int threads) : maxSize_(maxSize) {
    if (threads <= 0) {
        // hardware_concurrency may return 0 when the count is unknown; the resulting -1 is clamped
        // up to 2.
        int cores = static_cast<int>(std::thread::hardware_concurrency());
        // Decoding waits on the disk as much as on the processor: two threads even on two cores.
        threads = std::clamp(cores - 1, 2, 4);
    }
    // Started in the body because Work uses the mutex, queue and flags, which are declared after
    // workers_ and must already be constructed.
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

ThumbnailLoader::~ThumbnailLoader() {
    {
        // quit_ changes under the mutex so that a worker between testing its condition and going
        // to sleep cannot miss the wake-up. The joins then wait for decodes in progress, which
        // still use the members.
        std::lock_guard lock(mutex_);
        quit_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void ThumbnailLoader::Request(std::vector<std::pair<Key, std::filesystem::path>> wanted) {
    {
        std::lock_guard lock(mutex_);
        // Only waiting jobs are replaced. Results of an earlier list can still arrive through
        // TakeFinished, and a key listed again while it is being decoded is decoded again.
        queue_.assign(std::make_move_iterator(wanted.begin()), std::make_move_iterator(wanted.end()));
    }
    wake_.notify_all();
    // An empty list can make the loader idle without any worker running, so WaitIdle has to look
    // again.
    idle_.notify_all();
}

std::vector<std::pair<ThumbnailLoader::Key, Thumbnail>> ThumbnailLoader::TakeFinished() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<Key, Thumbnail>> out;
    // Results come in the order they were finished, not asked for. Failed files are among them
    // with ok false, so their keys are answered too.
    out.swap(finished_);
    return out;
}

size_t ThumbnailLoader::Outstanding() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + static_cast<size_t>(busy_);
}

void ThumbnailLoader::WaitIdle() const {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
}

void ThumbnailLoader::Work() {
    for (;;) {
        std::pair<Key, std::filesystem::path> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (quit_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Raised under the same lock as the pop, so Outstanding and WaitIdle never see a job
            // in neither place.
            ++busy_;
        }
        Thumbnail thumb = DecodeThumbnail(job.second, maxSize_);
        {
            // Storing the result and lowering busy_ under one lock means that when WaitIdle
            // returns, the last thumbnail is already in finished_.
            std::lock_guard lock(mutex_);
            finished_.emplace_back(job.first, std::move(thumb));
            --busy_;
        }
        idle_.notify_all();
    }
}

}  // namespace steplog
