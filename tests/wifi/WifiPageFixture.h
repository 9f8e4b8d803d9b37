#pragma once
// A video page of either program over the recording fakes, at scale 1.
#include "FakeUiServices.h"
#include "ScreenMetrics.h"
#include "VideoPageRig.h"
#include "WifiVideoPage.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

enum class Variant { Usb, Wifi };

inline const char *Name(Variant v)
{
    return v == Variant::Usb ? "USB" : "Wi-Fi";
}

// Three sizes, largest first; the camera's place is set by the test.
struct FakeCamera
{
    int position = -1;
    bool firstFrame = true;
    QList<QSize> sizes{{1920, 1080}, {1280, 720}, {640, 480}};

    WifiDnToolbar::Camera Readings()
    {
        WifiDnToolbar::Camera c;
        c.sizeAt = [this](int p) { return p >= 0 && p < sizes.size() ? sizes[p] : QSize(0, 0); };
        c.position = [this] { return position; };
        c.firstFrame = [this] { return firstFrame; };
        return c;
    }
};

// The stepper's handles in a picture of the bar: runs of the handle's blue along the row just
// above the track, where only a handle is drawn; the middle of each run.
inline QList<int> HandleCentres(const QImage &bar, const QRect &track)
{
    QList<int> centres;
    const int y = track.top() - 2;
    int start = -1;
    for (int x = track.left() - 10; x <= track.right() + 11; ++x) {
        const QColor c = bar.pixelColor(x, y);
        const bool blue = x <= track.right() + 10 && c.blue() > 150 && c.blue() > c.red() + 60;
        if (blue && start < 0)
            start = x;
        if (!blue && start >= 0) {
            centres.append((start + x - 1) / 2);
            start = -1;
        }
    }
    return centres;
}

class WifiPageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        ASSERT_TRUE(work.isValid());
    }

    void Make(Variant v)
    {
        rig.Make(v == Variant::Usb ? VideoPageParts::usb() : WifiVideoPage::Parts(camera.Readings()));
        ui.calls.clear();
    }
    WifiDnToolbar *Bar() const { return qobject_cast<WifiDnToolbar *>(page->GetBottomBar()); }

    QTemporaryDir work;
    FakeUiServices ui;
    FakeVideoDevice device;
    FakeCamera camera;
    VideoPageRig rig{device, work.path()};
    FakeVideoHost &host = rig.host;
    FakeMarkLayer &layer = rig.layer;
    QWidget &mainWnd = rig.mainWnd;
    std::unique_ptr<QVideoWidget> &page = rig.page;
};
