/*
 * Orders, splits and colours chart lists, and words the time since a chart was last played.
 * Sorting and row colours both draw on Randomizer's span ratings, measured against a "now" that
 * the caller passes in. SplitBanned separates a found list first; the playable part then goes to
 * SortCharts and RandomPool, the banned part to SortBannedCharts. Lock state depends on the mix
 * selection taken from the mix filter.
 */
#include "selection/ChartsListOrder.h"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "platform/base/Range.h"
#include "profile/Result.h"
#include "selection/ChartState.h"
#include "selection/Randomizer.h"

namespace steplog {
namespace {

// What one chart is compared by. The title is a pointer to avoid copying text, so the tracks must
// stay alive and unchanged during the sort.
struct SortKey {
    double rating;
    bool locked;
    int sharedFromMixT;
    int fromVersionIndex;
    int durationT;
    const std::string* title;
};

// Returns a reference in both cases; the static empty string gives charts without a track
// something lasting to refer to.
const std::string& TitleOf(const Chart& chart) {
    static const std::string empty;
    const Track* track = chart.track();
    return track ? track->title : empty;
}

}  // namespace

void ChartsListOrder::SortCharts(std::vector<Chart*>& charts, const MixFilter& mixFilter,
                                 const DateTime& now) {
    // Keys are computed once per chart, so the comparisons stay cheap and all see one "now".
    MixSelection selection = ChartState::SelectionOf(mixFilter);
    std::vector<SortKey> keys(charts.size());
    for (size_t i = 0; i < charts.size(); ++i) {
        const Chart& c = *charts[i];
        const Track* track = c.track();
        // A chart without shared data gets -1 and sorts after those with a higher first mix, while
        // a missing track gives duration -1, which sorts ahead of real durations.
        keys[i] = {Randomizer::ChartSpanRating(c, now, true),
                   c.IsLocked(selection),
                   c.shared ? c.shared->fromMixT : -1,
                   c.fromVersionIndex,
                   track ? track->durationT : -1,
                   &TitleOf(c)};
    }
    // Indices are sorted instead of the charts, because keys[i] belongs to charts[i] and moving
    // the charts would break that pairing.
    std::vector<size_t> order(charts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t ia, size_t ib) {
        const SortKey& a = keys[ia];
        const SortKey& b = keys[ib];
        // Each later key counts only when all earlier ones are equal, so a locked chart with a
        // higher rating still precedes an unlocked one. Full ties keep their found order because
        // the sort is stable.
        if (a.rating != b.rating) return a.rating > b.rating;
        if (a.locked != b.locked) return !a.locked;
        if (a.sharedFromMixT != b.sharedFromMixT) return a.sharedFromMixT > b.sharedFromMixT;
        if (a.fromVersionIndex != b.fromVersionIndex) return a.fromVersionIndex > b.fromVersionIndex;
        if (a.durationT != b.durationT) return a.durationT < b.durationT;
        return *a.title < *b.title;
    });
    std::vector<Chart*> sorted;
    sorted.reserve(charts.size());
    for (size_t i : order) sorted.push_back(charts[i]);
    charts = std::move(sorted);
}

void ChartsListOrder::SortBannedCharts(std::vector<Chart*>& charts) {
    std::stable_sort(charts.begin(), charts.end(),
                     [](const Chart* a, const Chart* b) { return TitleOf(*a) < TitleOf(*b); });
}

void ChartsListOrder::SplitBanned(const std::vector<Chart*>& found, std::vector<Chart*>& charts,
                                  std::vector<Chart*>& bannedCharts) {
    // Both outputs are emptied before the input is read, so `found` must not be the same vector as
    // either of them.
    charts.clear();
    bannedCharts.clear();
    for (Chart* chart : found) (chart->isBanned() ? bannedCharts : charts).push_back(chart);
}

std::vector<Chart*> ChartsListOrder::RandomPool(const std::vector<Chart*>& charts,
                                                const MixFilter& mixFilter) {
    MixSelection selection = ChartState::SelectionOf(mixFilter);
    std::vector<Chart*> pool;
    // The result may be empty, when every chart is banned or locked.
    for (Chart* chart : charts)
        if (!chart->isBanned() && !chart->IsLocked(selection)) pool.push_back(chart);
    return pool;
}

Color ChartsListOrder::GetBackgroundColor(const Chart& chart, const DateTime& now, const SpanColors& colors) {
    if (chart.isBanned()) return colors.banned;
    return GetBackgroundColor(chart.lastResult(), true, now, colors);
}

Color ChartsListOrder::GetBackgroundColor(const Result* result, bool applyPriority, const DateTime& now,
                                          const SpanColors& colors) {
    if (!result) return colors.largeSpan;
    // A result dated after now rates negative and shows as recent.
    int64_t s = TruncateToInt64(Randomizer::ResultSpanRating(result, now, applyPriority), 0);
    // The two end checks come first and keep the blend ratios below between 0 and 1.
    if (s >= largeSpan) return colors.largeSpan;
    if (s <= shortSpan) return colors.shortSpan;
    if (s >= mediumSpan) {
        // A rating of 171360 minutes gives (171360 - 100800) / 141120 = 0.5, halfway from the
        // medium to the large colour.
        float ratio = static_cast<float>(s - mediumSpan) / static_cast<float>(largeSpan - mediumSpan);
        return RangeColor(colors.mediumSpan, colors.largeSpan).UnsafeHSVLerp(ratio);
    }
    // A rating of 60480 gives (60480 - 20160) / 80640 = 0.5, halfway from the short to the medium
    // colour.
    float ratio = static_cast<float>(s - shortSpan) / static_cast<float>(mediumSpan - shortSpan);
    return RangeColor(colors.shortSpan, colors.mediumSpan).UnsafeHSVLerp(ratio);
}

std::optional<int64_t> ChartsListOrder::PlayedSpan(const Chart& chart, const DateTime& now) {
    std::optional<DateTime> played = chart.lastTimePlayed();
    if (!played) return std::nullopt;
    // Negative when the play is dated after now; PlaySpanDescr words such a span as "just now".
    return now.TotalSeconds() - played->TotalSeconds();
}

std::string ChartsListOrder::PlaySpanDescr(std::optional<int64_t> spanSeconds) {
    if (!spanSeconds) return {};
    // Whole days, then the hours and minutes components of the span (truncated toward zero).
    int64_t total = *spanSeconds;
    int64_t d = total / 86400;
    int64_t hours = (total / 3600) % 24;
    int64_t minutes = (total / 60) % 60;
    // The thresholds run from the largest unit down and the division drops the remainder: 59 days
    // gives "8 weeks ago", 60 days "2 months ago".
    if (d >= 60) return fmt::format("{0} months ago", d / 30);
    if (d >= 21) return fmt::format("{0} weeks ago", d / 7);
    if (d >= 2) return fmt::format("{0} days ago", d);
    // Reached with at most one whole day, which is folded back into hours: 104400 seconds is 1 day
    // and 5 hours, so 29 hours.
    int64_t h = d * 24 + hours;
    if (h >= 2) return fmt::format("{0} hrs ago", h);
    // At most one hour is left here, so a span of 5400 seconds becomes 60 + 30 = 90 minutes.
    int64_t m = h * 60 + minutes;
    if (m >= 2) return fmt::format("{0} min ago", m);
    return "just now";
}

}  // namespace steplog
