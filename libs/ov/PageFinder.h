#pragma once
// Finds a bright document page on a darker or textured desk.
#include <opencv2/core.hpp>

#include <array>

namespace ov {

class PageFinder {
public:
    // Corners clockwise from top-left, in the picture's pixels; false when no page is found.
    static bool find(const cv::Mat &picture, std::array<cv::Point2f, 4> &corners);
    // The page cut out and straightened to a rectangle.
    static cv::Mat straighten(const cv::Mat &picture, const std::array<cv::Point2f, 4> &corners);
};

} // namespace ov
