#include "DemoStream.h"

#include <ctime>

namespace ov {

DemoStream::DemoStream(std::shared_ptr<DemoCamera> camera, int format, const FrameSize &size)
    : m_camera(std::move(camera)), m_format(format), m_size(size), m_due(std::chrono::steady_clock::now()),
      m_encoder(format, size.width, size.height)
{
    std::lock_guard lock(m_mutex);
    request({m_camera->peekState(), 0, secondsOfDay()});
    m_worker = std::thread(&DemoStream::work, this);
}

DemoStream::~DemoStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    m_worker.join(); // at most one frame's encoding
}

long long DemoStream::secondsOfDay()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_hour * 3600LL + local.tm_min * 60 + local.tm_sec;
}

void DemoStream::interrupt()
{
    m_interrupted.store(true);
    m_camera->wake();
    {
        std::lock_guard lock(m_mutex);
    }
    m_cv.notify_all();
}

void DemoStream::request(const Job &job)
{
    m_job = job;
    m_pending = true;
    m_ready = false;
    m_cv.notify_all();
}

void DemoStream::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [&] { return m_stop || m_pending; });
        if (m_stop)
            return;
        const Job job = m_job;
        m_pending = false;
        m_busy = true;
        std::vector<uint8_t> out = std::move(m_back);
        lock.unlock();
        const bool ok = m_encoder.produce(job.state, job.frameNumber, job.secondsOfDay, out);
        lock.lock();
        m_back = std::move(out);
        m_busy = false;
        if (!m_pending) { // a newer job replaces this result
            m_ready = true;
            m_readyOk = ok;
            m_readyState = job.state;
        }
        m_cv.notify_all();
    }
}

FrameStream::Read DemoStream::read(RawFrame &frame, int timeoutMs)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    switch (m_camera->waitFrame(m_due, limit, m_interrupted)) {
    case DemoCamera::Wait::Gone:
        return Read::Gone;
    case DemoCamera::Wait::Timeout:
    case DemoCamera::Wait::Interrupted:
        return Read::Timeout;
    case DemoCamera::Wait::Frame:
        break;
    }
    const auto period = std::chrono::microseconds(1000000 / std::max(1, m_size.fps));
    const auto now = std::chrono::steady_clock::now();
    // Keep the rate; after a stall start afresh rather than burst.
    m_due = (now - m_due > period) ? now + period : m_due + period;

    const DemoScene::State state = m_camera->nextState();
    std::unique_lock lock(m_mutex);
    // The frame encoded ahead is used when the scene is still what it shows;
    // after a control change or a page turn the frame is encoded afresh.
    const bool have = m_ready && m_readyState == state;
    const bool coming = (m_pending || m_busy) && m_job.state == state;
    if (!have && !coming)
        request({state, m_frameNumber, secondsOfDay()});
    // Bounded: an encoding takes a fraction of a second even at the largest size.
    const auto encodeLimit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    if (!m_cv.wait_until(lock, encodeLimit, [&] {
            return m_interrupted.load() || (m_ready && m_readyState == state);
        }))
        return Read::Error;
    if (!m_ready || !m_readyOk)
        return m_interrupted.load() ? Read::Timeout : Read::Error;
    std::swap(m_front, m_back);
    ++m_frameNumber;
    // Encode the next frame while this one is converted.
    request({m_camera->peekState(), m_frameNumber, secondsOfDay()});
    lock.unlock();

    frame = RawFrame{};
    frame.format = m_format;
    frame.width = m_size.width;
    frame.height = m_size.height;
    frame.stride = m_format == 1 ? m_size.width * 2 : 0;
    frame.data = m_front.data();
    frame.bytes = m_front.size();
    frame.at = now;
    return Read::Frame;
}

} // namespace ov
