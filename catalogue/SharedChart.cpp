/*
 * Names a shared chart's mode, builds its key and finds its counterpart in a given mix through the
 * owning track.
 */
#include "catalogue/SharedChart.h"

#include <fmt/format.h>

#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"

namespace steplog {

std::string_view SharedChart::modeID() const {
    if (modeT < 0 || modeT >= static_cast<int>(Tracklist::ChartTypes.size())) return {};
    return Tracklist::ChartTypes[static_cast<size_t>(modeT)];
}

void SharedChart::SetModeID(std::string_view id) {
    // Reset first, so that an unknown name clears an earlier mode instead of keeping it.
    modeT = -1;
    for (size_t i = 0; i < Tracklist::ChartTypes.size(); ++i)
        if (Tracklist::ChartTypes[i] == id) modeT = static_cast<int>(i);
}

std::string SharedChart::GlobalKey() const {
    return fmt::format("{0}:{1}", track ? track->ID : std::string(), ID);
}

Chart* SharedChart::FindChartInMix(int mixT) const {
    if (!track) return nullptr;
    auto* charts = track->ChartsInMix(mixT);
    if (!charts) return nullptr;
    for (Chart& chart : *charts)
        if (chart.shared == this) return &chart;
    return nullptr;
}

}  // namespace steplog
