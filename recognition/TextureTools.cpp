#include "recognition/TextureTools.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/Log.h"
#include "recognition/WideCopies.h"

namespace steplog {

namespace {

// 8-bit channel value to its float form, value / 255.
const std::array<float, 256>& FloatLevels() {
    static const std::array<float, 256> levels = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
        return t;
    }();
    return levels;
}

// Float to int with a defined result for every input: not-a-number gives 0, values beyond the
// int range are clamped.
int TruncToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483520.0f) return INT_MAX;
    if (v <= -2147483520.0f) return INT_MIN;
    return static_cast<int>(v);
}

// --- Scaler state, shared by the workers of one scale (one scale runs at a time).

struct ScaleState {
    const Rgba8* src = nullptr;  // source pixels; read as floats (value / 255) on the fly
    int w = 0;                   // source width (of the view, see below)
    int h = 0;                   // source height
    // The source is a view of a picture's pixel array: view pixel (x, y) is element
    // base + x * dx + y * dy, so a turned block of a photo can be scaled without copying it.
    long long base = 0;
    long long dx = 1;
    long long dy = 0;
    int w2 = 0;  // result width
    float ratioX = 0;
    float ratioY = 0;
    // The result pixels. The workers store each float result at 8 bits as they compute it, the
    // same conversion as writing the float pixels to the picture afterwards, but without a
    // second pass and a float copy of the whole result.
    std::vector<Rgba8> newColors;
    // Bilinear: each result column's source offset and weight, the same in every row, and each
    // result row's; computed once per scale for all ranges.
    std::vector<long long> columnOffset;
    std::vector<float> columnWeight;
    std::vector<long long> rowOffset;
    std::vector<float> rowWeight;
};

ScaleState scaleState;
// Result pixels each range of a scale handed to the workers has at least. Waking the workers (and,
// the first time in a process, starting them) costs more than scaling the 171 x 400 strip on the
// calling thread (0.68 ms there against 0.74 ms shared out over 15 cores), so recognition's
// scales stay on the calling thread and only larger pictures are shared out.
constexpr long long kPixelsPerRange = 1 << 17;
int scalerCoresOverride = 0;

inline __attribute__((always_inline)) Color SourceColor(long long index) {
    const auto& lv = FloatLevels();
    const Rgba8 p = scaleState.src[index];
    return {lv[p.r], lv[p.g], lv[p.b], lv[p.a]};
}

// One bilinear result pixel: a = p00 -> p01 at xT, b = p10 -> p11 at xT, then a -> b at yT, each
// step c1 + (c2 - c1) * t as ColorLerpUnclamped computes it, stored at 8 bits as ToByte does.
#if defined(__SSE2__)
// The four channels side by side, each with exactly the scalar steps: level / 255, the three
// lerps, and ToByte's clamp, scaling, half and truncation, each a single-precision operation
// rounded on its own (the library is built without contraction).
inline __attribute__((always_inline)) Rgba8 BilinearPixel(Rgba8 p00, Rgba8 p01, Rgba8 p10, Rgba8 p11,
                                                          float xTs, float yTs) {
    const __m128 k255 = _mm_set1_ps(255.0f), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f),
                 half = _mm_set1_ps(0.5f);
    const __m128i noBytes = _mm_setzero_si128();
    auto levels = [&](Rgba8 p) {
        const uint32_t bits = uint32_t{p.r} | uint32_t{p.g} << 8 | uint32_t{p.b} << 16 | uint32_t{p.a} << 24;
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(bits));
        const __m128i ints = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, noBytes), noBytes);
        return _mm_div_ps(_mm_cvtepi32_ps(ints), k255);
    };
    auto lerp4 = [](__m128 c1, __m128 c2, __m128 t) {
        return _mm_add_ps(c1, _mm_mul_ps(_mm_sub_ps(c2, c1), t));
    };
    const __m128 xT = _mm_set1_ps(xTs);
    const __m128 a = lerp4(levels(p00), levels(p01), xT);
    const __m128 b = lerp4(levels(p10), levels(p11), xT);
    const __m128 v = lerp4(a, b, _mm_set1_ps(yTs));
    // ToByte: 0 unless 0 < v (max gives its second operand for not-a-number and for equal
    // operands), then 1 unless above0 < 1.
    const __m128 clamped = _mm_min_ps(_mm_max_ps(v, zero), one);
    const __m128i ints = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, k255), half));
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(ints, noBytes), noBytes);
    const auto bits = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
    return Rgba8{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                 static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}
#else
inline Rgba8 BilinearPixel(Rgba8 p00, Rgba8 p01, Rgba8 p10, Rgba8 p11, float xT, float yT) {
    const float* const lv = FloatLevels().data();
    auto lerp = [](float c1, float c2, float t) { return c1 + (c2 - c1) * t; };
    auto channel = [&](uint8_t c00, uint8_t c01, uint8_t c10, uint8_t c11) {
        const float a = lerp(lv[c00], lv[c01], xT);
        const float b = lerp(lv[c10], lv[c11], xT);
        return lerp(a, b, yT);
    };
    return ToRgba8(Color(channel(p00.r, p01.r, p10.r, p11.r), channel(p00.g, p01.g, p10.g, p11.g),
                         channel(p00.b, p01.b, p10.b, p11.b), channel(p00.a, p01.a, p10.a, p11.a)));
}
#endif

void BilinearScaleWorker(ThreadData data) {
    // The state is read into locals once: the result's byte stores may alias anything, so the
    // state's fields would otherwise be read again for each pixel.
    const ScaleState& s = scaleState;
    const Rgba8* const src = s.src;
    const long long dx = s.dx, dy = s.dy;
    const int w2 = s.w2;
    Rgba8* const out = scaleState.newColors.data();
    const long long* const columnOffset = s.columnOffset.data();
    const float* const columnWeight = s.columnWeight.data();
    auto pixel = [&](int x, long long row, float yT) {
        const long long i0 = row + columnOffset[static_cast<size_t>(x)];
        return BilinearPixel(src[i0], src[i0 + dx], src[i0 + dy], src[i0 + dy + dx],
                             columnWeight[static_cast<size_t>(x)], yT);
    };
    const int rows = data.end - data.start;
    const long long* const rowOffset = s.rowOffset.data() + data.start;
    const float* const rowWeight = s.rowWeight.data() + data.start;
    // Each result pixel depends on its own position only, so the order of the loops is free: the
    // one that walks the source's memory forward. A turned view (a column of the photo per result
    // row) goes column by column, which reads each source row in order instead of a new cache
    // line and page for every pixel.
    const bool byColumns = std::llabs(dx) > std::llabs(dy);
    if (!byColumns) {
        for (int r = 0; r < rows; ++r) {
            Rgba8* const line = out + static_cast<size_t>(data.start + r) * static_cast<size_t>(w2);
            for (int x = 0; x < w2; ++x) line[x] = pixel(x, rowOffset[r], rowWeight[r]);
        }
    } else {
        for (int x = 0; x < w2; ++x)
            for (int r = 0; r < rows; ++r)
                out[static_cast<size_t>(data.start + r) * static_cast<size_t>(w2) + x] =
                    pixel(x, rowOffset[r], rowWeight[r]);
    }
}

void PointScaleWorker(ThreadData data) {
    const ScaleState& s = scaleState;
    const int last = s.w * s.h - 1;
    for (int y = data.start; y < data.end; ++y) {
        for (int x = 0; x < s.w2; ++x) {
            // trunc(ratioX * x + w * trunc(ratioY * y)), the sum in single precision.
            const float index =
                std::trunc(s.ratioX * static_cast<float>(x) +
                           static_cast<float>(s.w) * std::trunc(s.ratioY * static_cast<float>(y)));
            const int i = std::clamp(TruncToInt(index), 0, last);
            scaleState.newColors[static_cast<size_t>(y) * s.w2 + x] =
                ToRgba8(SourceColor(s.base + (i % s.w) * s.dx + (i / s.w) * s.dy));
        }
    }
}

// Workers that live for the whole program and run the row ranges of each scale; starting new
// threads for every 23 x 32 digit image would cost more than the scaling itself. The ranges are
// claimed one by one, by the workers and by the calling thread alike, so a scale never waits for
// a worker that the system has not yet given a core: the caller then runs the ranges itself.
// One short wait of a spinning thread: the processor's pause hint, which leaves the core to its
// sibling and costs no system call.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#else
    std::this_thread::yield();
#endif
}

// Spins for at most `limit` while `busy()` holds; false if it still holds.
template <class Busy>
bool SpinWhile(Busy busy, std::chrono::microseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (int i = 0; busy(); ++i) {
        SpinPause();
        if ((i & 63) == 63 && std::chrono::steady_clock::now() >= end) return false;
    }
    return true;
}

class ScalerPool {
public:
    static ScalerPool& Instance() {
        static ScalerPool pool;
        return pool;
    }

    // Runs every range of `ranges`; returns when all are finished.
    void Run(const std::vector<ThreadData>& ranges, void (*worker)(ThreadData)) {
        EnsureThreads(static_cast<int>(ranges.size()) - 1);
        uint64_t generation;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ranges_ = ranges;
            worker_ = worker;
            finishCount_.store(0, std::memory_order_relaxed);
            generation = ++generation_;
            claim_.store(generation << 32 | static_cast<uint64_t>(ranges.size()) << 16,
                         std::memory_order_release);
        }
        wake_.notify_all();
        const int total = static_cast<int>(ranges.size());
        RunClaimed(generation);
        // The ranges still running are short: wait for them awake, and only then go to sleep.
        SpinWhile([&] { return finishCount_.load(std::memory_order_acquire) < total; },
                  std::chrono::microseconds(200));
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return finishCount_.load(std::memory_order_acquire) >= total; });
        ranges_.clear();
    }

    ~ScalerPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

private:
    void EnsureThreads(int count) {
        while (static_cast<int>(threads_.size()) < count) threads_.emplace_back([this] { Loop(); });
    }

    // Claims and runs ranges of job `generation` until none is left. A claim names its job, so a
    // late worker can never take a range of the next one; the ranges stay untouched while a claim
    // of their job can still succeed, since Run returns only when all of them are finished.
    void RunClaimed(uint64_t generation) {
        uint64_t value = claim_.load(std::memory_order_acquire);
        for (;;) {
            const uint64_t count = (value >> 16) & 0xffffu, index = value & 0xffffu;
            if ((value >> 32) != generation || index >= count) return;
            if (!claim_.compare_exchange_weak(value, value + 1, std::memory_order_acq_rel)) continue;
            worker_(ranges_[index]);
            if (finishCount_.fetch_add(1, std::memory_order_acq_rel) + 1 == static_cast<int>(count)) {
                std::lock_guard<std::mutex> lock(mutex_);
                done_.notify_all();
            }
            value = claim_.load(std::memory_order_acquire);
        }
    }

    void Loop() {
        uint64_t seen = 0;
        for (;;) {
            // Digit images come one after another within a recognition, so a worker first watches
            // for the next job for a moment before it goes to sleep; the moment is short, so that
            // idle workers do not keep cores from other work.
            SpinWhile([&] { return (claim_.load(std::memory_order_acquire) >> 32) == seen; },
                      std::chrono::microseconds(100));
            uint64_t generation;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) return;
                generation = seen = generation_;
            }
            RunClaimed(generation);
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<ThreadData> ranges_;
    void (*worker_)(ThreadData) = nullptr;
    uint64_t generation_ = 0;
    // The job's generation (bits 32-63), its number of ranges (16-31) and its next unclaimed range.
    std::atomic<uint64_t> claim_{0};
    std::atomic<int> finishCount_{0};  // ranges of the job that are done
    bool stop_ = false;
};

int ProcessorCores() {
    if (scalerCoresOverride > 0) return scalerCoresOverride;
    // Asked once: the C library reads /sys for it on every call, and every digit image is a scale.
    static const int cores = [] {
        const unsigned n = std::thread::hardware_concurrency();
        return n == 0 ? 1 : static_cast<int>(n);
    }();
    return cores;
}

}  // namespace

// --- Scaling

void TextureTools::SetScalerCores(int cores) {
    scalerCoresOverride = cores > 0 ? cores : 0;
}

int TextureTools::ScaleRangeCount(int newHeight) {
    return std::max(1, std::min(ProcessorCores(), newHeight));
}

bool TextureTools::Scale(Picture& texture, float targetSize) {
    if (texture.width() < 2 || texture.height() < 2) {
        LogError("TextureTools: cannot scale a {0}x{1} picture", texture.width(), texture.height());
        return false;
    }
    const float r = std::min(targetSize / static_cast<float>(texture.width()),
                             targetSize / static_cast<float>(texture.height()));
    return BilinearThreadedScale(texture, TruncToInt(r * static_cast<float>(texture.width())),
                                 TruncToInt(r * static_cast<float>(texture.height())));
}

bool TextureTools::BilinearThreadedScale(Picture& tex, int newWidth, int newHeight) {
    return ThreadedScale(tex, newWidth, newHeight, true);
}

namespace {

// Scales a view of `tex` (see ScaleState) of viewW x viewH pixels into `tex` itself.
bool ScaleView(Picture& tex, int viewW, int viewH, long long base, long long dx, long long dy, int newWidth,
               int newHeight, bool useBilinear) {
    // The bilinear worker reads a second column and row; a single-pixel source has none.
    const int minSource = useBilinear ? 2 : 1;
    if (viewW < minSource || viewH < minSource || newWidth < 1 || newHeight < 1 ||
        static_cast<long long>(newWidth) * newHeight > (1LL << 28)) {
        LogError("TextureTools: cannot scale a {0}x{1} picture to {2}x{3}", viewW, viewH, newWidth,
                 newHeight);
        return false;
    }
    // The scale's state and the pool serve one scale at a time: a caller on another thread (a
    // reader of the review queue) waits for the scale before it.
    static std::mutex oneAtATime;
    std::lock_guard<std::mutex> turn(oneAtATime);
    ScaleState& s = scaleState;
    s.src = tex.Pixels32().data();
    s.w = viewW;
    s.h = viewH;
    s.base = base;
    s.dx = dx;
    s.dy = dy;
    s.w2 = newWidth;
    if (useBilinear) {
        s.ratioX = 1.0f / (static_cast<float>(newWidth) / static_cast<float>(viewW - 1));
        s.ratioY = 1.0f / (static_cast<float>(newHeight) / static_cast<float>(viewH - 1));
    } else {
        s.ratioX = static_cast<float>(viewW) / static_cast<float>(newWidth);
        s.ratioY = static_cast<float>(viewH) / static_cast<float>(newHeight);
    }
    s.newColors.resize(static_cast<size_t>(newWidth) * newHeight);
    if (useBilinear) {
        // The positions are never negative, so truncation is the floor, without a call to floorf.
        s.columnOffset.resize(static_cast<size_t>(newWidth));
        s.columnWeight.resize(static_cast<size_t>(newWidth));
        for (int x = 0; x < newWidth; ++x) {
            const float fx = static_cast<float>(x) * s.ratioX;
            const int xT0 = static_cast<int>(fx);
            s.columnOffset[static_cast<size_t>(x)] = std::min(xT0, viewW - 2) * dx;
            s.columnWeight[static_cast<size_t>(x)] = fx - static_cast<float>(xT0);
        }
        s.rowOffset.resize(static_cast<size_t>(newHeight));
        s.rowWeight.resize(static_cast<size_t>(newHeight));
        for (int y = 0; y < newHeight; ++y) {
            const float fy = static_cast<float>(y) * s.ratioY;
            const int yT0 = static_cast<int>(fy);
            // The ratios keep the lower-left neighbour inside the source; the clamp only guards
            // against a last-bit rounding of the ratio.
            s.rowOffset[static_cast<size_t>(y)] = base + std::min(yT0, viewH - 2) * dy;
            s.rowWeight[static_cast<size_t>(y)] = fy - static_cast<float>(yT0);
        }
    }
    void (*worker)(ThreadData) = useBilinear ? BilinearScaleWorker : PointScaleWorker;
    // Handing ranges to the workers costs more than a small picture's scaling (a 23 x 32 digit
    // image takes 10 us on the calling thread, 25 us shared out). The calling thread then scales
    // all rows itself in one pass: the rows are independent, so that is what the ranges would give.
    const long long enough = static_cast<long long>(newWidth) * newHeight / kPixelsPerRange;
    const int cores = static_cast<int>(
        std::min<long long>(TextureTools::ScaleRangeCount(newHeight), std::max(1LL, enough)));
    if (cores > 1) {
        const int slice = newHeight / cores;
        std::vector<ThreadData> ranges;
        ranges.reserve(static_cast<size_t>(cores));
        for (int i = 0; i < cores - 1; ++i) ranges.push_back({i * slice, (i + 1) * slice});
        ranges.push_back({(cores - 1) * slice, newHeight});
        ScalerPool::Instance().Run(ranges, worker);
    } else {
        worker({0, newHeight});
    }
    tex.Replace(newWidth, newHeight, std::move(s.newColors));
    s.newColors = {};
    s.src = nullptr;
    return true;
}

}  // namespace

bool TextureTools::ThreadedScale(Picture& tex, int newWidth, int newHeight, bool useBilinear) {
    return ScaleView(tex, tex.width(), tex.height(), 0, 1, tex.width(), newWidth, newHeight, useBilinear);
}

namespace {

// Whether a block of the (turned) picture can be cut and scaled; logs why not.
bool CutBlockFits(int turnedW, int turnedH, int rectX, int rectY, int rectWidth, int rectHeight) {
    if (rectX < 0 || rectY < 0 || rectWidth < 0 || rectHeight < 0 ||
        static_cast<long long>(rectX) + rectWidth > turnedW ||
        static_cast<long long>(rectY) + rectHeight > turnedH) {
        LogError("TextureTools: crop block ({0}, {1}, {2}, {3}) lies outside the {4}x{5} picture", rectX,
                 rectY, rectWidth, rectHeight, turnedW, turnedH);
        return false;
    }
    if (rectWidth < 2 || rectHeight < 2) {
        LogError("TextureTools: cannot scale a {0}x{1} picture", rectWidth, rectHeight);
        return false;
    }
    return true;
}

// The size a cut block is scaled to: its longer side fitted to `targetSize`, as Scale does.
std::pair<int, int> CutSize(int rectWidth, int rectHeight, float targetSize) {
    const float r =
        std::min(targetSize / static_cast<float>(rectWidth), targetSize / static_cast<float>(rectHeight));
    return {TruncToInt(r * static_cast<float>(rectWidth)), TruncToInt(r * static_cast<float>(rectHeight))};
}

}  // namespace

bool TextureTools::CutAndScale(Picture& texture, bool shouldRotate, int rectX, int rectY, int rectWidth,
                               int rectHeight, float targetSize) {
    const int w = texture.width(), h = texture.height();
    const int turnedW = shouldRotate ? h : w, turnedH = shouldRotate ? w : h;
    if (!CutBlockFits(turnedW, turnedH, rectX, rectY, rectWidth, rectHeight)) return false;
    // The same size as Scale gives the cropped picture.
    const auto [newWidth, newHeight] = CutSize(rectWidth, rectHeight, targetSize);
    // Turned pixel (X, Y) is source pixel (w - 1 - Y, X).
    if (shouldRotate)
        return ScaleView(texture, rectWidth, rectHeight,
                         static_cast<long long>(w - 1 - rectY) + static_cast<long long>(rectX) * w, w, -1,
                         newWidth, newHeight, true);
    return ScaleView(texture, rectWidth, rectHeight, rectX + static_cast<long long>(rectY) * w, 1, w,
                     newWidth, newHeight, true);
}

bool StreamedCutAndScale::Begin(int width, int height, bool shouldRotate, int rectX, int rectY, int rectWidth,
                                int rectHeight, float targetSize) {
    const int turnedW = shouldRotate ? height : width, turnedH = shouldRotate ? width : height;
    if (!CutBlockFits(turnedW, turnedH, rectX, rectY, rectWidth, rectHeight)) return false;
    // Sizes, ratios and positions exactly as CutAndScale and the bilinear scaler compute them.
    std::tie(newWidth_, newHeight_) = CutSize(rectWidth, rectHeight, targetSize);
    if (newWidth_ < 1 || newHeight_ < 1 || static_cast<long long>(newWidth_) * newHeight_ > (1LL << 28)) {
        LogError("TextureTools: cannot scale a {0}x{1} picture to {2}x{3}", rectWidth, rectHeight, newWidth_,
                 newHeight_);
        return false;
    }
    const float ratioX = 1.0f / (static_cast<float>(newWidth_) / static_cast<float>(rectWidth - 1));
    const float ratioY = 1.0f / (static_cast<float>(newHeight_) / static_cast<float>(rectHeight - 1));
    width_ = width;
    rotate_ = shouldRotate;
    columnAt_.resize(static_cast<size_t>(newWidth_));
    columnWeight_.resize(static_cast<size_t>(newWidth_));
    for (int x = 0; x < newWidth_; ++x) {
        const float fx = static_cast<float>(x) * ratioX;
        const int xT0 = static_cast<int>(fx);
        // Turned pixel (X, Y) is picture pixel (width - 1 - Y, X): a result column reads picture
        // rows rectX + X and the one above.
        columnAt_[static_cast<size_t>(x)] = std::min(xT0, rectWidth - 2) + rectX;
        columnWeight_[static_cast<size_t>(x)] = fx - static_cast<float>(xT0);
    }
    rowAt_.resize(static_cast<size_t>(newHeight_));
    rowWeight_.resize(static_cast<size_t>(newHeight_));
    for (int y = 0; y < newHeight_; ++y) {
        const float fy = static_cast<float>(y) * ratioY;
        const int yT0 = static_cast<int>(fy);
        const int at = std::min(yT0, rectHeight - 2);
        // Turned: a result row reads picture columns width - 1 - rectY - Y and the one left of it.
        rowAt_[static_cast<size_t>(y)] = shouldRotate ? width - 1 - rectY - at : rectY + at;
        rowWeight_[static_cast<size_t>(y)] = fy - static_cast<float>(yT0);
    }
    next_ = (shouldRotate ? newWidth_ : newHeight_) - 1;
    lastRow_ = -1;
    above_.assign(static_cast<size_t>(width), Rgba8{});
    current_.assign(static_cast<size_t>(width), Rgba8{});
    result_.assign(static_cast<size_t>(newWidth_) * static_cast<size_t>(newHeight_), Rgba8{});
    return true;
}

Rgba8* StreamedCutAndScale::NextRow() {
    // The row that came last becomes the one above; the one before it is written over.
    std::swap(above_, current_);
    return current_.data();
}

void StreamedCutAndScale::Row(int y) {
    // The row above this one is the last that came, or the rows did not come in order.
    const bool paired = lastRow_ == y + 1;
    lastRow_ = y;
    if (next_ < 0 || !paired) return;
    const Rgba8* const lo = current_.data();  // picture row y
    const Rgba8* const hi = above_.data();    // picture row y + 1
    const size_t w2 = static_cast<size_t>(newWidth_);
    if (rotate_) {
        // Result columns reading rows y and y + 1; each of their pixels reads columns c and c - 1.
        for (; next_ >= 0 && columnAt_[static_cast<size_t>(next_)] == y; --next_) {
            const auto x = static_cast<size_t>(next_);
            const float xT = columnWeight_[x];
            for (size_t j = 0; j < static_cast<size_t>(newHeight_); ++j) {
                const auto c = static_cast<size_t>(rowAt_[j]);
                result_[j * w2 + x] = BilinearPixel(lo[c], hi[c], lo[c - 1], hi[c - 1], xT, rowWeight_[j]);
            }
        }
    } else {
        // Result rows reading rows y and y + 1; each of their pixels reads columns c and c + 1.
        for (; next_ >= 0 && rowAt_[static_cast<size_t>(next_)] == y; --next_) {
            const auto j = static_cast<size_t>(next_);
            const float yT = rowWeight_[j];
            Rgba8* const line = result_.data() + j * w2;
            for (size_t x = 0; x < w2; ++x) {
                const auto c = static_cast<size_t>(columnAt_[x]);
                line[x] = BilinearPixel(lo[c], lo[c + 1], hi[c], hi[c + 1], columnWeight_[x], yT);
            }
        }
    }
}

Picture StreamedCutAndScale::Take() {
    Picture out;
    if (next_ >= 0 || result_.empty()) {
        LogError("TextureTools: the picture's rows ended before the cut was complete");
    } else {
        out.Replace(newWidth_, newHeight_, std::move(result_));
    }
    result_ = {};
    above_ = {};
    current_ = {};
    next_ = -1;
    return out;
}

// --- Geometry

bool TextureTools::Crop(Picture& texture, int rectX, int rectY, int rectWidth, int rectHeight) {
    if (!texture.ContainsBlock(rectX, rectY, rectWidth, rectHeight)) {
        LogError("TextureTools: crop block ({0}, {1}, {2}, {3}) lies outside the {4}x{5} picture", rectX,
                 rectY, rectWidth, rectHeight, texture.width(), texture.height());
        return false;
    }
    // 8-bit -> float -> 8-bit is exact, so the block moves as 8-bit values.
    std::vector<Rgba8> block(static_cast<size_t>(rectWidth) * rectHeight);
    for (int j = 0; j < rectHeight; ++j)
        std::copy_n(texture.Pixels32().data() + static_cast<size_t>(rectY + j) * texture.width() + rectX,
                    rectWidth, block.data() + static_cast<size_t>(j) * rectWidth);
    texture.Resize(rectWidth, rectHeight);
    texture.SetPixels32(std::move(block));
    return true;
}

void TextureTools::RotateAndMirror(Picture& texture, bool shouldRotate, bool shouldMirror) {
    const int w = texture.width(), h = texture.height();
    if (!shouldRotate && !shouldMirror) return;
    const std::vector<Rgba8> src = texture.Pixels32();
    if (shouldRotate) texture.Resize(h, w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba8 p = src[static_cast<size_t>(x) + static_cast<size_t>(y) * w];
            if (shouldRotate && shouldMirror)
                texture.SetPixel32(y, x, p);
            else if (shouldRotate)
                texture.SetPixel32(y, w - 1 - x, p);
            else
                texture.SetPixel32(x, h - 1 - y, p);
        }
    }
}

bool TextureTools::RotateAndCrop(Picture& texture, bool shouldRotate, int rectX, int rectY, int rectWidth,
                                 int rectHeight) {
    if (!shouldRotate) return Crop(texture, rectX, rectY, rectWidth, rectHeight);
    const int w = texture.width(), h = texture.height();  // the turned picture is h x w
    if (rectX < 0 || rectY < 0 || rectWidth < 0 || rectHeight < 0 ||
        static_cast<long long>(rectX) + rectWidth > h || static_cast<long long>(rectY) + rectHeight > w) {
        LogError("TextureTools: crop block ({0}, {1}, {2}, {3}) lies outside the {4}x{5} picture", rectX,
                 rectY, rectWidth, rectHeight, h, w);
        return false;
    }
    // Turned pixel (X, Y) comes from source (w - 1 - Y, X).
    std::vector<Rgba8> block(static_cast<size_t>(rectWidth) * rectHeight);
    const Rgba8* src = texture.Pixels32().data();
    // In tiles, so that the column-wise reads of the source stay in the cache.
    constexpr int tile = 64;
    for (int j0 = 0; j0 < rectHeight; j0 += tile) {
        for (int i0 = 0; i0 < rectWidth; i0 += tile) {
            for (int i = i0; i < std::min(rectWidth, i0 + tile); ++i) {
                const Rgba8* srcRow = src + static_cast<size_t>(rectX + i) * w;
                for (int j = j0; j < std::min(rectHeight, j0 + tile); ++j)
                    block[static_cast<size_t>(j) * rectWidth + i] = srcRow[w - 1 - (rectY + j)];
            }
        }
    }
    texture.Resize(rectWidth, rectHeight);
    texture.SetPixels32(std::move(block));
    return true;
}

// --- Filters

namespace {

// Rgba8 as the 32-bit word it is in memory, and a pixel's channels packed into such a word.
uint32_t Word(const Rgba8& p) {
    uint32_t v;
    std::memcpy(&v, &p, sizeof v);
    return v;
}

// Shifts, not a copy of an Rgba8, so that loops packing whole rows run as SIMD code.
uint32_t PackWord(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    static_assert(sizeof(Rgba8) == 4);
    if constexpr (std::endian::native == std::endian::little) return r | g << 8 | b << 16 | a << 24;
    return r << 24 | g << 16 | b << 8 | a;
}

}  // namespace

bool TextureTools::Blur(Picture& texture, int blurSize) {
    if (blurSize < 1) {
        LogError("TextureTools: blur size {0} refused; the picture stays as it is", blurSize);
        return false;
    }
    const int w = texture.width(), h = texture.height();
    const float* const lv = FloatLevels().data();
    std::vector<Rgba8>& out = texture.Pixels32();
    // Every pixel's square is summed column by column, each column upward, in floats.
    auto square = [&](const Rgba8* src, int x, int y) {
        const int x1 = std::min(w, x + blurSize), y1 = std::min(h, y + blurSize);
        float r = 0, g = 0, b = 0;
        for (int i = x; i < x1; ++i) {
            for (int j = y; j < y1; ++j) {
                const Rgba8 p = src[static_cast<size_t>(i) + static_cast<size_t>(j) * w];
                r += lv[p.r];
                g += lv[p.g];
                b += lv[p.b];
            }
        }
        const float n = static_cast<float>((x1 - x) * (y1 - y));
        out[static_cast<size_t>(x) + static_cast<size_t>(y) * w] = ToRgba8(Color(r / n, g / n, b / n, 1.0f));
    };
    if (blurSize != 2) {
        const std::vector<Rgba8> src = out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) square(src.data(), x, y);
        return true;
    }
    // The recognizer's size. Each source row is turned into float planes once; every square then
    // sums (x, y), (x, y+1), (x+1, y), (x+1, y+1) in that order, as above, and the mean is a
    // multiplication by 1/4, which is exact, like the division by 4.
    // It runs in place: a pixel's square reaches only its own row and the one above, so row y is
    // written after the rows y and y + 1 have been read, and row y's last pixel (whose square
    // holds only that column) and the top row left to right come last, each reading pixels not
    // yet written.
    Rgba8* const px = out.data();
    std::vector<float> planes(static_cast<size_t>(w) * 6);
    float* lower[3] = {planes.data(), planes.data() + w, planes.data() + 2 * w};
    float* upper[3] = {planes.data() + 3 * w, planes.data() + 4 * w, planes.data() + 5 * w};
    // A row whose pixels are all gray (as the brightness cut-off leaves them) has three equal
    // planes: only the first is made, and the squares of two gray rows are summed once.
    auto isGray = [&](int y) {
        const Rgba8* row = px + static_cast<size_t>(y) * w;
        uint32_t differ = 0;
        for (int x = 0; x < w; ++x) {
            const uint32_t v = Word(row[x]);
            differ |=
                (v ^ (v >> 8)) & (std::endian::native == std::endian::little ? 0x0000FFFFu : 0x00FFFF00u);
        }
        return differ == 0;
    };
    auto convert = [&](int y, float* const* plane, bool gray) {
        // The level over 255, as the table holds it; one channel per loop, which runs as SIMD
        // divisions.
        const Rgba8* row = px + static_cast<size_t>(y) * w;
        float* const r = plane[0];
        float* const g = plane[1];
        float* const b = plane[2];
        for (int x = 0; x < w; ++x) r[x] = static_cast<float>(row[x].r) / 255.0f;
        if (gray) return;
        for (int x = 0; x < w; ++x) g[x] = static_cast<float>(row[x].g) / 255.0f;
        for (int x = 0; x < w; ++x) b[x] = static_cast<float>(row[x].b) / 255.0f;
    };
    // A mean of levels lies in [0, 1], where the nearest 8-bit level needs no range checks.
    std::vector<uint8_t> mean(static_cast<size_t>(w) * 3);
    std::vector<uint32_t> packed(static_cast<size_t>(w));
    bool lowerGray = h >= 2 && isGray(0);
    if (h >= 2) convert(0, lower, lowerGray);
    for (int y = 0; y + 1 < h; ++y) {
        const bool upperGray = isGray(y + 1);
        convert(y + 1, upper, upperGray);
        const bool bothGray = lowerGray && upperGray;
        for (int c = 0; c < (bothGray ? 1 : 3); ++c) {
            const float* a = lower[lowerGray ? 0 : c];
            const float* b = upper[upperGray ? 0 : c];
            uint8_t* m = mean.data() + static_cast<size_t>(c) * w;
            for (int x = 0; x + 1 < w; ++x) {
                const float v = (a[x] + b[x] + a[x + 1] + b[x + 1]) * 0.25f;
                m[x] = static_cast<uint8_t>(static_cast<int>(v * 255.0f + 0.5f));  // ToByte on [0, 1]
            }
        }
        const uint8_t* mr = mean.data();
        const uint8_t* mg = bothGray ? mr : mr + w;
        const uint8_t* mb = bothGray ? mr : mr + 2 * w;
        for (int x = 0; x + 1 < w; ++x) packed[static_cast<size_t>(x)] = PackWord(mr[x], mg[x], mb[x], 255);
        Rgba8* dst = px + static_cast<size_t>(y) * w;
        if (w >= 2)
            std::memcpy(static_cast<void*>(dst), packed.data(), static_cast<size_t>(w - 1) * sizeof(Rgba8));
        if (w >= 1) square(px, w - 1, y);
        std::swap(lower, upper);
        lowerGray = upperGray;
    }
    for (int x = 0; x < w; ++x) square(px, x, h - 1);
    return true;
}

namespace {

// The sums of one row's horizontal and vertical groups (see AdaptiveContrasting): the horizontal
// ones from the running column sums, the vertical ones from the runs along rows. 16-bit
// arithmetic, wrapping like the running sums.
STEPLOG_WIDE_COPIES
// The two groups' sums along one row: for each distance d, colLo[d] and colHi[d] are the column
// sums (see colSum) of the rows before y - (d-1) and through y + (d-1), runBelow[d] and runAbove[d]
// the runs of width 2d - 1 (plane d - 1) of rows y - d and y + d, all already at the row's column 0.
void ContrastGroupSums(const uint16_t* const* colLo, const uint16_t* const* colHi,
                       const uint16_t* const* runBelow, const uint16_t* const* runAbove, int R, int w,
                       uint16_t* __restrict hs, uint16_t* __restrict vs) {
    for (int x = 0; x < w; ++x) hs[x] = vs[x] = 0;
    for (int d = 1; d <= R; ++d) {
        // Columns x +- d over rows y - (d-1) .. y + (d-1); rows y +- d over columns x - (d-1) .. x + (d-1).
        const uint16_t* __restrict lo = colLo[d];
        const uint16_t* __restrict hi = colHi[d];
        for (int x = 0; x < w; ++x)
            hs[x] = static_cast<uint16_t>(hs[x] + hi[x - d] - lo[x - d] + hi[x + d] - lo[x + d]);
        const uint16_t* __restrict below = runBelow[d];
        const uint16_t* __restrict above = runAbove[d];
        for (int x = 0; x < w; ++x) vs[x] = static_cast<uint16_t>(vs[x] + below[x] + above[x]);
    }
}

// The runs of one padded row: out[r][X] sums n[X - r .. X + r] for r = 1 .. R - 1 (n itself is
// r = 0); columns closer than r to the padded edge hold 0.
STEPLOG_WIDE_COPIES
void ContrastRowRuns(const uint16_t* __restrict n, uint16_t* const* out, int pw, int R) {
    for (int r = 1; r < R; ++r) {
        const uint16_t* narrower = r == 1 ? n : out[r - 1];
        uint16_t* __restrict o = out[r];
        for (int X = 0; X < r && X < pw; ++X) o[X] = 0;
        for (int X = r; X + r < pw; ++X) o[X] = static_cast<uint16_t>(narrower[X] + n[X - r] + n[X + r]);
        for (int X = std::max(r, pw - r); X < pw; ++X) o[X] = 0;
    }
}

// n / c for the group sums and counts (n <= 12,750, 1 <= c <= 50) as a float division: both are
// exact floats, the quotient is rounded by at most 12,750 * 2^-24 < 0.001, and a quotient that is
// not whole lies at least 1/50 from the next whole number, so the truncation is the integer one.
int GroupMean(int n, int c) {
    return static_cast<int>(static_cast<float>(n) / static_cast<float>(c));
}

}  // namespace

void TextureTools::AdaptiveContrasting(Picture& texture, float factor) {
    const int w = texture.width(), h = texture.height();
    if (w <= 0 || h <= 0) return;
    const auto& px = texture.Pixels32();
    // The gray values padded by the neighbourhood's reach on every side. Column 0, row 0 and
    // everything outside the picture never serve as neighbours, so they hold 0 there, and every
    // pixel's sums come from the same look-ups; only the counts differ near the edges.
    constexpr int R = 5;
    const int pw = w + 2 * R, ph = h + 2 * R;
    std::vector<int16_t> gray(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < gray.size(); ++i) gray[i] = static_cast<int16_t>(Gray(px[i]));
    // All sums are kept in 16 bits. A group's sum is at most 50 * 255 = 12,750, and the running
    // sums below wrap modulo 2^16, so the difference of two of them is a run's exact sum.
    // A pixel's sums read the padded rows up to R above and below it, so the padded rows are made
    // as the pixels' rows reach them and kept in rings of kRing rows: the neighbours themselves
    // (n), their runs along the row (planes 1 .. R - 1, see ContrastRowRuns) and the column sums,
    // colSum[k][X] summing padded column X over padded rows 0 .. k-1 (any run of neighbours down a
    // column is two look-ups, laid out by rows, so that the look-ups of neighbouring pixels lie side
    // by side).
    constexpr int kRing = 16;  // more than the 2R + 1 rows a pixel's row reads
    static_assert(kRing > 2 * R + 1 && (kRing & (kRing - 1)) == 0);
    std::vector<uint16_t> runRing(static_cast<size_t>(pw) * kRing * R);
    std::vector<uint16_t> colRing(static_cast<size_t>(pw) * kRing);
    auto runRow = [&](int r, int Y) {
        return runRing.data() + (static_cast<size_t>(r) * kRing + static_cast<size_t>(Y & (kRing - 1))) * pw;
    };
    auto colRow = [&](int k) { return colRing.data() + static_cast<size_t>(k & (kRing - 1)) * pw; };
    std::fill_n(colRow(0), pw, uint16_t{0});
    int made = -1;  // the last padded row made (its runs, and the column sums through it)
    auto makeThrough = [&](int last) {
        for (; made < last && made + 1 < ph; ++made) {
            const int Y = made + 1, y = Y - R;
            uint16_t* n = runRow(0, Y);
            std::fill_n(n, pw, uint16_t{0});
            if (y >= 1 && y < h)
                for (int x = 1; x < w; ++x)
                    n[x + R] =
                        static_cast<uint16_t>(gray[static_cast<size_t>(x) + static_cast<size_t>(y) * w]);
            uint16_t* planes[R];
            for (int r = 0; r < R; ++r) planes[r] = runRow(r, Y);
            ContrastRowRuns(n, planes, pw, R);
            const uint16_t* before = colRow(Y);
            uint16_t* next = colRow(Y + 1);
            for (int X = 0; X < pw; ++X) next[X] = static_cast<uint16_t>(before[X] + n[X]);
        }
    };
    // How many neighbours of (x, y) count: per distance d, the columns x +- d that are neighbours
    // times their rows y - (d-1) .. y + (d-1) that are, and likewise for the vertical group.
    auto within = [](int from, int to, int limit) {
        return std::max(0, std::min(to, limit - 1) - std::max(from, 1) + 1);
    };
    auto counts = [&](int x, int y, int& hCount, int& vCount) {
        hCount = vCount = 0;
        for (int d = 1; d <= R; ++d) {
            hCount += ((x - d > 0) + (x + d < w)) * within(y - (d - 1), y + (d - 1), h);
            vCount += ((y - d > 0) + (y + d < h)) * within(x - (d - 1), x + (d - 1), w);
        }
    };
    std::vector<Rgba8> out(static_cast<size_t>(w) * h);
    // A whole factor of a sane size makes (v - m) * factor an exact product of integers (it stays
    // far below 2^24, where floats are exact), so it runs in integers. Any other finite factor of a
    // sane size keeps (v - m) * factor far inside the int range, so its truncation needs no guard.
    const bool wholeFactor =
        std::isfinite(factor) && std::fabs(factor) <= 64.0f && std::trunc(factor) == factor;
    const int16_t wholeValue = static_cast<int16_t>(wholeFactor ? static_cast<int>(factor) : 0);
    const bool plainFactor = std::isfinite(factor) && std::fabs(factor) < 1e6f;
    std::vector<uint16_t> hSum(static_cast<size_t>(w)), vSum(static_cast<size_t>(w));
    std::vector<int16_t> mean(static_cast<size_t>(w));
    std::vector<uint8_t> level(static_cast<size_t>(w));
    std::vector<uint32_t> packed(static_cast<size_t>(w));
    uint16_t* const hs = hSum.data();
    uint16_t* const vs = vSum.data();
    int16_t* const ms = mean.data();
    uint8_t* const ls = level.data();
    // Away from the top and bottom rows, the counts depend on the column alone.
    std::vector<int> innerH(static_cast<size_t>(w)), innerV(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        counts(x, std::min(R + 1, h - 1), innerH[static_cast<size_t>(x)], innerV[static_cast<size_t>(x)]);
    for (int y = 0; y < h; ++y) {
        const int Y = y + R;
        makeThrough(Y + R);
        const uint16_t *colLo[R + 1], *colHi[R + 1], *runBelow[R + 1], *runAbove[R + 1];
        for (int d = 1; d <= R; ++d) {
            colLo[d] = colRow(Y - (d - 1)) + R;
            colHi[d] = colRow(Y + d) + R;
            runBelow[d] = runRow(d - 1, Y - d) + R;
            runAbove[d] = runRow(d - 1, Y + d) + R;
        }
        ContrastGroupSums(colLo, colHi, runBelow, runAbove, R, w, hs, vs);
        // The brighter group's mean m per pixel: all 50 of each group count away from the edges (a
        // constant divisor, a multiplication); near them the counts are taken one by one.
        const bool innerRow = y > R && y + R < h;
        const int innerFrom = innerRow ? std::min(w, R + 1) : w,
                  innerTo = innerRow ? std::max(innerFrom, w - R) : w;
        for (int x = innerFrom; x < innerTo; ++x) {
            const uint16_t hm = static_cast<uint16_t>(hs[x] / 50), vm = static_cast<uint16_t>(vs[x] / 50);
            ms[x] = static_cast<int16_t>(hm > vm ? hm : vm);
        }
        for (int x = 0; x < w; ++x) {
            if (x == innerFrom) x = innerTo;
            if (x >= w) break;
            int hCount, vCount;
            if (innerRow) {
                hCount = innerH[static_cast<size_t>(x)];
                vCount = innerV[static_cast<size_t>(x)];
            } else {
                counts(x, y, hCount, vCount);
            }
            const int hm = hCount > 0 ? GroupMean(hs[x], hCount) : 0;  // an empty group's mean counts as 0
            const int vm = vCount > 0 ? GroupMean(vs[x], vCount) : 0;
            ms[x] = static_cast<int16_t>(hm > vm ? hm : vm);
        }
        const int16_t* v = gray.data() + static_cast<size_t>(y) * w;
        if (wholeFactor) {
            for (int x = 0; x < w; ++x) {
                const int o = v[x] + (v[x] - ms[x]) * wholeValue;
                ls[x] = static_cast<uint8_t>(o < 0 ? 0 : o > 255 ? 255 : o);
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const float scaled = static_cast<float>(v[x] - ms[x]) * factor;
                const int o =
                    std::clamp(v[x] + (plainFactor ? static_cast<int>(scaled) : TruncToInt(scaled)), 0, 255);
                ls[x] = static_cast<uint8_t>(o);
            }
        }
        // Gray with alpha 255, a whole pixel per store.
        for (int x = 0; x < w; ++x) packed[static_cast<size_t>(x)] = PackWord(ls[x], ls[x], ls[x], 255);
        std::memcpy(static_cast<void*>(out.data() + static_cast<size_t>(y) * w), packed.data(),
                    static_cast<size_t>(w) * sizeof(Rgba8));  // Rgba8 is trivially copyable
    }
    texture.SetPixels32(std::move(out));
}

void TextureTools::SmoothBrightnessCutoff(Picture& texture, int cutoffPoint) {
    // The result depends on the gray value alone: one table of the 256 levels.
    std::array<uint8_t, 256> level{};
    for (int v = 0; v < 256; ++v) {
        int e;
        if (cutoffPoint == 255) {
            e = v >= 255 ? 255 : 0;  // the stretch's limit: only white stays
        } else {
            // Above 255 the factor turns negative and the formula holds as it stands.
            const float k = 255.0f / static_cast<float>(255 - cutoffPoint);
            e = std::clamp(TruncToInt(k * static_cast<float>(v - cutoffPoint)), 0, 255);
        }
        level[static_cast<size_t>(v)] = static_cast<uint8_t>(e);
    }
    for (auto& p : texture.Pixels32()) {
        const uint8_t b = level[static_cast<size_t>(Gray(p))];
        p = {b, b, b, p.a};
    }
}

// --- Drawing and measuring

void TextureTools::DrawRect(Picture& texture, int rectX, int rectY, int rectWidth, int rectHeight,
                            const Color& color) {
    if (rectWidth < 0 || rectHeight < 0) return;
    const Rgba8 c = ToRgba8(color);
    const long long right = static_cast<long long>(rectX) + rectWidth,
                    top = static_cast<long long>(rectY) + rectHeight;
    auto put = [&](long long i, long long j) {
        if (i >= 0 && j >= 0 && i < texture.width() && j < texture.height())
            texture.SetPixel32(static_cast<int>(i), static_cast<int>(j), c);
    };
    for (long long i = rectX; i <= right; ++i) {
        put(i, rectY);
        put(i, top);
    }
    for (long long j = static_cast<long long>(rectY) + 1; j < top; ++j) {
        put(rectX, j);
        put(right, j);
    }
}

int TextureTools::GetRectBrightness(const std::vector<Rgba8>& pixels, int textureWidth, int rectX, int rectY,
                                    int rectWidth, int rectHeight) {
    if (rectWidth <= 0 || rectHeight <= 0) return 0;
    const long long first = static_cast<long long>(rectX) + static_cast<long long>(rectY) * textureWidth;
    const long long last = static_cast<long long>(rectX + rectWidth - 1) +
                           static_cast<long long>(rectY + rectHeight - 1) * textureWidth;
    if (textureWidth <= 0 || rectX < 0 || rectY < 0 || rectX + rectWidth > textureWidth || first < 0 ||
        last >= static_cast<long long>(pixels.size())) {
        LogError("TextureTools: brightness block ({0}, {1}, {2}, {3}) lies outside the picture", rectX, rectY,
                 rectWidth, rectHeight);
        return 0;
    }
    long long sum = 0;
    for (int j = rectY; j < rectY + rectHeight; ++j)
        for (int i = rectX; i < rectX + rectWidth; ++i)
            sum += Gray(pixels[static_cast<size_t>(i) + static_cast<size_t>(j) * textureWidth]);
    return static_cast<int>((sum / rectWidth) / rectHeight);
}

}  // namespace steplog
