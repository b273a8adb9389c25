#pragma once
// What to play next. A chart's span rating is the minutes since its last result, times a rate
// that grows with the player's priority (P1 3x ... P4 360x) and with bad recent marks (the last
// three results weigh 1.2, 1.1 and 1.05 when marked Bad, their inverse when Good), capped at 100
// years; a chart rolled less than a week ago is dampened in proportion. A banned chart rates 0.
// PickRandomChart draws among the best-rated few charts (a third of the pool, 1 to 6), preferring
// charts never played (or not suggested for a week), with the probability of each proportional
// to its rating. Charts of equal rating are in random order before the few are kept (from the same
// uniform source), so on a new profile, where every chart weighs the same, every chart is equally
// likely. The randomizer changes nothing; the caller records the roll.

#include <optional>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/Random.h"
#include "selection/Forward.h"

namespace steplog {

class Randomizer {
public:
    static constexpr double maxPlaySpanRating = 52560000.0;  // minutes: 100 years of 365 days
    static constexpr double rollExpirationDays = 7.0;        // a roll dampens the chart this long

    // ResultSpanRating of the last result, times SpanRollModifier when applyRollModifier.
    static double ChartSpanRating(const Chart& chart, const DateTime& now, bool applyRollModifier);
    // maxPlaySpanRating without a result; else minutes from the result to now (times SpanRate of
    // its shared record when applyPriority), at most maxPlaySpanRating.
    static double ResultSpanRating(const Result* result, const DateTime& now, bool applyPriority);
    static double SpanRate(const SharedChartProfile* profile);
    // 1 without a record or with priorities off; else the modifiers of the last three marks.
    static double ResultsSpanRate(const SharedChartProfile* profile);
    // The result resultPosFromEnd places before the latest (0 = latest): ratio when Bad, 1 / ratio
    // when Good, 1 otherwise or when there is no such result.
    static double ResultModifier(const SharedChartProfile& profile, int resultPosFromEnd, double ratio);
    // Ban 0 (always); priorities off 1; else Default 1, P1 3, P2 12, P3 60, P4 360.
    static double PrioritySpanRate(const SharedChartProfile* profile);
    // days since the last roll / 7 during the week after it, else 1.
    static double SpanRollModifier(const Chart& chart, const DateTime& now);
    // Never played and not rolled during the last week.
    static bool ChartIsUnplayed(const Chart& chart, const DateTime& now);

    // The number of best-rated charts the draw keeps from a pool of `count`.
    static int KeptCount(size_t count);
    // One chart of the list, or none for an empty list. `uniform` gives numbers in [0, 1).
    static Chart* PickRandomChart(const std::vector<Chart*>& charts, const DateTime& now,
                                  const UniformSource& uniform);
    // With the current time and the process's own generator.
    static Chart* PickRandomChart(const std::vector<Chart*>& charts);
};

}  // namespace steplog
