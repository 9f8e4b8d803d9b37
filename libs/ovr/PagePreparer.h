#pragma once
// Turns a camera picture into what the recognizer reads best: the page found
// and straightened, even light, text at the size the recognizer is trained on.
#include <opencv2/core.hpp>

class PagePreparer {
public:
    struct Page {
        cv::Mat grey;          // the picture for the recognizer, 8-bit grey
        cv::Matx33d toSource;  // its pixels to the given picture's (homogeneous)
        bool sparse = false;   // scattered text (a card, a label) rather than a column page
    };

    // picture: 8-bit grey or BGR. Never fails: a picture without a page or
    // without text comes back only normalised.
    static Page prepare(const cv::Mat &picture);

    // Where a point of the prepared picture lies in the given one.
    static cv::Point2d toSource(const Page &page, cv::Point2d p);

private:
    static cv::Mat evenLight(const cv::Mat &grey);
    static cv::Mat blackenInk(const cv::Mat &even);
    static double skewDegrees(const cv::Mat &even);
    // The letters' usual height, 0 when there are too few; letters: the box holding them all.
    static double textHeight(const cv::Mat &even, bool &sparse, cv::Rect &letters);
};
