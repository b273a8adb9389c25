#pragma once
// The goal workout's filter: the charts of a level range still to be cleared for one goal (grades,
// limits of misses plus bads, practice by priority, the charts tagged for IPF-2019), and counters
// of how many charts the goal covers and how many are done. Banned charts are never counted.
//
// JSON adds {"goal": "Get15mpb"} (always written).

#include <array>
#include <climits>
#include <functional>
#include <optional>
#include <string_view>

#include "selection/ChartFilter.h"

namespace steplog {

class GoalFilter : public ChartFilter {
public:
    enum class Goal {
        GetS = 0,
        GetSp,
        GetSS,
        GetSSS,
        Get05mpb,
        Get15mpb,
        Get30mpb,
        Get50mpb,
        Get75mpb,
        Practice4S,
        Practice5S,
        IPF2019male,
        IPF2019female,
    };
    static constexpr int GOALS_COUNT = 13;

    GoalFilter(Profile& profile, MixFilter& mixFilter);

    Goal goal = Goal::GetS;

    // --- Counted by the last FindCharts pass
    int totalCountInTracklist = 0;   // charts passing mode, ban and goal-chart checks, any level
    int totalCountInLevelRange = 0;  // of those, charts in the level range
    int goalAchievedCount = 0;       // of those in the range, charts already achieved
    int closestLower = INT_MIN;      // nearest level below the range with an open chart
    int closestHigher = INT_MAX;     // nearest level above the range with an open chart

    // --- Static tables (index = goal)
    static const std::array<std::string_view, GOALS_COUNT> goalDescriptions;
    static const std::array<std::string_view, GOALS_COUNT> goalNames;
    // Goals that select charts by the chart itself (empty function for the others).
    static const std::array<std::function<bool(const SharedChart&)>, GOALS_COUNT> sharedChartPredicate;
    // Goals achieved by a result (empty function for the others).
    static const std::array<std::function<bool(const Result&)>, GOALS_COUNT> resultPredicate;

    std::string_view goalDescription() const;
    bool goalIsAchievable() const;  // the goal has a result predicate
    static std::string_view GoalName(Goal value);
    static std::optional<Goal> GoalFromName(std::string_view name);

    void Reset() override;
    bool ChartCondition(const Chart& chart) override;
    void JLoad(const Json* json) override;
    void JSave(Json& json) const override;
};

}  // namespace steplog
