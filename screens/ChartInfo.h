#pragma once
// ChartInfo: the common part of every row that shows a chart: artist, title, duration tag, chart
// text, estimated level, the track's banner and the chart's level icon. Every member is optional
// (a missing one is skipped), so the same component serves rows of different layouts.
//
// Rows are set up in two phases so that a long list shows at once: SetChartFast uses only banners
// that are already loaded (the placeholder otherwise); SetChartLong loads the banner stepwise,
// spread over frames, and reports when it is done.

#include <string>

#include "platform/engine/Component.h"
#include "selection/Forward.h"

namespace steplog {

class Text;
class Image;
class Chart;
class ChartFilter;
class Track;

class ChartInfo : public Component {
    STEPLOG_COMPONENT(ChartInfo)
public:
    Ref<Text> artistLabel = nullptr;
    Ref<Text> trackLabel = nullptr;
    Ref<Text> durationTagLabel = nullptr;
    Ref<Text> chartLabel = nullptr;
    Ref<Text> estimationLabel = nullptr;
    Ref<Text> trackShortTitle = nullptr;
    Ref<Image> trackBannerIcon = nullptr;
    Ref<Image> chartLevelIcon = nullptr;
    std::string trackBannerPath;  // the banner the icon shows now ("" = the placeholder or none)

    Chart* chart() const { return chart_; }
    ChartFilter* filter() const { return filter_; }

    void SetChartFast(Chart& chart, ChartFilter* filter);
    // Returns true when done; called again with step + 1 (next frame) otherwise.
    bool SetChartLong(Chart& chart, ChartFilter* filter, int step, bool loadSprite);

    // "SHORT", "REMIX", "FULL" for a track of that duration; "" for a standard one.
    static std::string DurationTag(const Track& track);

protected:
    Chart* chart_ = nullptr;
    ChartFilter* filter_ = nullptr;
};

}  // namespace steplog
