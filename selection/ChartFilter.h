#pragma once
// A track filter that also selects charts: play mode and level range. Tracklist::FindCharts calls
// Reset, then for every track passing TrackCondition keeps the charts of the current mix for which
// ChartCondition holds. ChartCondition never checks the track itself.
//
// JSON adds {"mode": "Single", "lowerLevel": 10, "upperLevel": 15} (each only when set).

#include <string>
#include <string_view>

#include "platform/base/Range.h"
#include "selection/TrackFilter.h"

namespace steplog {

class ChartFilter : public TrackFilter {
public:
    ChartFilter(Profile& profile, MixFilter& mixFilter);

    int modeT = -1;           // index into Tracklist::ChartTypes; -1 = any mode
    RangeInt levels{-1, -1};  // both ends included; the default range holds no real level

    // The ChartTypes entry at modeT, "" when any; setting looks the text up (-1 when unknown).
    std::string modeID() const;
    void SetModeID(std::string_view id);

    // The mix filter's chart condition, and the shared chart's mode when a mode is set.
    bool ChartModeIsOk(const Chart& chart) const;
    // The player's estimated level when estimations are on and one is set, else the arcade's level.
    int ActualLevel(const Chart& chart) const;

    // Called before each FindCharts pass: clears what a pass counts. Does nothing here.
    virtual void Reset();
    virtual bool ChartCondition(const Chart& chart);

    void JLoad(const Json* json) override;
    void JSave(Json& json) const override;
};

}  // namespace steplog
