#pragma once
// Making a picture smaller by averaging: every new pixel is the mean of the part of the picture it
// covers, partly covered pixels weighed by the part covered (the "area" filter, which keeps fine
// print readable where sampling would drop strokes). Meant for shrinking; a size larger than the
// picture repeats pixels instead of interpolating.

#include "platform/pictures/Picture.h"

namespace steplog {

// The picture at width x height (each at least 1); an empty picture stays empty (logged).
Picture ShrinkByArea(const Picture& picture, int width, int height);

}  // namespace steplog
