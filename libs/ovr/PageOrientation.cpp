#include "PageOrientation.h"

#include "OcrLanguages.h"
#include "ov.h"

#include <tesseract/baseapi.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

// Below this the detector is guessing (a few words, pictures, a blank page): the page stays.
constexpr float kLeastConfidence = 1.5f;
// The detector looks at this many pixels on the longer side at most: a camera's 4K page read at
// full size costs it half a second more and finds the same way up.
constexpr int kLookSide = 1920;

} // namespace

PageOrientation::PageOrientation(std::string dataFolder) : m_dataFolder(std::move(dataFolder)) {}

PageOrientation::~PageOrientation() = default;

bool PageOrientation::load()
{
    if (m_tried)
        return m_api != nullptr;
    m_tried = true;
    // A folder holding only the languages falls back to the system's copy.
    std::error_code ec;
    const std::string folder = std::filesystem::is_regular_file(std::filesystem::path(m_dataFolder) / "osd.traineddata", ec)
                                   ? m_dataFolder
                                   : OcrLanguages::systemDataFolder();
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(folder.c_str(), "osd", tesseract::OEM_TESSERACT_ONLY) != 0) {
        ovWriteInfo(2, "ovr: no orientation data in %s: pages are read as they lie", folder.c_str());
        return false;
    }
    api->SetPageSegMode(tesseract::PSM_OSD_ONLY);
    m_api = std::move(api);
    return true;
}

int PageOrientation::uprightTurns(const cv::Mat &grey)
{
    if (grey.empty() || !load())
        return 0;
    cv::Mat look = grey;
    if (const int side = std::max(grey.cols, grey.rows); side > kLookSide) {
        const double f = double(kLookSide) / side;
        cv::resize(grey, look, cv::Size(), f, f, cv::INTER_AREA);
    }
    m_api->SetImage(look.data, look.cols, look.rows, 1, int(look.step));
    int degrees = 0;
    float confidence = 0, scriptConfidence = 0;
    const char *script = nullptr;
    const bool found = m_api->DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence);
    m_api->Clear();
    if (!found || confidence < kLeastConfidence)
        return 0;
    // The detector names how far the text is turned clockwise; it is turned back as far.
    return (4 - ((degrees / 90) % 4 + 4) % 4) % 4;
}

void PageOrientation::turn(PagePreparer::Page &page, int quarters)
{
    quarters = (quarters % 4 + 4) % 4;
    if (quarters == 0)
        return;
    const double w = page.grey.cols, h = page.grey.rows;
    cv::Mat turned;
    // Where a pixel of the turned page lies on the page before the turn.
    cv::Matx33d back;
    switch (quarters) {
    case 1:
        cv::rotate(page.grey, turned, cv::ROTATE_90_CLOCKWISE);
        back = {0, 1, 0, -1, 0, h - 1, 0, 0, 1};
        break;
    case 2:
        cv::rotate(page.grey, turned, cv::ROTATE_180);
        back = {-1, 0, w - 1, 0, -1, h - 1, 0, 0, 1};
        break;
    default:
        cv::rotate(page.grey, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
        back = {0, -1, w - 1, 1, 0, 0, 0, 0, 1};
        break;
    }
    page.grey = turned;
    page.toSource = page.toSource * back;
}
