// The large profile is written once into a temporary data folder; every benchmark works on it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "tools/large-profile/LargeProfileGen.h"

using namespace steplog;
namespace fs = std::filesystem;

namespace {

struct Fixture {
    Tracklist* tracklist = nullptr;
    fs::path storage;
    FileEntry mainFile;

    Fixture() {
        SetLogLevel(LogLevel::Warning);
        tracklist = &Tracklist::ReplaceInstance(Tracklist::LoadFile(STEPLOG_SAMPLE_CATALOGUE));
        storage =
            fs::temp_directory_path() / ("steplog-bench-profile-" + std::to_string(::getpid())) / "Profiles";
        fs::remove_all(storage);
        DateTime::SetNow(DateTime{2025, 1, 1, 12, 0, 0});
        Profile profile(*tracklist, "Large", storage);
        FillLargeProfile(profile);
        if (profile.SavedText(true) != WriteJson(profile.JSaved(true))) std::abort();
        profile.SaveFull();
        for (const FileEntry& file : ListFiles(storage)) mainFile = file;
        // Later saves of the benchmarks go into a generation of their own.
        DateTime::SetNow(DateTime{2025, 1, 2, 12, 0, 0});
    }
    ~Fixture() { fs::remove_all(storage.parent_path()); }

    // A profile as the scan finds it, loaded from its file.
    std::unique_ptr<Profile> Load() const {
        auto profile = std::make_unique<Profile>(*tracklist, "Large", storage);
        profile->HandleFile(std::string_view(mainFile.name).substr(6), mainFile);
        profile->LoadFromFiles();
        return profile;
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Read, gunzip, parse, build the records and link them into the catalogue.
void BM_LoadLargeProfile(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        auto profile = f.Load();
        profile->LinkCharts(true);
        benchmark::DoNotOptimize(profile.get());
        state.PauseTiming();
        bool loaded = profile->isLoaded() && profile->ResultCount() == 20000;
        profile.reset();
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("profile did not load");
            break;
        }
    }
}
BENCHMARK(BM_LoadLargeProfile)->Unit(benchmark::kMillisecond);

// One chart's priority changes, then the patch with every change since loading is written.
void BM_PatchSaveAfterOneChange(benchmark::State& state) {
    Fixture& f = Shared();
    auto profile = f.Load();
    profile->LinkCharts(true);
    SharedChartProfile& record = *profile->tracks().front()->sharedCharts.begin()->second;
    bool flip = false;
    for (auto _ : state) {
        record.SetPriority((flip = !flip) ? ChartPriority::P1 : ChartPriority::P2);
        record.SetChangedDetails(true);
        if (!profile->SaveChanges()) state.SkipWithError("patch not saved");
    }
    profile->LinkCharts(false);
}
BENCHMARK(BM_PatchSaveAfterOneChange)->Unit(benchmark::kMillisecond);

// The lock every save (and every writing load) takes, uncontended: the profile's lock file opened,
// locked with flock and closed again. BM_PatchSaveAfterOneChange includes it, and the check of the
// files on disk for another program's save that it guards.
void BM_SaveLock(benchmark::State& state) {
    Fixture& f = Shared();
    Profile profile(*f.tracklist, "Large", f.storage);
    const fs::path lockFile = profile.LockFile();
    for (auto _ : state) {
        FileLock lock(lockFile);
        if (!lock.held()) {
            state.SkipWithError("lock not taken");
            break;
        }
    }
}
BENCHMARK(BM_SaveLock)->Unit(benchmark::kMicrosecond);

// All that guarding against other programs adds to a save: the lock, and the state of the files
// read before the write (did another program save?) and after it (what this one wrote).
void BM_SaveLockAndDiskCheck(benchmark::State& state) {
    Fixture& f = Shared();
    auto profile = f.Load();
    for (auto _ : state) {
        FileLock lock(profile->LockFile());
        benchmark::DoNotOptimize(profile->DiskState());
        benchmark::DoNotOptimize(profile->DiskState());
    }
}
BENCHMARK(BM_SaveLockAndDiskCheck)->Unit(benchmark::kMicrosecond);

// The whole profile: document, gzip, atomic write.
void BM_FullSave(benchmark::State& state) {
    Fixture& f = Shared();
    auto profile = f.Load();
    for (auto _ : state) {
        if (!profile->SaveFull()) state.SkipWithError("full file not saved");
    }
}
BENCHMARK(BM_FullSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
