// The comparison page with the demo cameras: the chooser binds the main and another
// camera, and the panes that ask to be replaced are replaced safely.
#include "CaptureOutcome.h"
#include "CommandIds.h"
#include "ComparisonCameraFixture.h"
#include "LiveMarkLayers.h"
#include "QColorSet.h"
#include "QResolutionWidget.h"
#include "QNavigationWidget.h"
#include "QVideoMarkTopWidget.h"
#include "QWinMarkToolBar.h"
#include "ScreenMetrics.h"
#include "TempFolder.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

namespace {

// Drives the comparison page through simulated clicks while demo cameras deliver frames, then
// reads the result from the panes, their views and the device interface. Each fixture's SetUp
// opens the window through OpenWithCameras and differs in the arguments it passes or the
// environment it prepares. A test usually opens a pane's chooser, picks a row and waits for frames
// before checking anything. Pane replacement and some frame states settle later, so those checks
// go through waitUntil or pumpEvents.
class RunningCameras : public ComparisonCameras
{
protected:
    void SetUp() override
    {
        ComparisonCameras::SetUp();
        OpenWithCameras(true);
    }
};

TEST_F(RunningCameras, ChooserBindsTheMainAndTheSecondCameraAndRefusesTheMainOneTwice)
{
    QChangeVideoWidget *c0 = openChooser(0);
    ASSERT_NE(c0, nullptr);
    ASSERT_EQ(c0->RowCount(), 2);
    EXPECT_TRUE(c0->isVisible());
    const int rowH = GetTextSize(QStringLiteral("M"), c0->font()).height();
    // Each row takes the text height plus 5, and 80 is added once: with a text height of 20 the
    // chooser is 2 * 25 + 80 = 130 high.
    EXPECT_EQ(c0->height(), 2 * (rowH + 5) + 70 + 10);
    ASSERT_FALSE(c0->ConnectRect().isEmpty());

    pick(c0, rowOf(c0, true));
    EXPECT_FALSE(c0->isVisible());
    EXPECT_TRUE(view(0)->IsActive());
    EXPECT_EQ(view(0)->DevName(), mainName);
    EXPECT_EQ(window->GetCompareHost()->MainCameraPanes(), 1);
    EXPECT_TRUE(pane(0)->GetToolbar()->isHidden());

    QChangeVideoWidget *c1 = openChooser(1);
    const int other = rowOf(c1, false);
    // rowOf gives -1 when no row matches, and the row is used as an index below.
    ASSERT_GE(other, 0);
    pick(c1, other);
    EXPECT_EQ(pane(1)->GetCamera(), c1->DeviceAt(other));
    EXPECT_EQ(view(1)->DevName(), c1->DeviceAt(other)->GetPid());
    EXPECT_TRUE(framesChange(0)) << "main camera pane";
    EXPECT_TRUE(framesChange(1)) << "second camera pane";
    EXPECT_TRUE(page()->IsDeviceShown(int(ov->GetDeviceList()->indexOf(c1->DeviceAt(other)))));
    EXPECT_TRUE(page()->IsDeviceShown(c1->DeviceAt(other)->GetPid()));
    EXPECT_FALSE(page()->IsDeviceShown(QStringLiteral("FFFF")));

    // The answer has to be queued before the command that opens the file dialog. This dialog is
    // the first of the two counted at the end.
    ui.pathAnswers.push_back(picture(QStringLiteral("still.png")));
    page()->MakeCurrent(pane(2));
    page()->HandleBtnInd(CommandIds::OpenPicture);
    settlePanes();
    EXPECT_FALSE(view(2)->CurrentImage().isNull());
    EXPECT_FALSE(view(2)->IsActive());

    // The main camera in a further pane: that pane is replaced and a picture offered once.
    QConstrastSigWidget *third = pane(3);
    QChangeVideoWidget *c3 = openChooser(3);
    pick(c3, rowOf(c3, true));
    // The replacement is not finished when pick returns, so the test waits for a different
    // pointer. The old one is only compared, since the pane behind it may be gone.
    ASSERT_TRUE(waitUntil([&] { return pane(3) != third; }));
    pumpEvents();
    // One dialog came from opening the picture in pane 2 and one from the replaced pane 3; a
    // repeated offer would make it three.
    EXPECT_EQ(fileDialogs(), 2u);
    EXPECT_TRUE(view(3)->DevName().isEmpty());
    EXPECT_EQ(view(0)->DevName(), mainName);
    EXPECT_EQ(window->GetCompareHost()->MainCameraPanes(), 1);
}

TEST_F(RunningCameras, APenPressOnACameraPaneHoldsTheFramesUntilAfterTheRelease)
{
    QChangeVideoWidget *c = openChooser(1);
    pick(c, rowOf(c, false));
    ASSERT_TRUE(framesChange(1));
    window->MarkToolBar()->SetCurBtnID(CommandIds::MarkPen1);
    window->Pens().SetCurToolType(1);
    page()->MakeCurrent(pane(1));
    page()->HandleBtnInd(CommandIds::MarkPen1);
    QWidget *input = view(1)->GetLiveMarkLayers()->InputLayer();
    ASSERT_FALSE(input->isHidden());
    // The centre of the image rectangle goes through the view matrix so that the press lands on
    // the picture.
    const QPoint at = view(1)->ViewMatrix().map(view(1)->ImageRect().center());
    const auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, input->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent delivers before it returns, so the frame state can be read right after each
        // step without the event loop running in between.
        QApplication::sendEvent(input, &e);
    };
    // Processing must be on beforehand, or finding it off after the press would prove nothing.
    ASSERT_TRUE(ov->IsFrameProcessingOn());
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    EXPECT_FALSE(ov->IsFrameProcessingOn());
    send(QEvent::MouseMove, at + QPoint(30, 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(30, 20), Qt::NoButton);
    // Still off straight after the release: processing resumes only later, while waitUntil runs.
    EXPECT_FALSE(ov->IsFrameProcessingOn());
    EXPECT_TRUE(waitUntil([&] { return ov->IsFrameProcessingOn(); }));
}

// The pop-ups a press on a picture closes: the palette's colours and the video page's sizes.
class ShownCameras : public ComparisonCameras
{
protected:
    void SetUp() override
    {
        ComparisonCameras::SetUp();
        // The second argument puts the window on screen, where the pop-ups are really shown and
        // then closed.
        OpenWithCameras(true, true);
    }
};

TEST_F(ShownCameras, APressOnAPanesPictureClosesThePopupsAndAPanHoldsTheFrames)
{
    QChangeVideoWidget *c = openChooser(1);
    pick(c, rowOf(c, false));
    ASSERT_TRUE(framesChange(1));
    // Pane 0 is made current first, so the press has to move the selection to pane 1.
    page()->MakeCurrent(pane(0));
    QWidget *colours = window->MarkToolBar()->GetColorSet();
    QWidget *sizes = window->Pages()->videoPage->GetResPopup();
    ASSERT_TRUE(colours && sizes);
    colours->show();
    sizes->show();
    ASSERT_EQ(view(1)->GetMode(), ViewMode::Move);
    const QPoint at = view(1)->ViewMatrix().map(view(1)->ImageRect().center());
    const QPoint before = view(1)->ImageRect().topLeft();
    QTest::mousePress(view(1), Qt::LeftButton, {}, at);
    EXPECT_EQ(page()->CurrentPane(), pane(1));
    EXPECT_TRUE(colours->isHidden());
    EXPECT_TRUE(sizes->isHidden());
    EXPECT_FALSE(ov->IsFrameProcessingOn()) << "the picture holds still while it is dragged";
    QTest::mouseMove(view(1), at + QPoint(40, 30));
    QTest::mouseRelease(view(1), Qt::LeftButton, {}, at + QPoint(40, 30));
    // Checked without waiting, unlike after a pen stroke: a finished pan has already switched
    // processing back on.
    EXPECT_TRUE(ov->IsFrameProcessingOn());
    // The picture follows the pointer one to one: a corner at (10, 5) would end at (50, 35).
    EXPECT_EQ(view(1)->ImageRect().topLeft(), before + QPoint(40, 30));
}

// A portrait main camera: a pane turns it while it shows it live, and a still stays as taken.
class PortraitCamera : public ComparisonCameras
{
protected:
    void SetUp() override
    {
        // Set before OpenWithCameras creates the device interface, so that the interface starts
        // with this camera list.
        setenv("OV_DEMO_CAMERAS", "10a4:1", 1);
        ComparisonCameras::SetUp();
        OpenWithCameras(true);
    }
    void TearDown() override
    {
        // The base goes first so that the device interface is gone before the variable changes.
        // The environment belongs to the whole process, so later tests would otherwise inherit the
        // portrait camera.
        ComparisonCameras::TearDown();
        setenv("OV_DEMO_CAMERAS", "2", 1);
    }
};

TEST_F(PortraitCamera, APaneTurnsTheCameraOnlyWhileItShowsItLive)
{
    ASSERT_TRUE(ov->IsPortraitModel());
    QChangeVideoWidget *c = openChooser(0);
    pick(c, rowOf(c, true));
    ASSERT_EQ(view(0)->DevName(), mainName);
    ASSERT_TRUE(framesChange(0));
    // The angle is waited for together with the layout, as a picture may arrive before the pane
    // has turned.
    EXPECT_TRUE(waitUntil([&] { return view(0)->IsLaidOut() && view(0)->GetAngle() == 90; }))
        << view(0)->GetAngle();
    show(1, picture(QStringLiteral("still.png")));
    EXPECT_EQ(view(1)->GetAngle(), 0);
}

TEST_F(RunningCameras, ScanToCompareKeepsTheVideoPagesFrozenFrame)
{
    const QString frozen = TempFolder::File(QStringLiteral("tempvrex.bmp"));
    // The size of this picture is what the last check compares to tell whether the file was kept.
    QImage still(64, 48, QImage::Format_RGB32);
    still.fill(Qt::darkGreen);
    ASSERT_TRUE(still.save(frozen));
    // The scan takes the camera's next picture, which a busy machine may not have made yet.
    const QString probe = TempFolder::File(QStringLiteral("probe.bmp"));
    ASSERT_TRUE(waitUntil([&] { return ov->CaptureToFile(probe, false, {}, false, 0, 0) == CaptureOutcome::Saved; }));
    QFile::remove(probe);
    pane(0)->HandleBtnInd(CommandIds::ScanToCompare);
    EXPECT_TRUE(QFileInfo::exists(pane(0)->StillFile())) << "the pane captured into its own file";
    EXPECT_EQ(QImage(frozen).size(), still.size()) << "the video page's frozen frame is kept";
    QFile::remove(frozen);
}

// The video page frozen, the main camera sends nothing: a pane that takes it shows the
// frozen picture at once rather than a blank pane.
TEST_F(RunningCameras, APaneTakingTheMainCameraWhileFrozenShowsTheFrozenPictureAtOnce)
{
    // With the preview stopped, no live frame can stand in for the magenta picture offered below.
    ov->StopPreview();
    window->EditValues().paused = true;
    QImage frozen(64, 48, QImage::Format_RGB32);
    frozen.fill(Qt::magenta);
    window->Pages()->videoPage->GetVideoShow()->Feed().Offer(frozen);

    QChangeVideoWidget *c0 = openChooser(0);
    pick(c0, rowOf(c0, true));
    ASSERT_EQ(view(0)->DevName(), mainName);
    // No wait here: the picture has to be there as soon as pick returns.
    ASSERT_FALSE(view(0)->CurrentImage().isNull()) << "the pane stays blank";
    EXPECT_EQ(view(0)->CurrentImage().pixelColor(0, 0), QColor(Qt::magenta));
    window->EditValues().paused = false;
}

TEST_F(RunningCameras, ACameraGivenUpNoLongerReportsToItsOldPane)
{
    QConstrastSigWidget *a = pane(0);
    QChangeVideoWidget *ca = openChooser(0);
    pick(ca, rowOf(ca, false));
    ASSERT_NE(a->GetCamera(), nullptr);
    // A moves on to the main camera.
    ca->show();
    pick(ca, rowOf(ca, true));
    ASSERT_EQ(view(0)->DevName(), mainName);

    // B takes the camera A left, and it fails to start: only B is replaced.
    ovTestForceResult("ovStartPreview", -1);
    QConstrastSigWidget *b = pane(1);
    QChangeVideoWidget *cb = openChooser(1);
    pick(cb, rowOf(cb, false));
    ASSERT_TRUE(waitUntil([&] { return pane(1) != b; }));
    // Gives a late report to pane 0 the chance to arrive before the checks that it was left alone.
    pumpEvents();
    EXPECT_EQ(pane(0), a);
    EXPECT_EQ(view(0)->DevName(), mainName);
    // A second dialog would mean that pane 0 had reacted to the failure too.
    EXPECT_EQ(fileDialogs(), 1u);
}

TEST_F(RunningCameras, MenuChooserLeavesACameraThatAPaneShows)
{
    QChangeVideoWidget *c1 = openChooser(1);
    const int other = rowOf(c1, false);
    pick(c1, other);
    ASSERT_EQ(view(1)->DevName(), c1->DeviceAt(other)->GetPid());

    window->Wheel()->ChangeVideoDev();
    QChangeVideoWidget *chooser = nullptr;
    // The menu's chooser is found among the top-level widgets as the visible one that is not the
    // pane's.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<QChangeVideoWidget *>(w); c && c != c1 && c->isVisible())
            chooser = c;
    ASSERT_NE(chooser, nullptr);
    const int mainIndex = ov->GetCurDevIndex();
    pick(chooser, rowOf(chooser, false));
    EXPECT_EQ(ov->GetCurDevIndex(), mainIndex) << "the camera a pane shows stays with the pane";
    // Once the pane lets it go, the same row becomes the main camera.
    page()->MakeCurrent(pane(1));
    // The command acts on the current pane, hence MakeCurrent first; the events are then pumped so
    // the camera is released before the next pick.
    page()->HandleBtnInd(CommandIds::DeletePane);
    pumpEvents();
    // mainName still holds the original main camera, so rowOf finds the same row as in the refused
    // attempt.
    pick(chooser, rowOf(chooser, false));
    EXPECT_NE(ov->GetCurDevIndex(), mainIndex);
}

} // namespace
