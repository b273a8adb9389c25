#pragma once
// The shared colours of the rows as the app root carries them (their defaults when there is no
// root, as in tests of a single widget).

#include "platform/base/Color.h"
#include "profile/Enums.h"
#include "selection/ChartsListOrder.h"

namespace steplog::AppColors {

SpanColors Spans();
Color Mark(ResultMark mark);
Color ResultBackground(ResultMark mark);
// `color` moved `share` (0..1) of the way toward black.
Color Darker(Color color, float share);
Color Html(const char* html);

}  // namespace steplog::AppColors
