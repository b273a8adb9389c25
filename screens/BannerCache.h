#pragma once
// The banners of the chart rows, decoded off the main thread. A row asks for its banner (Request);
// one worker thread reads and decodes the picture file; the main thread picks finished pictures up
// when a row looks for them (Find) and makes them sprites (their textures are uploaded when first
// drawn). The most recently used few hundred banners stay decoded (those a row shows always stay),
// so scrolling back rarely decodes again and memory stays bounded on long lists; a missing banner
// is remembered as missing. Level icons are few and small: they are loaded on first use on the main thread.
//
// Paths are resource paths without extension ("Banners/Name"); a path that would leave the
// resources folder counts as missing.

#include <string>
#include <string_view>

#include "platform/engine/Sprite.h"

namespace steplog {

class Chart;

class BannerCache {
public:
    // The decoded banner, or none while it is not decoded (or missing).
    static SpritePtr Find(std::string_view path);
    // Queues the banner for decoding (nothing when it is decoded, queued or missing).
    static void Request(std::string_view path);
    // Decoded and found to be missing (no such file, or not a picture).
    static bool IsMissing(std::string_view path);
    // Decodes now on the calling thread when needed (a single banner shown in a dialog).
    static SpritePtr Load(std::string_view path);
    static SpritePtr Placeholder();
    static SpritePtr LevelIcon(const Chart& chart);

    // --- Tests and benchmarks
    // Blocks until the queue is empty and the worker idle, then picks up every finished picture.
    static void WaitIdle();
    // Counts of banners decoded by the worker and by Load (the main thread) since start.
    static size_t WorkerDecodes();
    static size_t MainThreadDecodes();
    // Forgets every banner (tests that change the resources folder).
    static void Clear();
};

}  // namespace steplog
