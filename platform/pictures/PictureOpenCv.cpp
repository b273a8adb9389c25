/*
 * Converts by copying in both directions, so later edits to one side do not reach the other. A
 * picture goes out as one block, while an image comes in pixel by pixel so that gray and
 * three-channel input can be widened to RGBA.
 */
#include "platform/pictures/PictureOpenCv.h"

#include <cstring>

#include "platform/base/Log.h"

namespace steplog {

cv::Mat ToMat(const Picture& picture) {
    cv::Mat image(picture.height(), picture.width(), CV_8UC4);
    if (!picture.empty()) std::memcpy(image.data, picture.Pixels32().data(), picture.Pixels32().size() * 4);
    return image;
}

bool FromMat(const cv::Mat& image, Picture& picture) {
    // Checked before Resize, so a refused image leaves the picture as it was.
    if (image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3 && image.channels() != 4)) {
        LogError("Picture: OpenCV image of type {0} cannot become a picture", image.type());
        return false;
    }
    picture.Resize(image.cols, image.rows);
    for (int y = 0; y < image.rows; ++y) {
        // A view into a larger image has gaps between its rows, so each row's start is looked up.
        const uint8_t* row = image.ptr<uint8_t>(y);
        for (int x = 0; x < image.cols; ++x) {
            Rgba8 p;
            if (image.channels() == 1)
                p = {row[x], row[x], row[x], 255};
            else if (image.channels() == 3)
                p = {row[3 * x], row[3 * x + 1], row[3 * x + 2], 255};
            else
                p = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
            picture.SetPixel32(x, y, p);
        }
    }
    return true;
}

}  // namespace steplog
