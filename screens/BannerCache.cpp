/*
 * Passes banner paths from the main thread to one worker and brings the pixels back through a
 * single static State. Request puts a path in `queue` and `queued`, Run decodes it into
 * `finished`, and Collect, which Find, IsMissing and Load call first, turns it into an entry of
 * `done`. The mutex guards the hand-over containers and flags; `done` and the use clock have no
 * lock, so calls that touch them belong on the main thread.
 */
#include "screens/BannerCache.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "catalogue/TracklistResources.h"
#include "platform/base/Files.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "screens/SpritePicture.h"

namespace steplog {
namespace {

// Compares whole path parts, so "Banners/../x" is refused while "Banners/a..b" passes. An empty
// path or one with an embedded null character is refused too.
bool SafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    if (path.find('\0') != std::string_view::npos) return false;
    std::filesystem::path p{std::string(path)};
    if (p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// Reads and decodes one picture file; empty when there is none.
PixelImage DecodeFile(const std::string& path) {
    if (!SafePath(path)) return {};
    std::filesystem::path base = ResourcesDirectory() / path;
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        // The extension is appended, not replaced, so a name keeps its own dot: "Banners/Vol.2" is
        // tried as "Banners/Vol.2.png".
        std::filesystem::path file = base.string() + ext;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec) && !FetchResource(file)) continue;
        return LoadImageFile(file.string());
    }
    return {};
}

// Banners kept decoded; beyond this the least recently asked for that no row shows are dropped
// (about 100 KB each at twice the design size).
constexpr size_t kKeptBanners = 320;

struct Entry {
    SpritePtr sprite;  // none = missing
    uint64_t lastUse = 0;
};

struct State {
    // Main thread only.
    std::map<std::string, Entry, std::less<>> done;
    uint64_t useClock = 0;
    // Shared with the worker, under `mutex`.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::string> queue;
    // A path stays here until Collect takes its result, not just until decoding ends, so Request
    // cannot queue it a second time in between. The keys alone matter; the value is always 1.
    std::map<std::string, int, std::less<>> queued;  // queued or being decoded
    std::vector<std::pair<std::string, PixelImage>> finished;
    bool busy = false;
    bool stop = false;
    std::thread worker;
    std::atomic<size_t> workerDecodes{0};
    size_t mainDecodes = 0;

    // Run tests `stop` before the queue, so paths still waiting are abandoned and the join lasts
    // for one decode at most.
    ~State() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
    }

    void Run() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return stop || !queue.empty(); });
            if (stop) return;
            std::string path = std::move(queue.front());
            queue.pop_front();
            // Until the result is stored the queue can be empty with a picture still in hand, and
            // WaitIdle relies on `busy` to see that. The decode runs unlocked so that requests and
            // lookups on the main thread don't wait for it.
            busy = true;
            lock.unlock();
            PixelImage image = DecodeFile(path);
            workerDecodes.fetch_add(1);
            lock.lock();
            finished.emplace_back(std::move(path), std::move(image));
            busy = false;
            if (queue.empty()) idle.notify_all();
        }
    }

    // Moves the worker's finished pictures into `done` (main thread).
    void Collect() {
        std::vector<std::pair<std::string, PixelImage>> ready;
        {
            std::lock_guard lock(mutex);
            if (finished.empty()) return;
            ready.swap(finished);
            for (auto& [path, image] : ready) queued.erase(path);
        }
        for (auto& [path, image] : ready) {
            SpritePtr sprite =
                image.Empty() ? nullptr : std::make_shared<const Sprite>(path, std::move(image));
            // Load may have made an entry for the same path meanwhile, hence the assign. A null
            // sprite records the banner as missing.
            done.insert_or_assign(path, Entry{std::move(sprite), ++useClock});
        }
        Trim();
    }

    // Drops the least recently used banners no one else holds, down to kKeptBanners pictures.
    void Trim() {
        size_t pictures = 0;
        for (const auto& [path, e] : done) pictures += e.sprite != nullptr;
        if (pictures <= kKeptBanners) return;
        std::vector<std::pair<uint64_t, std::string>> unused;
        for (const auto& [path, e] : done)
            if (e.sprite && e.sprite.use_count() == 1) unused.emplace_back(e.lastUse, path);
        std::sort(unused.begin(), unused.end());
        for (const auto& [use, path] : unused) {
            if (pictures <= kKeptBanners) break;
            done.erase(path);
            --pictures;
        }
    }

    // The entry of `path`, marked as used now; none when it is not decoded.
    const Entry* Use(std::string_view path) {
        auto it = done.find(path);
        if (it == done.end()) return nullptr;
        it->second.lastUse = ++useClock;
        return &it->second;
    }
};

State& S() {
    static State state;
    return state;
}

}  // namespace

SpritePtr BannerCache::Find(std::string_view path) {
    State& s = S();
    s.Collect();
    const Entry* e = s.Use(path);
    return e ? e->sprite : nullptr;
}

bool BannerCache::IsMissing(std::string_view path) {
    State& s = S();
    s.Collect();
    auto it = s.done.find(path);
    return it != s.done.end() && !it->second.sprite;
}

void BannerCache::Request(std::string_view path) {
    State& s = S();
    if (s.done.count(path)) return;
    {
        std::lock_guard lock(s.mutex);
        if (s.queued.count(path)) return;
        s.queued.emplace(std::string(path), 1);
        s.queue.emplace_back(path);
        if (!s.worker.joinable()) s.worker = std::thread([&s] { s.Run(); });
    }
    s.wake.notify_one();
}

SpritePtr BannerCache::Load(std::string_view path) {
    State& s = S();
    s.Collect();
    if (const Entry* e = s.Use(path)) return e->sprite;
    PixelImage image = DecodeFile(std::string(path));
    ++s.mainDecodes;
    SpritePtr sprite =
        image.Empty() ? nullptr : std::make_shared<const Sprite>(std::string(path), std::move(image));
    s.done.insert_or_assign(std::string(path), Entry{sprite, ++s.useClock});
    // The local `sprite` is a second holder, so this trim cannot drop the banner just loaded.
    s.Trim();
    return sprite;
}

SpritePtr BannerCache::Placeholder() {
    static const std::string path = "Banners/" + std::string(TracklistResources::PlaceholderBannerName);
    return Resources::LoadSprite(path);
}

SpritePtr BannerCache::LevelIcon(const Chart& chart) {
    return SpriteOf(TracklistResources::LoadLevelIcon(chart));
}

void BannerCache::WaitIdle() {
    State& s = S();
    {
        std::unique_lock lock(s.mutex);
        s.idle.wait(lock, [&] { return s.queue.empty() && !s.busy; });
    }
    s.Collect();
}

size_t BannerCache::WorkerDecodes() {
    return S().workerDecodes.load();
}

size_t BannerCache::MainThreadDecodes() {
    return S().mainDecodes;
}

// Waiting first brings a decode in progress into `done` before it is emptied; otherwise its
// picture would come back with the next Collect.
void BannerCache::Clear() {
    WaitIdle();
    S().done.clear();
}

}  // namespace steplog
