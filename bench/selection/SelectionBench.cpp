// Selection over the packaged sample catalogue with a large profile linked, deterministic and built
// in memory:
//  - "large": the project's large profile (tools/large-profile: 3,000 charts with records of every
//    mix, 20,000 results in sessions over four and a half years);
//  - "xx": a profile of an XX player, for the sessions view's worst case: every XX chart has a
//    record, then older charts up to 3,000, and 20,000 results in sessions over three years.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "profile/ChartProfile.h"
#include "profile/Profile.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "selection/ChartsListOrder.h"
#include "selection/Sessions.h"
#include "tools/large-profile/LargeProfileGen.h"

namespace {

using namespace steplog;

constexpr int kXX = 25;
constexpr size_t kChartsWithRecords = 3000;
constexpr size_t kResults = 20000;
const DateTime kNow{2021, 6, 10, 12, 0, 0};  // a day after the xx profile's last session

enum class Kind { Large, XX };

Tracklist& SampleTracklist() {
    static Tracklist& tracklist = []() -> Tracklist& {
        SetLogLevel(LogLevel::Error);
        return Tracklist::ReplaceInstance(Tracklist::LoadFile(STEPLOG_SAMPLE_CATALOGUE));
    }();
    return tracklist;
}

struct Fixture {
    Tracklist* tracklist = nullptr;
    std::unique_ptr<Profile> profile;
    DateTime now;

    explicit Fixture(Kind kind) {
        tracklist = &SampleTracklist();
        profile = std::make_unique<Profile>(*tracklist, "Large",
                                            std::filesystem::temp_directory_path() / "steplog-bench");
        Activate();
        if (kind == Kind::Large) {
            FillLargeProfile(*profile);
            now = DateTime{2025, 1, 1, 12, 0, 0};
        } else {
            BuildRecords();
            now = kNow;
        }
    }

    // Only one profile is linked into the catalogue at a time.
    void Activate() {
        static Fixture* active = nullptr;
        if (active == this) return;
        if (active) active->profile->LinkCharts(false);
        profile->LinkCharts(true);
        SetMixSelectionSource([this] { return profile->CurrentMixSelection(); });
        active = this;
    }

    // Every chart of XX (the records a player of XX keeps), then charts of older mixes up to
    // 3,000 shared charts; each group in a deterministic shuffled order.
    void BuildRecords() {
        Random random(2021);
        auto shuffle = [&random](std::vector<Chart*>& list) {
            for (size_t i = list.size(); i > 1; --i)
                std::swap(list[i - 1], list[static_cast<size_t>(random.Range(0, static_cast<int>(i)))]);
        };
        std::vector<Chart*> charts, older;
        for (Track* track : tracklist->tracks())
            if (auto* list = track->ChartsInMix(kXX))
                for (Chart& chart : *list) charts.push_back(&chart);
        for (int mix = kXX - 1; mix >= Tracklist::FirstChartsMixT; --mix)
            for (Track* track : tracklist->tracks())
                if (auto* list = track->ChartsInMix(mix))
                    for (Chart& chart : *list)
                        if (!chart.shared->FindChartInMix(kXX)) older.push_back(&chart);
        shuffle(charts);
        shuffle(older);
        charts.insert(charts.end(), older.begin(), older.end());
        std::vector<Chart*> chosen;
        for (Chart* chart : charts) {
            if (chosen.size() == kChartsWithRecords) break;
            if (chart->shared->profile) continue;
            SharedChartProfile& record = profile->GetOrCreateSharedProfile(*chart);
            int roll = random.Range(0, 100);
            record.SetPriority(roll < 3    ? ChartPriority::Ban
                               : roll < 60 ? ChartPriority::Default
                                           : static_cast<ChartPriority>(1 + roll % 4));
            if (roll % 7 == 0) record.notes = "feet #stamina.long, #twist";
            if (roll % 11 == 0) record.estimatedLevel = chart->indicatedLevel + 1;
            if (roll % 13 == 0) record.lastTimeRolled = kNow.AddDays(-(roll % 10));
            chosen.push_back(chart);
        }
        // Sessions every one to three days, about twenty results each, ending a day before now.
        DateTime t = kNow.AddDays(-3 * 365);
        size_t made = 0;
        while (made < kResults) {
            int inSession = random.Range(10, 31);
            for (int i = 0; i < inSession && made < kResults; ++i, ++made) {
                Chart* chart = chosen[static_cast<size_t>(random.Range(0, static_cast<int>(chosen.size())))];
                ChartProfile& record = profile->GetOrCreateProfile(*chart);
                auto result = std::make_unique<Result>(record);
                result->SetDate(t.AddMinutes(i * 4));
                result->SetMark(static_cast<ResultMark>(random.Range(1, 4)));
                result->SetValues(ResultValues("950000 500 3 2 10 40 400 S"));
                record.AddResult(std::move(result));
            }
            t = t.AddMinutes(random.Range(24 * 60, 3 * 24 * 60));
        }
        for (const auto& track : profile->tracks())
            for (const auto& [id, shared] : track->sharedCharts) shared->ParseNotesTags();
    }
};

Fixture& Get(Kind kind = Kind::Large) {
    static Fixture* fixtures[2] = {nullptr, nullptr};
    Fixture*& fixture = fixtures[kind == Kind::Large ? 0 : 1];
    if (!fixture) fixture = new Fixture(kind);  // lives until the process ends
    fixture->Activate();
    return *fixture;
}

// The tracklist screen's refresh: FindCharts with a workout filter (mode and a level range).
void FindChartsWorkout(benchmark::State& state, Kind kind) {
    Fixture& f = Get(kind);
    Profile& profile = *f.profile;
    WorkoutFilter& filter = profile.workoutFilter;
    filter.SetModeID("Single");
    filter.levels = {14, 18};
    size_t found = 0;
    for (auto _ : state) {
        auto charts = f.tracklist->FindCharts(filter);
        found = charts.size();
        benchmark::DoNotOptimize(charts.data());
    }
    state.counters["charts"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(FindChartsWorkout, large, Kind::Large)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FindChartsWorkout, xx, Kind::XX)->Unit(benchmark::kMicrosecond);

// The chart list's sort of 600 listed charts, with span ratings from the records.
void SortSixHundredCharts(benchmark::State& state, Kind kind) {
    Fixture& f = Get(kind);
    Profile& profile = *f.profile;
    WorkoutFilter& filter = profile.workoutFilter;
    filter.modeT = -1;
    filter.levels = {1, 30};
    std::vector<Chart*> listed, banned;
    ChartsListOrder::SplitBanned(f.tracklist->FindCharts(filter), listed, banned);
    // Prefer charts with records so that most ratings come from results.
    std::stable_partition(listed.begin(), listed.end(),
                          [](const Chart* c) { return c->sharedProfile() != nullptr; });
    listed.resize(std::min<size_t>(600, listed.size()));
    for (auto _ : state) {
        std::vector<Chart*> charts = listed;
        ChartsListOrder::SortCharts(charts, profile.mixFilter, f.now);
        benchmark::DoNotOptimize(charts.data());
    }
    state.counters["charts"] = static_cast<double>(listed.size());
}
BENCHMARK_CAPTURE(SortSixHundredCharts, large, Kind::Large)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SortSixHundredCharts, xx, Kind::XX)->Unit(benchmark::kMicrosecond);

// The goal workout's pass: counters and the open charts of a level range.
void GoalFilterPass(benchmark::State& state, Kind kind) {
    Fixture& f = Get(kind);
    Profile& profile = *f.profile;
    GoalFilter& filter = profile.goalFilter;
    filter.goal = GoalFilter::Goal::GetSp;
    filter.levels = {14, 18};
    size_t found = 0;
    for (auto _ : state) {
        auto charts = f.tracklist->FindCharts(filter);
        found = charts.size();
        benchmark::DoNotOptimize(charts.data());
    }
    state.counters["charts"] = static_cast<double>(found);
    state.counters["total"] = filter.totalCountInTracklist;
}
BENCHMARK_CAPTURE(GoalFilterPass, large, Kind::Large)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GoalFilterPass, xx, Kind::XX)->Unit(benchmark::kMicrosecond);

// The sessions screen: every session computed with EXP before and after, 50 kept, EXP now.
void SessionsView(benchmark::State& state, Kind kind) {
    Fixture& f = Get(kind);
    Profile& profile = *f.profile;
    size_t results = 0, charts = 0;
    for (auto _ : state) {
        Sessions::View view = Sessions::BuildSessionsView(profile, kXX, f.now);
        results = view.results.size();
        charts = view.charts.size();
        benchmark::DoNotOptimize(view.expNow);
    }
    Sessions::View view = Sessions::BuildSessionsView(profile, kXX, f.now);
    state.counters["sessions"] = static_cast<double>(Sessions::SplitResultsBySessions(view.results).size());
    state.counters["results"] = static_cast<double>(results);
    state.counters["charts"] = static_cast<double>(charts);
}
BENCHMARK_CAPTURE(SessionsView, large, Kind::Large)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SessionsView, xx, Kind::XX)->Unit(benchmark::kMillisecond);

// The same figures by the plain scan at every session boundary, for comparison.
void SessionsViewPlainScan(benchmark::State& state) {
    Profile& profile = *Get(Kind::XX).profile;
    for (auto _ : state) {
        auto charts = Sessions::CollectCharts(profile, kXX);
        std::vector<const Result*> results;
        for (const auto& entry : charts)
            for (const Result* r : entry.profile->allResults()) results.push_back(r);
        std::stable_sort(results.begin(), results.end(),
                         [](const Result* a, const Result* b) { return a->date() < b->date(); });
        auto sessions = Sessions::SplitResultsBySessions(results);
        int64_t sum = 0;
        for (const Session& s : sessions)
            sum += Sessions::TracklistMasteringScore(charts, s.from.AddMinutes(-1)) +
                   Sessions::TracklistMasteringScore(charts, s.to.AddMinutes(1));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(SessionsViewPlainScan)->Unit(benchmark::kMillisecond);

// Name search while typing: one FindTracks per keystroke, the query growing to 12 characters.
void NameSearchKeystroke(benchmark::State& state) {
    Fixture& f = Get();
    Profile& profile = *f.profile;
    SearchByNameTrackFilter& filter = profile.searchByNameFilter;
    const std::string typed = "stostou baro";
    filter.SetText(typed.substr(0, static_cast<size_t>(state.range(0))));
    size_t found = 0;
    for (auto _ : state) {
        auto tracks = f.tracklist->FindTracks(filter);
        found = tracks.size();
        benchmark::DoNotOptimize(tracks.data());
    }
    state.counters["tracks"] = static_cast<double>(found);
}
BENCHMARK(NameSearchKeystroke)->DenseRange(1, 12)->Unit(benchmark::kMicrosecond);

// Repeated letters against the whole catalogue: the worst kind of query for the title score.
void NameSearchRepeatedLetters(benchmark::State& state) {
    Fixture& f = Get();
    Profile& profile = *f.profile;
    SearchByNameTrackFilter& filter = profile.searchByNameFilter;
    filter.SetText(std::string(static_cast<size_t>(state.range(0)), 'a'));
    for (auto _ : state) {
        auto tracks = f.tracklist->FindTracks(filter);
        benchmark::DoNotOptimize(tracks.data());
    }
}
BENCHMARK(NameSearchRepeatedLetters)->Arg(6)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
