// On a machine with a V4L2 capture device: a brightness drag on the property panel reaches
// the device's control, as the driver reads it back.
#include "MainWindowFixture.h"
#include "OvInterface.h"
#include "QVideoPropertyChange.h"
#include "QVirSlider.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace {

// Asks the driver what the node can do. One camera may have several nodes, and device_caps
// describes this node while capabilities covers the whole device, so the latter serves only when
// device_caps is zero. A node that cannot be opened or queried counts as no capture node.
bool IsCaptureNode(const QString &node)
{
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return false;
    v4l2_capability cap{};
    const bool capture = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0
                         && ((cap.device_caps ? cap.device_caps : cap.capabilities) & V4L2_CAP_VIDEO_CAPTURE);
    ::close(fd);
    return capture;
}

// Gives no value when the node cannot be opened or lacks the control, so such a node never equals
// a slider value in the comparison below.
std::optional<int> ReadBrightness(const QString &node)
{
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    v4l2_control ctrl{};
    ctrl.id = V4L2_CID_BRIGHTNESS;
    const int r = ::ioctl(fd, VIDIOC_G_CTRL, &ctrl);
    ::close(fd);
    return r == 0 ? std::optional<int>(ctrl.value) : std::nullopt;
}

class PropertyV4l2 : public MainWindowFixture
{
};

TEST_F(PropertyV4l2, BrightnessDragChangesTheDevicesControl)
{
    unsetenv("OV_DEMO_CAMERAS");
    QStringList nodes;
    for (const QString &name : QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System))
        if (IsCaptureNode(QStringLiteral("/dev/") + name))
            nodes << QStringLiteral("/dev/") + name;
    if (nodes.isEmpty())
        GTEST_SKIP() << "no V4L2 capture device on this machine";

    ov = std::make_unique<OvInterface>();
    if (!ov->IsMainCameraOpen())
        GTEST_SKIP() << "the capture device did not open as a camera";
    Make();
    QVideoPropertyChange *panel = usbParts->PropertyPanel();
    ASSERT_TRUE(panel);
    QVirSlider *slider = panel->GetSlider(0);
    if (slider->GetMax() <= slider->GetMin())
        GTEST_SKIP() << "the camera has no brightness control";
    panel->show();
    const QRect t = panel->GetTrackRect(0);
    // Three quarters along the track at mid height: a track from 10 with a width of 200 is pressed
    // at 160.
    const QPoint at(t.left() + t.width() * 3 / 4, t.center().y());
    QMouseEvent pressEvent(QEvent::MouseButtonPress, QPointF(at), QPointF(panel->mapToGlobal(at)), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the panel has handled the press, so the slider's value can be read
    // on the next line.
    QApplication::sendEvent(panel, &pressEvent);
    const int v = panel->GetCurrentValue(0);
    bool seen = false;
    // Which node the program opened is not known here, so one node that reads back the value is
    // enough. Once it is found, the remaining nodes are not opened.
    for (const QString &node : nodes)
        seen = seen || ReadBrightness(node) == v;
    EXPECT_TRUE(seen) << "brightness " << v << " on none of " << nodes.join(QLatin1Char(' ')).toStdString();
}

} // namespace
