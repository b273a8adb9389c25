/*
 * Passes a Json value through a node view to the shared reader template, and turns mode and mix
 * indices into names.
 */
#include "catalogue/Chart.h"

#include "catalogue/ChartReader.h"
#include "catalogue/JsonNodeView.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"

namespace steplog {

Chart::Chart() = default;

Chart Chart::Parse(SharedChart& sharedChart, int mixT, const Json& value, const Mix* mix,
                   const std::string& trackBpm, std::vector<std::string>* problems) {
    Chart chart;
    ReadChart(chart, sharedChart, mixT, JsonNodeView(&value), mix, trackBpm, problems);
    return chart;
}

std::string_view Chart::modeID() const {
    return shared ? shared->modeID() : std::string_view();
}

std::string_view Chart::mixID() const {
    // An index outside MixIDs, such as the default -1, gives an empty name instead of reading past
    // the array.
    if (mixT < 0 || mixT >= static_cast<int>(Tracklist::MixIDs.size())) return {};
    return Tracklist::MixIDs[static_cast<size_t>(mixT)];
}

std::string Chart::ToString() const {
    const Track* t = track();
    return (t ? t->title : std::string()) + "  " + text;
}

}  // namespace steplog
