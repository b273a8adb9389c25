#include "catalogue/Tracklist.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "catalogue/TracklistLoader.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "selection/ArcadeTrackOrder.h"

namespace steplog {
namespace {

// The catalogue handed out, published once it is read. While it is read, only the reading thread
// sees it (lookups made by the loading itself); another thread asking for it waits for the read.
std::atomic<Tracklist*>& InstancePointer() {
    static std::atomic<Tracklist*> instance{nullptr};
    return instance;
}
std::mutex& LoadingMutex() {
    static std::mutex mutex;
    return mutex;
}
thread_local Tracklist* loadingHere = nullptr;

// Every catalogue that was ever the instance. Records may still be pointed at (profiles, screens),
// so they live until the process ends: the list is never destroyed, not even at exit, so no static
// destructor can outlive the catalogue it points into.
std::vector<std::unique_ptr<Tracklist>>& Retired() {
    static auto* retired = new std::vector<std::unique_ptr<Tracklist>>();
    return *retired;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool LoadFileInto(Tracklist& tracklist, const std::filesystem::path& path, TracklistLoadReport* report) {
    auto start = std::chrono::steady_clock::now();
    auto text = ReadFile(path);
    bool ok = false;
    if (!text) {
        std::string error = "cannot read the catalogue " + path.string();
        LogError("{0}", error);
        if (report) {
            report->readOk = false;
            report->error = error;
        }
    } else {
        ok = TracklistLoader::LoadText(tracklist, *text, report);
    }
    double seconds = SecondsSince(start);
    if (report) report->seconds = seconds;
    if (ok) LogInfo("Loaded {0} tracks in {1} sec", tracklist.tracks().size(), FormatSeconds(seconds));
    return ok;
}

void LoadDefaultInto(Tracklist& tracklist, TracklistLoadReport* report) {
    auto path = Tracklist::DefaultFilePath();
    auto packaged = ResourcesDirectory() / Tracklist::FileName;
    TracklistLoadReport own;
    if (LoadFileInto(tracklist, path, report ? report : &own) || path == packaged) return;
    LogError("Cannot use the catalogue {0}; loading the packaged one", path.string());
    if (report) *report = {};
    LoadFileInto(tracklist, packaged, report);
}

}  // namespace

Tracklist& Tracklist::Instance() {
    if (Tracklist* ready = InstancePointer().load(std::memory_order_acquire)) return *ready;
    // The empty catalogue is the instance of the reading thread before reading, so lookups during
    // loading reach it; the app reads it on a thread of its own while its window is made.
    if (loadingHere) return *loadingHere;
    std::lock_guard lock(LoadingMutex());
    if (Tracklist* ready = InstancePointer().load(std::memory_order_acquire)) return *ready;
    Retired().push_back(std::make_unique<Tracklist>());
    Tracklist* loading = Retired().back().get();
    loadingHere = loading;
    OnLoading().Raise();
    LoadDefaultInto(*loading, nullptr);
    loadingHere = nullptr;
    InstancePointer().store(loading, std::memory_order_release);
    return *loading;
}

Tracklist& Tracklist::ReplaceInstance(std::unique_ptr<Tracklist> tracklist) {
    std::lock_guard lock(LoadingMutex());
    Retired().push_back(std::move(tracklist));
    Tracklist* replaced = Retired().back().get();
    InstancePointer().store(replaced, std::memory_order_release);
    return *replaced;
}

Event<>& Tracklist::OnLoading() {
    // The arcade order listens first, from the event's creation on, so its mix groups are set up
    // before any catalogue file is read whatever else the program registers.
    static Event<> event = [] {
        Event<> e;
        e.Add(&ArcadeTrackOrder::InitMixesGroups);
        return e;
    }();
    return event;
}

std::filesystem::path Tracklist::DefaultFilePath() {
    auto own = DataDirectory() / FileName;
    std::error_code ec;
    if (std::filesystem::is_regular_file(own, ec)) return own;
    return ResourcesDirectory() / FileName;
}

std::unique_ptr<Tracklist> Tracklist::LoadDefault(TracklistLoadReport* report) {
    auto tracklist = std::make_unique<Tracklist>();
    LoadDefaultInto(*tracklist, report);
    return tracklist;
}

std::unique_ptr<Tracklist> Tracklist::LoadText(std::string_view text, TracklistLoadReport* report) {
    auto start = std::chrono::steady_clock::now();
    auto tracklist = std::make_unique<Tracklist>();
    bool ok = TracklistLoader::LoadText(*tracklist, text, report);
    double seconds = SecondsSince(start);
    if (report) report->seconds = seconds;
    if (ok) LogInfo("Loaded {0} tracks in {1} sec", tracklist->tracks().size(), FormatSeconds(seconds));
    return tracklist;
}

std::unique_ptr<Tracklist> Tracklist::LoadFile(const std::filesystem::path& path,
                                               TracklistLoadReport* report) {
    auto tracklist = std::make_unique<Tracklist>();
    LoadFileInto(*tracklist, path, report);
    return tracklist;
}

int Tracklist::MixByID(std::string_view id) {
    // Called for every member of every track while loading: compare the first byte before the rest.
    if (id.empty()) return -1;
    for (size_t i = 0; i < MixIDs.size(); ++i) {
        std::string_view mix = MixIDs[i];
        if (mix[0] == id[0] && mix == id) return static_cast<int>(i);
    }
    return -1;
}

const Mix* Tracklist::FindMix(int mixT) const {
    auto it = mixes_.find(mixT);
    return it == mixes_.end() ? nullptr : &it->second;
}

Track* Tracklist::FindTrack(std::string_view id) const {
    auto it = tracksByID_.find(id);
    return it == tracksByID_.end() ? nullptr : it->second;
}

Track* Tracklist::FindTrackByAltID(std::string_view id) const {
    auto it = tracksByAltID_.find(std::string(id));
    return it == tracksByAltID_.end() ? nullptr : it->second;
}

size_t Tracklist::SharedChartCount() const {
    size_t n = 0;
    for (const Track* t : trackOrder_) n += t->sharedCharts.size();
    return n;
}

size_t Tracklist::ChartCount() const {
    size_t n = 0;
    for (const Track* t : trackOrder_)
        for (const auto& slot : t->mixCharts)
            if (slot) n += slot->size();
    return n;
}

}  // namespace steplog
