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

void DemoStream::prepareBase(const cv::Mat &bgr)
{
    const int w = m_size.width, h = m_size.height;
    if (m_format == 1) {
        m_baseYuyv.resize(size_t(w) * 2 * h);
        YuyvConverter::fromBgr(bgr.data, int(bgr.step), w, h, m_baseYuyv.data(), w * 2);
        m_out.resize(m_baseYuyv.size());
        return;
    }
    m_planes[0].resize(size_t(w) * h);
    m_planes[1].resize(size_t((w + 1) / 2) * h);
    m_planes[2].resize(m_planes[1].size());
    unsigned char *planes[3] = {m_planes[0].data(), m_planes[1].data(), m_planes[2].data()};
    int strides[3] = {w, (w + 1) / 2, (w + 1) / 2};
    if (!m_compressor || tjEncodeYUVPlanes(static_cast<tjhandle>(m_compressor), bgr.data, w, int(bgr.step), h,
                                           TJPF_BGR, planes, strides, TJSAMP_422, 0) != 0)
        m_planes[0].clear();
    m_luma.resize(m_planes[0].size());
    m_jpeg.resize(tjBufSize(w, h, TJSAMP_422));
}

void DemoStream::produce(const DemoScene::State &state, unsigned frameNumber, long long secondsOfDay, RawFrame &frame)
{
    const int w = m_size.width, h = m_size.height;
    // A moving page is drawn afresh each frame; a still one once.
    if (state.motion || !m_haveBase || !(state == m_baseState)) {
        prepareBase(DemoScene::render(w, h, state));
        m_baseState = state;
        m_haveBase = !state.motion;
    }
    frame = RawFrame{};
    frame.width = w;
    frame.height = h;
    frame.format = m_format;
    const cv::Rect box = DemoScene::clockBox(w, h);
    if (m_format == 1) {
        // Noise on the luma samples; chroma as rendered.
        DemoScene::addNoise(m_baseYuyv.data(), m_out.data(), size_t(w) * h, 2, frameNumber);
        for (size_t i = 1; i < m_out.size(); i += 2)
            m_out[i] = m_baseYuyv[i];
        m_clock.create(box.height, box.width, CV_8UC1);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                m_clock.at<uchar>(y, x) = m_baseYuyv[(size_t(box.y + y) * w + size_t(box.x + x)) * 2];
        DemoScene::drawClock(m_clock, secondsOfDay);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                m_out[(size_t(box.y + y) * w + size_t(box.x + x)) * 2] = m_clock.at<uchar>(y, x);
        frame.stride = w * 2;
        frame.data = m_out.data();
        frame.bytes = m_out.size();
        return;
    }
    if (m_planes[0].empty())
        return;
    DemoScene::addNoise(m_planes[0].data(), m_luma.data(), m_luma.size(), 1, frameNumber);
    cv::Mat luma(h, w, CV_8UC1, m_luma.data(), size_t(w));
    cv::Mat clock = luma(box);
    DemoScene::drawClock(clock, secondsOfDay);
    const unsigned char *planes[3] = {m_luma.data(), m_planes[1].data(), m_planes[2].data()};
    const int strides[3] = {w, (w + 1) / 2, (w + 1) / 2};
    unsigned char *jpeg = m_jpeg.data();
    unsigned long bytes = (unsigned long)m_jpeg.size();
    if (tjCompressFromYUVPlanes(static_cast<tjhandle>(m_compressor), planes, w, strides, h, TJSAMP_422, &jpeg, &bytes,
                                85, TJFLAG_FASTDCT | TJFLAG_NOREALLOC) != 0)
        return;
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
        const size_t n = std::min<size_t>(bytes - i, 2 + len);
        if (jpeg[i + 1] != 0xC4)
            put(i, n);
        i += n;
    }
    if (i < bytes)
        put(i, bytes - i);
    m_out.resize(o);
    frame.data = m_out.data();
    frame.bytes = m_out.size();
}

} // namespace ov
