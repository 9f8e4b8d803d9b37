#pragma once
// Encodes demo frames as the camera would send them: YUYV, or MJPEG without
// Huffman tables. The still scene is rendered once per size and control
// change and kept in the encoding's own form; each frame adds noise and the clock.
#include "DemoScene.h"

#include <cstdint>
#include <vector>

namespace ov {

class DemoEncoder {
public:
    DemoEncoder(int format, int width, int height);
    ~DemoEncoder();
    DemoEncoder(const DemoEncoder &) = delete;
    DemoEncoder &operator=(const DemoEncoder &) = delete;

    // Writes one frame into out; false when encoding failed.
    bool produce(const DemoScene::State &state, unsigned frameNumber, long long secondsOfDay,
                 std::vector<uint8_t> &out);

private:
    void prepareBase(const cv::Mat &bgr);

    int m_format, m_width, m_height;
    bool m_haveBase = false;
    DemoScene::State m_baseState;
    std::vector<uint8_t> m_baseYuyv;
    std::vector<uint8_t> m_planes[3]; // 4:2:2 planes for the JPEG encoder
    std::vector<uint8_t> m_luma;      // this frame's Y plane
    std::vector<uint8_t> m_jpeg;
    cv::Mat m_clock;
    void *m_compressor = nullptr;
};

} // namespace ov
