#pragma once
// One recorder source's pictures made ready for the file: a camera's MJPEG frame decoded into its
// own planes, any frame scaled to yuv420p and turned by quarter turns. Each thread that paints
// has its own painter (the decoder and the scaler keep state between frames).
#include "MjpegDecoder.h"
#include "RecordFrame.h"

#include <cstdint>
#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace ov {

class FramePainter {
public:
    FramePainter() = default;
    ~FramePainter();
    FramePainter(const FramePainter &) = delete;
    FramePainter &operator=(const FramePainter &) = delete;

    // f scaled to w x h (even) in yuv420p into the planes dst, turned by turns quarter turns
    // counter-clockwise (w x h is the turned size); false for a damaged frame.
    bool paint(const RecordFrame &f, int w, int h, int turns, uint8_t *const dst[3], const int dstStride[3]);

    // One plane turned by quarter turns counter-clockwise: src is sw x sh, dst the turned size.
    static void turnPlane(const uint8_t *src, int srcStride, int sw, int sh, uint8_t *dst, int dstStride, int turns);

private:
    struct FrameFree {
        void operator()(AVFrame *frame) const;
    };
    bool scale(const RecordFrame &f, int w, int h, uint8_t *const dst[4], const int dstStride[4]);

    SwsContext *m_sws = nullptr;
    std::unique_ptr<MjpegDecoder> m_decoder{};
    std::vector<uint8_t> m_planes{};
    // The scaled picture before it is turned.
    std::unique_ptr<AVFrame, FrameFree> m_unturned{};
};

} // namespace ov
