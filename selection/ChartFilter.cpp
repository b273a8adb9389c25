/*
 * Adds play mode and level range to the track filter. The mode is held as an index into
 * Tracklist::ChartTypes but saved as text, so modeID and SetModeID convert between the two.
 * ChartCondition tests mix and mode through ChartModeIsOk; the range is only stored here, for
 * derived filters to apply with ActualLevel.
 */
#include "selection/ChartFilter.h"

#include "catalogue/Chart.h"
#include "catalogue/Tracklist.h"
#include "profile/JSU.h"
#include "selection/MixFilter.h"

namespace steplog {

ChartFilter::ChartFilter(Profile& owner, MixFilter& sharedMixFilter) : TrackFilter(owner, sharedMixFilter) {}

std::string ChartFilter::modeID() const {
    if (modeT < 0 || modeT >= static_cast<int>(Tracklist::ChartTypes.size())) return {};
    return std::string(Tracklist::ChartTypes[static_cast<size_t>(modeT)]);
}

void ChartFilter::SetModeID(std::string_view id) {
    // Cleared first, so an unknown text ends as any mode instead of keeping the earlier one.
    modeT = -1;
    for (size_t i = 0; i < Tracklist::ChartTypes.size(); ++i)
        if (Tracklist::ChartTypes[i] == id) modeT = static_cast<int>(i);
}

bool ChartFilter::ChartModeIsOk(const Chart& chart) const {
    if (!mixFilter.ChartCondition(chart)) return false;
    return modeT < 0 || modeT == chart.modeT();
}

int ChartFilter::ActualLevel(const Chart& chart) const {
    return mixFilter.useChartLevelEstimations ? chart.realLevel() : chart.indicatedLevel;
}

void ChartFilter::Reset() {}

bool ChartFilter::ChartCondition(const Chart& chart) {
    return ChartModeIsOk(chart);
}

void ChartFilter::JLoad(const Json* json) {
    TrackFilter::JLoad(json);
    SetModeID(JSU::OptionalString(json, "mode", ""));
    // A missing bound overwrites the earlier value with -1, which matches JSave leaving negative
    // bounds out.
    levels.from = JSU::OptionalInt(json, "lowerLevel", -1);
    levels.to = JSU::OptionalInt(json, "upperLevel", -1);
}

void ChartFilter::JSave(Json& json) const {
    TrackFilter::JSave(json);
    if (modeT >= 0) json.Add("mode", modeID());
    if (levels.from >= 0) json.Add("lowerLevel", levels.from);
    if (levels.to >= 0) json.Add("upperLevel", levels.to);
}

}  // namespace steplog
