#pragma once
// Frames of a demo camera, encoded as the camera would send them (YUYV or
// MJPEG without Huffman tables), so they take the real conversion path.
#include "DemoCamera.h"
#include "FrameStream.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace ov {

class DemoStream : public FrameStream {
public:
    DemoStream(std::shared_ptr<DemoCamera> camera, int format, const FrameSize &size);
    ~DemoStream() override;

    Read read(RawFrame &frame, int timeoutMs) override;
    void done(const RawFrame &) override {}
    void interrupt() override;
    int fps() const override { return m_size.fps; }

    // Encodes one frame of the scene into the stream's buffer (also for benchmarks).
    void produce(const DemoScene::State &state, unsigned frameNumber, long long secondsOfDay, RawFrame &frame);

private:
    std::shared_ptr<DemoCamera> m_camera;
    int m_format;
    FrameSize m_size;
    std::atomic<bool> m_interrupted{false};
    std::chrono::steady_clock::time_point m_due;
    unsigned m_frameNumber = 0;
    bool m_haveBase = false;
    DemoScene::State m_baseState;
    // The still scene, rendered once per size and control change, already in
    // the camera's encoding: packed YUYV, or 4:2:2 planes for the JPEG encoder.
    std::vector<uint8_t> m_baseYuyv;
    std::vector<uint8_t> m_planes[3];
    std::vector<uint8_t> m_luma; // this frame's Y plane
    cv::Mat m_clock;
    std::vector<uint8_t> m_jpeg;
    std::vector<uint8_t> m_out;
    void *m_compressor = nullptr;

    void prepareBase(const cv::Mat &bgr);
};

} // namespace ov
