#pragma once
// A video page of either program over the recording fakes, at scale 1.
#include "FakeUiServices.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "ScreenMetrics.h"
#include "TempFolder.h"
#include "VideoFakes.h"
#include "WifiVideoPage.h"

#include <QApplication>
#include <QFile>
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

class WifiPageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        ASSERT_TRUE(work.isValid());
        host.folder = work.path();
        mainWnd.resize(1024, 768);
    }
    void TearDown() override
    {
        page.reset();
        QFile::remove(TempFolder::File(QStringLiteral("tempvrex.bmp")));
        QFile::remove(TempFolder::File(QStringLiteral("xxx.bmp")));
    }

    void Make(Variant v)
    {
        page.reset();
        VideoPageParts parts = v == Variant::Usb ? VideoPageParts::usb() : WifiVideoPage::Parts(camera.Readings());
        page = std::make_unique<QVideoWidget>(&mainWnd, &device, &host, &mainWnd, parts);
        page->resize(1024, 768);
        page->SetFreezeWait(std::chrono::milliseconds(500));
        page->GetView()->SetMarkLayer(&layer);
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(Qt::darkGreen);
        page->GetView()->setImage(frame);
        QApplication::processEvents();
        device.Clear();
        ui.calls.clear();
    }
    WifiDnToolbar *Bar() const { return qobject_cast<WifiDnToolbar *>(page->GetBottomBar()); }

    QTemporaryDir work;
    FakeUiServices ui;
    FakeVideoDevice device;
    FakeVideoHost host;
    FakeMarkLayer layer;
    FakeCamera camera;
    QWidget mainWnd;
    std::unique_ptr<QVideoWidget> page;
};
