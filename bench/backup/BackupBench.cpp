// Backup and restore of the large profile (3,000 charts with records, 20,000 results) to a real
// WebDAV server on loopback (rclone serve webdav, started here), through the whole operation:
//   backup   full save, staged upload, read back and SHA-256 compare, test load, move into place
//   restore  selection list, open, download, test load, restore into a fresh profile, full save,
//            switch to it (the restored profile is current when the time stops)
// and the same two through a folder. Each iteration runs the main-thread answers until the
// operation finishes.
//   ninja bench_backup && ./bench/backup/bench_backup --benchmark_repetitions=10
//   --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Log.h"
#include "platform/devices/savedgames/FolderSavedGames.h"
#include "platform/devices/savedgames/WebDavSavedGames.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/SavedGamesOperation.h"
#include "tests/savedgames/ServerFixtures.h"
#include "tools/large-profile/LargeProfileGen.h"

using namespace steplog;
namespace fs = std::filesystem;

namespace {

struct Fixture {
    fs::path data = testing::MakeTempDir("bench-backup");
    testing::RcloneServer server{"bench-password"};
    Tracklist* tracklist = nullptr;

    Fixture() {
        SetLogLevel(LogLevel::Warning);
        tracklist = &Tracklist::ReplaceInstance(Tracklist::LoadFile(STEPLOG_SAMPLE_CATALOGUE));
        Profiles::ReplaceInstance(std::make_unique<Profiles>(*tracklist, data / "Profiles" / ""));
        Profile* profile = Profiles::Instance().CreateNewProfile("Large");
        FillLargeProfile(*profile);
        profile->SaveFull();
        Profiles::Instance().SwitchTo(*profile);
    }
    ~Fixture() {
        SavedGamesService::SetActive(nullptr);
        fs::remove_all(data);
    }

    void UseWebDav() {
        WebDavOptions options;
        options.url = server.Url();
        options.user = testing::RcloneServer::kUser;
        options.password = server.password();
        SavedGamesService::SetActive(std::make_unique<WebDavSavedGames>(options));
        Prepare();
    }
    void UseFolder() {
        SavedGamesService::SetActive(std::make_unique<FolderSavedGames>(data / "Folder"));
        Prepare();
    }
    // Signed in, with a backup to restore; later restores pick it.
    void Prepare() {
        SavedGamesService::Active()->SetSelector([](SavedGamesService&, const SelectSavedGameRequest&,
                                                    std::vector<SavedGameMetadata> games,
                                                    SelectCallback answer) {
            for (const auto& g : games)
                if (g.filename == "Large") return answer(SelectUIStatus::SavedGameSelected, g);
            answer(SelectUIStatus::UserClosedUI, {});
        });
        if (!Run(true)) std::fprintf(stderr, "the first backup failed\n");
    }
    static bool Run(bool upload) {
        bool finished = false;
        auto operation = SavedGamesOperation::Start(
            upload, [&] { finished = true; },
            [](bool ok, const std::string& text) {
                if (!ok) std::fprintf(stderr, "%s\n", text.c_str());
            });
        testing::PumpUntil([&] { return finished; }, std::chrono::seconds(60));
        return operation->succeeded();
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void RunOperations(benchmark::State& state, bool upload) {
    for (auto _ : state) {
        if (!Fixture::Run(upload)) {
            state.SkipWithError("the operation failed");
            break;
        }
        if (!upload && Profiles::Current()->ResultCount() != 20000) {
            state.SkipWithError("the restored profile is not complete");
            break;
        }
    }
}

void BM_BackupWebDav(benchmark::State& state) {
    Shared().UseWebDav();
    RunOperations(state, true);
}
void BM_RestoreWebDav(benchmark::State& state) {
    Shared().UseWebDav();
    RunOperations(state, false);
}
void BM_BackupFolder(benchmark::State& state) {
    Shared().UseFolder();
    RunOperations(state, true);
}
void BM_RestoreFolder(benchmark::State& state) {
    Shared().UseFolder();
    RunOperations(state, false);
}
BENCHMARK(BM_BackupWebDav)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreWebDav)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackupFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
