/*
 * Decides which charts an attitude pass keeps, and saves that choice beside the base filter's
 * fields. ChartCondition applies the base class's mix and mode test first, then takes one of two
 * paths depending on whether an attitude is chosen. The level range matters on just one of them,
 * and nothing is counted between charts.
 */
#include "selection/AttitudeFilter.h"

#include "catalogue/Chart.h"
#include "profile/JSU.h"

namespace steplog {

AttitudeFilter::AttitudeFilter(Profile& owner, MixFilter& sharedMixFilter)
    : ChartFilter(owner, sharedMixFilter) {}

std::string AttitudeFilter::BriefDescription() const {
    std::string mode = modeID();
    std::string duration = durationID();
    std::string text = mode.empty() ? std::string("Any mode") : mode;
    text += ", ";
    text += duration.empty() ? std::string("Any duration") : duration;
    if (attitude != Attitude::Undefined) {
        text += ", attitude ";
        text += EnumName(attitude);
    }
    return text;
}

void AttitudeFilter::Reset() {}

bool AttitudeFilter::ChartCondition(const Chart& chart) {
    if (!ChartModeIsOk(chart)) return false;
    Attitude chartAttitude = chart.attitude();
    // With the default range of -1 to -1 no real level fits, so this path lists nothing until
    // levels are set.
    if (attitude == Attitude::Undefined)
        return levels.Contains(ActualLevel(chart)) && chartAttitude == Attitude::Undefined;
    return chartAttitude == attitude;
}

void AttitudeFilter::JLoad(const Json* json) {
    ChartFilter::JLoad(json);
    attitude = JSU::OptionalEnum<Attitude>(json, "attitude", Attitude::Undefined);
}

void AttitudeFilter::JSave(Json& json) const {
    ChartFilter::JSave(json);
    if (attitude != Attitude::Undefined) json.Add("attitude", std::string(EnumName(attitude)));
}

}  // namespace steplog
