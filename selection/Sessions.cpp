#include "selection/Sessions.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <queue>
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

std::string ThreeDecimals(double seconds) {
    return fmt::format("{:.3f}", seconds);
}

constexpr int64_t kSecondsPerDay = 86400;

// One chart's worth at onDate given the date of its last result before onDate.
double ScoreFromLastPlay(int64_t lastPlaySeconds, int64_t onDateSeconds, double levelScore) {
    double days = static_cast<double>(onDateSeconds - lastPlaySeconds) / static_cast<double>(kSecondsPerDay);
    days = std::min(days, Sessions::DECAY_DAYS);
    return (Sessions::DECAY_DAYS - days) * levelScore / Sessions::DIVISOR;
}

// EXP is computed exactly: a chart last played d seconds before the moment (d below a year)
// is worth (31536000 - d) x levelScore / (86400 x 3010), so the sum over the charts is one whole
// numerator over that divisor and the truncation never depends on rounding or on chart order.
__extension__ typedef __int128 Wide;
constexpr int64_t kHorizonSeconds = static_cast<int64_t>(Sessions::DECAY_DAYS) * kSecondsPerDay;
constexpr int64_t kExpDivisor = kSecondsPerDay * static_cast<int64_t>(Sessions::DIVISOR);

int64_t ExpFromNumerator(Wide numerator) {
    Wide exp = numerator / kExpDivisor;  // numerators are never negative
    if (exp > static_cast<Wide>(INT64_MAX)) return INT64_MAX;
    return static_cast<int64_t>(exp);
}

Wide LevelWeight(int level) {
    Wide l = level;
    return (l * l - l) / 2 + 1;  // l * l - l is even
}

// EXP at a rising series of moments. Replays the results in date order keeping, for the charts
// played within the last year, the sums that give the numerator at any moment:
//   numerator(t) = sum(weight x (horizon + lastPlay)) - t x sum(weight).
class ExpSweep {
public:
    ExpSweep(const std::vector<Sessions::ChartEntry>& charts, const std::vector<int64_t>& resultSeconds,
             const std::vector<const Result*>& sortedResults)
        : lastPlay_(charts.size(), kNever), weights_(charts.size()) {
        std::unordered_map<const SharedChartProfile*, size_t> index;
        for (size_t i = 0; i < charts.size(); ++i) {
            weights_[i] = LevelWeight(charts[i].level);
            index[charts[i].profile] = i;
        }
        events_.reserve(sortedResults.size());
        for (size_t i = 0; i < sortedResults.size(); ++i) {
            auto it = index.find(sortedResults[i]->sharedChartProfile());
            if (it != index.end()) events_.push_back({resultSeconds[i], it->second});
        }
    }

    // EXP at the moment t (seconds); moments must not go back.
    int64_t ExpAt(int64_t t) {
        while (next_ < events_.size() && events_[next_].seconds < t) {
            const Event& e = events_[next_++];
            Remove(e.chart);
            lastPlay_[e.chart] = e.seconds;
            weightSum_ += weights_[e.chart];
            weightedEnds_ += weights_[e.chart] * (kHorizonSeconds + e.seconds);
            expiries_.push({e.seconds + kHorizonSeconds, e.chart, e.seconds});
        }
        // A chart last played a year or more ago is worth nothing.
        while (!expiries_.empty() && expiries_.top().at <= t) {
            Expiry x = expiries_.top();
            expiries_.pop();
            if (lastPlay_[x.chart] == x.lastPlay) Remove(x.chart);
        }
        return ExpFromNumerator(weightedEnds_ - static_cast<Wide>(t) * weightSum_);
    }

private:
    static constexpr int64_t kNever = INT64_MIN;
    struct Event {
        int64_t seconds;
        size_t chart;
    };
    struct Expiry {
        int64_t at;
        size_t chart;
        int64_t lastPlay;
        bool operator>(const Expiry& other) const { return at > other.at; }
    };

    void Remove(size_t chart) {
        if (lastPlay_[chart] == kNever) return;
        weightSum_ -= weights_[chart];
        weightedEnds_ -= weights_[chart] * (kHorizonSeconds + lastPlay_[chart]);
        lastPlay_[chart] = kNever;
    }

    std::vector<Event> events_;
    size_t next_ = 0;
    std::vector<int64_t> lastPlay_;  // kNever while the chart is worth nothing
    std::vector<Wide> weights_;
    Wide weightSum_ = 0;
    Wide weightedEnds_ = 0;
    std::priority_queue<Expiry, std::vector<Expiry>, std::greater<>> expiries_;
};

// Sessions of results in ascending date order, given the results' dates in seconds. A session is
// kept only once its last date is a real one: results with an unreadable date (read as the
// minimum date, so they sort first) join the first session of real dates, and a list of only
// such results gives no session.
std::vector<Session> SplitBySeconds(const std::vector<const Result*>& sortedResults,
                                    const std::vector<int64_t>& seconds) {
    std::vector<Session> sessions;
    Session s;
    const int64_t gapSeconds = static_cast<int64_t>(Sessions::SESSION_GAP_HOURS * 3600.0);
    const int64_t minimum = DateTime::MinValue().TotalSeconds();
    int64_t lastSeconds = minimum;  // date of s's last result (`to`)
    for (size_t i = 0; i < sortedResults.size(); ++i) {
        const Result* r = sortedResults[i];
        // More than 4 hours after the session's last result (always true for the first real date).
        if (seconds[i] - lastSeconds > gapSeconds) {
            if (lastSeconds != minimum) {
                sessions.push_back(std::move(s));
                s = Session();
            }
            s.from = r->date();
        }
        s.to = r->date();
        lastSeconds = seconds[i];
        s.results.push_back(r);
    }
    if (lastSeconds != minimum) sessions.push_back(std::move(s));
    return sessions;
}

}  // namespace

double Sessions::levelScore(int level) {
    int64_t l = level;
    return static_cast<double>(l * l - l) * 0.5 + 1.0;
}

std::vector<Session> Sessions::SplitResultsBySessions(const std::vector<const Result*>& sortedResults) {
    std::vector<int64_t> seconds;
    seconds.reserve(sortedResults.size());
    for (const Result* r : sortedResults) seconds.push_back(r->date().TotalSeconds());
    return SplitBySeconds(sortedResults, seconds);
}

double Sessions::ChartMasteringScore(const SharedChartProfile& chart, int level, const DateTime& onDate) {
    int64_t t = onDate.TotalSeconds();
    const auto& results = chart.allResults();
    for (size_t i = results.size(); i-- > 0;) {
        int64_t played = results[i]->date().TotalSeconds();
        if (played < t) return ScoreFromLastPlay(played, t, levelScore(level));
    }
    return (DECAY_DAYS - DECAY_DAYS) * levelScore(level) / DIVISOR;
}

int Sessions::ChartLevelInMix(const SharedChartProfile& chart, int mixT) {
    if (chart.estimatedLevel > 0) return chart.estimatedLevel;
    const Chart* inMix = chart.sharedChart() ? chart.sharedChart()->FindChartInMix(mixT) : nullptr;
    return inMix ? inMix->indicatedLevel : 0;
}

int64_t Sessions::TracklistMasteringScore(const std::vector<ChartEntry>& charts, const DateTime& onDate) {
    const int64_t t = onDate.TotalSeconds();
    Wide numerator = 0;
    for (const ChartEntry& entry : charts) {
        const auto& results = entry.profile->allResults();
        for (size_t i = results.size(); i-- > 0;) {
            int64_t played = results[i]->date().TotalSeconds();
            if (played >= t) continue;
            if (t - played < kHorizonSeconds)
                numerator += LevelWeight(entry.level) * (kHorizonSeconds - (t - played));
            break;
        }
    }
    return ExpFromNumerator(numerator);
}

std::vector<Sessions::ChartEntry> Sessions::CollectCharts(const Profile& profile, int mixT) {
    std::vector<ChartEntry> charts;
    for (const auto& trackProfile : profile.tracks()) {
        for (const auto& [id, shared] : trackProfile->sharedCharts) {
            if (!shared->sharedChart() || shared->isBanned() || shared->allResults().empty()) continue;
            if (!shared->sharedChart()->FindChartInMix(mixT)) continue;
            charts.push_back({shared.get(), ChartLevelInMix(*shared, mixT)});
        }
    }
    return charts;
}

std::vector<int64_t> Sessions::ExpAtMoments(const View& view, const std::vector<DateTime>& moments) {
    std::vector<int64_t> exp;
    exp.reserve(moments.size());
    bool inDateOrder = true;
    for (const ChartEntry& entry : view.charts) {
        int64_t previous = INT64_MIN;
        for (const Result* result : entry.profile->allResults()) {
            int64_t seconds = result->date().TotalSeconds();
            inDateOrder = inDateOrder && seconds >= previous;
            previous = seconds;
        }
    }
    if (!inDateOrder) {
        for (const DateTime& t : moments) exp.push_back(TracklistMasteringScore(view.charts, t));
        return exp;
    }
    std::vector<int64_t> resultSeconds;
    resultSeconds.reserve(view.results.size());
    for (const Result* r : view.results) resultSeconds.push_back(r->date().TotalSeconds());
    ExpSweep sweep(view.charts, resultSeconds, view.results);
    for (const DateTime& t : moments) exp.push_back(sweep.ExpAt(t.TotalSeconds()));
    return exp;
}

Sessions::View Sessions::BuildSessionsView(const Profile& profile, int mixT, const DateTime& now) {
    View view;
    auto runStart = Clock::now();

    auto step = Clock::now();
    view.charts = CollectCharts(profile, mixT);
    LogInfo("Grabbed {1} charts with results in {0} sec", ThreeDecimals(SecondsSince(step)),
            view.charts.size());

    step = Clock::now();
    // Each result's date in seconds is taken once; the sweep below relies on every chart's results
    // being in date order (as the records keep them) and the plain scan is used otherwise.
    bool inDateOrder = true;
    std::vector<std::pair<int64_t, const Result*>> keyed;
    for (const ChartEntry& entry : view.charts) {
        int64_t previous = INT64_MIN;
        for (const Result* result : entry.profile->allResults()) {
            int64_t seconds = result->date().TotalSeconds();
            inDateOrder = inDateOrder && seconds >= previous;
            previous = seconds;
            keyed.emplace_back(seconds, result);
        }
    }
    LogInfo("Extracted {1} results from {2} charts in {0} sec", ThreeDecimals(SecondsSince(step)),
            keyed.size(), view.charts.size());

    step = Clock::now();
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int64_t> resultSeconds;
    resultSeconds.reserve(keyed.size());
    view.results.reserve(keyed.size());
    for (const auto& [seconds, result] : keyed) {
        view.results.push_back(result);
        resultSeconds.push_back(seconds);
    }
    LogInfo("Sorted {1} results in {0} sec", ThreeDecimals(SecondsSince(step)), view.results.size());

    step = Clock::now();
    std::vector<Session> sessions = SplitBySeconds(view.results, resultSeconds);
    LogInfo("Splitted {1} results in {2} sessions in {0} sec", ThreeDecimals(SecondsSince(step)),
            view.results.size(), sessions.size());

    step = Clock::now();
    ExpSweep sweep(view.charts, resultSeconds, view.results);
    for (size_t i = 0; i < sessions.size(); ++i) {
        Session& s = sessions[i];
        if (inDateOrder) {
            s.scoreFrom = sweep.ExpAt(s.from.TotalSeconds() - 60);
            s.scoreTo = sweep.ExpAt(s.to.TotalSeconds() + 60);
        } else {
            s.scoreFrom = TracklistMasteringScore(view.charts, s.from.AddMinutes(-1));
            s.scoreTo = TracklistMasteringScore(view.charts, s.to.AddMinutes(1));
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
