/*
 * Describes a V4L2 capture node and drives its image controls. probe() opens the node, collects
 * its sizes per output format and hands the open descriptor to the new object, which closes it on
 * destruction. The control methods share that descriptor under m_mutex. openStream() goes back to
 * the path instead, so a stream runs on a descriptor of its own and does not take the lock.
 */
#include "V4l2Camera.h"

#include "V4l2Formats.h"
#include "V4l2Stream.h"
#include "ov.h"
#include "Xioctl.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ov {
namespace {

uint32_t valueId(Control c)
{
    switch (c) {
    case Control::Brightness: return V4L2_CID_BRIGHTNESS;
    case Control::Contrast: return V4L2_CID_CONTRAST;
    case Control::Sharpness: return V4L2_CID_SHARPNESS;
    case Control::Gamma: return V4L2_CID_GAMMA;
    case Control::Exposure: return V4L2_CID_EXPOSURE_ABSOLUTE;
    case Control::Focus: return V4L2_CID_FOCUS_ABSOLUTE;
    }
    return 0;
}

// Zero means the control has no automatic mode; range() tests for it.
uint32_t autoId(Control c)
{
    return c == Control::Exposure ? V4L2_CID_EXPOSURE_AUTO : (c == Control::Focus ? V4L2_CID_FOCUS_AUTO : 0);
}

// Appends each size the driver lists for one pixel format. The driver ends the list by refusing an
// index; the caps of 256 and 64 end it for a driver that never refuses.
void addSizes(int fd, uint32_t pixelformat, std::vector<FrameSize> &out)
{
    for (uint32_t i = 0; i < 256; ++i) {
        v4l2_frmsizeenum e{};
        e.index = i;
        e.pixel_format = pixelformat;
        if (xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &e) < 0)
            break;
        // Stays 0 for a stepwise or continuous size, whose intervals are not asked for. V4l2Stream
        // sets no rate when fps is 0.
        int fps = 0;
        if (e.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            // The fastest interval the size offers.
            for (uint32_t k = 0; k < 64; ++k) {
                v4l2_frmivalenum iv{};
                iv.index = k;
                iv.pixel_format = pixelformat;
                iv.width = e.discrete.width;
                iv.height = e.discrete.height;
                if (xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &iv) < 0)
                    break;
                fps = std::max(fps, V4l2Formats::fpsOf(iv));
                // A stepwise or continuous answer covers the whole range, so no further index
                // follows.
                if (iv.type != V4L2_FRMIVAL_TYPE_DISCRETE)
                    break;
            }
        }
        for (const auto &s : V4l2Formats::sizesOf(e, fps))
            out.push_back(s);
        // Likewise, one range answer stands for all the sizes.
        if (e.type != V4L2_FRMSIZE_TYPE_DISCRETE)
            break;
    }
}

} // namespace

V4l2Camera::V4l2Camera(CameraInfo info, std::string path, int fd)
    : CameraSource(std::move(info)), m_path(std::move(path)), m_fd(fd)
{
}

V4l2Camera::~V4l2Camera()
{
    m_button.reset(); // joins its thread before the node closes
    if (m_fd >= 0)
        ::close(m_fd);
}

std::shared_ptr<V4l2Camera> V4l2Camera::probe(const V4l2Enumerator::Node &node, int type)
{
    const int fd = ::open(node.devPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        ovWriteInfo(3, "camera node %s: %s", node.devPath.c_str(), std::strerror(errno));
        return nullptr;
    }
    v4l2_capability cap{};
    if (xioctl(fd, VIDIOC_QUERYCAP, &cap) < 0 || !V4l2Formats::isCaptureNode(cap)) {
        ::close(fd);
        return nullptr;
    }
    CameraInfo info;
    info.key = node.devPath;
    info.displayName = node.displayName;
    // The driver's card field is a fixed array, so the length is bounded in case no zero ends it.
    info.friendlyName = std::string(reinterpret_cast<const char *>(cap.card),
                                    strnlen(reinterpret_cast<const char *>(cap.card), sizeof cap.card));
    if (info.friendlyName.empty())
        info.friendlyName = node.sysName;
    info.type = type;
    for (uint32_t i = 0; i < 64; ++i) {
        v4l2_fmtdesc d{};
        d.index = i;
        d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd, VIDIOC_ENUM_FMT, &d) < 0)
            break;
        const int t = V4l2Formats::outputType(d.pixelformat);
        // Motion JPEG and plain JPEG both land in info.mjpeg, so a size offered in both is added
        // twice before sorting.
        if (t)
            addSizes(fd, d.pixelformat, t == 1 ? info.yuyv : info.mjpeg);
    }
    sortSizes(info.yuyv);
    sortSizes(info.mjpeg);
    if (info.subtype() == 0) {
        ovWriteInfo(3, "camera node %s offers neither YUYV nor MJPEG", node.devPath.c_str());
        ::close(fd);
        return nullptr;
    }
    // From here the object owns fd; the earlier returns close it themselves once it is open. The
    // constructor is private, which rules out make_shared.
    return std::shared_ptr<V4l2Camera>(new V4l2Camera(std::move(info), node.devPath, fd));
}

// An empty path, as evdevNode() gives for a camera without a button, leaves the key unwatched.
void V4l2Camera::watchButton(const std::string &evdevPath, std::function<void()> pressed)
{
    if (!evdevPath.empty())
        m_button = std::make_unique<EvdevButton>(evdevPath, std::move(pressed));
}

std::unique_ptr<FrameStream> V4l2Camera::openStream(int format, const FrameSize &size, std::string &error)
{
    return V4l2Stream::open(m_path, format, size, error);
}

std::optional<ControlRange> V4l2Camera::range(Control c)
{
    std::lock_guard lock(m_mutex);
    v4l2_queryctrl q{};
    q.id = valueId(c);
    if (xioctl(m_fd, VIDIOC_QUERYCTRL, &q) < 0)
        return std::nullopt;
    // A missing or disabled automatic control only clears hasAuto; the range itself is still
    // reported.
    bool hasAuto = false;
    if (const uint32_t a = autoId(c)) {
        v4l2_queryctrl qa{};
        qa.id = a;
        hasAuto = xioctl(m_fd, VIDIOC_QUERYCTRL, &qa) == 0 && !(qa.flags & V4L2_CTRL_FLAG_DISABLED);
    }
    return V4l2Formats::rangeOf(q, hasAuto);
}

std::optional<int> V4l2Camera::value(Control c)
{
    std::lock_guard lock(m_mutex);
    v4l2_control v{valueId(c), 0};
    if (xioctl(m_fd, VIDIOC_G_CTRL, &v) < 0)
        return std::nullopt;
    return v.value;
}

bool V4l2Camera::setValue(Control c, int value)
{
    std::lock_guard lock(m_mutex);
    v4l2_control v{valueId(c), value};
    if (xioctl(m_fd, VIDIOC_S_CTRL, &v) < 0) {
        ovWriteInfo(3, "camera %s: control %u not set: %s", m_path.c_str(), v.id, std::strerror(errno));
        return false;
    }
    return true;
}

bool V4l2Camera::setAuto(Control c, bool on)
{
    std::lock_guard lock(m_mutex);
    if (c == Control::Exposure) {
        // UVC cameras know aperture priority as their automatic exposure.
        v4l2_control v{V4L2_CID_EXPOSURE_AUTO, on ? V4L2_EXPOSURE_APERTURE_PRIORITY : V4L2_EXPOSURE_MANUAL};
        if (xioctl(m_fd, VIDIOC_S_CTRL, &v) == 0)
            return true;
        // Only switching on has a second choice, full automatic, for cameras that refuse aperture
        // priority. Manual has no substitute.
        if (on) {
            v.value = V4L2_EXPOSURE_AUTO;
            return xioctl(m_fd, VIDIOC_S_CTRL, &v) == 0;
        }
        return false;
    }
    if (c == Control::Focus) {
        v4l2_control v{V4L2_CID_FOCUS_AUTO, on ? 1 : 0};
        return xioctl(m_fd, VIDIOC_S_CTRL, &v) == 0;
    }
    return false;
}

bool V4l2Camera::focusOnce()
{
    std::lock_guard lock(m_mutex);
    // A button control: the write starts one focus run and its value is ignored. Success means the
    // driver took the request, not that focusing has ended.
    v4l2_control v{V4L2_CID_AUTO_FOCUS_START, 1};
    return xioctl(m_fd, VIDIOC_S_CTRL, &v) == 0;
}

} // namespace ov
