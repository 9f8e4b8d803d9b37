// The wheel menu's wiring to the camera: a recording locks the buttons that would spoil it,
// the camera's record button and a camera change reach the menu, automatic cropping reaches
// the corner detection.
#include "CommandIds.h"
#include "EventWait.h"
#include "FakeUiServices.h"
#include "MainWindowFixture.h"
#include "OvInterface.h"
#include "QNavigationWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVirBtton.h"
#include "QWindDnToolbar.h"

#include <QAction>
#include <QTest>

namespace {

// Runs the window over a default OvInterface, whose live frames the recording tests wait for.
class NavigationWiring : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        // An ASSERT can end a test in mid-recording. The recording is stopped while the window
        // still exists, because the base TearDown() destroys it.
        if (window && window->Wheel() && window->Wheel()->m_recording == 1)
            window->Wheel()->onVideoRec();
        MainWindowFixture::TearDown();
        ov.reset();
    }
    // Fills `ov` first, since Make() puts in the link without a camera when `ov` is empty.
    Quorvel &Start()
    {
        ov = std::make_unique<OvInterface>();
        return Make();
    }
    QWindDnToolbar *bar() { return window->Pages()->videoPage->GetDnToolbar(); }
    QVideoShowWidget *live() { return window->Pages()->videoPage->GetVideoShow(); }
    bool framesFlow()
    {
        // Counts from the present value, so it can be asked again later: from 10, it waits for 13.
        const int before = live()->FrameCount();
        return waitFor([&] { return live()->FrameCount() > before + 2; });
    }

    FakeUiServices ui;
};

constexpr int kLocked[] = {CommandIds::PausePreview, CommandIds::ChangeResolution, CommandIds::VideoProperty};

TEST_F(NavigationWiring, MenuRecordingLocksPauseResolutionAndPropertiesUntilItStops)
{
    Quorvel &w = Start();
    ASSERT_TRUE(framesFlow());
    // Queued before the trigger, because m_recording is read straight after it, without a wait.
    ui.pathAnswers.push_back(program.filePath(QStringLiteral("lesson.mp4")));
    w.Wheel()->GetAction(QNavigationWidget::RecordVideo)->trigger();
    ASSERT_EQ(w.Wheel()->m_recording, 1);
    for (int id : kLocked) {
        QVirBtton *b = bar()->FindBtton(id);
        ASSERT_TRUE(b) << id;
        EXPECT_FALSE(b->IsEnabled()) << id;
        EXPECT_EQ(b->GetState(), 4) << id << ": shows its disabled picture";
    }
    // A click on Pause leaves the preview, and so the recording, running.
    const QPoint pause = bar()->FindBtton(CommandIds::PausePreview)->GetRect().center();
    // A real click at the button's centre in bar coordinates goes through the bar's own mouse
    // handling. The loop above has shown that the button exists.
    QTest::mouseClick(bar(), Qt::LeftButton, Qt::NoModifier, pause);
    EXPECT_FALSE(w.Values().paused.load());
    EXPECT_TRUE(framesFlow());

    w.Wheel()->GetAction(QNavigationWidget::RecordVideo)->trigger();
    ASSERT_EQ(w.Wheel()->m_recording, 0);
    for (int id : kLocked)
        EXPECT_TRUE(bar()->FindBtton(id)->IsEnabled()) << id;
}

TEST_F(NavigationWiring, CameraRecordButtonAndCameraChangeReachTheMenu)
{
    Quorvel &w = Start();
    ASSERT_TRUE(framesFlow());
    ui.pathAnswers.push_back(program.filePath(QStringLiteral("button.mp4")));
    // The signal is emitted by hand in place of a camera's button. One path is queued, for the
    // start; the stop needs none.
    emit ov->OnBtnRecord();
    ASSERT_TRUE(waitFor([&] { return w.Wheel()->m_recording == 1; })) << "the record button starts a recording";
    emit ov->OnBtnRecord();
    ASSERT_TRUE(waitFor([&] { return w.Wheel()->m_recording == 0; })) << "and stops it";

    // Both flags first get the opposite value, so the wait passes only if DeviceChanged wrote
    // them. A maximum of 10000 gives usable = true and a start from false; 10001 gives the
    // reverse.
    const bool usable = ov->GetVideoPropertyMax(3) <= 10000;
    w.EditValues().exposureUsable = {!usable, !usable};
    emit ov->DeviceChanged(0);
    EXPECT_TRUE(waitFor([&] { return w.Values().exposureUsable[0] == usable && w.Values().exposureUsable[1] == usable; }));
}

TEST_F(NavigationWiring, AutoCropSwitchesTheCornerDetection)
{
    Quorvel &w = Start();
    // The switch toggles, so the two expectations below hold only from off.
    ASSERT_FALSE(ov->IsCornerDetectionOn());
    w.switchAutoCrop();
    EXPECT_TRUE(ov->IsCornerDetectionOn());
    w.switchAutoCrop();
    EXPECT_FALSE(ov->IsCornerDetectionOn());
}

} // namespace
