#pragma once
// mmap streaming from one V4L2 capture node.
#include "CameraInfo.h"
#include "FrameStream.h"

#include <memory>
#include <string>
#include <vector>

namespace ov {

class V4l2Stream : public FrameStream {
public:
    // Null with a reason when the node is busy or refuses the format.
    static std::unique_ptr<V4l2Stream> open(const std::string &path, int format, const FrameSize &size,
                                            std::string &error);
    ~V4l2Stream() override;

    Read read(RawFrame &frame, int timeoutMs) override;
    void done(const RawFrame &frame) override;
    void interrupt() override;
    int fps() const override { return m_fps; }

private:
    V4l2Stream() = default;
    bool start(const std::string &path, int format, const FrameSize &size, std::string &error);

    struct Buffer {
        void *start = nullptr;
        size_t length = 0;
    };
    int m_fd = -1;
    int m_wake = -1; // eventfd that ends a waiting poll early
    int m_format = 0;
    int m_width = 0, m_height = 0, m_stride = 0;
    int m_fps = 0;
    bool m_streaming = false;
    std::vector<Buffer> m_buffers;
};

} // namespace ov
