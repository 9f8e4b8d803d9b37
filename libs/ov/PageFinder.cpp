/*
 * Locates the largest bright region in a reduced grey copy of the picture, simplifies its outline
 * to four corners and warps that quadrilateral to an upright rectangle. find rejects doubtful
 * shapes step by step and writes corners only just before returning true. orderClockwise puts the
 * points in the order straighten depends on, and maps them back to full-size pixels.
 */
#include "PageFinder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ov {
namespace {

// Expects exactly four points: the centre is their sum times a quarter. Sorting by angle around it
// gives the cyclic order.
std::array<cv::Point2f, 4> orderClockwise(const std::vector<cv::Point> &quad, double scale)
{
    cv::Point2f centre(0, 0);
    for (const auto &p : quad)
        centre += cv::Point2f(float(p.x), float(p.y));
    centre *= 0.25f;
    std::array<cv::Point2f, 4> pts;
    for (int i = 0; i < 4; ++i)
        pts[i] = cv::Point2f(float(quad[i].x), float(quad[i].y));
    // Image y grows downwards, so increasing angle runs clockwise on screen.
    std::sort(pts.begin(), pts.end(), [&](const cv::Point2f &a, const cv::Point2f &b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
    });
    const auto first = std::min_element(pts.begin(), pts.end(), [](const cv::Point2f &a, const cv::Point2f &b) {
        return a.x + a.y < b.x + b.y;
    });
    // The smallest x + y marks the top-left corner; rotating rather than sorting again keeps the
    // clockwise order.
    std::rotate(pts.begin(), first, pts.end());
    // The half-pixel shifts map pixel centres to pixel centres: at scale 0.5, small pixel 10
    // covers 20 and 21, and (10 + 0.5) / 0.5 - 0.5 gives 20.5.
    for (auto &p : pts)
        p = cv::Point2f(float((p.x + 0.5) / scale - 0.5), float((p.y + 0.5) / scale - 0.5));
    return pts;
}

double distance(const cv::Point2f &a, const cv::Point2f &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

bool PageFinder::find(const cv::Mat &picture, std::array<cv::Point2f, 4> &corners)
{
    cv::Mat grey;
    if (picture.channels() == 3)
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    else
        grey = picture;
    // Work on a reduced copy: faster, and the desk's fine texture averages out.
    const int longSide = std::max(grey.cols, grey.rows);
    const double scale = longSide > 640 ? 640.0 / longSide : 1.0;
    // The unscaled branch must clone: a one-channel grey shares the caller's pixels, and the blur
    // below writes in place.
    cv::Mat small;
    if (scale < 1.0)
        cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        small = grey.clone();
    if (small.cols < 16 || small.rows < 16)
        return false;
    cv::GaussianBlur(small, small, cv::Size(7, 7), 0);

    // Bright paper against the desk: Otsu's split, then text holes closed and texture specks opened.
    cv::Scalar meanAll, devAll;
    cv::meanStdDev(small, meanAll, devAll);
    if (devAll[0] < 8.0) // one flat tone: nothing stands out as a page
        return false;
    cv::Mat mask;
    cv::threshold(small, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // The kernel grows with the picture and is kept odd so it has a centre pixel: a short side of
    // 360 gives 6, made 7 by the | 1.
    const int k = std::max(5, int(std::lround(std::min(small.cols, small.rows) / 60.0)) | 1);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k));
    // Opening goes first, so specks are gone before closing could join them to the page.
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, kernel);
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, kernel);

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const double imageArea = double(small.cols) * small.rows;
    const std::vector<cv::Point> *best = nullptr;
    double bestArea = 0;
    for (const auto &c : contours) {
        const double a = cv::contourArea(c);
        if (a > bestArea) {
            bestArea = a;
            best = &c;
        }
    }
    // A page covers a fair part of the picture but is not the whole picture.
    if (!best || bestArea < 0.08 * imageArea || bestArea > 0.98 * imageArea)
        return false;

    // The hull bridges dents in the outline, such as something dark lying over the page's edge.
    std::vector<cv::Point> hull;
    cv::convexHull(*best, hull);
    std::vector<cv::Point> quad;
    const double perimeter = cv::arcLength(hull, true);
    // Loosens the tolerance from 1% towards 10% of the perimeter and stops at the first result of
    // four points or fewer; a jump straight to three is rejected below.
    for (double eps = 0.01; eps <= 0.1; eps += 0.005) {
        cv::approxPolyDP(hull, quad, eps * perimeter, true);
        if (quad.size() <= 4)
            break;
    }
    if (quad.size() != 4 || !cv::isContourConvex(quad))
        return false;
    // The quadrilateral must explain the blob, not cut across it.
    if (cv::contourArea(quad) < 0.85 * bestArea)
        return false;
    corners = orderClockwise(quad, scale);
    return true;
}

cv::Mat PageFinder::straighten(const cv::Mat &picture, const std::array<cv::Point2f, 4> &c)
{
    // Each side takes the longer of its two opposite edges. Corners are pixel centres, hence the +
    // 1: a distance of 99 spans 100 columns, and the target corner lies at w - 1 = 99.
    const int w = int(std::lround(std::max(distance(c[0], c[1]), distance(c[3], c[2])))) + 1;
    const int h = int(std::lround(std::max(distance(c[0], c[3]), distance(c[1], c[2])))) + 1;
    const cv::Point2f target[4] = {{0, 0}, {float(w - 1), 0}, {float(w - 1), float(h - 1)}, {0, float(h - 1)}};
    const cv::Mat m = cv::getPerspectiveTransform(c.data(), target);
    cv::Mat out;
    cv::warpPerspective(picture, out, m, cv::Size(w, h), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

} // namespace ov
