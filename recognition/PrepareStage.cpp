#include "recognition/PrepareStage.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/pictures/PictureFiles.h"
#include "recognition/TextureTools.h"

namespace steplog {

namespace {

// The strip in the turned picture: its left and bottom edges and its size.
struct StripRect {
    int left = 0, bottom = 0, width = 0, height = 0;
};

StripRect StripOf(int pictureWidth, int pictureHeight, bool shouldRotateTexture) {
    const int w = shouldRotateTexture ? pictureHeight : pictureWidth;
    const int h = shouldRotateTexture ? pictureWidth : pictureHeight;
    StripRect r;
    r.height = static_cast<int>(std::nearbyint(static_cast<float>(h) * 0.9f));
    r.width = r.height * 3 / 7;
    r.left = static_cast<int>(std::nearbyint(static_cast<float>(w - r.width) * 0.5f));
    r.bottom = static_cast<int>(std::nearbyint(static_cast<float>(h - r.height) * 0.5f));
    return r;
}

bool TooSmall(const StripRect& r) {
    return r.width < 2 || r.height < 2 || r.left < 0;
}

void LogTooSmall(int width, int height, bool shouldRotateTexture) {
    LogError("OCR: a {0}x{1} picture is too small or too narrow for the strip",
             shouldRotateTexture ? height : width, shouldRotateTexture ? width : height);
}

// The strip made from the photo's rows as they are decoded.
class StripSink : public PictureRowSink {
public:
    explicit StripSink(bool shouldRotateTexture) : rotate_(shouldRotateTexture) {}
    PictureRegion Region(int width, int height) override {
        return PrepareStage::StripRegion(width, height, rotate_);
    }
    void Start(int fullWidth, int fullHeight, const PictureRegion& in) override {
        const StripRect r = StripOf(fullWidth, fullHeight, rotate_);
        y0_ = in.y0;
        scratch_.resize(static_cast<size_t>(in.x1 - in.x0));
        if (TooSmall(r)) {
            LogTooSmall(fullWidth, fullHeight, rotate_);
            cutting_ = false;
            return;
        }
        // The rectangle in the turned part, as CutStrip(PicturePart&) places it.
        const int left = rotate_ ? r.left - in.y0 : r.left - in.x0;
        const int bottom = rotate_ ? r.bottom - (fullWidth - in.x1) : r.bottom - in.y0;
        cutting_ = scaler_.Begin(in.x1 - in.x0, in.y1 - in.y0, rotate_, left, bottom, r.width, r.height, 400);
    }
    Rgba8* RowMemory(int) override { return cutting_ ? scaler_.NextRow() : scratch_.data(); }
    void Row(int y) override {
        if (cutting_) scaler_.Row(y - y0_);
    }
    Picture Take() { return cutting_ ? scaler_.Take() : Picture(); }

private:
    bool rotate_;
    bool cutting_ = false;
    int y0_ = 0;
    StreamedCutAndScale scaler_;
    std::vector<Rgba8> scratch_;  // the rows of a photo too small for a strip
};

}  // namespace

std::optional<Picture> PrepareStage::DecodeStrip(std::string_view bytes, int minLongSide,
                                                 bool shouldRotateTexture) {
    StripSink sink(shouldRotateTexture);
    if (!DecodePictureRows(bytes, minLongSide, sink)) return std::nullopt;
    return sink.Take();
}

std::optional<Picture> PrepareStage::LoadStrip(const std::filesystem::path& path, int minLongSide,
                                               bool shouldRotateTexture) {
    StripSink sink(shouldRotateTexture);
    if (!LoadPictureRows(path, minLongSide, sink)) return std::nullopt;
    return sink.Take();
}

void PrepareStage::Run(Pass& pass) const {
    if (pass.cutTurned ? !CutStrip(pass.picture, *pass.cutTurned) : pass.picture.empty()) {
        pass.stopped = true;
        return;
    }
    if (kind_ == Kind::First) {
        pass.strip = pass.picture;
        Contrast(pass.picture);
    } else {
        PrepareSecondReading(pass.picture);
    }
}

void PrepareStage::Contrast(Picture& strip) {
    TextureTools::SmoothBrightnessCutoff(strip, 140);
    TextureTools::Blur(strip, 2);
    TextureTools::AdaptiveContrasting(strip, 2);
}

bool PrepareStage::CutStrip(Picture& texture, bool shouldRotateTexture) {
    // The strip is cut from the turned picture and shrunk; reading only the pixels the shrinking
    // needs gives the same picture as turning, cutting and scaling the whole photo.
    const StripRect r = StripOf(texture.width(), texture.height(), shouldRotateTexture);
    if (TooSmall(r)) {
        LogTooSmall(texture.width(), texture.height(), shouldRotateTexture);
        return false;
    }
    return TextureTools::CutAndScale(texture, shouldRotateTexture, r.left, r.bottom, r.width, r.height, 400);
}

bool PrepareStage::CutStrip(PicturePart& part, bool shouldRotateTexture) {
    const StripRect r = StripOf(part.fullWidth, part.fullHeight, shouldRotateTexture);
    if (TooSmall(r)) {
        LogTooSmall(part.fullWidth, part.fullHeight, shouldRotateTexture);
        return false;
    }
    // The same rectangle in the turned part: turned part pixel (X', Y') is part pixel
    // (partWidth - 1 - Y', X'), and part pixel (x, y) is picture pixel (x + x0, y + y0).
    const PictureRegion& in = part.region;
    const int left = shouldRotateTexture ? r.left - in.y0 : r.left - in.x0;
    const int bottom = shouldRotateTexture ? r.bottom - (part.fullWidth - in.x1) : r.bottom - in.y0;
    return TextureTools::CutAndScale(part.picture, shouldRotateTexture, left, bottom, r.width, r.height, 400);
}

PictureRegion PrepareStage::StripRegion(int width, int height, bool shouldRotateTexture) {
    const StripRect r = StripOf(width, height, shouldRotateTexture);
    if (TooSmall(r)) return {0, 0, width, height};
    // Turned pixel (X, Y) is picture pixel (width - 1 - Y, X).
    if (shouldRotateTexture) return {width - r.bottom - r.height, r.left, width - r.bottom, r.left + r.width};
    return {r.left, r.bottom, r.left + r.width, r.bottom + r.height};
}

void PrepareStage::PrepareSecondReading(Picture& strip) {
    StretchLargestChannel(strip);
    Contrast(strip);
}

void PrepareStage::StretchLargestChannel(Picture& strip) {
    auto& px = strip.Pixels32();
    if (px.empty()) return;
    std::array<int, 256> histogram{};
    for (Rgba8& p : px) {
        const uint8_t m = std::max({p.r, p.g, p.b});
        p = {m, m, m, p.a};
        ++histogram[m];
    }
    // The background is most of the strip, the characters a small part of it: the median level
    // stands for the background and the level that only the brightest 2 % exceed for the
    // characters.
    auto level = [&](double fraction) {
        const auto wanted = static_cast<long>(fraction * static_cast<double>(px.size()));
        long seen = 0;
        for (int v = 0; v < 256; ++v) {
            seen += histogram[static_cast<size_t>(v)];
            if (seen > wanted) return v;
        }
        return 255;
    };
    const int lo = level(0.5), hi = std::max(level(0.98), lo + 16);
    std::array<uint8_t, 256> stretched{};
    for (int v = 0; v < 256; ++v)
        stretched[static_cast<size_t>(v)] =
            static_cast<uint8_t>(std::clamp((v - lo) * 255 / (hi - lo), 0, 255));
    for (Rgba8& p : px) {
        const uint8_t e = stretched[p.r];
        p = {e, e, e, p.a};
    }
}

}  // namespace steplog
