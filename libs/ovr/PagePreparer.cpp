#include "PagePreparer.h"

#include "PageFinder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Larger pictures are reduced first: beyond this the recognizer only gets slower.
constexpr int kMaxSide = 4000;
// The recognizer reads best with lower-case letters about this many pixels high.
constexpr double kTargetTextHeight = 30.0;
// Share of the page's pixels turned black after the light is evened (measured: 0.3 to 0.5 %
// read best; a page of text has several percent ink, a card still more than this).
constexpr double kBlackShare = 0.005;

cv::Matx33d scaling(double s)
{
    return {s, 0, 0, 0, s, 0, 0, 0, 1};
}

double distance(const cv::Point2f &a, const cv::Point2f &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Corners worth warping by: a page of sensible shape covering a fair part of the picture.
bool trustworthy(const std::array<cv::Point2f, 4> &c, const cv::Size &size)
{
    const double area = cv::contourArea(std::vector<cv::Point2f>(c.begin(), c.end()));
    if (area < 0.15 * size.area())
        return false;
    for (int i = 0; i < 4; ++i) { // every corner near a right angle
        const cv::Point2f a = c[(i + 3) % 4] - c[i], b = c[(i + 1) % 4] - c[i];
        const double cosine = a.dot(b) / (std::hypot(a.x, a.y) * std::hypot(b.x, b.y) + 1e-9);
        if (std::abs(cosine) > 0.34) // about 70..110 degrees
            return false;
    }
    const double w = std::max(distance(c[0], c[1]), distance(c[3], c[2]));
    const double h = std::max(distance(c[0], c[3]), distance(c[1], c[2]));
    const double aspect = w / std::max(h, 1.0);
    return aspect > 0.4 && aspect < 2.5;
}

} // namespace

cv::Point2d PagePreparer::toSource(const Page &page, cv::Point2d p)
{
    const cv::Vec3d v = page.toSource * cv::Vec3d(p.x, p.y, 1.0);
    return {v[0] / v[2], v[1] / v[2]};
}

cv::Mat PagePreparer::evenLight(const cv::Mat &grey)
{
    // The paper's own brightness, estimated where no ink is: a grey closing
    // removes strokes thinner than the kernel; on a reduced copy it is cheap.
    const double f = std::min(1.0, 600.0 / std::max(grey.cols, grey.rows));
    cv::Mat small, background;
    cv::resize(grey, small, cv::Size(), f, f, cv::INTER_AREA);
    const int k = std::max(7, int(std::lround(std::max(small.cols, small.rows) / 40.0)) | 1);
    cv::morphologyEx(small, background, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, {k, k}));
    cv::GaussianBlur(background, background, cv::Size(0, 0), k / 2.0);
    cv::resize(background, background, grey.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat even;
    cv::divide(grey, cv::max(background, 1), even, 255.0, CV_8U);
    return blackenInk(even);
}

cv::Mat PagePreparer::blackenInk(const cv::Mat &even)
{
    // The division whitens the paper but leaves the ink as grey as the camera saw it; thin
    // strokes in faint ink then read as other characters (measured on the corpus: one Chinese
    // character in a serif face). Stretch so the darkest part of the page turns black.
    cv::Mat histogram;
    const int channels[] = {0}, bins[] = {256};
    const float range[] = {0, 256};
    const float *ranges[] = {range};
    cv::calcHist(&even, 1, channels, cv::Mat(), histogram, 1, bins, ranges);
    const double darkest = double(even.total()) * kBlackShare;
    double count = 0;
    int ink = 0;
    while (ink < 254 && (count += histogram.at<float>(ink)) < darkest)
        ++ink;
    if (ink == 0)
        return even;
    cv::Mat lut(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i)
        lut.at<uchar>(i) = cv::saturate_cast<uchar>(255.0 * (i - ink) / (255 - ink));
    cv::Mat out;
    cv::LUT(even, lut, out);
    return out;
}

double PagePreparer::skewDegrees(const cv::Mat &even)
{
    // The turn that makes the dark pixels fall into the sharpest rows.
    const double f = std::min(1.0, 1000.0 / std::max(even.cols, even.rows));
    cv::Mat small, ink;
    cv::resize(even, small, cv::Size(), f, f, cv::INTER_AREA);
    cv::threshold(small, ink, 160, 255, cv::THRESH_BINARY_INV);
    std::vector<cv::Point> points;
    cv::findNonZero(ink, points);
    if (points.size() < 200)
        return 0.0;
    const int rows = small.rows + small.cols;
    std::vector<int> hist(size_t(rows) * 2);
    auto sharpness = [&](double degrees) {
        const double a = degrees * CV_PI / 180.0, s = std::sin(a), c = std::cos(a);
        std::fill(hist.begin(), hist.end(), 0);
        for (const cv::Point &p : points) {
            const int y = int(std::lround(p.y * c - p.x * s)) + rows;
            if (y >= 0 && y < int(hist.size()))
                ++hist[size_t(y)];
        }
        double sum = 0;
        for (int v : hist)
            sum += double(v) * v;
        return sum;
    };
    double best = 0, bestScore = sharpness(0);
    for (double d = -15; d <= 15; d += 0.5) {
        const double score = sharpness(d);
        if (score > bestScore)
            bestScore = score, best = d;
    }
    const double coarse = best;
    for (double d = coarse - 0.4; d <= coarse + 0.4; d += 0.1) {
        const double score = sharpness(d);
        if (score > bestScore)
            bestScore = score, best = d;
    }
    return best;
}

double PagePreparer::textHeight(const cv::Mat &even, bool &sparse, cv::Rect &letters)
{
    cv::Mat ink, labels, stats, centroids;
    cv::threshold(even, ink, 160, 255, cv::THRESH_BINARY_INV);
    const int n = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    std::vector<int> heights;
    int inkArea = 0;
    for (int i = 1; i < n; ++i) {
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT), w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        // Letters: not specks, not lines or pictures.
        if (h < 4 || h > even.rows / 8 || w > even.cols / 4 || area < 8)
            continue;
        heights.push_back(h);
        inkArea += w * h;
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP), w, h);
        letters = letters.empty() ? box : (letters | box);
    }
    if (heights.size() < 5) {
        sparse = true;
        return 0.0;
    }
    // Letter boxes covering little of the picture: a card or a label, not a page of text.
    sparse = inkArea < 0.02 * even.total();
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

PagePreparer::Page PagePreparer::prepare(const cv::Mat &picture)
{
    Page page;
    cv::Mat grey;
    if (picture.channels() == 3)
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    else
        grey = picture;
    cv::Matx33d toSource = cv::Matx33d::eye();
    const int longSide = std::max(grey.cols, grey.rows);
    if (longSide > kMaxSide) {
        const double f = double(kMaxSide) / longSide;
        cv::resize(grey, grey, cv::Size(), f, f, cv::INTER_AREA);
        toSource = scaling(1.0 / f);
    }

    std::array<cv::Point2f, 4> corners;
    bool straightened = false;
    if (ov::PageFinder::find(grey, corners) && trustworthy(corners, grey.size())) {
        // Cut a little inside the page edge: the edge itself reads as a bar.
        const double w = std::max(distance(corners[0], corners[1]), distance(corners[3], corners[2]));
        const double h = std::max(distance(corners[0], corners[3]), distance(corners[1], corners[2]));
        const float inset = float(std::min(w, h) * 0.01);
        const cv::Point2f target[4] = {{-inset, -inset},
                                       {float(w) - inset, -inset},
                                       {float(w) - inset, float(h) - inset},
                                       {-inset, float(h) - inset}};
        const cv::Mat m = cv::getPerspectiveTransform(corners.data(), target);
        cv::Mat warped;
        cv::warpPerspective(grey, warped, m, cv::Size(int(w - 2 * inset), int(h - 2 * inset)), cv::INTER_CUBIC,
                            cv::BORDER_REPLICATE);
        grey = warped;
        straightened = true;
        toSource = toSource * cv::Matx33d(m).inv();
    }
    cv::Mat even = evenLight(grey);
    // A page pulled straight by its corners needs no further turn (measured: no change in
    // accuracy); a selection inside the page or a page filling the picture still may.
    const double skew = straightened ? 0.0 : skewDegrees(even);
    if (std::abs(skew) >= 0.3) {
        // Lines falling to the right by skew degrees are turned back by as much, onto a
        // canvas that holds the whole picture: a selection's corners often hold letters.
        const cv::Point2f centre(even.cols / 2.0f, even.rows / 2.0f);
        cv::Mat r = cv::getRotationMatrix2D(centre, skew, 1.0);
        const cv::Rect2f bounds = cv::RotatedRect(centre, cv::Size2f(even.size()), float(-skew)).boundingRect2f();
        r.at<double>(0, 2) += bounds.width / 2.0 - centre.x;
        r.at<double>(1, 2) += bounds.height / 2.0 - centre.y;
        cv::Mat turned;
        cv::warpAffine(even, turned, r, cv::Size(int(std::ceil(bounds.width)), int(std::ceil(bounds.height))),
                       cv::INTER_CUBIC, cv::BORDER_CONSTANT, cv::Scalar(255));
        even = turned;
        cv::Matx33d r3 = cv::Matx33d::eye();
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                r3(i, j) = r.at<double>(i, j);
        toSource = toSource * r3.inv();
    }
    cv::Rect letters;
    const double height = textHeight(even, page.sparse, letters);
    if (height > 0) {
        // Only where the letters are: blank paper costs the recognizer's layout analysis as much
        // as text does, the more so once enlarged.
        const int margin = int(std::lround(2 * height));
        const cv::Rect keep =
            cv::Rect(letters.x - margin, letters.y - margin, letters.width + 2 * margin, letters.height + 2 * margin)
            & cv::Rect(0, 0, even.cols, even.rows);
        if (keep.area() < 0.9 * even.total()) {
            even = even(keep).clone();
            toSource = toSource * cv::Matx33d(1, 0, keep.x, 0, 1, keep.y, 0, 0, 1);
        }
        // Never past the size that only slows the recognizer down.
        const double most = double(kMaxSide) / std::max(even.cols, even.rows);
        const double f = std::min(std::clamp(kTargetTextHeight / height, 0.5, 4.0), std::max(1.0, most));
        if (f > 1.2 || f < 0.8) {
            cv::resize(even, even, cv::Size(), f, f, f > 1 ? cv::INTER_CUBIC : cv::INTER_AREA);
            toSource = toSource * scaling(1.0 / f);
        }
    }
    // Letters touching the edge read badly, and a selection is often drawn tight around them.
    const int border = int(kTargetTextHeight);
    cv::copyMakeBorder(even, even, border, border, border, border, cv::BORDER_CONSTANT, cv::Scalar(255));
    toSource = toSource * cv::Matx33d(1, 0, -border, 0, 1, -border, 0, 0, 1);
    page.grey = even;
    page.toSource = toSource;
    return page;
}
