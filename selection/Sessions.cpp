#include "selection/Sessions.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <unordered_map>

#include <fmt/format.h>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "platform/base/Log.h"
#include "profile/Profile.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "profile/TrackProfile.h"

namespace steplog {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string ThreeDecimals(double seconds) { return fmt::format("{:.3f}", seconds); }

constexpr int64_t kSecondsPerDay = 86400;

// One chart's worth at onDate given the date of its last result before onDate.
double ScoreFromLastPlay(int64_t lastPlaySeconds, int64_t onDateSeconds, double levelScore) {
    double days = static_cast<double>(onDateSeconds - lastPlaySeconds) / static_cast<double>(kSecondsPerDay);
    days = std::min(days, Sessions::DECAY_DAYS);
    return (Sessions::DECAY_DAYS - days) * levelScore / Sessions::DIVISOR;
}

int64_t TruncatedExp(double sum) {
    // A sum of finite terms; the guard only keeps a corrupted level from an undefined conversion.
    if (!(sum == sum)) return 0;
    if (sum >= 9.2e18) return INT64_MAX;
    if (sum <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(sum);
}

// EXP at a rising series of moments. Replays the results in date order, keeping for each chart
// the date of its last result before the moment; only charts played within the decay horizon
// contribute, and they are summed in chart order so that every figure equals the one the plain
// scan gives.
class ExpSweep {
public:
    ExpSweep(const std::vector<Sessions::ChartEntry>& charts, const std::vector<const Result*>& sortedResults)
        : lastPlay_(charts.size(), 0), levelScores_(charts.size()), active_((charts.size() + 63) / 64, 0) {
        for (size_t i = 0; i < charts.size(); ++i) {
            levelScores_[i] = Sessions::levelScore(charts[i].level);
            index_[charts[i].profile] = i;
        }
        events_.reserve(sortedResults.size());
        for (const Result* result : sortedResults) {
            auto it = index_.find(result->sharedChartProfile());
            if (it != index_.end()) events_.push_back({result->date_.TotalSeconds(), it->second});
        }
    }

    int64_t ExpAt(const DateTime& moment) {
        int64_t t = moment.TotalSeconds();
        while (next_ < events_.size() && events_[next_].seconds < t) {
            const Event& e = events_[next_++];
            lastPlay_[e.chart] = e.seconds;
            active_[e.chart / 64] |= uint64_t{1} << (e.chart % 64);
        }
        double sum = 0;
        const int64_t horizon = static_cast<int64_t>(Sessions::DECAY_DAYS) * kSecondsPerDay;
        for (size_t word = 0; word < active_.size(); ++word) {
            uint64_t bits = active_[word];
            while (bits) {
                int bit = __builtin_ctzll(bits);
                bits &= bits - 1;
                size_t chart = word * 64 + static_cast<size_t>(bit);
                if (t - lastPlay_[chart] >= horizon) {
                    active_[word] &= ~(uint64_t{1} << bit);  // worth 0 from now on
                    continue;
                }
                sum += ScoreFromLastPlay(lastPlay_[chart], t, levelScores_[chart]);
            }
        }
        return TruncatedExp(sum);
    }

private:
    struct Event {
        int64_t seconds;
        size_t chart;
    };
    std::vector<Event> events_;
    size_t next_ = 0;
    std::vector<int64_t> lastPlay_;
    std::vector<double> levelScores_;
    std::vector<uint64_t> active_;
    std::unordered_map<const SharedChartProfile*, size_t> index_;
};

bool ResultsInDateOrder(const SharedChartProfile& chart) {
    const auto& results = chart.allResults_;
    for (size_t i = 1; i < results.size(); ++i)
        if (results[i]->date_ < results[i - 1]->date_) return false;
    return true;
}

}  // namespace

double Sessions::levelScore(int level) {
    int64_t l = level;
    return static_cast<double>(l * l - l) * 0.5 + 1.0;
}

std::vector<Session> Sessions::SplitResultsBySessions(const std::vector<const Result*>& sortedResults) {
    std::vector<Session> sessions;
    Session s;
    const DateTime minimum = DateTime::MinValue();
    const int64_t gapSeconds = static_cast<int64_t>(SESSION_GAP_HOURS * 3600.0);
    for (const Result* r : sortedResults) {
        // More than 4 hours after the session's last result (always true for the first result).
        if (r->date_.TotalSeconds() - s.to.TotalSeconds() > gapSeconds) {
            if (!(s.to == minimum)) {
                sessions.push_back(std::move(s));
                s = Session();
            }
            s.from = r->date_;
        }
        s.to = r->date_;
        s.results.push_back(r);
    }
    if (!(s.to == minimum)) sessions.push_back(std::move(s));
    return sessions;
}

double Sessions::ChartMasteringScore(const SharedChartProfile& chart, int level, const DateTime& onDate) {
    int64_t t = onDate.TotalSeconds();
    const auto& results = chart.allResults_;
    for (size_t i = results.size(); i-- > 0;) {
        int64_t played = results[i]->date_.TotalSeconds();
        if (played < t) return ScoreFromLastPlay(played, t, levelScore(level));
    }
    return (DECAY_DAYS - DECAY_DAYS) * levelScore(level) / DIVISOR;
}

int Sessions::ChartLevelInMix(const SharedChartProfile& chart, int mixT) {
    if (chart.estimatedLevel > 0) return chart.estimatedLevel;
    const Chart* inMix = chart.sharedChart_ ? chart.sharedChart_->FindChartInMix(mixT) : nullptr;
    return inMix ? inMix->indicatedLevel : 0;
}

int64_t Sessions::TracklistMasteringScore(const std::vector<ChartEntry>& charts, const DateTime& onDate) {
    double sum = 0;
    for (const ChartEntry& entry : charts) sum += ChartMasteringScore(*entry.profile, entry.level, onDate);
    return TruncatedExp(sum);
}

std::vector<Sessions::ChartEntry> Sessions::CollectCharts(const Profile& profile, int mixT) {
    std::vector<ChartEntry> charts;
    for (const auto& trackProfile : profile.tracks()) {
        for (const auto& [id, shared] : trackProfile->sharedCharts) {
            if (!shared->sharedChart_ || shared->isBanned() || shared->allResults_.empty()) continue;
            if (!shared->sharedChart_->FindChartInMix(mixT)) continue;
            charts.push_back({shared.get(), ChartLevelInMix(*shared, mixT)});
        }
    }
    return charts;
}

Sessions::View Sessions::BuildSessionsView(const Profile& profile, int mixT, const DateTime& now) {
    View view;
    auto runStart = Clock::now();

    auto step = Clock::now();
    view.charts = CollectCharts(profile, mixT);
    LogInfo("Grabbed {1} charts with results in {0} sec", ThreeDecimals(SecondsSince(step)), view.charts.size());

    step = Clock::now();
    bool inDateOrder = true;
    for (const ChartEntry& entry : view.charts) {
        for (const Result* result : entry.profile->allResults_) view.results.push_back(result);
        inDateOrder = inDateOrder && ResultsInDateOrder(*entry.profile);
    }
    LogInfo("Extracted {1} results from {2} charts in {0} sec", ThreeDecimals(SecondsSince(step)),
            view.results.size(), view.charts.size());

    step = Clock::now();
    std::stable_sort(view.results.begin(), view.results.end(),
                     [](const Result* a, const Result* b) { return a->date_ < b->date_; });
    LogInfo("Sorted {1} results in {0} sec", ThreeDecimals(SecondsSince(step)), view.results.size());

    step = Clock::now();
    std::vector<Session> sessions = SplitResultsBySessions(view.results);
    LogInfo("Splitted {1} results in {2} sessions in {0} sec", ThreeDecimals(SecondsSince(step)), view.results.size(),
            sessions.size());

    step = Clock::now();
    // The sweep relies on each chart's results being in date order (as records keep them); the
    // plain scan is used otherwise.
    ExpSweep sweep(view.charts, view.results);
    for (size_t i = 0; i < sessions.size(); ++i) {
        Session& s = sessions[i];
        DateTime before = s.from.AddMinutes(-1);
        DateTime after = s.to.AddMinutes(1);
        if (inDateOrder) {
            s.scoreFrom = sweep.ExpAt(before);
            s.scoreTo = sweep.ExpAt(after);
        } else {
            s.scoreFrom = TracklistMasteringScore(view.charts, before);
            s.scoreTo = TracklistMasteringScore(view.charts, after);
        }
        if (i > 0) {
            s.prevTo = sessions[i - 1].to;
            s.prevScoreTo = sessions[i - 1].scoreTo;
        }
    }
    LogInfo("Calculated mastering score for {1} sessions in {0} sec", ThreeDecimals(SecondsSince(step)),
            sessions.size());

    step = Clock::now();
    size_t recognized = sessions.size();
    std::reverse(sessions.begin(), sessions.end());
    if (sessions.size() > MAX_SHOWN_SESSIONS) sessions.resize(MAX_SHOWN_SESSIONS);
    view.sessions = std::move(sessions);
    LogInfo("Reverted {1} sessions in {0} sec", ThreeDecimals(SecondsSince(step)), view.sessions.size());

    view.expNow = TracklistMasteringScore(view.charts, now);
    LogInfo("Recognized {0} sessions from {1} results in {2} sec", recognized, view.results.size(),
            FormatSeconds(SecondsSince(runStart)));
    return view;
}

}  // namespace steplog
