#pragma once
// ExpChart: EXP over time for the sessions screen. A point marks the EXP after each session; the
// line follows EXP through the sessions and its decay between them, sampled from the same sums as
// the session rows. A tap near a point reports that session's row.
//
// It draws the series into its own rectangle (time left to right, EXP bottom to top, zero at the
// range of the sessions' figures from bottom to top) with three faint guide lines; the screen puts
// the top and bottom figures beside it.

#include <functional>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/DateTime.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/PointerEvent.h"
#include "selection/Sessions.h"

namespace steplog {

class ExpChart : public Graphic, public PointerClickHandler {
    STEPLOG_COMPONENT(ExpChart)
public:
    struct Sample {
        int64_t seconds = 0;  // moment (DateTime::TotalSeconds)
        int64_t exp = 0;
    };
    struct Series {
        std::vector<Sample> line;    // ascending moments
        std::vector<Sample> points;  // EXP after each session, oldest first
        std::vector<int> rows;       // the row of each point in the list (0 = newest session)
    };

    // Moments sampled inside each gap between sessions (and from the last session to now).
    static constexpr int kGapSamples = 8;
    static constexpr float kLineWidth = 2;     // units
    static constexpr float kPointRadius = 4;   // units
    static constexpr float kTapRadius = 22;    // units: a tap this near a point picks it
    static constexpr double kTailShare = 0.2;  // width of a shortened decay since the last session

    // The series of a sessions view (sessions newest first, as the screen lists them).
    static Series FromView(const Sessions::View& view, const DateTime& now);
    // The colour of the played mix's line (the newest mixes each have their own).
    static Color MixColor(int mixT);

    void SetSeries(Series series);
    const Series& GetSeries() const { return series_; }
    // Where a sample lands in the chart's own rectangle (local units, y up).
    Vec2 Place(const Sample& s) const;
    // The EXP at the bottom and at the top of the chart: the range the sessions' figures take, with
    // a little room; a long decay since the last session runs off the bottom.
    int64_t BottomExp() const { return yMin_; }
    int64_t TopExp() const { return yMax_; }
    // The point nearest to a local position within kTapRadius, as its index; -1 for none.
    int PointNear(Vec2 local) const;

    Color lineColor = Color{0.35f, 0.62f, 1.0f, 1};
    Color guideColor = Color{1, 1, 1, 0.12f};
    std::function<void(int row)> onPointTapped;

    void Draw(RenderContext& context, const Affine2D& localToPixels) override;
    void OnPointerClick(PointerEvent& e) override;

private:
    // Where a moment lands across the width, 0..1. When the time since the last session is long
    // against the sessions' own span, the sessions keep most of the width and the decay since
    // then is drawn shortened at the right.
    double XFraction(int64_t seconds) const;

    Series series_;
    int64_t tMin_ = 0, tMax_ = 1, tBreak_ = 1, yMin_ = 0, yMax_ = 1;
    bool shortenedTail_ = false;
};

}  // namespace steplog
