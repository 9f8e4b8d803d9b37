// The one way out: its order, the confirmation box and the settings written at the end.
#include "FakeScreenRecBackend.h"
#include "MainWindowFixture.h"
#include "QExitTipWidget.h"
#include "QNavigationWidget.h"
#include "QScreenRecRect.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QSettings>

namespace {

using ExitSoft = MainWindowFixture;

// Every row gets a window of its own, which is closed while the traced step names are collected
// and compared in order.
TEST_F(ExitSoft, CloseBoxStopsRecordingsThenPreviewThenEnds)
{
    struct Case {
        bool screenRecording;
        int cameraRecording;
        QStringList steps;
    };
    // Of the camera values tried, only 1 adds a StopRecord step; 2 gives none, even beside a
    // running screen recording.
    const Case cases[] = {
        {true, 1, {"StopScreenRecord", "StopRecord", "StopPreview", "exiting", "quit"}},
        {false, 1, {"StopRecord", "StopPreview", "exiting", "quit"}},
        {true, 2, {"StopScreenRecord", "StopPreview", "exiting", "quit"}},
        {false, 0, {"StopPreview", "exiting", "quit"}},
    };
    for (const Case &c : cases) {
        Quorvel &w = Make();
        QStringList steps;
        // The callback keeps a reference to the list, so it is set before the close and the window
        // is destroyed while the list is still in scope.
        w.SetExitStepTrace([&](const QString &step) {
            // Each step finds the ones before it done.
            if (step == QLatin1String("StopPreview"))
                EXPECT_FALSE(w.Pages()->recorderFrame->IsRecording());
            if (step == QLatin1String("quit"))
                EXPECT_TRUE(w.State().exiting.load());
            steps << step;
        });
        // The test shares this state with the backend it hands over, and so can still read the
        // calls after the close.
        auto lib = std::make_shared<FakeScreenRecBackend::State>();
        w.Pages()->recorderFrame->SetBackend(std::make_unique<FakeScreenRecBackend>(lib));
        if (c.screenRecording)
            ASSERT_TRUE(w.Pages()->recorderFrame->StartRecord(QStringLiteral("/tmp/r.mp4"), 0, 0, 99, 99));
        w.Wheel()->m_recording = c.cameraRecording;
        w.show();
        w.close();
        // Nothing is pumped or waited for in between: the whole sequence has to run inside
        // close().
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(lib->calls.contains(QStringLiteral("Stop")), c.screenRecording);
        window.reset();
    }
}

TEST_F(ExitSoft, NoHidesTheConfirmationWhichComesBackInPlace)
{
    Quorvel &w = Make();
    w.ExitSystem();
    ASSERT_NE(w.ExitTip(), nullptr);
    EXPECT_TRUE(w.ExitTip()->isVisible());
    const QPoint at = w.ExitTip()->pos();
    // Centred in the work area (the main window is not shown here).
    ASSERT_FALSE(w.isVisible());
    const QRect room = GetAvailableRect();
    // In a work area 1920 wide, a box 400 wide starts (1920 - 400) / 2 = 760 pixels from the left.
    EXPECT_EQ(at, room.topLeft() + QPoint((room.width() - w.ExitTip()->width()) / 2,
                                          (room.height() - w.ExitTip()->height()) / 2));
    // The signal stands in for a click; the answer 2 hides the box and leaves the program running.
    emit w.ExitTip()->ReturenYesOrNo(2);
    EXPECT_FALSE(w.ExitTip()->isVisible());
    EXPECT_FALSE(w.State().exiting.load());
    QExitTipWidget *tip = w.ExitTip();
    w.ExitSystem();
    // The box is hidden and reused, not rebuilt: same object, same place.
    EXPECT_EQ(w.ExitTip(), tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->pos(), at);
}

TEST_F(ExitSoft, TheSettingsFileHoldsTheSessionsValues)
{
    Quorvel &w = Make();
    const QString name = w.NewSaveFileName();
    const QString ini = w.IniPath();
    // Name and path are copied out first, since the window reference dangles from here on.
    window.reset();
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("/Picture/imagename")).toString(), name);
}

} // namespace
