#include "DemoStream.h"

#include "MjpegDecoder.h"
#include "YuyvConverter.h"

#include <turbojpeg.h>

#include <cstring>
#include <ctime>

namespace ov {

DemoStream::DemoStream(std::shared_ptr<DemoCamera> camera, int format, const FrameSize &size)
    : m_camera(std::move(camera)), m_format(format), m_size(size), m_due(std::chrono::steady_clock::now())
{
    if (m_format == 2)
        m_compressor = tjInitCompress();
}

DemoStream::~DemoStream()
{
    if (m_compressor)
        tjDestroy(static_cast<tjhandle>(m_compressor));
}

void DemoStream::interrupt()
{
    m_interrupted.store(true);
    m_camera->wake();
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
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    produce(m_camera->nextState(), m_frameNumber++, local.tm_hour * 3600LL + local.tm_min * 60 + local.tm_sec, frame);
    return frame.data ? Read::Frame : Read::Error;
}

void DemoStream::produce(const DemoScene::State &state, unsigned frameNumber, long long secondsOfDay, RawFrame &frame)
{
    const int w = m_size.width, h = m_size.height;
    if (state.motion) {
        m_work = DemoScene::render(w, h, state); // a moving page is drawn afresh each frame
    } else {
        if (!m_haveBase || !(state == m_baseState)) {
            m_base = DemoScene::render(w, h, state);
            m_baseState = state;
            m_haveBase = true;
        }
        m_base.copyTo(m_work);
    }
    DemoScene::decorate(m_work, frameNumber, secondsOfDay);
    frame = RawFrame{};
    frame.width = w;
    frame.height = h;
    frame.format = m_format;
    if (m_format == 1) {
        frame.stride = w * 2;
        m_out.resize(size_t(frame.stride) * h);
        YuyvConverter::fromBgr(m_work.data, int(m_work.step), w, h, m_out.data(), frame.stride);
        frame.data = m_out.data();
        frame.bytes = m_out.size();
        return;
    }
    if (!m_compressor)
        return;
    unsigned char *jpeg = nullptr;
    unsigned long bytes = 0;
    if (tjCompress2(static_cast<tjhandle>(m_compressor), m_work.data, w, int(m_work.step), h, TJPF_BGR, &jpeg, &bytes,
                    TJSAMP_422, 85, TJFLAG_FASTDCT) != 0) {
        tjFree(jpeg);
        return;
    }
    // Cameras leave the standard Huffman tables out; so does the demo camera.
    m_out.resize(bytes);
    size_t o = 0, i = 2;
    auto put = [&](size_t from, size_t n) {
        std::memcpy(m_out.data() + o, jpeg + from, n);
        o += n;
    };
    put(0, 2);
    while (i + 4 <= bytes && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
        const size_t len = (size_t(jpeg[i + 2]) << 8) | jpeg[i + 3];
        const size_t n = std::min(bytes - i, 2 + len);
        if (jpeg[i + 1] != 0xC4)
            put(i, n);
        i += n;
    }
    if (i < bytes)
        put(i, bytes - i);
    m_out.resize(o);
    tjFree(jpeg);
    frame.data = m_out.data();
    frame.bytes = m_out.size();
}

} // namespace ov
