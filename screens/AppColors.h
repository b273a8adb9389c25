#pragma once
// The colours that several list rows share, as the app's layout sets them (their defaults when no
// navigation is registered, as in tests of a single widget).

#include "platform/base/Color.h"
#include "profile/Enums.h"
#include "selection/ChartsListOrder.h"

namespace steplog {

struct RowColors {
    Color badMark;
    Color avgMark;
    Color goodMark;
    Color badResult;
    Color avgResult;
    Color goodResult;
    SpanColors spans;

    // The layout's defaults.
    static RowColors Defaults();
    // The mark's colour (Avg for none).
    Color Mark(ResultMark mark) const;
    // The background of a result row of that mark (Avg for none).
    Color ResultBackground(ResultMark mark) const;
};

}  // namespace steplog

namespace steplog::AppColors {

SpanColors Spans();
Color Mark(ResultMark mark);
Color ResultBackground(ResultMark mark);
// The frame around a result's values, and the background of its fields (fixed, by mark).
Color ResultFrame(ResultMark mark);
Color ResultFieldBackground(ResultMark mark);
// `color` moved `share` (0..1) of the way toward black.
Color Darker(Color color, float share);
Color Html(const char* html);

}  // namespace steplog::AppColors
