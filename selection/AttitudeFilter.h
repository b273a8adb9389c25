#pragma once
// The attitude workout's filter: with no attitude chosen it lists the charts of the level range
// that have no attitude yet; with an attitude chosen it lists every chart already given that
// attitude, at any level.
//
// JSON adds {"attitude": "L3"} (only when an attitude is chosen).

#include <string>

#include "profile/Enums.h"
#include "selection/ChartFilter.h"

namespace steplog {

class AttitudeFilter : public ChartFilter {
public:
    AttitudeFilter(Profile& profile, MixFilter& mixFilter);

    Attitude attitude = Attitude::Undefined;

    // "Single, Standard, attitude L3"; "Any mode" / "Any duration" for unset parts, the attitude
    // part only when one is chosen.
    std::string BriefDescription() const;

    void Reset() override;
    bool ChartCondition(const Chart& chart) override;
    void JLoad(const Json* json) override;
    void JSave(Json& json) const override;
};

}  // namespace steplog
