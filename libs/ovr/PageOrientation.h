#pragma once
// Which way up the text of a prepared page stands. A picture captured from a turned view holds
// its text sideways or upside down, which the recognizer reads as noise; the page is turned
// upright before it is read. Worker thread only.
#include "PagePreparer.h"

#include <memory>
#include <string>

namespace tesseract {
class TessBaseAPI;
}

class PageOrientation {
public:
    // dataFolder: where the orientation data is looked for first (then the system's folder).
    explicit PageOrientation(std::string dataFolder);
    ~PageOrientation();
    PageOrientation(const PageOrientation &) = delete;
    PageOrientation &operator=(const PageOrientation &) = delete;

    // Clockwise quarter turns (0..3) that bring the text of grey upright; 0 when it cannot tell.
    int uprightTurns(const cv::Mat &grey);
    // page turned clockwise by quarters quarter turns, its map to the source kept.
    static void turn(PagePreparer::Page &page, int quarters);

private:
    bool load();

    std::string m_dataFolder;
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_tried = false;
};
