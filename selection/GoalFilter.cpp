/*
 * Lists the charts still open for one goal and, in the same pass, counts those the goal covers and
 * those already done. The goal's number indexes four parallel tables, so the enum and the tables
 * must keep the same order. ChartCondition narrows by the goal's chart predicate, then tries the
 * player's stored results against its result predicate. It changes the counters as it goes, so
 * Reset has to run before each pass and each chart should be asked about once per pass.
 */
#include "selection/GoalFilter.h"

#include <algorithm>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "profile/JSU.h"
#include "profile/Result.h"
#include "profile/SharedChartProfile.h"

namespace steplog {
namespace {

bool HasTag(const SharedChart& chart, std::string_view tag) {
    return std::find(chart.tags.begin(), chart.tags.end(), tag) != chart.tags.end();
}

bool PriorityAbove(const SharedChart& chart, int level) {
    // Strictly above: level 2 admits priorities whose number is 3 or more. A chart without a
    // record fails.
    return chart.profile && static_cast<int>(chart.profile->priority()) > level;
}

// Counts are compared as stored: a count that was not entered is -1 and takes part as such.
int MissesPlusBads(const Result& r) {
    return r.values().misses() + r.values().bads();
}

}  // namespace

const std::array<std::string_view, GoalFilter::GOALS_COUNT> GoalFilter::goalDescriptions{
    "get S  (no misses)",
    "get S+  (no misses/bads)",
    "get SS  (no misses/bads/goods)",
    "get SSS  (only perfects)",
    "pass <= 5 misses + bads",
    "pass <= 15 misses + bads",
    "pass <= 30 misses + bads",
    "pass <= 50 misses + bads",
    "pass <= 75 misses + bads",
    "frequent practice  (4+ stars priority)",
    "everyday practice  (5 stars priority)",
    "IPF-2019 (male)",
    "IPF-2019 (female)",
};

// These texts are what JSave stores. Renaming one makes saved documents that use it load as GetS.
const std::array<std::string_view, GoalFilter::GOALS_COUNT> GoalFilter::goalNames{
    "GetS",     "GetSp",    "GetSS",      "GetSSS",     "Get05mpb",    "Get15mpb",      "Get30mpb",
    "Get50mpb", "Get75mpb", "Practice4S", "Practice5S", "IPF2019male", "IPF2019female",
};

// An empty entry lets every chart through; the callers must test for it before calling.
const std::array<std::function<bool(const SharedChart&)>, GoalFilter::GOALS_COUNT>
    GoalFilter::sharedChartPredicate{
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        [](const SharedChart& c) { return PriorityAbove(c, 2); },
        [](const SharedChart& c) { return PriorityAbove(c, 3); },
        [](const SharedChart& c) { return HasTag(c, "IPF-2019.male"); },
        [](const SharedChart& c) { return HasTag(c, "IPF-2019.female"); },
    };

// One single result has to meet the whole condition. The last four goals have no such test, so
// their charts stay listed whatever the player scores.
const std::array<std::function<bool(const Result&)>, GoalFilter::GOALS_COUNT> GoalFilter::resultPredicate{
    [](const Result& r) { return r.values().misses() == 0; },
    [](const Result& r) { return r.values().misses() == 0 && r.values().bads() == 0; },
    [](const Result& r) {
        return r.values().misses() == 0 && r.values().bads() == 0 && r.values().goods() == 0;
    },
    [](const Result& r) {
        return r.values().misses() == 0 && r.values().bads() == 0 && r.values().goods() == 0 &&
               r.values().greats() == 0;
    },
    [](const Result& r) { return MissesPlusBads(r) <= 5; },
    [](const Result& r) { return MissesPlusBads(r) <= 15; },
    [](const Result& r) { return MissesPlusBads(r) <= 30; },
    [](const Result& r) { return MissesPlusBads(r) <= 50; },
    [](const Result& r) { return MissesPlusBads(r) <= 75; },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

GoalFilter::GoalFilter(Profile& owner, MixFilter& sharedMixFilter) : ChartFilter(owner, sharedMixFilter) {}

std::string_view GoalFilter::goalDescription() const {
    int i = static_cast<int>(goal);
    if (i < 0 || i >= GOALS_COUNT) return {};
    return goalDescriptions[static_cast<size_t>(i)];
}

bool GoalFilter::goalIsAchievable() const {
    int i = static_cast<int>(goal);
    return i >= 0 && i < GOALS_COUNT && resultPredicate[static_cast<size_t>(i)] != nullptr;
}

std::string_view GoalFilter::GoalName(Goal value) {
    int i = static_cast<int>(value);
    if (i < 0 || i >= GOALS_COUNT) return {};
    return goalNames[static_cast<size_t>(i)];
}

std::optional<GoalFilter::Goal> GoalFilter::GoalFromName(std::string_view name) {
    // The position found is the enum value, which is why the names must follow the enum's order.
    for (size_t i = 0; i < goalNames.size(); ++i)
        if (goalNames[i] == name) return static_cast<Goal>(i);
    return std::nullopt;
}

void GoalFilter::Reset() {
    goalAchievedCount = 0;
    // The two extremes mean "none found" and let max and min accept the first level they meet.
    closestLower = INT_MIN;
    closestHigher = INT_MAX;
    totalCountInLevelRange = 0;
    totalCountInTracklist = 0;
}

bool GoalFilter::ChartCondition(const Chart& chart) {
    // The shared record is tested here because the goal's chart predicate dereferences it below.
    if (!ChartModeIsOk(chart) || chart.isBanned() || !chart.shared) return false;
    size_t g = static_cast<size_t>(goal);
    // A negative goal turns into a huge unsigned number, so this one comparison covers both ends.
    if (g >= GOALS_COUNT) return false;
    const auto& chartPredicate = sharedChartPredicate[g];
    if (chartPredicate && !chartPredicate(*chart.shared)) return false;
    // Counted before the results are looked at, so both totals include charts already achieved.
    ++totalCountInTracklist;
    int v = ActualLevel(chart);
    bool inRange = levels.Contains(v);
    if (inRange) ++totalCountInLevelRange;
    const auto& achieved = resultPredicate[g];
    const SharedChartProfile* record = chart.sharedProfile();
    if (record && achieved) {
        for (const Result* result : record->allResults()) {
            // The first matching result settles it, so a chart adds at most one to
            // goalAchievedCount. Leaving here also keeps achieved charts out of the closest levels
            // below.
            if (!achieved(*result)) continue;
            if (inRange) ++goalAchievedCount;
            return false;  // achieved charts are not listed, at any level
        }
    }
    if (inRange) return true;
    // Only open charts outside the range get here. With a range of 10 to 15, open charts at 7, 9
    // and 18 leave closestLower at 9 and closestHigher at 18.
    if (v < levels.from) {
        closestLower = std::max(closestLower, v);
    } else if (v > levels.to) {
        closestHigher = std::min(closestHigher, v);
    }
    return false;
}

void GoalFilter::JLoad(const Json* json) {
    ChartFilter::JLoad(json);
    // Set before reading, so a missing or unknown name ends at GetS and not at the goal held
    // before the load.
    goal = Goal::GetS;
    const Json* member = JSU::OptionalField(json, "goal");
    if (!member) return;
    if (auto value = GoalFromName(member->AsString())) {
        goal = *value;
    } else {
        LogError("Invalid enum value '{0}'", member->AsString());
    }
}

void GoalFilter::JSave(Json& json) const {
    ChartFilter::JSave(json);
    json.Add("goal", std::string(GoalName(goal)));
}

}  // namespace steplog
