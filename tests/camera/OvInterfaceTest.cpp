/*
 * Checks how OvInterface counts cameras: from a demo list, from the environment variable and from
 * the video nodes in a folder. It also checks that GetOvInterface gives the object only while it
 * lives.
 */
#include "OvInterface.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(OvInterface, DemoCamerasFromTheEnvironmentText)
{
    // A plain number is a count, with spaces ignored and negatives taken as 0. In a list, empty
    // entries are skipped and a bad one costs only itself: "10a4:1,junk" gives 1.
    const struct
    {
        const char *list;
        int count;
    } cases[] = {
        {"1", 1}, {"2", 2}, {"0", 0}, {" 3 ", 3}, {"-2", 0}, {"", 0},
        {"10a4:1,0585:2", 2}, {"10a4:1", 1}, {"10a4:1,,0585:2,", 2},
        // Malformed entries name no camera.
        {"10a4", 0}, {"zz99:1", 0}, {"10a4:7", 0}, {"10a4:1,junk", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OvInterface::CountDemoCameras(QString::fromLatin1(c.list)), c.count) << c.list;
}

TEST(OvInterface, EnvironmentDecidesAndTheGlobalFollowsTheObject)
{
    EXPECT_EQ(GetOvInterface(), nullptr);
    {
        OvInterface ov;
        EXPECT_EQ(GetOvInterface(), &ov);
        qputenv("OV_DEMO_CAMERAS", "10a4:1,0585:2");
        EXPECT_EQ(ov.GetDeviceCount(), 2);
        qputenv("OV_DEMO_CAMERAS", "0");
        // The variable is read again at each call. "0" means no cameras; only unsetting it brings
        // back the real nodes.
        EXPECT_EQ(ov.GetDeviceCount(), 0);
        qunsetenv("OV_DEMO_CAMERAS");
        EXPECT_EQ(ov.GetDeviceCount(), OvInterface::CountCaptureNodes());
    }
    EXPECT_EQ(GetOvInterface(), nullptr);
}

TEST(OvInterface, NodesThatAreNotCaptureDevicesDoNotCount)
{
    // Files named like video nodes but answering no V4L2 query.
    QTemporaryDir dev;
    for (const char *name : {"video0", "video1", "videoX"}) {
        QFile f(dev.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(OvInterface::CountCaptureNodes(dev.path()), 0);
}

} // namespace
