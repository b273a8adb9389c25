#pragma once
// The bridge between pictures and OpenCV images. OpenCV counts rows from the top, so an image made
// here shows the picture upside down, but its row numbers equal the picture's y values: a rectangle
// found on the image is a picture rectangle whose y is its lower edge.

#include <opencv2/core.hpp>

#include "platform/pictures/Picture.h"

namespace steplog {

// An 8-bit, 4-channel image (R, G, B, A order) with image row y = picture row y.
cv::Mat ToMat(const Picture& picture);
// Resizes the picture to the image's size and copies its pixels (1, 3 or 4 channels, 8-bit;
// 1 channel becomes gray, 3 channels get alpha 255). Other image types are refused (logged).
bool FromMat(const cv::Mat& image, Picture& picture);

}  // namespace steplog
