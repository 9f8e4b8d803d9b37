#pragma once
// The comparison page over the device interface with the demo cameras.
#include "CommandIds.h"
#include "ComparisonFixture.h"
#include "OvInterface.h"
#include "QCamaraDevice.h"
#include "QChangeVideoWidget.h"
#include "QVideoWidget.h"
#include "ovtest.h"

#include <QTest>

class ComparisonCameras : public ComparisonFixture
{
protected:
    // frames: the cameras keep running; without, the main camera's preview is stopped
    // once the window stands, so no camera thread posts to Qt's event queue (whose
    // lock the thread checker cannot see) while the test runs the event loop.
    // shown: the main window on screen (never in the thread tests, see Open).
    void OpenWithCameras(bool frames, bool shown = false)
    {
        ov = std::make_unique<OvInterface>();
        Open(shown);
        mainName = window->GetCompareHost()->MainCameraName();
        ASSERT_FALSE(mainName.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return window->Pages()->videoPage->GetVideoShow()->FrameCount() > 0
                                           || ov->IsMainCameraOpen(); }));
        if (!frames)
            ov->StopPreview();
    }
    void TearDown() override
    {
        ovTestForceResult(nullptr, 0);
        window.reset();
        ComparisonFixture::TearDown();
        ov.reset();
    }
    // The chooser row of the main camera (true) or of the other one.
    int rowOf(QChangeVideoWidget *c, bool main)
    {
        for (int r = 0; r < c->RowCount(); ++r)
            if (c->DeviceAt(r) && (c->DeviceAt(r)->GetPid() == mainName) == main)
                return r;
        return -1;
    }
    QChangeVideoWidget *openChooser(int i)
    {
        page()->MakeCurrent(pane(i));
        pane(i)->HandleBtnInd(CommandIds::OpenVideo);
        return pane(i)->GetChooser();
    }
    void pick(QChangeVideoWidget *c, int row)
    {
        QTest::mouseClick(c, Qt::LeftButton, {}, c->RowRect(row).center());
        connect(c);
    }
    void connect(QChangeVideoWidget *c) { QTest::mouseClick(c, Qt::LeftButton, {}, c->ConnectRect().center()); }
    size_t fileDialogs() const { return ui.callsOf(FakeUiServices::Kind::OpenFile).size(); }
    // Frames keep arriving and the picture moves.
    bool framesChange(int i)
    {
        const int n = view(i)->FrameCount();
        if (!waitUntil([&] { return view(i)->FrameCount() > n + 1; }))
            return false;
        const QImage a = view(i)->CurrentImage();
        return waitUntil([&] { return view(i)->CurrentImage() != a; });
    }

    QString mainName;
};

