// The practice screens' speed goals, with the sample catalogue and the large profile (3,000 charts
// with records, 20,000 results), the whole app built headless at 414 x 896:
//  - SearchKeystroke: one more letter in the name search, from the keystroke to the next frame
//    drawn with the refreshed first rows, for every query of 1 to 12 letters (title beginnings of
//    the catalogue and runs of common letters), each typed letter by letter as a player does; the
//    median over the keystrokes of each query, and the worst query's median (target 16 ms); /1 is
//    the screen's remembered search, /0 a whole-catalogue search at every keystroke, for comparison;
//  - SwitchMix: the played mix switched (saved, every screen told) with one screen shown, until
//    the next frame is drawn (target 50 ms);
//  - OpenSessions: the sessions screen with its EXP chart opened from the tracklist, to its first
//    full frame (target 30 ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/engine/Harness.h"
#include "platform/engine/InputField.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/MixSelectionPanel.h"
#include "screens/SearchByNamePanel.h"
#include "screens/TracksList.h"
#include "shell/AppPanels.h"
#include "shell/PanelRoot.h"
#include "tools/large-profile/LargeProfileGen.h"

namespace steplog {
namespace {

std::filesystem::path dataDir;
Harness* theHarness = nullptr;
PanelRoot* theRoot = nullptr;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void MakeLargeProfile() {
    dataDir =
        std::filesystem::temp_directory_path() / ("steplog-practice-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir / "Profiles");
    SetDataDirectory(dataDir);
    Profiles& profiles = Profiles::Instance();
    Profile* large = profiles.GetOrCreateProfile("Large");
    profiles.SwitchTo(*large);
    FillLargeProfile(*large);
    large->SaveFull();
    // As a run of the app finds it: loaded from its file, nothing changed yet.
    Profiles::ReplaceInstance(std::make_unique<Profiles>(Tracklist::Instance(), dataDir / "Profiles" / ""));
}

void Show(const char* screen) {
    theRoot->SwitchToScreen(screen);
    theHarness->Frames(2);
}

// Queries of up to 12 letters: beginnings of catalogue titles (blanks removed) and runs of letters
// that begin many words.
std::vector<std::string> Queries() {
    std::vector<std::string> queries = {"aaaaaaaaaaaa", "eeeeeeeeeeee", "ssssssssssss", "tttttttttttt",
                                        "mmmmmmmmmmmm"};
    const auto& tracks = Tracklist::Instance().tracks();
    for (size_t i = 0; i < tracks.size() && queries.size() < 40;
         i += std::max<size_t>(1, tracks.size() / 35)) {
        std::string q;
        for (const std::string& w : tracks[i]->titleSearchWords) q += w;
        if (q.size() > 12) q.resize(12);
        if (!q.empty()) queries.push_back(q);
    }
    return queries;
}

void BM_SearchKeystroke(benchmark::State& state) {
    Show("searchByName");
    auto& panel = *theRoot->searchByNameScreen->Object().GetComponent<SearchByNamePanel>();
    bool remembered = state.range(0) == 1;
    std::vector<std::string> queries = Queries();
    double worst = 0, worstLength = 0;
    std::string worstQuery;
    std::vector<double> all;
    size_t rows = 0;
    for (auto _ : state) {
        for (const std::string& query : queries) {
            // Every query typed afresh a few times, letter by letter; each keystroke timed.
            std::vector<std::vector<double>> byLength(query.size());
            for (int round = 0; round < 5; ++round) {
                panel.search().Clear();
                panel.searchField->SetText("");
                panel.UpdateSearch();
                theHarness->Frames(1);
                for (size_t n = 1; n <= query.size(); ++n) {
                    auto start = Clock::now();
                    panel.searchField->SetText(query.substr(0, n));
                    if (remembered) {
                        panel.UpdateSearch();
                    } else {
                        // For comparison: every keystroke searches the whole catalogue anew.
                        Profiles::Current()->searchByNameFilter.SetText(query.substr(0, n));
                        panel.tracksList->UpdateContent(true);
                    }
                    theHarness->Frames(1);
                    byLength[n - 1].push_back(MsSince(start));
                    rows += panel.tracksList->tracks().size();
                }
            }
            for (size_t n = 0; n < byLength.size(); ++n) {
                double m = Median(byLength[n]);
                all.push_back(m);
                if (m > worst) {
                    worst = m;
                    worstQuery = query.substr(0, n + 1);
                    worstLength = static_cast<double>(n + 1);
                }
            }
        }
    }
    state.counters["median_ms"] = Median(all);
    state.counters["worst_query_median_ms"] = worst;
    state.counters["worst_query_length"] = worstLength;
    state.SetLabel(std::string(remembered ? "remembered" : "plain") + ", worst: \"" + worstQuery + "\"");
    panel.searchField->SetText("");
    panel.UpdateSearch();
}
BENCHMARK(BM_SearchKeystroke)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

const char* kScreens[] = {"tracklist", "goal", "attitude", "searchByName", "searchInNotes", "sessions"};

void BM_SwitchMix(benchmark::State& state) {
    const char* screen = kScreens[state.range(0)];
    Show(screen);
    if (theRoot->attitudeTutorialPanel && theRoot->attitudeTutorialPanel->IsOpen())
        theRoot->attitudeTutorialPanel->Close();
    auto& mixes = *theRoot->mixSelectionPanel->Object().GetComponent<MixSelectionPanel>();
    const char* ids[] = {"Prime2", "XX"};
    int i = 0;
    std::vector<double> times;
    for (auto _ : state) {
        auto start = Clock::now();
        mixes.SwitchMix(ids[i++ % 2]);
        theHarness->Frames(1);
        times.push_back(MsSince(start));
        state.SetIterationTime(times.back() / 1000);
    }
    state.counters["median_ms"] = Median(times);
    state.SetLabel(screen);
    mixes.SwitchMix("XX");
    theHarness->Frames(1);
}
BENCHMARK(BM_SwitchMix)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_OpenSessions(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        Show("tracklist");
        auto start = Clock::now();
        theRoot->SwitchToScreen("sessions");
        theHarness->Frames(1);
        times.push_back(MsSince(start));
        state.SetIterationTime(times.back() / 1000);
    }
    state.counters["median_ms"] = Median(times);
}
BENCHMARK(BM_OpenSessions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace steplog

int main(int argc, char** argv) {
    using namespace steplog;
    SetResourcesDirectory(std::filesystem::path(STEPLOG_RESOURCES_DIR));
    SetLogLevel(LogLevel::Warning);
    MakeLargeProfile();
    {
        Harness harness(414, 896);
        theHarness = &harness;
        theRoot = &BuildApp(harness.Root());
        harness.Frames(3);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        theHarness = nullptr;
    }
    std::filesystem::remove_all(dataDir);
    return 0;
}
