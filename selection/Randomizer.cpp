#include "selection/Randomizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "catalogue/Chart.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"
#include "selection/ChartState.h"

namespace steplog {
namespace {

double MinutesBetween(const DateTime& from, const DateTime& to) {
    return static_cast<double>(to.TotalSeconds() - from.TotalSeconds()) / 60.0;
}

double DaysBetween(const DateTime& from, const DateTime& to) {
    return static_cast<double>(to.TotalSeconds() - from.TotalSeconds()) / 86400.0;
}

// A uniform number in [0, 1) from the source; a broken source (not a number, out of range) gives 0.
double Draw(const UniformSource& uniform) {
    double u = uniform ? uniform() : 0.0;
    return u >= 0.0 && u < 1.0 ? u : 0.0;
}

// When the charts of one weight run across the cut after the first `kept` (a new profile: every
// chart unplayed and weighing the same), which of them are kept is drawn from that run, so that
// each is equally likely; list order would offer the same few charts every time. A partial
// Fisher-Yates shuffle of the run, one draw per kept place it fills; no draw at all when the cut
// falls between different weights, so draws over distinct weights are as they always were.
void KeepEqualWeightsAtRandom(std::vector<std::pair<Chart*, double>>& rated, size_t kept,
                              const UniformSource& uniform) {
    if (kept == 0 || kept >= rated.size() || rated[kept - 1].second != rated[kept].second) return;
    const double weight = rated[kept].second;
    size_t first = kept - 1;
    while (first > 0 && rated[first - 1].second == weight) --first;
    size_t end = kept;
    while (end < rated.size() && rated[end].second == weight) ++end;
    for (size_t i = first; i < kept; ++i) {
        size_t j = i + static_cast<size_t>(Draw(uniform) * static_cast<double>(end - i));
        std::swap(rated[i], rated[std::min(j, end - 1)]);
    }
}

}  // namespace

double Randomizer::ChartSpanRating(const Chart& chart, const DateTime& now, bool applyRollModifier) {
    double rating = ResultSpanRating(chart.lastResult(), now, true);
    if (applyRollModifier) rating *= SpanRollModifier(chart, now);
    return rating;
}

double Randomizer::ResultSpanRating(const Result* result, const DateTime& now, bool applyPriority) {
    if (!result) return maxPlaySpanRating;
    double minutes = MinutesBetween(result->date(), now);
    if (applyPriority) minutes *= SpanRate(result->sharedChartProfile());
    return std::min(maxPlaySpanRating, minutes);
}

double Randomizer::SpanRate(const SharedChartProfile* profile) {
    return ResultsSpanRate(profile) * PrioritySpanRate(profile);
}

double Randomizer::ResultsSpanRate(const SharedChartProfile* profile) {
    if (!profile || !ChartState::UseChartPriorities(*profile)) return 1.0;
    return ResultModifier(*profile, 0, 1.2) * ResultModifier(*profile, 1, 1.1) *
           ResultModifier(*profile, 2, 1.05);
}

double Randomizer::ResultModifier(const SharedChartProfile& profile, int resultPosFromEnd, double ratio) {
    const auto& results = profile.allResults();
    if (resultPosFromEnd < 0 || static_cast<size_t>(resultPosFromEnd) >= results.size()) return 1.0;
    const Result* result = results[results.size() - 1 - static_cast<size_t>(resultPosFromEnd)];
    switch (result->mark()) {
        case ResultMark::Bad:
            return ratio;
        case ResultMark::Good:
            return 1.0 / ratio;
        default:
            return 1.0;
    }
}

double Randomizer::PrioritySpanRate(const SharedChartProfile* profile) {
    if (!profile) return 1.0;
    if (profile->priority() == ChartPriority::Ban) return 0.0;
    if (!ChartState::UseChartPriorities(*profile)) return 1.0;
    switch (profile->priority()) {
        case ChartPriority::P1:
            return 3.0;
        case ChartPriority::P2:
            return 12.0;
        case ChartPriority::P3:
            return 60.0;
        case ChartPriority::P4:
            return 60.0 * 6.0;
        default:
            return 1.0;
    }
}

double Randomizer::SpanRollModifier(const Chart& chart, const DateTime& now) {
    std::optional<DateTime> rolled = chart.lastTimeRolled();
    if (!rolled) return 1.0;
    double days = DaysBetween(*rolled, now);
    return days < rollExpirationDays ? days / rollExpirationDays : 1.0;
}

bool Randomizer::ChartIsUnplayed(const Chart& chart, const DateTime& now) {
    if (chart.lastResult()) return false;
    std::optional<DateTime> rolled = chart.lastTimeRolled();
    if (!rolled) return true;
    return DaysBetween(*rolled, now) >= rollExpirationDays;
}

int Randomizer::KeptCount(size_t count) {
    double k = std::min(std::max(static_cast<double>(count) * 0.33, 1.0), 6.0);
    return static_cast<int>(std::ceil(k));
}

Chart* Randomizer::PickRandomChart(const std::vector<Chart*>& charts, const DateTime& now,
                                   const UniformSource& uniform) {
    if (charts.empty()) return nullptr;
    std::vector<Chart*> unplayed;
    for (Chart* chart : charts)
        if (ChartIsUnplayed(*chart, now)) unplayed.push_back(chart);
    const std::vector<Chart*>& pool = unplayed.empty() ? charts : unplayed;

    std::vector<std::pair<Chart*, double>> rated;
    rated.reserve(pool.size());
    for (Chart* chart : pool) rated.emplace_back(chart, ChartSpanRating(*chart, now, true));
    std::stable_sort(rated.begin(), rated.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const size_t kept = std::min(rated.size(), static_cast<size_t>(KeptCount(pool.size())));
    KeepEqualWeightsAtRandom(rated, kept, uniform);
    rated.resize(kept);

    double sum = 0;
    for (const auto& entry : rated) sum += entry.second;
    float total = static_cast<float>(sum);
    double u = uniform ? uniform() : 0.0;
    if (!(u >= 0.0)) u = 0.0;  // a broken source (not a number, negative) draws the first
    if (u > 1.0) u = 1.0;
    float r = static_cast<float>(u * static_cast<double>(total));
    for (const auto& entry : rated) {
        if (r < entry.second) return entry.first;
        r = static_cast<float>(static_cast<double>(r) - entry.second);
    }
    return rated.back().first;
}

Chart* Randomizer::PickRandomChart(const std::vector<Chart*>& charts) {
    static Random random;
    return PickRandomChart(charts, DateTime::Now(), random.Source());
}

}  // namespace steplog
