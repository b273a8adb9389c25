#pragma once
// ChartsListItem: one row of a chart list: the chart's common part (ChartInfo), its background in
// the colour of how long ago it was played (weighted by priority and recent marks; banned charts
// grey), the priority stars, a lock notice and the last result on one line. A tap opens the chart.

#include <cstdint>

#include "screens/ChartInfo.h"

namespace steplog {

class Graphic;
class ResultItem;
class Result;
class ObjGen;
struct Color;

class ChartsListItem : public ChartInfo {
    STEPLOG_COMPONENT(ChartsListItem)
public:
    // Right edges of the title: beside the level icon, or beside the priority stars.
    static constexpr float kTitleBesideLevel = 56;
    static constexpr float kTitleBesideStars = 116;
    // Spans in minutes.
    static constexpr int64_t MINUTE = 1;
    static constexpr int64_t HOUR = 60;
    static constexpr int64_t DAY = 1440;
    static constexpr int64_t WEEK = 10080;
    static constexpr int64_t shortSpan = 20160;
    static constexpr int64_t mediumSpan = 100800;
    static constexpr int64_t largeSpan = 241920;

    Ref<Graphic> background = nullptr;
    Ref<UIObject> importanceBlock = nullptr;
    Ref<Text> importanceLabel = nullptr;
    Ref<UIObject> unlockBlock = nullptr;
    Ref<UIObject> unlockShadow = nullptr;
    Ref<Text> unlockDescriptionLabel = nullptr;
    Ref<ResultItem> lastResultItem = nullptr;

    void SetChartFast(Chart& chart, ChartFilter* filter);
    static Color GetBackgroundColor(const Chart& chart);
    static Color GetBackgroundColor(const Result* result, bool applyPriority);
    void OnTap();
    void Awake() override;

    // The row layout (72 units high) on `node`, which becomes the row.
    static ChartsListItem& Build(ObjGen node);
};

}  // namespace steplog
