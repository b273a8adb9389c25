#pragma once
// The player's history as sessions, and the experience figure EXP: how much of the current mix's
// tracklist the player keeps up. A chart played just now is worth 365 x levelScore(level) / 3010
// (level 20: about 23.16), falling linearly to 0 over 365 days without play; EXP is the sum over
// the charts, truncated. The sum is taken exactly (whole seconds and whole level weights over one
// common divisor), so EXP never depends on rounding or on the order of the charts. Banned charts, charts
// without a chart in the current mix and charts never played take no part.

#include <cstdint>
#include <vector>

#include "platform/base/DateTime.h"
#include "selection/Forward.h"
#include "selection/Session.h"

namespace steplog {

class Sessions {
public:
    static constexpr double SESSION_GAP_HOURS = 4.0;
    static constexpr double DECAY_DAYS = 365.0;
    static constexpr double DIVISOR = 3010.0;
    static constexpr size_t MAX_SHOWN_SESSIONS = 50;

    // A chart considered with its level in the mix (the player's estimate when set).
    struct ChartEntry {
        const SharedChartProfile* profile = nullptr;
        int level = 0;
    };

    struct View {
        std::vector<ChartEntry> charts;      // charts with results taking part
        std::vector<const Result*> results;  // their results, ascending date
        std::vector<Session> sessions;       // newest first, at most MAX_SHOWN_SESSIONS
        int64_t expNow = 0;
    };

    // (level x level - level) x 0.5 + 1, the product and difference taken in integers.
    static double levelScore(int level);
    // Results in ascending date order -> sessions in chronological order. Two results exactly 4
    // hours apart stay in one session.
    static std::vector<Session> SplitResultsBySessions(const std::vector<const Result*>& sortedResults);
    // (365 - days since the last result before onDate, at most 365) x levelScore(level) / 3010.
    static double ChartMasteringScore(const SharedChartProfile& chart, int level, const DateTime& onDate);
    // The level of the shared chart's chart in mixT (estimate when above 0); 0 without one.
    static int ChartLevelInMix(const SharedChartProfile& chart, int mixT);
    // EXP at onDate: the exact sum of the chart scores truncated toward zero.
    static int64_t TracklistMasteringScore(const std::vector<ChartEntry>& charts, const DateTime& onDate);

    // The charts of the profile that take part for mix mixT, and all their results sorted.
    static std::vector<ChartEntry> CollectCharts(const Profile& profile, int mixT);
    // EXP at each of the moments (ascending), by the same sums as the sessions' figures; for a chart
    // over time between and after the sessions.
    static std::vector<int64_t> ExpAtMoments(const View& view, const std::vector<DateTime>& moments);
    // The whole view as the sessions screen shows it; logs the time of each step.
    static View BuildSessionsView(const Profile& profile, int mixT, const DateTime& now);
};

}  // namespace steplog
