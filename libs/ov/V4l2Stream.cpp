/*
 * Captures frames from a V4L2 node through driver buffers mapped into memory. start() fixes the
 * format and rate, maps and queues the buffers, then switches streaming on. Each read() takes at
 * most one filled buffer from the driver and lends it out as a RawFrame without copying; done()
 * queues it again. Frames not handed back leave the driver fewer buffers to fill. interrupt() cuts
 * a waiting read() short from another thread.
 */
#include "V4l2Stream.h"

#include "ov.h"
#include "Xioctl.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ov {
namespace {

std::string why(const char *what)
{
    // Saved first, as building the string may change errno.
    const int e = errno;
    return std::string(what) + ": " + (e == EBUSY ? "camera busy" : std::strerror(e));
}

// When the camera took the buffer's picture: the driver's monotonic stamp (the steady clock's),
// or the time it was dequeued when the driver gives another clock or none that can be true.
std::chrono::steady_clock::time_point takenAt(const v4l2_buffer &b)
{
    const auto now = std::chrono::steady_clock::now();
    if ((b.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) != V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC)
        return now;
    const auto at = std::chrono::steady_clock::time_point(std::chrono::seconds(b.timestamp.tv_sec) +
                                                          std::chrono::microseconds(b.timestamp.tv_usec));
    // A stamp 40 ms old is kept; one from the future or 3 s old is replaced by now.
    return at > now || now - at > std::chrono::seconds(1) ? now : at;
}

} // namespace

std::unique_ptr<V4l2Stream> V4l2Stream::open(const std::string &path, int format, const FrameSize &size,
                                             std::string &error)
{
    std::unique_ptr<V4l2Stream> s(new V4l2Stream);
    // On failure s is destroyed here, and the destructor undoes whatever start() had done so far.
    if (!s->start(path, format, size, error))
        return nullptr;
    return s;
}

bool V4l2Stream::start(const std::string &path, int format, const FrameSize &size, std::string &error)
{
    m_fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        error = why("open");
        return false;
    }
    // A failed eventfd leaves -1, and the stream works without it: read() polls the camera only
    // and interrupt() does nothing.
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_format = format;
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = uint32_t(size.width);
    f.fmt.pix.height = uint32_t(size.height);
    f.fmt.pix.pixelformat = format == 1 ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_MJPEG;
    f.fmt.pix.field = V4L2_FIELD_NONE;
    if (xioctl(m_fd, VIDIOC_S_FMT, &f) < 0) {
        error = why("VIDIOC_S_FMT");
        return false;
    }
    // The driver may change the asked size, so the frames are described by what it wrote back into
    // f.
    m_width = int(f.fmt.pix.width);
    m_height = int(f.fmt.pix.height);
    // YUYV takes two bytes a pixel, so a row of 640 is at least 1280 bytes, even when the driver
    // reports fewer. Compressed frames have no row length.
    m_stride = format == 1 ? std::max(int(f.fmt.pix.bytesperline), m_width * 2) : 0;
    // Ask for the size's rate; the driver answers with what it will deliver.
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (size.fps > 0) {
        parm.parm.capture.timeperframe = {1, uint32_t(size.fps)};
        xioctl(m_fd, VIDIOC_S_PARM, &parm);
    }
    parm = v4l2_streamparm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The asked rate stands in when the driver gives no usable one.
    if (xioctl(m_fd, VIDIOC_G_PARM, &parm) == 0 && parm.parm.capture.timeperframe.numerator)
        m_fps = int(std::lround(double(parm.parm.capture.timeperframe.denominator) /
                                parm.parm.capture.timeperframe.numerator));
    else
        m_fps = size.fps;

    // The capture thread hands each buffer back once copied; the buffers queued meanwhile are
    // what a capture thread kept off its core on a busy machine may miss (a quarter second at 30 fps).
    v4l2_requestbuffers req{};
    req.count = 8;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // The driver writes the number it granted into count, and the loop below goes by that.
    if (xioctl(m_fd, VIDIOC_REQBUFS, &req) < 0 || req.count < 2) {
        error = why("VIDIOC_REQBUFS");
        return false;
    }
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = i;
        if (xioctl(m_fd, VIDIOC_QUERYBUF, &b) < 0) {
            error = why("VIDIOC_QUERYBUF");
            return false;
        }
        void *p = ::mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, b.m.offset);
        if (p == MAP_FAILED) {
            error = why("mmap");
            return false;
        }
        m_buffers.push_back({p, b.length});
        // Each buffer is queued before streaming starts, so the driver has somewhere to put the
        // first frame.
        if (xioctl(m_fd, VIDIOC_QBUF, &b) < 0) {
            error = why("VIDIOC_QBUF");
            return false;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_fd, VIDIOC_STREAMON, &type) < 0) {
        error = why("VIDIOC_STREAMON");
        return false;
    }
    m_streaming = true;
    return true;
}

V4l2Stream::~V4l2Stream()
{
    // The order matters: the driver stops filling the buffers before they are unmapped and the
    // node is closed.
    if (m_streaming) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(m_fd, VIDIOC_STREAMOFF, &type);
    }
    for (const auto &b : m_buffers)
        ::munmap(b.start, b.length);
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_wake >= 0)
        ::close(m_wake);
}

FrameStream::Read V4l2Stream::read(RawFrame &frame, int timeoutMs)
{
    pollfd p[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
    const int r = ::poll(p, m_wake >= 0 ? 2 : 1, timeoutMs);
    if (r < 0)
        return errno == EINTR ? Read::Timeout : Read::Error;
    // Nothing reads the eventfd back, so after one interrupt() later reads also return Timeout at
    // once, even when a frame is ready.
    if (r == 0 || (m_wake >= 0 && (p[1].revents & POLLIN)))
        return Read::Timeout;
    if (p[0].revents & (POLLERR | POLLHUP)) {
        // An unplugged camera reports an error on the node.
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (xioctl(m_fd, VIDIOC_DQBUF, &b) < 0 && errno == ENODEV)
            return Read::Gone;
    }
    v4l2_buffer b{};
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    if (xioctl(m_fd, VIDIOC_DQBUF, &b) < 0) {
        // The descriptor is non-blocking, so no buffer ready is an ordinary timeout.
        if (errno == EAGAIN)
            return Read::Timeout;
        if (errno == ENODEV)
            return Read::Gone;
        ovWriteInfo(3, "VIDIOC_DQBUF: %s", std::strerror(errno));
        return Read::Error;
    }
    if (b.index >= m_buffers.size())
        return Read::Error;
    frame = RawFrame{};
    frame.format = m_format;
    frame.width = m_width;
    frame.height = m_height;
    frame.stride = m_stride;
    // Points into the mapped buffer, so it is valid only until done() gives the slot back or the
    // stream is destroyed.
    frame.data = static_cast<const uint8_t *>(m_buffers[b.index].start);
    frame.bytes = std::min<size_t>(b.bytesused, m_buffers[b.index].length);
    frame.slot = int(b.index);
    frame.at = takenAt(b);
    if (b.flags & V4L2_BUF_FLAG_ERROR)
        frame.bytes = 0; // the driver marked it damaged: the converter drops it
    return Read::Frame;
}

void V4l2Stream::done(const RawFrame &frame)
{
    // A negative slot names no driver buffer, so there is nothing to queue.
    if (frame.slot < 0)
        return;
    v4l2_buffer b{};
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    b.index = uint32_t(frame.slot);
    xioctl(m_fd, VIDIOC_QBUF, &b);
}

void V4l2Stream::interrupt()
{
    if (m_wake >= 0) {
        // An eventfd write has to be eight bytes long, hence the 64-bit value.
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

} // namespace ov
