/*
 * Turns scene states into encoded frames: YUYV for format 1, JPEG for format 2. produce keeps a
 * rendered base for a still scene and lays noise and the clock over a copy, so the base stays
 * unchanged from frame to frame. The working buffers belong to the encoder and have no lock, so
 * calls to produce on one encoder must not overlap.
 */
#include "DemoEncoder.h"

#include "YuyvConverter.h"

#include <turbojpeg.h>

#include <cstring>

namespace ov {

DemoEncoder::DemoEncoder(int format, int width, int height) : m_format(format), m_width(width), m_height(height)
{
    if (m_format == 2)
        m_compressor = tjInitCompress();
}

DemoEncoder::~DemoEncoder()
{
    if (m_compressor)
        tjDestroy(static_cast<tjhandle>(m_compressor));
}

void DemoEncoder::prepareBase(const cv::Mat &bgr)
{
    const int w = m_width, h = m_height;
    if (m_format == 1) {
        m_baseYuyv.resize(size_t(w) * 2 * h);
        YuyvConverter::fromBgr(bgr.data, int(bgr.step), w, h, m_baseYuyv.data(), w * 2);
        return;
    }
    m_planes[0].resize(size_t(w) * h);
    // 4:2:2 halves the chroma width, rounded up, and keeps the full height: 5 pixels need 3
    // samples.
    m_planes[1].resize(size_t((w + 1) / 2) * h);
    m_planes[2].resize(m_planes[1].size());
    unsigned char *planes[3] = {m_planes[0].data(), m_planes[1].data(), m_planes[2].data()};
    int strides[3] = {w, (w + 1) / 2, (w + 1) / 2};
    // An empty Y plane is the mark of failure that produce tests before it compresses.
    if (!m_compressor || tjEncodeYUVPlanes(static_cast<tjhandle>(m_compressor), bgr.data, w, int(bgr.step), h,
                                           TJPF_BGR, planes, strides, TJSAMP_422, 0) != 0)
        m_planes[0].clear();
    m_luma.resize(m_planes[0].size());
    // The worst-case size, which lets the compressor work without reallocating the buffer.
    m_jpeg.resize(tjBufSize(w, h, TJSAMP_422));
}

bool DemoEncoder::produce(const DemoScene::State &state, unsigned frameNumber, long long secondsOfDay,
                          std::vector<uint8_t> &out)
{
    const int w = m_width, h = m_height;
    // A moving page is drawn afresh each frame; a still one once.
    if (state.motion || !m_haveBase || !(state == m_baseState)) {
        prepareBase(DemoScene::render(w, h, state));
        m_baseState = state;
        m_haveBase = !state.motion;
    }
    const cv::Rect box = DemoScene::clockBox(w, h);
    if (m_format == 1) {
        // Noise on the luma samples; chroma as rendered.
        out.resize(m_baseYuyv.size());
        // Step 2 touches the even bytes, the luma; the loop below fills in the odd ones.
        DemoScene::addNoise(m_baseYuyv.data(), out.data(), size_t(w) * h, 2, frameNumber);
        for (size_t i = 1; i < out.size(); i += 2)
            out[i] = m_baseYuyv[i];
        // Luma is interleaved with chroma here, so the box is copied to a one-channel image, drawn
        // on and written back. Pixel 3 of row 0 sits at byte 6.
        m_clock.create(box.height, box.width, CV_8UC1);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                m_clock.at<uchar>(y, x) = m_baseYuyv[(size_t(box.y + y) * w + size_t(box.x + x)) * 2];
        DemoScene::drawClock(m_clock, secondsOfDay);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                out[(size_t(box.y + y) * w + size_t(box.x + x)) * 2] = m_clock.at<uchar>(y, x);
        return true;
    }
    if (m_planes[0].empty())
        return false;
    DemoScene::addNoise(m_planes[0].data(), m_luma.data(), m_luma.size(), 1, frameNumber);
    cv::Mat luma(h, w, CV_8UC1, m_luma.data(), size_t(w));
    // A view into m_luma, so the clock lands in the plane without copying back.
    cv::Mat clock = luma(box);
    DemoScene::drawClock(clock, secondsOfDay);
    const unsigned char *planes[3] = {m_luma.data(), m_planes[1].data(), m_planes[2].data()};
    const int strides[3] = {w, (w + 1) / 2, (w + 1) / 2};
    unsigned char *jpeg = m_jpeg.data();
    // Goes in as the buffer's capacity and comes back as the JPEG's length.
    unsigned long bytes = (unsigned long)m_jpeg.size();
    if (tjCompressFromYUVPlanes(static_cast<tjhandle>(m_compressor), planes, w, strides, h, TJSAMP_422, &jpeg, &bytes,
                                85, TJFLAG_FASTDCT | TJFLAG_NOREALLOC) != 0)
        return false;
    // Cameras leave the standard Huffman tables out; so does the demo camera.
    out.resize(bytes);
    size_t o = 0, i = 2;
    auto put = [&](size_t from, size_t n) {
        std::memcpy(out.data() + o, jpeg + from, n);
        o += n;
    };
    // The two-byte start marker has no length field, so it is copied before the segment walk.
    put(0, 2);
    while (i + 4 <= bytes && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
        // The big-endian length counts its own two bytes but not the marker: 00 1F is 31, so the
        // segment takes 33 bytes.
        const size_t len = (size_t(jpeg[i + 2]) << 8) | jpeg[i + 3];
        const size_t n = std::min<size_t>(bytes - i, 2 + len);
        if (jpeg[i + 1] != 0xC4)
            put(i, n);
        i += n;
    }
    // From the scan marker 0xDA on, the data is copied whole, as entropy-coded bytes cannot be
    // walked by segment lengths.
    if (i < bytes)
        put(i, bytes - i);
    out.resize(o);
    return true;
}

} // namespace ov
