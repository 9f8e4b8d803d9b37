#pragma once
// A video page of either program over the recording fakes, in a 1024 x 768 window (the test
// sets the screen's metrics): the test's device (a FakeVideoDevice or one derived from it), a recording host whose
// pictures folder is the test's, and a recording annotation layer. The scratch pictures a
// frozen frame or a capture leaves go with the rig.
#include "FakeMarkLayer.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "TempFolder.h"
#include "VideoFakes.h"
#include "VideoPageParts.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <memory>

class VideoPageRig
{
public:
    VideoPageRig(FakeVideoDevice &device, const QString &folder)
        : m_device(device)
    {
        host.folder = folder;
        mainWnd.resize(1024, 768);
    }
    ~VideoPageRig()
    {
        page.reset();
        QFile::remove(TempFolder::File(QStringLiteral("tempvrex.bmp")));
        QFile::remove(TempFolder::File(QStringLiteral("xxx.bmp")));
    }
    VideoPageRig(const VideoPageRig &) = delete;
    VideoPageRig &operator=(const VideoPageRig &) = delete;

    // A new page of these parts; laidOut: its live view shows a 640 x 480 frame, and the
    // device's record starts empty after it.
    QVideoWidget &Make(VideoPageParts parts = VideoPageParts::usb(), bool laidOut = true)
    {
        page.reset();
        page = std::make_unique<QVideoWidget>(&mainWnd, &m_device, &host, &mainWnd, std::move(parts));
        page->resize(1024, 768);
        page->SetFreezeWait(std::chrono::milliseconds(500));
        page->GetView()->SetMarkLayer(&layer);
        if (laidOut) {
            QImage frame(640, 480, QImage::Format_RGB32);
            frame.fill(Qt::darkGreen);
            page->GetView()->setImage(frame);
            QApplication::processEvents();
            m_device.Clear();
        }
        return *page;
    }

    FakeVideoHost host;
    FakeMarkLayer layer;
    QWidget mainWnd;
    std::unique_ptr<QVideoWidget> page;

private:
    FakeVideoDevice &m_device;
};
