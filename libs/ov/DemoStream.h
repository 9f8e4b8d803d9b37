#pragma once
// Frames of a demo camera at its rate (or, in manual delivery, on request).
// Like a real camera, the encoding runs beside the library: a worker encodes
// the next frame while the frame thread converts the current one.
#include "DemoCamera.h"
#include "DemoEncoder.h"
#include "FrameStream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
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
    bool everyFrameAsked() const override { return m_camera->manual(); }

private:
    struct Job {
        DemoScene::State state;
        unsigned frameNumber = 0;
        long long secondsOfDay = 0;
    };
    void request(const Job &job); // under m_mutex
    void work();
    static long long secondsOfDay();

    std::shared_ptr<DemoCamera> m_camera;
    int m_format;
    FrameSize m_size;
    std::atomic<bool> m_interrupted{false};
    std::chrono::steady_clock::time_point m_due;
    unsigned m_frameNumber = 0;
    std::vector<uint8_t> m_front; // handed out; the frame thread's until the next read

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_pending = false; // a job waits for the worker
    bool m_busy = false;
    Job m_job;
    bool m_ready = false;   // m_back holds a finished frame of m_readyState
    bool m_readyOk = false;
    DemoScene::State m_readyState;
    std::vector<uint8_t> m_back;
    DemoEncoder m_encoder; // the worker's only
    std::thread m_worker;
};

} // namespace ov
